// Paths and names of the desktop's files, the header of the desktop file,
// and the files of the desk-data directory's root.
#include "core/cvdiskio.h"

#include "core/dtglob.h"
#include "core/recordio.h"
#include "dms/cvserv.h"
#include "platform/win/dosruntime.h"
#include "platform/win/files.h"
#include "platform/win/filesync.h"

#include <cstring>
#include <ctime>

// Filled by the cvDiskIO constructor while it holds no path; folder files, the icon directory and
// the default desktop file are then located from it.
cvText cvDiskIO::MainLocation;
// cvReadTimeStamp stores the version of each header it accepts here, and cvOpenFolderFile reads it
// to decide whether a folder file begins with a header.
std::int16_t cvDiskIO::cvFileVersion = CV_FILEVERSION;
int cvDiskIO::interruptafter = -1;
bool cvDiskIO::readingtemp = false;

namespace {

using namespace cvDeskText;

// Goes only into a finished header. An unfinished one carries version 0 and time 0, which is how
// HasSealedTemporarySet tells the two apart.
constexpr std::int16_t completeVersion = 400;
constexpr int folderNameWidth = 8;
constexpr char iconDirName[] = "CVICONS\\";

// An empty string gives the empty text, which holds no bytes at all.
cvText Text(const std::string& s)
{
    cvText t;
    if (!s.empty())
        t.StTextStr(s.c_str());
    return t;
}

// base + code + "\", or nothing when the code is no plain name: a user or
// access code that held "..\" would reach another user's files.
std::string CodeDir(const std::string& base, const std::string& code)
{
    // The empty result is passed on by the callers as an empty text, so a refused code never turns
    // into a path in the base directory itself.
    if (base.empty() || !cvDeskNames::IsPlainName(code.c_str()))
        return {};
    return WithBackslash(base) + code + "\\";
}

std::string AccessCode()
{
    cvServices services;
    return Str(services.cvGetUserAccessCode());
}

}  // namespace

// Writes the number in base 36, padded on the left to eight characters: 36 gives "______10". The
// sign is dropped, so 5 and -5 share the name "_______5", and cvGetFolderFile keeps them apart by
// directory. The largest magnitude, 2147483648, needs six digits, so the result is eight
// characters long for any number.
std::string cvDeskNames::FolderFileName(std::int32_t folderNumber)
{
    // The negation is done unsigned because the lowest 32-bit value has no positive counterpart as
    // a signed number.
    std::uint32_t n = folderNumber < 0 ? 0u - static_cast<std::uint32_t>(folderNumber)
                                       : static_cast<std::uint32_t>(folderNumber);
    char digits[34] = {};
    _ultoa(n, digits, 36);
    std::string name = digits;
    if (name.size() < folderNameWidth)
        name.insert(0, folderNameWidth - name.size(), '_');
    return name;
}

// Dots are refused only when they are the whole name, so "a.b" passes; a separator, a drive colon
// or a wildcard is refused anywhere.
bool cvDeskNames::IsPlainName(const char* name)
{
    if (name == nullptr || *name == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    return std::strpbrk(name, "\\/:*?") == nullptr;
}

cvDiskIO::cvDiskIO()
{
    // The stored length counts the terminator, so a length of 1 is still a text without
    // characters. A path already set is kept; otherwise DeskDir is preferred and EchoDir is the
    // fallback.
    if (MainLocation.GtTextStrLen() > 1)
        return;
    MainLocation = cvGlobal::DeskDir.GtTextStrLen() > 1 ? cvGlobal::DeskDir : cvGlobal::EchoDir;
}

cvText cvDiskIO::cvGetUserDir(const char* base)
{
    return Text(CodeDir(base != nullptr ? base : "", Str(cvGlobal::UserCode)));
}

// byGroup picks the directory of the access code instead of the user code. Name and extension are
// appended as given, so the extension must bring its own dot. The result is empty when the base is
// empty or the code is not a plain name.
cvText cvDiskIO::cvGetGlobalFile(const char* base, const char* name, const char* extension, int byGroup)
{
    const std::string code = byGroup ? AccessCode() : Str(cvGlobal::UserCode);
    const std::string dir = CodeDir(base != nullptr ? base : "", code);
    if (dir.empty())
        return {};
    return Text(dir + (name != nullptr ? name : "") + (extension != nullptr ? extension : ""));
}

cvText cvDiskIO::cvGetGlobalFile()
{
    return cvGetGlobalFile(Str(MainLocation).c_str(), cvDeskNames::tempName, cvDeskNames::desktopExt);
}

// Negative numbers are looked up under the access code and all others under the user code, so the
// sign must reach this method intact.
cvText cvDiskIO::cvGetFolderFile(std::int32_t folderNumber, const char* extension)
{
    const std::string dir = folderNumber < 0 ? CodeDir(Str(MainLocation), AccessCode())
                                             : CodeDir(Str(MainLocation), Str(cvGlobal::UserCode));
    if (dir.empty())
        return {};
    return Text(dir + cvDeskNames::FolderFileName(folderNumber) + (extension != nullptr ? extension : ""));
}

cvText cvDiskIO::cvGetIconDir() { return Text(WithBackslash(Str(MainLocation)) + iconDirName); }

cvText cvDiskIO::cvGetDeskDir() { return MainLocation; }

// Returns the handle, also stored in out, or -1 with out set to HFILE_ERROR. When the file repeats
// the header, it is read here, so the caller starts at the folder data in either format.
int cvDiskIO::cvOpenFolderFile(std::int32_t folderNumber, HFILE& out)
{
    const cvText path = cvGetFolderFile(folderNumber, readingtemp ? cvDeskNames::folderTempExt : cvDeskNames::folderExt);
    out = path.GtTextPtr() != nullptr ? _lopen(path.GtTextPtr(), READ) : HFILE_ERROR;
    if (out == HFILE_ERROR)
        return -1;
    // Files older than 110 repeat the header in every folder file.
    if (cvFileVersion < 110 && cvReadTimeStamp(out) != 0) {
        _lclose(out);
        out = HFILE_ERROR;
        return -1;
    }
    return out;
}

// Uses the temporary extension whatever readingtemp says, so the folder file under its usual
// extension is not touched while a new one is written.
int cvDiskIO::cvCreateFolderFile(std::int32_t folderNumber, HFILE& out)
{
    const cvText path = cvGetFolderFile(folderNumber, cvDeskNames::folderTempExt);
    out = path.GtTextPtr() != nullptr ? PdCreateNewFile(path.GtTextPtr()) : HFILE_ERROR;
    return out == HFILE_ERROR ? -1 : out;
}

// Reading opens the final name and writing creates the temporary one, so the stored rights stay as
// they are until RenameAccessFiles puts the new file in place.
HFILE cvDiskIO::OpenAccessFile(int isDefault, int temporary)
{
    const std::string path = WithBackslash(Str(cvGlobal::DeskDir)) + (temporary ? cvDeskNames::tempName : cvDeskNames::finalName) +
                             (isDefault ? cvDeskNames::defaultsExt : cvDeskNames::groupsExt);
    if (cvGlobal::DeskDir.GtTextStrLen() <= 1)
        return HFILE_ERROR;
    if (!temporary)
        return _lopen(path.c_str(), READ);
    // The shared directory may hold anything under the temporary name, a
    // link among them: it goes, and the file is made anew.
    if (PdNameExists(path.c_str()))
        _unlink(path.c_str());
    return PdCreateNewFile(path.c_str());
}

// A non-zero create empties a file that already exists. The plain-name test keeps the path
// directly inside DeskDir.
HFILE cvDiskIO::OpenGlobalFile(const char* name, int create)
{
    if (cvGlobal::DeskDir.GtTextStrLen() <= 1 || !cvDeskNames::IsPlainName(name))
        return HFILE_ERROR;
    const std::string path = WithBackslash(Str(cvGlobal::DeskDir)) + name;
    return create ? _lcreat(path.c_str(), 0) : _lopen(path.c_str(), READ);
}

int cvDiskIO::GtDefaultAccess(cvText& rights)
{
    // Clearing the result first means that a failure returns an empty text with a maximum of 20,
    // not the caller's earlier rights.
    rights = cvText(nullptr, 20);
    const HFILE file = OpenAccessFile(1, 0);
    if (file == HFILE_ERROR)
        return -1;
    cvText stored(file);
    _lclose(file);
    if (!stored.AmIValid())
        return -1;
    // The text read from the file brings its own maximum; this copy replaces it with 20, so at
    // most 19 characters and the terminator remain.
    rights = cvText(stored, 20);
    return 0;
}

// Writes only the temporary file, and reports success only when the bytes were both written and
// flushed. The rights take effect through RenameAccessFiles.
int cvDiskIO::StDefaultAccess(const cvText& rights)
{
    const HFILE file = OpenAccessFile(1, 1);
    if (file == HFILE_ERROR)
        return -1;
    const bool written = rights.cvSave(file) == 0 && PdFlushFile(file);
    _lclose(file);
    return written ? 0 : -1;
}

// Needs both temporary files. The groups file goes first, so -1 may come back after it has already
// been replaced while the defaults file has not.
int cvDiskIO::RenameAccessFiles()
{
    const std::string root = WithBackslash(Str(cvGlobal::DeskDir));
    for (const char* ext : {cvDeskNames::groupsExt, cvDeskNames::defaultsExt}) {
        const std::string final = root + cvDeskNames::finalName + ext;
        const std::string temp = root + cvDeskNames::tempName + ext;
        // Without its replacement the stored file stays. The rename
        // replaces it in one step, so every user reads the old rights or
        // the new ones, never none.
        if (_access(temp.c_str(), _A_EXIST) != 0 || !PdReplaceFile(temp.c_str(), final.c_str()))
            return -1;
        if (!PdFlushDirectory(root.c_str()))
            return -1;
    }
    return 0;
}

// With final 0 the header is all zeros and marks a file still being written; otherwise it holds
// version 400 and the current time.
int cvDiskIO::cvSaveTimeStamp(HFILE file, int final)
{
    const std::int16_t version = final ? completeVersion : 0;
    const std::uint32_t stamp = final ? static_cast<std::uint32_t>(std::time(nullptr)) : 0;
    return cvWriteInt16(file, version) && cvWriteUInt32(file, stamp) ? 0 : -1;
}

namespace {

// The header of a desktop file: version and time, false on a short read.
bool ReadHeader(HFILE file, std::int16_t& version, std::uint32_t& stamp)
{
    return cvReadInt16(file, version) && cvReadUInt32(file, stamp);
}

}  // namespace

// Accepts versions 0 to 400, so an unfinished header passes here. On a short read or a version
// outside that range cvFileVersion keeps its earlier value.
int cvDiskIO::cvReadTimeStamp(HFILE file)
{
    std::int16_t version = 0;
    std::uint32_t stamp = 0;
    if (!ReadHeader(file, version, stamp) || version > completeVersion || version < 0)
        return -1;
    cvFileVersion = version;
    return 0;
}

// A result of 0 stands for a file that is missing, too short or unfinished alike.
long cvDiskIO::cvGetFileTime(const char* base, const char* name)
{
    int version = 0;
    long stamp = 0;
    return cvDeskNames::ReadHeaderOf(Str(cvGetGlobalFile(base, name, cvDeskNames::desktopExt)), version, stamp) ? stamp
                                                                                                               : 0;
}

// Looks at a header without changing cvFileVersion and without judging the version. The outputs
// stay untouched when the file cannot be opened and may be incomplete after a short read, so use
// them only when the result is true.
bool cvDeskNames::ReadHeaderOf(const std::string& path, int& version, long& stamp)
{
    const HFILE file = path.empty() ? HFILE_ERROR : _lopen(path.c_str(), READ);
    if (file == HFILE_ERROR)
        return false;
    std::int16_t v = 0;
    std::uint32_t t = 0;
    const bool read = ReadHeader(file, v, t);
    _lclose(file);
    version = v;
    stamp = static_cast<long>(t);
    return read;
}

// True when the temporary menu file exists and the temporary desktop file has a finished header.
// userDir must end in a backslash, because the names are appended to it directly.
bool cvDeskNames::HasSealedTemporarySet(const std::string& userDir)
{
    int version = 0;
    long stamp = 0;
    return !userDir.empty() && _access((userDir + tempName + menuExt).c_str(), _A_EXIST) == 0 &&
           ReadHeaderOf(userDir + tempName + desktopExt, version, stamp) && version == completeVersion && stamp != 0;
}
