/*
 * Converts between seconds since 1970 in local time and the packed DOS date and time words, and
 * reads and sets file times and attributes. The time functions work on an open handle, while the
 * attribute functions first turn a DOS path into a host path. Success is 0 and a failure is a DOS
 * error code, both as the return value.
 */
#include "platform/win/dosruntime.h"

#include "platform/win/dosdrives.h"
#include "platform/win/dosdrives_host.h"
#include "platform/win/files.h"
#include "platform/win/files_handles.h"

#include <cerrno>
#include <ctime>
#include <string>
#include <sys/stat.h>

namespace {

constexpr int dosEpochYear = 1980;
// The packed year has seven bits, so 1980 + 127 = 2107 is the last one.
constexpr int dosLastYear = dosEpochYear + 127;

} // namespace

void PdTimeToDosDateTime(long long seconds, unsigned* date, unsigned* time)
{
    std::tm tm {};
    const std::time_t t = static_cast<std::time_t>(seconds);
    // Times DOS cannot hold are clamped: a failed conversion or a year before 1980 gives 1 January
    // 1980, 00:00:00, and a year after 2107 gives the last even second of 2107.
    if (!localtime_r(&t, &tm) || tm.tm_year + 1900 < dosEpochYear) {
        tm = std::tm{};
        tm.tm_year = dosEpochYear - 1900;
        tm.tm_mday = 1;
    } else if (tm.tm_year + 1900 > dosLastYear) {
        tm = std::tm{};
        tm.tm_year = dosLastYear - 1900;
        tm.tm_mon = 11;
        tm.tm_mday = 31;
        tm.tm_hour = 23;
        tm.tm_min = 59;
        tm.tm_sec = 58;
    }
    // 15 March 2024 packs as (44 << 9) | (3 << 5) | 15 = 0x586F.
    if (date)
        *date = static_cast<unsigned>(((tm.tm_year + 1900 - dosEpochYear) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    // Seconds are kept in steps of two, so 13:45:31 packs as 0x6DAF and reads back as 13:45:30.
    if (time)
        *time = static_cast<unsigned>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

long long PdDosDateTimeToTime(unsigned date, unsigned time)
{
    std::tm tm {};
    tm.tm_year = static_cast<int>((date >> 9) & 0x7F) + dosEpochYear - 1900;
    tm.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    tm.tm_mday = static_cast<int>(date & 0x1F);
    tm.tm_hour = static_cast<int>((time >> 11) & 0x1F);
    tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
    tm.tm_sec = static_cast<int>(time & 0x1F) * 2;
    // Lets mktime work out whether summer time applies on that date.
    tm.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&tm));
}

unsigned _dos_getftime(int handle, unsigned* date, unsigned* time)
{
    struct stat st {};
    if (!pdwin::IsFileHandle(handle) || fstat(handle, &st) != 0)
        return ERROR_INVALID_HANDLE;
    PdTimeToDosDateTime(static_cast<long long>(st.st_mtim.tv_sec), date, time);
    return 0;
}

unsigned _dos_setftime(int handle, unsigned date, unsigned time)
{
    if (!pdwin::IsFileHandle(handle))
        return ERROR_INVALID_HANDLE;
    const long long when = PdDosDateTimeToTime(date, time);
    // The earliest packed date lies in 1979, well after 1970, so a negative value here means
    // mktime failed.
    if (when < 0)
        return ERROR_INVALID_NAME;
    timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time alone; only the modification time changes.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(when);
    times[1].tv_nsec = 0;
    if (futimens(handle, times) != 0)
        return PdDosErrorFromErrno(errno);
    return 0;
}

unsigned _dos_getfileattr(const char* path, unsigned* attrib)
{
    std::string host, full;
    if (const int e = PdResolvePath(path, host, &full))
        return static_cast<unsigned>(e);
    pdwin::EntryStatus status;
    if (!pdwin::GetEntryStatus(host, full.substr(full.rfind('\\') + 1), status))
        return ERROR_FILE_NOT_FOUND;
    if (attrib)
        *attrib = status.attrib;
    return 0;
}

unsigned _dos_setfileattr(const char* path, unsigned attrib)
{
    std::string host;
    if (const int e = PdResolvePath(path, host))
        return static_cast<unsigned>(e);
    struct stat st {};
    if (stat(host.c_str(), &st) != 0)
        return PdDosErrorFromErrno(errno);
    // Directories accept any attribute and stay unchanged.
    if (S_ISDIR(st.st_mode))
        return 0;
    // Only the read-only bit has an effect. Setting it clears all three write bits, clearing it
    // gives write permission back to the owner alone: 0664 becomes 0444 and then 0644.
    const mode_t mode = (attrib & _A_RDONLY) ? (st.st_mode & ~static_cast<mode_t>(0222)) : (st.st_mode | S_IWUSR);
    if (chmod(host.c_str(), mode & 07777) != 0)
        return PdDosErrorFromErrno(errno);
    return 0;
}
