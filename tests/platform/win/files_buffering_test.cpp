#include "platform/win/dosruntime.h"
#include "platform/win/files.h"
#include "platform/win/filesync.h"
#include "tests/support/temp_drives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// What a file and its position must look like after each call: the plain,
// unbuffered meaning of the calls.
struct Model {
    std::string content;
    long pos = 0;

    UINT write(const std::string& data)
    {
        const auto at = static_cast<std::size_t>(pos);
        if (content.size() < at + data.size())
            content.resize(at + data.size(), '\0');
        content.replace(at, data.size(), data);
        pos += static_cast<long>(data.size());
        return static_cast<UINT>(data.size());
    }
    std::string read(std::size_t count)
    {
        const auto at = std::min(static_cast<std::size_t>(pos), content.size());
        std::string out = content.substr(at, count);
        pos += static_cast<long>(out.size());
        return out;
    }
    LONG seek(long offset, int origin)
    {
        const long base = origin == FILE_BEGIN ? 0 : origin == FILE_CURRENT ? pos : static_cast<long>(content.size());
        if (base + offset < 0)
            return HFILE_ERROR;
        return pos = base + offset;
    }
    void truncate() { content.resize(static_cast<std::size_t>(pos), '\0'); }
};

std::string Pattern(std::size_t size, unsigned seed)
{
    std::string s(size, '\0');
    std::mt19937 random(seed);
    for (char& c : s)
        c = static_cast<char>('a' + random() % 26);
    return s;
}

constexpr std::size_t kBeyondBuffer = 200 * 1024;

} // namespace

// Each step is checked against the model: results, bytes read, and at the end
// the file on the disk. Sizes straddle the buffer so that every path is taken.
TEST(FilesBuffering, MixedCallsMatchTheUnbufferedModel)
{
    TempDrives drives;
    drives.writeFile("mixed.bin", Pattern(100000, 7));
    for (unsigned seed = 1; seed <= 6; ++seed) {
        HFILE f = _lopen("C:\\MIXED.BIN", READ_WRITE);
        ASSERT_NE(f, HFILE_ERROR);
        Model model{drives.readFile("mixed.bin")};
        std::mt19937 random(seed);
        const std::size_t sizes[] = {0, 1, 7, 100, 4000, 65535, 65536, 70000};
        for (int step = 0; step < 400; ++step) {
            const std::size_t size = sizes[random() % std::size(sizes)];
            const long offset = static_cast<long>(random() % 300000) - 100000;
            SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
            switch (random() % 5) {
            case 0: {
                const std::string data = Pattern(size ? size : 1, static_cast<unsigned>(step));
                ASSERT_EQ(_lwrite(f, data.data(), static_cast<UINT>(data.size())), model.write(data));
                break;
            }
            case 1: {
                std::string got(size, '\0');
                const std::string expected = model.read(size);
                ASSERT_EQ(_lread(f, got.data(), static_cast<UINT>(size)), expected.size());
                got.resize(expected.size());
                ASSERT_EQ(got, expected);
                break;
            }
            case 2: {
                const int origin = static_cast<int>(random() % 3);
                const long o = origin == FILE_BEGIN ? std::abs(offset) % 250000 : offset % 80000;
                ASSERT_EQ(_llseek(f, o, origin), model.seek(o, origin));
                break;
            }
            case 3:
                if (random() % 4 == 0) {
                    ASSERT_EQ(_lwrite(f, "", 0), 0u);
                    model.truncate();
                }
                break;
            default:
                ASSERT_EQ(_llseek(f, 0, FILE_CURRENT), model.pos);
            }
        }
        ASSERT_EQ(_lclose(f), 0);
        ASSERT_EQ(drives.readFile("mixed.bin"), model.content);
    }
}

TEST(FilesBuffering, ReadsALargeFileInSmallPieces)
{
    TempDrives drives;
    const std::string content = Pattern(kBeyondBuffer + 13, 3);
    drives.writeFile("big.bin", content);
    HFILE f = _lopen("C:\\BIG.BIN", READ);
    ASSERT_NE(f, HFILE_ERROR);
    std::string got;
    char piece[7];
    UINT n;
    while ((n = _lread(f, piece, sizeof piece)) > 0 && n != static_cast<UINT>(HFILE_ERROR))
        got.append(piece, n);
    EXPECT_EQ(got, content);
    EXPECT_EQ(_llseek(f, 0, FILE_CURRENT), static_cast<LONG>(content.size()));

    // Back across the start of the read-ahead, then relative to it.
    EXPECT_EQ(_llseek(f, 10, FILE_BEGIN), 10);
    EXPECT_EQ(_lread(f, piece, 5), 5u);
    EXPECT_EQ(std::string(piece, 5), content.substr(10, 5));
    EXPECT_EQ(_llseek(f, -3, FILE_CURRENT), 12);
    EXPECT_EQ(_lread(f, piece, 3), 3u);
    EXPECT_EQ(std::string(piece, 3), content.substr(12, 3));
    EXPECT_EQ(_lclose(f), 0);
}

TEST(FilesBuffering, OtherHandlesAndTheFileSeeWritesOnceWrittenOut)
{
    TempDrives drives;
    HFILE writer = _lcreat("C:\\SHARED.DAT", 0);
    ASSERT_NE(writer, HFILE_ERROR);
    EXPECT_EQ(_lwrite(writer, "record", 6), 6u);
    HFILE reader = _lopen("C:\\SHARED.DAT", READ);
    char buf[8] = {};
    EXPECT_EQ(_lread(reader, buf, 6), 0u); // still in the writer's buffer
    EXPECT_EQ(_llseek(writer, 0, FILE_CURRENT), 6);
    EXPECT_EQ(_lread(reader, buf, 6), 6u);
    EXPECT_STREQ(buf, "record");

    EXPECT_EQ(_lwrite(writer, "!", 1), 1u);
    EXPECT_TRUE(PdFlushFile(writer));
    EXPECT_EQ(drives.readFile("SHARED.DAT"), "record!");
    EXPECT_EQ(_lclose(reader), 0);

    // A file time set on the handle outlasts the bytes still buffered.
    EXPECT_EQ(_lwrite(writer, "?", 1), 1u);
    const unsigned date = (10u << 9) | (6u << 5) | 15u; // 15 June 1990
    EXPECT_EQ(_dos_setftime(writer, date, 12u << 11), 0u);
    EXPECT_EQ(_lclose(writer), 0);
    EXPECT_EQ(drives.readFile("SHARED.DAT"), "record!?");
    struct stat st {};
    ASSERT_EQ(stat(drives.hostPath("SHARED.DAT").c_str(), &st), 0);
    unsigned gotDate = 0, gotTime = 0;
    PdTimeToDosDateTime(static_cast<long long>(st.st_mtim.tv_sec), &gotDate, &gotTime);
    EXPECT_EQ(gotDate, date);
}

// Files may not grow at all while this lives, as on a full disk (devices
// are no files to the file functions).
class FullDisk {
public:
    FullDisk()
    {
        getrlimit(RLIMIT_FSIZE, &before_);
        signal(SIGXFSZ, SIG_IGN);
        rlimit none = before_;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FullDisk() { setrlimit(RLIMIT_FSIZE, &before_); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit before_ {};
};

// A full disk accepts no byte: every path by which buffered bytes leave
// must report it.
TEST(FilesBuffering, WriteOutFailuresAreReported)
{
    TempDrives drives;
    drives.writeFile("FULL", "");
    FullDisk full;
    auto openFull = [] { return _lopen("C:\\FULL", WRITE); };

    HFILE f = openFull();
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_lwrite(f, "abc", 3), 3u);
    EXPECT_FALSE(PdFlushFile(f));
    EXPECT_FALSE(PdFlushFile(f)); // the data stays lost
    EXPECT_EQ(_lclose(f), HFILE_ERROR);
    EXPECT_EQ(_lclose(f), HFILE_ERROR); // closed all the same

    f = openFull();
    EXPECT_EQ(_lwrite(f, "abc", 3), 3u);
    EXPECT_EQ(_lclose(f), HFILE_ERROR);

    // Filling the buffer: the call that writes it out fails.
    f = openFull();
    const std::string field(1000, 'x');
    UINT result = 0;
    for (int i = 0; i < 100 && result != static_cast<UINT>(HFILE_ERROR); ++i)
        result = _lwrite(f, field.data(), static_cast<UINT>(field.size()));
    EXPECT_EQ(result, static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_lclose(f), HFILE_ERROR);

    // A write-out forced by a call that cannot report it: the next call does.
    f = openFull();
    EXPECT_EQ(_lwrite(f, "abc", 3), 3u);
    unsigned date = 0, time = 0;
    EXPECT_EQ(_dos_getftime(f, &date, &time), 0u);
    EXPECT_EQ(_lwrite(f, "d", 1), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_lclose(f), HFILE_ERROR);

    // A seek or a truncation that writes out fails.
    f = openFull();
    EXPECT_EQ(_lwrite(f, "abc", 3), 3u);
    EXPECT_EQ(_llseek(f, 0, FILE_BEGIN), HFILE_ERROR);
    EXPECT_EQ(_lwrite(f, "abc", 3), 3u);
    EXPECT_EQ(_lwrite(f, "", 0), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_lclose(f), HFILE_ERROR);

    const std::string large(kBeyondBuffer, 'y');
    f = openFull();
    EXPECT_EQ(_lwrite(f, large.data(), static_cast<UINT>(large.size())), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_lclose(f), HFILE_ERROR);
}
