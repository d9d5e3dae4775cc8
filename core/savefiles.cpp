// Saving the whole desktop: the temporary set, then the final sets of the
// desk-data and echo directories replaced under the seal of DESKTOP.SET
// (see cvdiskio.h).
#include "core/cvdiskio.h"

#include "core/dtglob.h"
#include "core/dtstring.h"
#include "core/menuitem.h"
#include "platform/win/dosruntime.h"
#include "platform/win/files.h"
#include "platform/win/filesync.h"
#include "platform/win/user.h"

#include <string>
#include <vector>

namespace {

using namespace cvDeskText;

constexpr int saveCaption = 1555;
constexpr int saveFailedText = 1557;
constexpr int copyBlock = 2048;
// The result of a save stopped by StSaveInterruption.
constexpr int interrupted = -2;

std::string UserDir(const std::string& base) { return Str(cvDiskIO::cvGetUserDir(base.c_str())); }

// Whether a name is taken, also by a link that leads nowhere.
bool Exists(const std::string& path) { return PdNameExists(path.c_str()) != FALSE; }

// Names of the entries of dir matching pattern other than directories: files,
// and links or anything else a file's name may have been replaced by.
std::vector<std::string> FilesMatching(const std::string& dir, const std::string& pattern)
{
    std::vector<std::string> names;
    find_t entry;
    for (unsigned r = _dos_findfirst((dir + pattern).c_str(), _A_NORMAL | _A_ARCH | _A_HIDDEN | _A_SYSTEM, &entry); r == 0;
         r = _dos_findnext(&entry))
        if ((entry.attrib & _A_SUBDIR) == 0)
            names.emplace_back(entry.name);
    return names;
}

}  // namespace

// Counts a save's file-system changes, so that a test can stop the save
// before any one of them.
class cvSaveRun {
public:
    cvSaveRun() { done = 0; stopped = false; active = true; }
    ~cvSaveRun() { active = false; }
    cvSaveRun(const cvSaveRun&) = delete;
    cvSaveRun& operator=(const cvSaveRun&) = delete;
    // False (from then on) once the allowed number of changes is reached.
    static bool Proceed()
    {
        if (!active)
            return true;
        if (cvDiskIO::interruptafter >= 0 && done >= cvDiskIO::interruptafter)
            stopped = true;
        if (stopped)
            return false;
        ++done;
        return true;
    }
    static bool Stopped() { return active && stopped; }

private:
    static inline bool active = false;
    static inline int done = 0;
    static inline bool stopped = false;
};

namespace {

// 0 when the file is gone (also when it never was), else -1.
int Remove(const std::string& path)
{
    if (!Exists(path))
        return 0;
    if (!cvSaveRun::Proceed())
        return interrupted;
    return _unlink(path.c_str()) == 0 ? 0 : -1;
}

int RemoveMatching(const std::string& dir, const std::string& pattern)
{
    for (const std::string& name : FilesMatching(dir, pattern))
        if (const int r = Remove(dir + name); r != 0)
            return r;
    return 0;
}

int Rename(const std::string& from, const std::string& to)
{
    if (!cvSaveRun::Proceed())
        return interrupted;
    return _rename(from.c_str(), to.c_str()) == 0 ? 0 : -1;
}

int FlushDir(const std::string& dir) { return PdFlushDirectory(dir.c_str()) ? 0 : -1; }

// Flushes a file written and closed by others.
int FlushWritten(const std::string& path)
{
    const HFILE file = _lopen(path.c_str(), READ);
    if (file == HFILE_ERROR)
        return -1;
    const bool flushed = PdFlushFile(file);
    _lclose(file);
    return flushed ? 0 : -1;
}

// A first result that is not 0 wins.
#define PD_TRY(expr)                \
    do {                            \
        if (const int r_ = (expr))  \
            return r_;              \
    } while (0)

}  // namespace

// The name a copy is written under before it takes its own: never an
// existing name, which may be a link to anywhere.
constexpr char copyName[] = "DESKCOPY.NEW";

int cvDiskIO::cvCopy(const char* from, const char* to)
{
    if (!cvSaveRun::Proceed())
        return interrupted;
    const std::string target = to != nullptr ? to : "";
    const std::string staged = target.substr(0, target.rfind('\\') + 1) + copyName;
    OFSTRUCT source;
    const HFILE in = OpenFile(from, &source, OF_READ);
    if (in == HFILE_ERROR)
        return -1;
    HFILE out = PdCreateNewFile(staged.c_str());
    if (out == HFILE_ERROR && _unlink(staged.c_str()) == 0)  // left by a save that was cut off
        out = PdCreateNewFile(staged.c_str());
    if (out == HFILE_ERROR) {
        _lclose(in);
        return -1;
    }
    bool ok = true;
    char block[copyBlock];
    for (;;) {
        const UINT n = _lread(in, block, sizeof block);
        if (n == static_cast<UINT>(HFILE_ERROR)) {
            ok = false;
            break;
        }
        if (n > 0 && _lwrite(out, block, n) != n) {
            ok = false;
            break;
        }
        if (n < sizeof block)
            break;
    }
    unsigned date = 0, time = 0;
    if (ok && _dos_getftime(in, &date, &time) == 0)
        _dos_setftime(out, date, time);
    ok = ok && PdFlushFile(out);
    _lclose(in);
    ok = _lclose(out) == 0 && ok;
    if (ok && !cvSaveRun::Proceed())
        return interrupted;
    ok = ok && PdReplaceFile(staged.c_str(), target.c_str());
    if (!ok)
        _unlink(staged.c_str());
    return ok ? 0 : -1;
}

int cvDiskIO::cvCopyFiles(const char* toDir, const char* fromDir, const char* fromName, const char* fromExt,
                          const char* toName, const char* toExt)
{
    const std::string to = WithBackslash(toDir != nullptr ? toDir : "");
    const std::string from = WithBackslash(fromDir != nullptr ? fromDir : "");
    const std::string pattern = std::string(fromName != nullptr ? fromName : "") + (fromExt != nullptr ? fromExt : "");
    for (const std::string& name : FilesMatching(from, pattern)) {
        char fname[_MAX_FNAME] = {}, ext[_MAX_EXT] = {};
        _splitpath(name.c_str(), nullptr, nullptr, fname, ext);
        const std::string newName = toName != nullptr ? std::string(toName).substr(0, 8) : fname;
        const std::string newExt = toExt != nullptr ? std::string(toExt).substr(0, 4) : ext;
        PD_TRY(cvCopy((from + name).c_str(), (to + newName + newExt).c_str()));
    }
    return 0;
}

int cvDiskIO::cvDeleteFiles(const char* base, const char* name, const char* extension)
{
    const std::string dir = UserDir(base != nullptr ? base : "");
    if (dir.empty())
        return -1;
    PD_TRY(Remove(dir + name + cvDeskNames::desktopExt));
    PD_TRY(Remove(dir + name + cvDeskNames::menuExt));
    return RemoveMatching(dir, std::string("*") + extension);
}

int cvDiskIO::CopyAdminFiles(const char* base)
{
    const std::string from = WithBackslash(Str(MainLocation));
    const std::string to = WithBackslash(base != nullptr ? base : "");
    for (const char* ext : {cvDeskNames::defaultsExt, cvDeskNames::groupsExt}) {
        const std::string source = from + cvDeskNames::tempName + ext;
        if (Exists(source))
            PD_TRY(cvCopy(source.c_str(), (to + cvDeskNames::finalName + ext).c_str()));
    }
    return 0;
}

int cvDiskIO::cvSaveGlobals()
{
    const std::string dir = UserDir(Str(MainLocation));
    const std::string desktop = Str(cvGetGlobalFile());
    if (dir.empty() || desktop.empty())
        return -1;
    if (!cvSaveRun::Proceed())
        return interrupted;
    const HFILE file = PdCreateNewFile(desktop.c_str());
    if (file == HFILE_ERROR)
        return -1;
    int r = cvSaveTimeStamp(file, 0);
    if (r == 0)
        r = cvGlobal::cvSave(file);
    if (r == 0)
        r = cvSaveMenu();
    // Every contents file on the disk before the header says the set is whole.
    for (const std::string& name : FilesMatching(dir, std::string("*") + cvDeskNames::folderTempExt))
        if (r == 0)
            r = FlushWritten(dir + name);
    if (r == 0)
        r = FlushDir(dir);
    if (r == 0 && !cvSaveRun::Proceed())
        r = interrupted;
    if (r == 0 && _llseek(file, 0, FILE_BEGIN) != 0)
        r = -1;
    if (r == 0)
        r = cvSaveTimeStamp(file, 1);
    if (r == 0 && !PdFlushFile(file))
        r = -1;
    _lclose(file);
    if (r == 0)
        r = FlushDir(dir);
    if (r == 0)
        cvFileVersion = CV_FILEVERSION;
    return cvSaveRun::Stopped() ? interrupted : r;
}


// Puts the temporary set of MainLocation's user directory into base's user
// directory: unsealed, emptied, filled, and sealed again by DESKTOP.SET.
int cvDiskIO::cvCopyFiles(const char* base)
{
    const std::string source = UserDir(Str(MainLocation));
    const std::string target = UserDir(base != nullptr ? base : "");
    if (source.empty() || target.empty())
        return -1;
    PD_TRY(cvCreateUserDirs());
    PD_TRY(CopyAdminFiles(base));
    const std::string seal = target + cvDeskNames::finalName + cvDeskNames::desktopExt;
    PD_TRY(Remove(seal));
    PD_TRY(FlushDir(target));
    PD_TRY(cvDeleteFiles(base, cvDeskNames::finalName, cvDeskNames::folderExt));
    PD_TRY(cvCopyFiles(target.c_str(), source.c_str(), "*", cvDeskNames::folderTempExt, nullptr,
                       cvDeskNames::folderExt));
    PD_TRY(cvCopy((source + cvDeskNames::tempName + cvDeskNames::menuExt).c_str(),
                  (target + cvDeskNames::finalName + cvDeskNames::menuExt).c_str()));
    PD_TRY(FlushDir(target));
    const std::string staged = target + cvDeskNames::tempName + cvDeskNames::desktopExt;
    if (!SameDirectory(source, target)) {
        // The source's own seal may already be its DESKTOP.SET.
        std::string from = source + cvDeskNames::tempName + cvDeskNames::desktopExt;
        if (!Exists(from))
            from = source + cvDeskNames::finalName + cvDeskNames::desktopExt;
        PD_TRY(cvCopy(from.c_str(), staged.c_str()));
    }
    PD_TRY(Rename(staged, seal));
    return FlushDir(target);
}

int cvDiskIO::cvSaveMenu()
{
    const std::string dir = UserDir(Str(MainLocation));
    if (dir.empty())
        return -1;
    if (!cvSaveRun::Proceed())
        return interrupted;
    const HFILE menu = PdCreateNewFile((dir + cvDeskNames::tempName + cvDeskNames::menuExt).c_str());
    if (menu == HFILE_ERROR)
        return -1;
    const bool written = cvGlobalMenu::cvSaveMenu(menu) == 0 && PdFlushFile(menu);
    _lclose(menu);
    return written ? 0 : -1;
}

namespace {

// Before a new temporary set is written over an old one: when the old one is
// the only sealed set (a save was cut off while it replaced the final set),
// the replacement is finished first; then what is left of temporary files
// goes, the seal first.
int PrepareTemporaries(cvDiskIO& io, const std::string& base)
{
    const std::string dir = UserDir(base);
    if (dir.empty())
        return -1;
    if (!Exists(dir + cvDeskNames::finalName + cvDeskNames::desktopExt) && cvDeskNames::HasSealedTemporarySet(dir))
        PD_TRY(io.cvCopyFiles(base.c_str()));
    PD_TRY(Remove(dir + cvDeskNames::tempName + cvDeskNames::desktopExt));
    PD_TRY(FlushDir(dir));
    PD_TRY(Remove(dir + cvDeskNames::tempName + cvDeskNames::menuExt));
    return RemoveMatching(dir, std::string("*") + cvDeskNames::folderTempExt);
}

}  // namespace

int cvDiskIO::cvSaveAll()
{
    cvSaveRun run;
    const std::string base = Str(MainLocation);
    const std::string echo = Str(cvGlobal::EchoDir);
    const auto save = [&]() -> int {
        PD_TRY(PrepareTemporaries(*this, base));
        PD_TRY(cvSaveGlobals());
        PD_TRY(cvCopyFiles(base.c_str()));
        if (!echo.empty() && !SameDirectory(echo, base))
            PD_TRY(cvCopyFiles(echo.c_str()));
        const std::string dir = UserDir(base);
        PD_TRY(Remove(dir + cvDeskNames::tempName + cvDeskNames::menuExt));
        PD_TRY(RemoveMatching(dir, std::string("*") + cvDeskNames::folderTempExt));
        return FlushDir(dir);
    };
    const int r = save();
    if (cvSaveRun::Stopped())
        return interrupted;
    if (r != 0)
        cvMessage().cvShowMessage(saveCaption, saveFailedText, MB_TASKMODAL | MB_ICONSTOP);
    return r;
}
