/*
 * Runs the dialog that edits a look's box colours, style and caption colours, with its two custom
 * controls, the colour box and the clickable sample. Clicks reach the dialog as command messages,
 * which DefChildProc turns into PickBox or PickPart. Edits land in the colours array and style,
 * StoreColours copies them to the working look, and Refresh repaints the sample from that look, so
 * storing must come first. The caller's look is written in Ok, while the shown state and the
 * custom colours are shared and change at once.
 */
#include "look/iconclrs.h"

#include "core/dtglob.h"
#include "core/dtstring.h"
#include "dialogs/dlgplace.h"
#include "platform/win/commdlg.h"
#include "platform/win/cursor.h"
#include "platform/win/gdi.h"
#include "platform/win/metrics.h"
#include "platform/win/winhelp.h"

#include <algorithm>
#include <cstring>

// Position decides the control: entry i belongs to box 201 + i, and PickBox and MarkBoxFor rely on
// that. Values are laid out 0x00BBGGRR, so 0x000000FF is red.
const COLORREF RGBarr[48] = {
    0x008080FF, 0x00E8FFFF, 0x0080FF80, 0x0080FF00, 0x00FFFF80, 0x00FF8000, 0x00C080FF, 0x00FF80FF,
    0x000000FF, 0x0080FFFF, 0x0000FF80, 0x0040FF00, 0x00FFFF00, 0x00C08000, 0x00C08080, 0x00FF00FF,
    0x00404080, 0x0000FFFF, 0x0000FF00, 0x00808000, 0x00804000, 0x00FF8080, 0x00400080, 0x008000FF,
    0x00000080, 0x000080FF, 0x00008000, 0x00408000, 0x00FF0000, 0x00A00000, 0x00800080, 0x00FF0080,
    0x00000040, 0x00004080, 0x00004000, 0x00404000, 0x00800000, 0x00400000, 0x00400040, 0x00800040,
    0x00000000, 0x00008080, 0x00408080, 0x00808080, 0x00808040, 0x00C0C0C0, 0x00828282, 0x00FFFFFF,
};

COLORREF cvCustomClrArr[16] = {
    0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF,
    0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF,
};

namespace {

constexpr int kKindLabel = 103;
constexpr int kStyleList = 106;
constexpr int kPartList = 111;
constexpr int kSample = 115;
constexpr int kActive = 126;
constexpr int kInactive = 127;
constexpr int kDefaultColours = 120;
constexpr int kCustomColours = 121;
constexpr int kHelp = 130;
constexpr int kFirstBox = 201;
constexpr int kFirstCustomBox = 249;
constexpr int kTransparentBox = 265;
constexpr int kHelpContext = 2011;

constexpr const char* kColorBoxClass = "ColorBox";
constexpr const char* kSampleBoxClass = "SampleBox";

BYTE SolidChannel(BYTE v) { return v < 0x41 ? 0x00 : v < 0xC1 ? 0x80 : 0xFF; }

bool InGrey(BYTE v) { return v >= 0xA0 && v <= 0xDF; }

// Looks the class up first, since registering the same name twice would fail; opening the dialog
// again therefore still yields TRUE.
BOOL RegisterPlainClass(HINSTANCE instance, const char* name)
{
    WNDCLASS existing;
    if (GetClassInfo(instance, name, &existing))
        return TRUE;
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = instance;
    wc.hCursor = PdStandardCursor(IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = name;
    return RegisterClass(&wc) != 0;
}

RECT ClientOf(HWND hwnd)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

// The caption word of the sample and the width hits are measured by.
struct SampleWord {
    std::string text;
    int measure = 0;
};

// Keeps the long word when its first 11 characters fit in a ninth of the width, such as 20 pixels
// at width 180; otherwise takes the short word, measured over at most 4 characters. The std::min
// keeps the count inside a shorter string.
SampleWord WordFor(HDC dc, int width)
{
    cvStrings strings;
    const std::string longWord = strings.cvGetStringCopy(1545);
    const std::string shortWord = strings.cvGetStringCopy(1546);
    SIZE size{};
    GetTextExtentPoint(dc, longWord.c_str(), static_cast<int>(std::min<std::size_t>(longWord.size(), 11)), &size);
    if (size.cx <= width / 9)
        return {longWord, size.cx};
    GetTextExtentPoint(dc, shortWord.c_str(), static_cast<int>(std::min<std::size_t>(shortWord.size(), 4)), &size);
    return {shortWord, size.cx};
}

} // namespace

// Snaps each channel to 00, 80 or FF, then clears any 80 beside an FF, a mix the VGA palette
// lacks: 0x00FF8000 has green 80 and blue FF and ends as pure blue, 0x00FF0000.
COLORREF cvSolidColor(COLORREF colour)
{
    BYTE r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    // Must precede the snapping: C0 lies below the C1 limit and would become 80, turning light
    // grey into dark grey.
    if (InGrey(r) && InGrey(g) && InGrey(b))
        return 0x00C0C0C0;
    r = SolidChannel(r);
    g = SolidChannel(g);
    b = SolidChannel(b);
    auto drop = [](BYTE& v) {
        if (v == 0x80)
            v = 0;
    };
    if (r == 0xFF) {
        drop(g);
        drop(b);
    } else if (g == 0xFF) {
        drop(r);
        drop(b);
    } else if (b == 0xFF) {
        drop(r);
        drop(g);
    }
    return RGB(r, g, b);
}

// ---------------------------------------------------------------- colour box

cvColorButton::cvColorButton(TWindow* parent, int resourceId, COLORREF colour, const char* text)
    : TControl(parent, resourceId), box(colour), caption(text ? text : "")
{
}

LPSTR cvColorButton::GetClassName() { return const_cast<LPSTR>(kColorBoxClass); }

BOOL cvColorButton::RegisterControlClass(HINSTANCE instance) { return RegisterPlainClass(instance, kColorBoxClass); }

void cvColorButton::WMPaint(TMessage& msg) { TWindow::WMPaint(msg); }

void cvColorButton::Paint(HDC dc, PAINTSTRUCT&)
{
    const RECT r = ClientOf(HWindow);
    // Styles a copy, so the pressed or raised look holds for this painting and box keeps its own
    // style.
    cvPaintBox painted(box);
    painted.StBoxStyle(selected ? cvBoxDepressed : cvBoxRaised);
    painted.PaintTheBox(dc, POINT{0, 0}, POINT{r.right, r.bottom}, selected ? 4 : 3);
    if (caption.empty())
        return;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT text = r;
    text.top += 2;
    DrawText(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_CENTER | DT_TOP | DT_SINGLELINE);
}

// SendMessage returns after the dialog has handled the click, during which PickBox unmarks the box
// marked before. The id travels in the low word, where DefChildProc reads it.
void cvColorButton::WMLButtonDown(TMessage&)
{
    StSelect(1);
    SendMessage(GetParent(HWindow), WM_COMMAND, MAKELONG(GetDlgCtrlID(HWindow), BN_CLICKED),
                reinterpret_cast<LPARAM>(HWindow));
}

void cvColorButton::StSelect(int value)
{
    selected = value ? 1 : 0;
    Repaint();
}

void cvColorButton::StBoxColors(COLORREF colour)
{
    box.StBoxColors(colour);
    Repaint();
}

void cvColorButton::Repaint()
{
    if (HWindow)
        InvalidateRect(HWindow, nullptr, TRUE);
}

// ---------------------------------------------------------------- sample

cvSampleBox::cvSampleBox(TWindow* parent, int resourceId) : TControl(parent, resourceId) {}

LPSTR cvSampleBox::GetClassName() { return const_cast<LPSTR>(kSampleBoxClass); }

BOOL cvSampleBox::RegisterControlClass(HINSTANCE instance) { return RegisterPlainClass(instance, kSampleBoxClass); }

void cvSampleBox::WMPaint(TMessage& msg) { TWindow::WMPaint(msg); }

void cvSampleBox::ReDisplay()
{
    if (HWindow)
        InvalidateRect(HWindow, nullptr, TRUE);
}

void cvSampleBox::Paint(HDC dc, PAINTSTRUCT&)
{
    if (!sample)
        return;
    const RECT r = ClientOf(HWindow);
    PaintSample(dc, *sample, showactive, r.right, r.bottom);
}

void cvSampleBox::PaintSample(HDC dc, const cvIconInfo& look, int active, int w, int h)
{
    look.GtPaintBox(active).PaintTheBox(dc, POINT{0, 0}, POINT{w, h}, 4);
    const COLORREF background = look.GtIconTextBg(active);
    if (!cvIsNoColor(background)) {
        // The same middle third that HitTest reports as caption background or text; change both
        // together.
        const RECT area{w / 3, h / 3, w - w / 3, h - h / 3};
        const HBRUSH brush = CreateSolidBrush(background);
        FillRect(dc, &area, brush);
        DeleteObject(brush);
    }
    const SampleWord word = WordFor(dc, w);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SIZE size{};
    GetTextExtentPoint(dc, word.text.c_str(), static_cast<int>(word.text.size()), &size);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, look.GtIconTextColor(active) & 0x00FFFFFF);
    TextOut(dc, w / 2 - size.cx / 2, (h - tm.tmHeight) / 2, word.text.c_str(), static_cast<int>(word.text.size()));
}

// Tests run from the edge inwards and the first match wins, so (3, h - 3) is highlight, not
// shadow. With w = 180, h = 90 and e = 20 the caption zone is 60 < x < 120, 30 < y < 60, and the
// text inside it 80 < x < 100, 40 < y < 50.
int cvSampleBox::HitTest(int x, int y, int w, int h, int e)
{
    const int g = w / 3, a = h / 3;
    if (e > g)
        e = 4 * g / 5;
    if (x < 2 || x >= w - 2 || y < 2 || y >= h - 2)
        return cvPartFrame;
    if (x <= 4 || y <= 4)
        return cvPartHighlight;
    if (x >= w - 6 || y >= h - 6)
        return cvPartShadow;
    if (x <= g || x >= w - g || y <= a || y >= h - a)
        return cvPartBackground;
    if (g + e < x && x < 2 * g - e && a + a / 3 < y && y < h - a - a / 3)
        return cvPartCaptionText;
    return cvPartCaptionBg;
}

void cvSampleBox::WMLButtonDown(TMessage& msg)
{
    const RECT r = ClientOf(HWindow);
    const HDC dc = GetDC(HWindow);
    const int measure = WordFor(dc, r.right).measure;
    ReleaseDC(HWindow, dc);
    const int x = static_cast<short>(LOWORD(static_cast<DWORD>(msg.LParam)));
    const int y = static_cast<short>(HIWORD(static_cast<DWORD>(msg.LParam)));
    const int hit = HitTest(x, y, r.right, r.bottom, measure);
    SendMessage(GetParent(HWindow), WM_COMMAND, MAKELONG(GetDlgCtrlID(HWindow), hit), reinterpret_cast<LPARAM>(HWindow));
}

// ---------------------------------------------------------------- dialog

cvIconColorsDlg::cvIconColorsDlg(TWindow* parent, cvIconInfo& look, int& displayState, const char* kindName,
                                 TApplication* module)
    : TDialog(parent, "ICONCOLORS", module), displaystate(displayState), working(look), callerlook(look),
      kindname(kindName ? kindName : "")
{
    // Both classes must be registered before Windows creates the dialog's controls from the
    // resource, or that creation fails.
    cvColorButton::RegisterControlClass(nullptr);
    cvSampleBox::RegisterControlClass(nullptr);
    // The controls become children of this dialog, which owns them under OWL. boxes is indexed by
    // id - 201: 0-47 fixed, 48-63 custom, 64 transparent.
    samplebox = new cvSampleBox(this, kSample);
    for (int i = 0; i < 48; ++i)
        boxes[i] = new cvColorButton(this, kFirstBox + i, RGBarr[i]);
    for (int i = 0; i < 16; ++i)
        boxes[48 + i] = new cvColorButton(this, kFirstCustomBox + i, cvCustomClrArr[i]);
    boxes[64] = new cvColorButton(this, kTransparentBox, GetSysColor(COLOR_ACTIVEBORDER),
                                  cvStrings().cvGetStringCopy(611).c_str());
}

const TResponseTable& cvIconColorsDlg::GetResponseTable() const
{
    static const TResponseTable table(TDialog::GetResponseTable(), {
        OnChild(kStyleList, &cvIconColorsDlg::StyleChange),
        OnChild(kPartList, &cvIconColorsDlg::PartSelect),
        OnChild(kActive, &cvIconColorsDlg::BoxChange),
        OnChild(kInactive, &cvIconColorsDlg::BoxChange),
        OnChild(kDefaultColours, &cvIconColorsDlg::DefaultColor),
        OnChild(kCustomColours, &cvIconColorsDlg::CustomColor),
        OnChild(kHelp, &cvIconColorsDlg::ColorFormatHelp),
    });
    return table;
}

void cvIconColorsDlg::SetupWindow()
{
    TDialog::SetupWindow();
    cvStrings strings;
    SetWindowText(HWindow, strings.cvGetStringCopy(600).c_str());
    const std::pair<int, int> texts[] = {{101, 601}, {105, 602}, {110, 603}, {125, 604}, {kActive, 605},
                                         {kInactive, 606}, {200, 607}, {kTransparentBox, 608},
                                         {kDefaultColours, 609}, {kHelp, 253}, {kCustomColours, 610},
                                         {IDCANCEL, 251}, {IDOK, 250}};
    for (auto [control, id] : texts)
        SetDlgItemText(HWindow, control, strings.cvGetStringCopy(id).c_str());
    SetDlgItemText(HWindow, kKindLabel, kindname.c_str());
    for (int id = 640; id <= 643; ++id)
        SendDlgItemMessage(HWindow, kStyleList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strings.cvGetStringCopy(id).c_str()));
    // Row order must match cvColourPart, as a row's index is used directly as the part.
    for (int id = 625; id <= 630; ++id)
        SendDlgItemMessage(HWindow, kPartList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strings.cvGetStringCopy(id).c_str()));
    part = cvPartCaptionText;
    SendDlgItemMessage(HWindow, kPartList, CB_SETCURSEL, static_cast<WPARAM>(part), 0);
    // LoadColours has to run first: ShowState begins by storing the colours array, and would write
    // its initial zeros over the copied look.
    LoadColours(displaystate);
    ShowState(displaystate);
    cvPlaceDialog(HWindow);
}

void cvIconColorsDlg::LoadColours(int state)
{
    coloredbox box;
    working.GtBoxColors(box, state);
    colours[cvPartBackground] = box.background;
    colours[cvPartHighlight] = box.highlight;
    colours[cvPartShadow] = box.shadow;
    colours[cvPartFrame] = box.frame;
    style = box.style;
    colours[cvPartCaptionBg] = working.GtIconTextBg(state);
    colours[cvPartCaptionText] = working.GtIconTextColor(state);
}

void cvIconColorsDlg::StoreColours(int state)
{
    coloredbox box;
    box.background = colours[cvPartBackground];
    box.highlight = colours[cvPartHighlight];
    box.shadow = colours[cvPartShadow];
    box.frame = colours[cvPartFrame];
    box.style = static_cast<std::int16_t>(style);
    working.StBoxColors(box, state);
    working.StIconTextBg(colours[cvPartCaptionBg], state);
    working.StIconTextColor(colours[cvPartCaptionText], state);
}

void cvIconColorsDlg::Refresh()
{
    samplebox->StSamplePtr(&working);
    samplebox->StSampleActive(displaystate);
    samplebox->ReDisplay();
}

// Saves the edits of the state being left before displaystate moves, then loads the new one; in
// another order one state's colours would be filed under the other. The caller sees the new state
// at once through the reference.
void cvIconColorsDlg::ShowState(int state)
{
    StoreColours(displaystate);
    displaystate = state ? 1 : 0;
    LoadColours(displaystate);
    Refresh();
    SendDlgItemMessage(HWindow, kStyleList, CB_SETCURSEL, static_cast<WPARAM>(style), 0);
    CheckRadioButton(HWindow, kActive, kInactive, displaystate ? kActive : kInactive);
    MarkBoxFor(colours[part]);
}

// An id of -1 means no mark. Deselecting comes first, so marking the same box again leaves it
// selected.
void cvIconColorsDlg::MarkBox(int id)
{
    if (markedbox >= kFirstBox)
        boxes[markedbox - kFirstBox]->StSelect(0);
    markedbox = id;
    if (markedbox >= kFirstBox)
        boxes[markedbox - kFirstBox]->StSelect(1);
}

// Compares exact values and takes the first match: white is entry 47, so it marks box 248 even
// while custom boxes are white too. A colour found nowhere clears the mark.
void cvIconColorsDlg::MarkBoxFor(COLORREF colour)
{
    int id = -1;
    if (colour == cvNoColor) {
        id = kTransparentBox;
    } else {
        for (int i = 0; i < 64 && id < 0; ++i)
            if ((i < 48 ? RGBarr[i] : cvCustomClrArr[i - 48]) == colour)
                id = kFirstBox + i;
    }
    MarkBox(id);
}

void cvIconColorsDlg::PickPart(int newPart)
{
    // Clamped because the number can come from a message word and then indexes colours.
    part = std::clamp(newPart, 0, 5);
    SendDlgItemMessage(HWindow, kPartList, CB_SETCURSEL, static_cast<WPARAM>(part), 0);
    MarkBoxFor(colours[part]);
}

void cvIconColorsDlg::PickBox(int id)
{
    if (id == markedbox)
        return;
    MarkBox(id);
    COLORREF colour = id == kTransparentBox     ? cvNoColor
                      : id < kFirstCustomBox    ? RGBarr[id - kFirstBox]
                                                : cvCustomClrArr[id - kFirstCustomBox];
    // Frame and caption text are limited to palette colours, so the pick is snapped here.
    // cvNoColor is exempt, as cvSolidColor would turn it into an ordinary colour.
    if ((part == cvPartFrame || part == cvPartCaptionText) && colour != cvNoColor)
        colour = cvSolidColor(colour);
    colours[part] = colour;
    StoreColours(displaystate);
    Refresh();
}

// Handles the sample and the colour boxes, which have no entry in the response table. For the
// sample the high word carries the HitTest result; a colour box needs no more than its id.
void cvIconColorsDlg::DefChildProc(TMessage& msg)
{
    const int id = LOWORD(static_cast<DWORD>(msg.WParam));
    if (id == kSample)
        PickPart(HIWORD(static_cast<DWORD>(msg.WParam)));
    else if (id >= kFirstBox && id <= kTransparentBox)
        PickBox(id);
    else
        TDialog::DefChildProc(msg);
}

void cvIconColorsDlg::StyleChange(TMessage& msg)
{
    if (HIWORD(static_cast<DWORD>(msg.WParam)) != CBN_SELCHANGE)
        return;
    const auto selected = SendDlgItemMessage(HWindow, kStyleList, CB_GETCURSEL, 0, 0);
    if (selected < 0)
        return;
    style = static_cast<int>(selected);
    StoreColours(displaystate);
    Refresh();
}

void cvIconColorsDlg::PartSelect(TMessage& msg)
{
    if (HIWORD(static_cast<DWORD>(msg.WParam)) != CBN_SELCHANGE)
        return;
    const auto selected = SendDlgItemMessage(HWindow, kPartList, CB_GETCURSEL, 0, 0);
    if (selected >= 0 && selected != part)
        PickPart(static_cast<int>(selected));
}

void cvIconColorsDlg::BoxChange(TMessage&)
{
    // Reads the button instead of the message, so both radio buttons can share this handler and a
    // click on the one already set changes nothing.
    const int state = IsDlgButtonChecked(HWindow, kActive) ? 1 : 0;
    if (state != displaystate)
        ShowState(state);
}

// Gives the look the background colour alone, then reads the colours back. Without LoadColours the
// array would keep its former values and the next StoreColours would overwrite the result.
void cvIconColorsDlg::DefaultColor(TMessage&)
{
    StoreColours(displaystate);
    working.StBoxColors(colours[cvPartBackground], displaystate);
    LoadColours(displaystate);
    Refresh();
    MarkBoxFor(colours[part]);
}

// The chooser edits a local copy, so cancelling it leaves the custom colours as they were. On
// success the 16 slots are taken over; rgbResult is not read, so no part changes colour here.
void cvIconColorsDlg::CustomColor(TMessage&)
{
    COLORREF custom[16];
    std::copy(std::begin(cvCustomClrArr), std::end(cvCustomClrArr), custom);
    CHOOSECOLOR cc;
    cc.hwndOwner = HWindow;
    cc.rgbResult = 0x00FFFFFF;
    cc.lpCustColors = custom;
    cc.Flags = CC_FULLOPEN | CC_RGBINIT;
    if (!ChooseColor(&cc))
        return;
    for (int i = 0; i < 16; ++i) {
        cvCustomClrArr[i] = custom[i];
        boxes[48 + i]->StBoxColors(custom[i]);
    }
    // A changed slot may now match the current part's colour, or have stopped matching it.
    MarkBoxFor(colours[part]);
}

void cvIconColorsDlg::ColorFormatHelp(TMessage&) { cvGlobal::CallForHelp(HWindow, HELP_CONTEXT, kHelpContext); }

void cvIconColorsDlg::Ok(TMessage& msg)
{
    // The working look is brought up to date and copied out before TDialog::Ok closes the dialog.
    // Leaving by Cancel skips this copy, though displaystate may already have changed.
    StoreColours(displaystate);
    callerlook.StIconData(working);
    TDialog::Ok(msg);
}
