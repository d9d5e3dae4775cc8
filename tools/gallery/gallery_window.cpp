/*
 * Shows the platform's windowing and drawing calls in one main window with a menu, scroll bars and
 * a child window that counts double clicks. GalleryApp creates the main window, whose SetupWindow
 * attaches the menu and, if a demonstration was named, starts a timer. When the timer fires, the
 * window mostly posts itself the message that a user's action would cause, so the demonstration
 * takes the normal command path. Painting runs through four helpers that draw at fixed
 * coordinates, from the top of the client area down, and share the device context's state.
 */
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstring>

#include "platform/owl/scroller.h"
#include "platform/win/gdi.h"
#include "platform/win/resources.h"
#include "tools/gallery/gallery.h"

namespace {

constexpr UINT demoTimer = 1;

// The popups belong to the bar once appended, and the bar to the window once SetMenu has taken it,
// so nothing is destroyed here. The "\tF2" is only text: the key itself works through the
// accelerator table made in InitMainWindow.
HMENU buildMenu()
{
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, CM_MESSAGEBOX, "&Message Box...\tF2");
    AppendMenu(file, MF_STRING, CM_DIALOG, "&Dialog...");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING, CM_EXIT, "E&xit");
    HMENU view = CreatePopupMenu();
    // The initial check mark agrees with checked_, which starts as true.
    AppendMenu(view, MF_STRING | MF_CHECKED, CM_CHECKED, "&Checked item");
    AppendMenu(view, MF_STRING | MF_GRAYED, CM_GRAYED, "&Grayed item");
    HMENU bar = CreateMenu();
    // With MF_POPUP the id argument carries the handle of the popup. Help, below, has no popup and
    // sends CM_ABOUT straight from the bar.
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
    AppendMenu(bar, MF_STRING, CM_ABOUT, "&Help");
    return bar;
}

void label(HDC dc, int x, int y, const char* text)
{
    TextOut(dc, x, y, text, static_cast<int>(std::strlen(text)));
}

// One row of shapes, each with the pen and brush it shows.
void paintShapes(HDC dc)
{
    HPEN dashed = CreatePen(PS_DASH, 1, RGB(0, 0, 128));
    HPEN thick = CreatePen(PS_SOLID, 3, RGB(128, 0, 0));
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0));
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    // The previous pen and brush are kept so that they can be selected again at the end. GDI
    // objects must not be deleted while they are selected.
    auto oldPen = SelectObject(dc, thick);
    auto oldBrush = SelectObject(dc, yellow);
    Rectangle(dc, 10, 10, 70, 60);
    RoundRect(dc, 80, 10, 140, 60, 16, 16);
    SelectObject(dc, hatch);
    Ellipse(dc, 150, 10, 210, 60);
    // The box is centred on (250, 35). The radials point right, to (280, 35), and up, to (250,
    // 10), and the pie runs anticlockwise between them, giving the upper right quarter.
    Pie(dc, 220, 10, 280, 60, 280, 35, 250, 10);
    SelectObject(dc, dashed);
    // From the right end to the left end, anticlockwise, so this is the upper half of the ellipse.
    Arc(dc, 290, 10, 350, 60, 350, 35, 290, 35);
    // The points are joined in an order that makes the edges cross into a five-pointed star. How
    // its centre is filled depends on the polygon fill mode.
    const POINT star[] = {{380, 10}, {395, 60}, {355, 28}, {405, 28}, {365, 60}};
    SelectObject(dc, yellow);
    Polygon(dc, star, 5);
    MoveTo(dc, 420, 10);
    LineTo(dc, 470, 60);
    const POINT zig[] = {{480, 60}, {490, 10}, {500, 60}, {510, 10}, {520, 60}};
    Polyline(dc, zig, 5);
    // The remainder keeps y between 10 and 59. For i = 8, 64 % 50 is 14, so the pixel lands at
    // (538, 24).
    for (int i = 0; i < 40; ++i)
        SetPixel(dc, 530 + i, 10 + (i * i) % 50, RGB(255, 0, 0));
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(dashed);
    DeleteObject(thick);
    DeleteObject(hatch);
    DeleteObject(yellow);
    label(dc, 10, 64, "Rectangle RoundRect Ellipse Pie Arc Polygon LineTo Polyline SetPixel");
}

void paintRects(HDC dc)
{
    RECT r{10, 90, 70, 130};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &r, blue);
    r = RECT{80, 90, 140, 130};
    FrameRect(dc, &r, blue);
    r = RECT{150, 90, 210, 130};
    // A stock brush is shared by the system, so it is not deleted with the blue one below.
    FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    RECT inv{160, 100, 200, 120};
    InvertRect(dc, &inv);
    r = RECT{220, 90, 280, 130};
    DrawFocusRect(dc, &r);
    // DSTINVERT flips the pixels already there and makes no use of the selected brush.
    PatBlt(dc, 290, 90, 60, 40, DSTINVERT);
    DeleteObject(blue);
    label(dc, 10, 134, "FillRect FrameRect InvertRect DrawFocusRect PatBlt");
}

void paintText(HDC dc)
{
    SetTextColor(dc, RGB(128, 0, 128));
    SetBkMode(dc, TRANSPARENT);
    RECT r{10, 160, 250, 200};
    // A length of -1 means the text ends at its zero byte. DT_VCENTER takes effect only together
    // with DT_SINGLELINE.
    DrawText(dc, "DrawText centred in its box, on one line", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    FrameRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 192));
    RECT clip{260, 160, 420, 180};
    // 17 is the length of the text and must change with it. The whole clip box is filled with the
    // background colour, and the text is cut at its edges.
    ExtTextOut(dc, 262, 162, ETO_OPAQUE | ETO_CLIPPED, &clip, "ExtTextOut opaque", 17, nullptr);
    LOGFONT lf{};
    // A negative height asks for the height of the characters, without the internal leading of the
    // cell.
    lf.lfHeight = -16;
    lf.lfWeight = FW_BOLD;
    // Escapement is in tenths of a degree, anticlockwise, so 300 is 30 degrees and the text climbs
    // from its starting point.
    lf.lfEscapement = 300;
    std::strcpy(lf.lfFaceName, "Arial");
    HFONT rotated = CreateFontIndirect(&lf);
    auto old = SelectObject(dc, rotated);
    SetTextColor(dc, RGB(0, 128, 128));
    SetBkMode(dc, TRANSPARENT);
    label(dc, 440, 210, "Rotated 30 degrees");
    SelectObject(dc, old);
    DeleteObject(rotated);
    // The device context goes on to paintBlits, whose caption would otherwise come out in the
    // colour of the rotated text.
    SetTextColor(dc, RGB(0, 0, 0));
}

void paintBlits(HDC dc)
{
    HDC mem = CreateCompatibleDC(dc);
    // The bitmap is made to match dc and not mem, since a new memory context holds a monochrome
    // bitmap and would give a monochrome copy.
    HBITMAP bmp = CreateCompatibleBitmap(dc, 32, 32);
    auto old = SelectObject(mem, bmp);
    RECT all{0, 0, 32, 32};
    // A new bitmap has no defined contents, so all of it is painted before it is copied.
    FillRect(mem, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT half{0, 0, 16, 32};
    FillRect(mem, &half, red);
    Ellipse(mem, 4, 4, 28, 28);
    BitBlt(dc, 10, 220, 32, 32, mem, 0, 0, SRCCOPY);
    BitBlt(dc, 50, 220, 32, 32, mem, 0, 0, NOTSRCCOPY);
    // Combines the source with what is on the window by exclusive or. Over white, the white parts
    // turn black and the red half turns cyan.
    BitBlt(dc, 90, 220, 32, 32, mem, 0, 0, SRCINVERT);
    // Stretched unevenly: 32 to 96 is three times the width, 32 to 48 one and a half times the
    // height.
    StretchBlt(dc, 130, 220, 96, 48, mem, 0, 0, 32, 32, SRCCOPY);
    // The bitmap has to leave the memory context before it can be deleted.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteObject(red);
    DeleteDC(mem);
    DrawIcon(dc, 240, 220, LoadIcon(nullptr, IDI_APPLICATION));
    DrawIcon(dc, 280, 220, LoadIcon(nullptr, IDI_QUESTION));
    label(dc, 10, 272, "BitBlt (copy, inverted copy, xor) StretchBlt DrawIcon");
}

} // namespace

GalleryChild::GalleryChild(TWindow* parent, int id, int x, int y) : TWindow(parent, "Child")
{
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER;
    Attr.Id = id;
    Attr.X = x;
    Attr.Y = y;
    Attr.W = 150;
    Attr.H = 60;
}

LPSTR GalleryChild::GetClassName()
{
    // The caller gets a pointer to writable characters, so the name lives in a static array that
    // outlasts the call.
    static char name[] = "GalleryChild";
    return name;
}

void GalleryChild::GetWindowClass(WNDCLASS& wc)
{
    TWindow::GetWindowClass(wc);
    // Without CS_DBLCLKS Windows sends no WM_LBUTTONDBLCLK to the window, and the count would stay
    // at 0.
    wc.style |= CS_DBLCLKS;
    // A system colour used as a class brush is given as its index plus 1.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
    wc.hCursor = LoadCursor(nullptr, IDC_CROSS);
}

const TResponseTable& GalleryChild::GetResponseTable() const
{
    static const TResponseTable table(TWindow::GetResponseTable(), {
        OnMessage(WM_LBUTTONDBLCLK, &GalleryChild::WMLButtonDblClk),
    });
    return table;
}

void GalleryChild::WMLButtonDblClk(TMessage&)
{
    ++clicks_;
    // Asks for a repaint with the background erased. Paint draws its text transparently, so the
    // old count would show through otherwise.
    InvalidateRect(HWindow, nullptr, TRUE);
}

void GalleryChild::Paint(HDC dc, PAINTSTRUCT&)
{
    RECT r;
    GetClientRect(HWindow, &r);
    char text[64];
    std::snprintf(text, sizeof text, "A child window\ndouble clicks: %d", clicks_);
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, text, -1, &r, DT_CENTER | DT_WORDBREAK);
}

GalleryWindow::GalleryWindow(const std::string& demo) : TWindow(nullptr, "Paperdesk Platform Gallery"), demo_(demo)
{
    Attr.Style = WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_CLIPCHILDREN;
    Attr.X = 40;
    Attr.Y = 30;
    Attr.W = 700;
    Attr.H = 420;
    // Units of one pixel with a range of 200 by 150. A line step is set to 10 units, so one click
    // on an arrow moves 10 pixels.
    Scroller = new TScroller(this, 1, 1, 200, 150);
    Scroller->XLine = Scroller->YLine = 10;
    // The pointer is not kept, because the child registers with its parent, which owns it.
    new GalleryChild(this, 1, 420, 240);
}

LPSTR GalleryWindow::GetClassName()
{
    static char name[] = "GalleryWindow";
    return name;
}

const TResponseTable& GalleryWindow::GetResponseTable() const
{
    static const TResponseTable table(TWindow::GetResponseTable(), {
        OnCommand(CM_MESSAGEBOX, &GalleryWindow::CMMessageBox),
        OnCommand(CM_DIALOG, &GalleryWindow::CMDialog),
        OnCommand(CM_EXIT, &GalleryWindow::CMExit),
        OnCommand(CM_CHECKED, &GalleryWindow::CMChecked),
        OnCommand(CM_ABOUT, &GalleryWindow::CMAbout),
        OnMessage(WM_TIMER, &GalleryWindow::WMTimer),
        OnMessage(WM_INITMENU, &GalleryWindow::WMInitMenu),
    });
    return table;
}

void GalleryWindow::SetupWindow()
{
    TWindow::SetupWindow();
    SetMenu(HWindow, buildMenu());
    if (!demo_.empty())
        SetTimer(HWindow, demoTimer, 700, nullptr);
}

void GalleryWindow::Paint(HDC dc, PAINTSTRUCT&)
{
    paintShapes(dc);
    paintRects(dc);
    paintText(dc);
    paintBlits(dc);
}

void GalleryWindow::WMInitMenu(TMessage& msg)
{
    // The mark is set from checked_ each time the menu is about to open, so CMChecked only has to
    // flip the flag.
    CheckMenuItem(GetMenu(HWindow), CM_CHECKED, MF_BYCOMMAND | (checked_ ? MF_CHECKED : MF_UNCHECKED));
    DefWndProc(msg);
}

void GalleryWindow::CMMessageBox(TMessage&)
{
    MessageBox(HWindow, "This is a message box of the platform.\nSave the changes?", "Gallery",
               MB_YESNOCANCEL | MB_ICONQUESTION);
}

void GalleryWindow::CMDialog(TMessage&) { RunGalleryDialog(HWindow); }
void GalleryWindow::CMExit(TMessage&) { CloseWindow(); }
void GalleryWindow::CMChecked(TMessage&) { checked_ = !checked_; }

void GalleryWindow::CMAbout(TMessage&)
{
    MessageBox(HWindow, "Corvane Paperdesk platform gallery", "About", MB_OK | MB_ICONINFORMATION);
}

// The demonstration the command line asked for, once the window is up.
void GalleryWindow::WMTimer(TMessage&)
{
    // A Windows timer repeats until it is killed. Stopping it and emptying demo_ makes the
    // demonstration run once.
    KillTimer(HWindow, demoTimer);
    const std::string demo = std::exchange(demo_, std::string());
    // The commands are posted, not sent, so this handler returns before a modal box opens. For
    // "menu", bit 29 of the LPARAM says that Alt is held, which makes the 'f' open the File menu.
    if (demo == "box")
        PostMessage(HWindow, WM_COMMAND, CM_MESSAGEBOX, 0);
    else if (demo == "dialog")
        PostMessage(HWindow, WM_COMMAND, CM_DIALOG, 0);
    else if (demo == "menu")
        PostMessage(HWindow, WM_SYSCHAR, 'f', LPARAM(1) << 29);
    else if (demo == "min") {
        // This window is created straight from the class name, which relies on the class having
        // been registered when the child window was created.
        HWND second = CreateWindow("GalleryChild", "Minimized", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150,
                                   HWindow, nullptr, nullptr, nullptr);
        ShowWindow(second, SW_SHOWMINIMIZED);
    }
}

GalleryApp::GalleryApp(const std::string& demo) : TApplication("Gallery", nullptr, nullptr, "", SW_SHOWNORMAL), demo_(demo) {}

void GalleryApp::InitMainWindow()
{
    MainWindow = new GalleryWindow(demo_);
    // Sends the same command as the first item of the File menu.
    const ACCEL keys[] = {{FVIRTKEY, VK_F2, CM_MESSAGEBOX}};
    HAccTable = CreateAcceleratorTable(keys, 1);
}
