/*
 * Prints a file by loading a viewer library, creating a hidden child window of its class and
 * sending that window messages to set up, open and print. The current printer is static, so one
 * cvSetPrinter call holds for every DesktopPrint object, and it decides whether an options record
 * is built for the print. Failures are collected in a static list too, until cvReportUnprinted
 * shows and empties it.
 */
#include "dialogs/dtprint.h"

#include "core/dtstring.h"
#include "platform/win/dosruntime.h"
#include "platform/win/library.h"
#include "platform/win/profile.h"
#include "platform/win/user.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr int kPrintCaption = 707;
constexpr int kOnText = 1620;
constexpr int kDefaultPrinterText = 1621;
constexpr int kUnprintedText = 1622;

constexpr UINT kSetUpSize = 2056, kSetUpMode = 2027, kSetUpOptions = 2032;
constexpr UINT kOpen = 2024, kPrintDefault = 2049, kPrintNamed = 2064;

// Offsets of three text fields of 128 bytes each, lying end to end: 10 + 128 = 138 and 138 + 128 =
// 266.
constexpr int kDeviceAt = 10, kPortAt = 138, kDriverAt = 266, kFieldBytes = 128;

// Writes 16 bits with the low byte first, so the record size 494 (0x01EE) is stored as EE 01.
void PutWord(std::array<BYTE, DesktopPrint::optionsSize>& r, int at, unsigned value)
{
    r[static_cast<std::size_t>(at)] = static_cast<BYTE>(value & 0xFF);
    r[static_cast<std::size_t>(at) + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
}

// Copies at most 127 bytes and writes no NUL: the closing one is there because SetupPrintStruct
// clears the record first.
void PutText(std::array<BYTE, DesktopPrint::optionsSize>& r, int at, const std::string& text)
{
    const std::size_t n = std::min<std::size_t>(text.size(), kFieldBytes - 1);
    std::memcpy(r.data() + at, text.data(), n);
}

// A text shorter than two characters counts as no printer and comes back empty.
std::string CurrentText()
{
    const cvText& t = DesktopPrint::CurrentPrinter;
    return t.GtTextStrLen() < 2 || !t.GtTextPtr() ? std::string() : std::string(t.GtTextPtr());
}

// Where a drive and its current directory are, to put them back.
struct Place {
    int drive = 0;
    char dir[260] = {};
};

Place Remember(int drive)
{
    Place p;
    p.drive = drive;
    // On failure the empty directory tells GoBack to leave things alone.
    if (!_getdcwd(drive, p.dir, sizeof p.dir))
        p.dir[0] = 0;
    return p;
}

void GoBack(const Place& p)
{
    if (p.dir[0])
        _chdir(p.dir);
}

} // namespace

cvText DesktopPrint::CurrentPrinter;
std::vector<std::string> DesktopPrint::unprinted;

DesktopPrint::DesktopPrint(HWND parent, HINSTANCE moduleInstance) : parentWindow(parent), module(moduleInstance) {}

void DesktopPrint::cvSetPrinter(const cvText& printer) { CurrentPrinter = printer; }

bool DesktopPrint::cvIsDefaultPrinter()
{
    const std::string text = CurrentText();
    return text.empty() || text == cvStrings().cvGetStringCopy(kDefaultPrinterText);
}

HINSTANCE DesktopPrint::cvLoadSCCdll()
{
    char loadDir[144] = {};
    GetPrivateProfileString("SCCVIEWER59", "LoadDir", "", loadDir, sizeof loadDir, "SCC.INI");
    std::string dir = loadDir;
    if (!dir.empty() && dir.back() != '\\')
        dir += '\\';
    std::transform(dir.begin(), dir.end(), dir.begin(), [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });

    // The library finds its companions in its own directory, so it loads
    // from there; afterwards the current drive and the current directories
    // of both drives are what they were.
    const int drive = _getdrive();
    const Place here = Remember(drive);
    int loadDrive = drive;
    std::string path = dir;
    // Each drive has its own current directory, so the letter is split off: "D:\SCC\" gives drive
    // 4 and path "\SCC\". The upper-casing above is what makes the subtraction right for small
    // letters.
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        loadDrive = path[0] - 'A' + 1;
        path.erase(0, 2);
    }
    const Place there = Remember(loadDrive);
    if (!dir.empty()) {
        if (loadDrive != drive)
            _chdrive(loadDrive);
        // The closing backslash is dropped for _chdir, but a lone "\" stays, since it is the root.
        std::string target = path.size() > 1 ? path.substr(0, path.size() - 1) : path;
        if (!target.empty())
            _chdir(target.c_str());
    }
    HINSTANCE lib = LoadLibrary((dir + "SC59VW.DLL").c_str());
    // The load drive's directory is put back first, then the drive, then the starting directory,
    // so that the process ends where it began.
    GoBack(there);
    _chdrive(drive);
    GoBack(here);
    // LoadLibrary reports errors as values below HINSTANCE_ERROR, which become null for the
    // caller.
    return reinterpret_cast<std::uintptr_t>(lib) < HINSTANCE_ERROR ? nullptr : lib;
}

void DesktopPrint::SetupPrintStruct()
{
    printOptions.fill(0);
    PutWord(printOptions, 0, optionsSize);
    PutWord(printOptions, 2, 2);
    PutWord(printOptions, 4, 0);
    PutWord(printOptions, 6, static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(parentWindow)));
    PutWord(printOptions, 396, 1);
    PutWord(printOptions, 398, 1);

    std::string text = CurrentText().substr(0, 63);
    // The text is "device on port": the separator is string 1620 between
    // blanks, looked for from the end, so that a device whose name holds
    // those letters ("Epson") is not cut in two.
    const std::string on = " " + cvStrings().cvGetStringCopy(kOnText) + " ";
    std::string device = text, port;
    // If string 1620 is empty, only the two blanks are left and no split is tried. With "on",
    // "Epson LX on LPT1:" gives device "Epson LX" and port "LPT1:"; a text without the separator
    // is all device, with an empty port.
    if (on.size() > 2)
        if (const std::size_t at = text.rfind(on); at != std::string::npos) {
            device = text.substr(0, at);
            port = text.substr(at + on.size());
        }
    char entry[64] = {};
    GetProfileString("devices", device.c_str(), "", entry, sizeof entry);
    std::string driver = entry;
    // The entry lists the driver before the first comma, as in "PSCRIPT,LPT1:". An unknown device
    // gives an empty entry and so an empty driver.
    driver = driver.substr(0, driver.find(','));
    PutText(printOptions, kDeviceAt, device);
    PutText(printOptions, kPortAt, port);
    PutText(printOptions, kDriverAt, driver);
}

// Each step runs only if the one before succeeded, and printed turns true only when the print
// message returns 0. Every other way out ends in the list of unprinted documents and -1.
int DesktopPrint::cvPrintDoc(const char* localPath, const char* name)
{
    library = cvLoadSCCdll();
    bool printed = false;
    if (library) {
        HWND viewer = CreateWindow("SCCVIEWER59", "", WS_CHILD, 0, 0, 0, 0, parentWindow, nullptr, module, nullptr);
        if (viewer) {
            SendMessage(viewer, kSetUpSize, 2000, 0);
            SendMessage(viewer, kSetUpMode, 2, 0);
            SendMessage(viewer, kSetUpOptions, 57361, 0);
            if (SendMessage(viewer, kOpen, 36768, reinterpret_cast<LPARAM>(localPath)) == 0) {
                LRESULT result;
                if (cvIsDefaultPrinter()) {
                    result = SendMessage(viewer, kPrintDefault, reinterpret_cast<WPARAM>(parentWindow), 0);
                } else {
                    SetupPrintStruct();
                    result = SendMessage(viewer, kPrintNamed, 0, reinterpret_cast<LPARAM>(printOptions.data()));
                }
                printed = result == 0;
            }
            // The window goes before the library is freed, because the code that serves it lies in
            // that library.
            DestroyWindow(viewer);
        }
        FreeLibrary(library);
        library = nullptr;
    }
    if (!printed) {
        const char* shown = name ? name : localPath ? localPath : "";
        // Without a name the part after the last backslash is listed: "C:\TMP\A.DOC" appears as
        // "A.DOC".
        if (!name && localPath)
            if (const char* slash = std::strrchr(localPath, '\\'))
                shown = slash + 1;
        unprinted.emplace_back(shown);
    }
    return printed ? 0 : -1;
}

void DesktopPrint::cvReportUnprinted(HWND owner)
{
    if (unprinted.empty())
        return;
    cvStrings strings;
    const std::string caption = strings.cvGetStringCopy(kPrintCaption);
    std::string text = strings.cvGetStringCopy(kUnprintedText) + "\n";
    for (const std::string& doc : unprinted)
        text += "\n" + doc;
    // Emptied before the box opens: MessageBox runs its own message loop, and a document that
    // fails meanwhile is kept for the next report.
    unprinted.clear();
    MessageBox(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
}
