// The viewer library's entry points and its window class "SCCVIEWER59": a
// hidden window that opens one file and prints it.
//
// Messages (first parameter, second parameter → result):
//   2056 2000 0, 2027 2 0, 2032 57361 0   set-up                  → 0
//   2024 36768 DOS path of the file        open it                 → 0 open, 1 not
//   2049 window 0                          print on the default    → 0 printed, 1 not
//   2064 0 print options record            print on its device     → 0 printed, 1 not
// The print options record: 16-bit size 494 at 0, the device name (128
// bytes, zero-terminated) at 10, the port at 138, the driver at 266.
#include "viewer/document.h"
#include "viewer/print_job.h"

#include "platform/win/dosdrives.h"
#include "platform/win/user.h"

#include <cstring>
#include <map>
#include <memory>

namespace {

constexpr char kClassName[] = "SCCVIEWER59";
constexpr UINT kSetUpSize = 2056, kSetUpMode = 2027, kSetUpOptions = 2032;
constexpr UINT kOpen = 2024, kPrintDefault = 2049, kPrintNamed = 2064;
constexpr int kRecordSize = 494, kDeviceAt = 10, kNameBytes = 128;

struct Opened {
    std::unique_ptr<viewer::Document> document;
    QString title;
};

std::map<HWND, Opened>& opened()
{
    static std::map<HWND, Opened> all;
    return all;
}

LRESULT OpenFile(HWND hwnd, LPCSTR dosPath)
{
    opened().erase(hwnd);
    std::string host;
    if (!dosPath || PdResolvePath(dosPath, host) != 0)
        return 1;
    const char* slash = std::strrchr(dosPath, '\\');
    const QString title = QString::fromLatin1(slash ? slash + 1 : dosPath);
    std::unique_ptr<viewer::Document> doc = viewer::Document::Open(host, title);
    if (!doc)
        return 1;
    opened()[hwnd] = Opened{std::move(doc), title};
    return 0;
}

LRESULT PrintOpened(HWND hwnd, const viewer::Destination& where)
{
    auto it = opened().find(hwnd);
    if (it == opened().end())
        return 1;
    return viewer::Print(*it->second.document, where, it->second.title) ? 0 : 1;
}

// The device named by a print options record; false for a record that is
// not one.
bool DeviceOf(LPARAM lParam, QString& device)
{
    const auto* record = reinterpret_cast<const unsigned char*>(lParam);
    if (!record || (record[0] | record[1] << 8) != kRecordSize)
        return false;
    const char* name = reinterpret_cast<const char*>(record + kDeviceAt);
    device = QString::fromLatin1(name, static_cast<qsizetype>(strnlen(name, kNameBytes)));
    return !device.isEmpty();
}

LRESULT ViewerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case kSetUpSize:
    case kSetUpMode:
    case kSetUpOptions:
        return 0;
    case kOpen:
        return OpenFile(hwnd, reinterpret_cast<LPCSTR>(lParam));
    case kPrintDefault:
        return PrintOpened(hwnd, viewer::Destination{});
    case kPrintNamed: {
        viewer::Destination where{false, {}};
        return DeviceOf(lParam, where.device) ? PrintOpened(hwnd, where) : 1;
    }
    case WM_NCDESTROY:
        opened().erase(hwnd);
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HINSTANCE& libraryInstance()
{
    static HINSTANCE instance = nullptr;
    return instance;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int LibMain(HINSTANCE instance, WORD, WORD, LPSTR)
{
    libraryInstance() = instance;
    WNDCLASS wc{};
    wc.lpfnWndProc = ViewerProc;
    wc.hInstance = instance;
    wc.lpszClassName = kClassName;
    return RegisterClass(&wc) != 0 ? 1 : 0;
}

extern "C" __attribute__((visibility("default"))) int WEP(int)
{
    opened().clear();
    UnregisterClass(kClassName, libraryInstance());
    return 1;
}
