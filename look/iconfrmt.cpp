/*
 * Lets the user edit an icon look and its picture on a working copy, with a sample control
 * repainting as edits are made. The dialog builds a private sample icon that carries the working
 * look. Control handlers change that look or the sample's picture, set modified and call
 * RefreshSample, while ShowKind goes the other way and fills the controls from the look. The real
 * format object is written in SaveFormat, reached from the save button, from closing, and from
 * switching kinds with unsaved edits. The caller's flag records that a save happened, and
 * RunFormats uses it to decide whether open folders must redraw.
 */
#include "look/iconfrmt.h"

#include "core/dtglob.h"
#include "core/dtmsgs.h"
#include "core/dtstring.h"
#include "dialogs/dlgplace.h"
#include "dialogs/numfield.h"
#include "look/controlclass.h"
#include "look/cvchgico.h"
#include "look/iconclrs.h"
#include "objects/cvcomico.h"
#include "objects/cvfolder.h"
#include "platform/win/commdlg.h"
#include "platform/win/cursor.h"
#include "platform/win/gdi.h"
#include "platform/win/metrics.h"
#include "platform/win/msgbox.h"
#include "platform/win/winhelp.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kKindList = 102;
constexpr int kPositionList = 106;
// These three ids must stay consecutive, because CheckRadioButton clears the whole range from
// kNormal to kRightVertical before it sets one. The pair kActive and kInactive is used the same
// way.
constexpr int kNormal = 111, kLeftVertical = 112, kRightVertical = 113;
constexpr int kSample = 125;
constexpr int kActive = 131, kInactive = 132;
constexpr int kClose = 176, kSave = 177, kColours = 140, kFont = 141, kChangeIcon = 142, kRestore = 143, kHelp = 175;
constexpr int kHelpContext = 2010;
constexpr int kFontHelpContext = 2012;

// The index of a code here is also its index in the position list, so the order must match strings
// 690 to 696, which the constructor loads in sequence.
constexpr char kPositionCodes[7] = {'B', 'C', 'L', 'N', 'O', 'R', 'T'};
// Indexed by kind, like GetGlobalFormat. ShowKind uses these names when the format of a kind has
// no valid picture of its own.
constexpr const char* kDefaultPictures[5] = {"DOCICON", "FOLDICON", "SRCHICON", "APPLICON", "CVDSKTOP"};

constexpr const char* kSampleClass = "sampicon";

// The five size fields: edit, spin bar and range.
struct SizeField {
    int edit, bar, min, max;
};
// The rows must keep the order of the enum below. The same index also selects the scroll bar in
// bars, and SizeOf and SetSize switch on it.
constexpr SizeField kSizes[5] = {
    {151, 152, 20, 450},  // box height
    {156, 157, 20, 450},  // box width
    {161, 162, 0, 20},    // border width
    {167, 168, 20, 96},   // image height
    {170, 171, 20, 96},   // image width
};
enum { kBoxHeight, kBoxWidth, kBorder, kImageHeight, kImageWidth };

// Compares member by member instead of by raw memory, since bytes after the terminating null of a
// face name may differ between equal fonts.
bool SameFont(const LOGFONT& a, const LOGFONT& b)
{
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement
           && a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic
           && a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet
           && a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision
           && a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily
           && std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

bool IsDefaultFormat(const cvCommonIcon* object)
{
    // The test is on identity: a copy of a default format does not count. The null check keeps a
    // null object from matching a kind that has no format.
    for (int kind = 0; kind < 5; ++kind)
        if (object && cvGlobal::GetGlobalFormat(kind) == object)
            return true;
    return false;
}

// Every open folder window shows its icons with the looks as they are now.
void RedrawAllFolders()
{
    // An entry may lack a window or hold a handle whose window is gone, so both are checked before
    // sending.
    for (int i = 0; i < cvFolderIcon::GtNumberOfFolders(); ++i)
        if (const cvOpenFolderDtl* entry = cvFolderIcon::GtOpenFolderDtl(i); entry && entry->window && IsWindow(entry->window))
            SendMessage(entry->window, DM_REDRAWALLICONS, 0, 0);
}

// The dialog writes into the local flag by reference, so the flag is declared before the dialog
// and outlives it. Folders are redrawn after the dialog has ended, and just for default formats;
// for another single object the caller learns of the save from the return value.
int RunFormats(TWindow* parent, cvCommonIcon* single, const char* name)
{
    int saved = 0;
    cvIconFormatDlg dialog(parent, "ICONFORMATS", saved, single, name);
    dialog.Execute();
    if (saved && (!single || IsDefaultFormat(single)))
        RedrawAllFolders();
    return saved;
}

} // namespace

int cvRunDefaultFormats(TWindow* parent) { return RunFormats(parent, nullptr, nullptr); }

int cvRunIconFormat(TWindow* parent, cvCommonIcon& object, const char* name) { return RunFormats(parent, &object, name); }

// ---------------------------------------------------------------- sample control

cvSampleIcon::cvSampleIcon(TWindow* parent, int resourceId) : TControl(parent, resourceId) {}

// Must return the same name that RegisterControlClass registers, or the window cannot be created.
// The cast is there for the LPSTR return type of the overridden method.
LPSTR cvSampleIcon::GetClassName() { return const_cast<LPSTR>(kSampleClass); }

BOOL cvSampleIcon::RegisterControlClass(HINSTANCE instance)
{
    return cvRegisterControlClass(instance, kSampleClass, COLOR_BTNFACE);
}

// Calls the TWindow version directly and so passes over TControl's handling; in OWL it is the
// window version that leads to Paint.
void cvSampleIcon::WMPaint(TMessage& msg) { TWindow::WMPaint(msg); }

void cvSampleIcon::ReDisplay()
{
    // Before the window exists there is nothing to invalidate; passing a null handle to
    // InvalidateRect would affect other windows.
    if (HWindow)
        InvalidateRect(HWindow, nullptr, TRUE);
}

// Fits the control to the icon box before drawing. A box smaller than the template's area is
// centred in it, a larger one is cut to it. With an area 100 wide, a box of 60 gives x = left + 20
// and w = 60, while a box of 120 gives x = left and w = 100.
void cvSampleIcon::Paint(HDC dc, PAINTSTRUCT&)
{
    RECT client{};
    GetClientRect(HWindow, &client);
    if (!sample || !sample->GtFormatPtr()) {
        FillRect(dc, &client, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return;
    }
    // The area is measured once, at the first paint that has a look to show, while the control
    // still has its template size. Later paints may find it shrunk, and measuring again would lose
    // the room it can grow into. The result is in the parent's client coordinates, as MoveWindow
    // expects for a child.
    if (!haverect) {
        GetWindowRect(HWindow, &templaterect);
        POINT corner{templaterect.left, templaterect.top};
        ScreenToClient(GetParent(HWindow), &corner);
        templaterect = RECT{corner.x, corner.y, corner.x + (templaterect.right - templaterect.left),
                            corner.y + (templaterect.bottom - templaterect.top)};
        haverect = true;
    }
    const POINT box = sample->GtFormatPtr()->GtIconBoxDim();
    const int rw = templaterect.right - templaterect.left, rh = templaterect.bottom - templaterect.top;
    const int x = box.x < rw ? templaterect.left + (rw - box.x) / 2 : templaterect.left;
    const int y = box.y < rh ? templaterect.top + (rh - box.y) / 2 : templaterect.top;
    const int w = std::min<int>(box.x, rw), h = std::min<int>(box.y, rh);
    RECT now{};
    GetWindowRect(HWindow, &now);
    // Comparing the size is enough, because the position follows from it. After the move the sizes
    // agree, so the next paint goes on to draw and does not move the control again.
    if (now.right - now.left != w || now.bottom - now.top != h) {
        MoveWindow(HWindow, x, y, w, h, TRUE);
        return;  // painted again at its new place
    }
    sample->DisplayTheIcon(dc, nullptr);
}

// ---------------------------------------------------------------- dialog

cvIconFormatDlg::cvIconFormatDlg(TWindow* parent, const char* templateName, int& saved, cvCommonIcon* object,
                                 const char* displayName, TApplication* module)
    : TDialog(parent, templateName, module), savedflag(saved), single(object)
{
    cvStrings strings;
    for (int id = 690; id <= 696; ++id)
        positionnames.push_back(strings.cvGetStringCopy(id));
    cvCommonIcon* source = single;
    if (single) {
        // One entry in the kind list means ObjectType can never switch away from kind 0, so
        // current stays 0 throughout single mode.
        kindcount = 1;
        kindnames.push_back(displayName ? displayName : strings.cvGetStringCopy(1547));
    } else {
        for (int id = 320; id <= 324; ++id)
            kindnames.push_back(strings.cvGetStringCopy(id));
        // Kind 0 matches the initial value of current and the list entry SetupWindow selects.
        source = cvGlobal::GetGlobalFormat(0);
    }
    if (!source) {
        // Without a source there is neither sample nor working look. The failure is noted here and
        // reported by SetupWindow, which has a window to close.
        error = 1;
    } else {
        // The sample is a separate icon, so changes to its look or picture stay out of the source
        // until a save. Handing over the working look gives the sample ownership of it; from then
        // on its contents are replaced through StIconData and the pointer stays the same.
        sample = std::make_unique<cvCommonIcon>(0, *source, nullptr, 0);
        working = source->GtFormatPtr() ? new cvIconInfo(*source->GtFormatPtr()) : new cvIconInfo;
        sample->StIconLookStatus(cvOwnLook, working);
    }
    // The window class has to exist before the dialog creates the control's window.
    cvSampleIcon::RegisterControlClass(nullptr);
    samplecontrol = new cvSampleIcon(this, kSample);
    for (int i = 0; i < 5; ++i)
        bars[i] = new TScrollBar(this, kSizes[i].bar);
}

// Defaulted here and not in the header, where cvCommonIcon is just declared: the unique_ptr needs
// the complete type to delete the sample.
cvIconFormatDlg::~cvIconFormatDlg() = default;

const TResponseTable& cvIconFormatDlg::GetResponseTable() const
{
    // Built once, on the first call, on top of the table of TDialog. The three orientation buttons
    // share a handler, as do the two state buttons, because those handlers read the buttons' state
    // instead of the sender.
    static const TResponseTable table(TDialog::GetResponseTable(), {
        OnChild(kKindList, &cvIconFormatDlg::ObjectType),
        OnChild(kPositionList, &cvIconFormatDlg::TextPosition),
        OnChild(kNormal, &cvIconFormatDlg::TextOrient),
        OnChild(kLeftVertical, &cvIconFormatDlg::TextOrient),
        OnChild(kRightVertical, &cvIconFormatDlg::TextOrient),
        OnChild(115, &cvIconFormatDlg::AlignLeft),
        OnChild(116, &cvIconFormatDlg::AlignHCtr),
        OnChild(117, &cvIconFormatDlg::AlignRight),
        OnChild(120, &cvIconFormatDlg::AlignTop),
        OnChild(121, &cvIconFormatDlg::AlignVCtr),
        OnChild(122, &cvIconFormatDlg::AlignBottom),
        OnChild(kActive, &cvIconFormatDlg::ChgDispMode),
        OnChild(kInactive, &cvIconFormatDlg::ChgDispMode),
        OnChild(kSizes[kBoxHeight].edit, &cvIconFormatDlg::EdBoxHeight),
        OnChild(kSizes[kBoxWidth].edit, &cvIconFormatDlg::EdBoxWidth),
        OnChild(kSizes[kBorder].edit, &cvIconFormatDlg::EdBorderWid),
        OnChild(kSizes[kImageHeight].edit, &cvIconFormatDlg::EdImageHeight),
        OnChild(kSizes[kImageWidth].edit, &cvIconFormatDlg::EdImageWidth),
        OnChild(kColours, &cvIconFormatDlg::IconColors),
        OnChild(kFont, &cvIconFormatDlg::FontType),
        OnChild(kChangeIcon, &cvIconFormatDlg::ChangeIconImage),
        OnChild(kRestore, &cvIconFormatDlg::RestoreDefs),
        OnChild(kSave, &cvIconFormatDlg::SaveButtonUsed),
        OnChild(kClose, &cvIconFormatDlg::CloseTheDialog),
        OnChild(kHelp, &cvIconFormatDlg::IconFormatHelp),
        OnMessage(PdCommDlgHelpMessage(), &cvIconFormatDlg::FontHelp),
    });
    return table;
}

// A point is 1/72 inch, hence 720 for tenths. The negative sign asks GDI for character height
// instead of cell height. Size 120 at 96 pixels per inch gives 11520 / 720 = 16, so -16; size 100
// gives 13.3, cut to -13.
int cvIconFormatDlg::FontHeight(int tenthsOfPoint, int pixelsPerInch) { return -((tenthsOfPoint * pixelsPerInch) / 720); }

void cvIconFormatDlg::SetupWindow()
{
    TDialog::SetupWindow();
    // Must come before anything that reaches ShowKind, since working and sample are null in this
    // case.
    if (error) {
        cvMessage().cvShowMessage(1615, 1616, MB_OK | MB_ICONHAND);
        ShutDownWindow(IDCANCEL);
        return;
    }
    cvStrings strings;
    SetWindowText(HWindow, strings.cvGetStringCopy(650).c_str());
    // Pairs of control id and string id; the numbers follow no common offset, so a new control
    // needs its own pair.
    const std::pair<int, int> texts[] = {
        {101, 651}, {105, 652}, {110, 653}, {kNormal, 654}, {kLeftVertical, 655}, {kRightVertical, 656},
        {115, 657}, {116, 658}, {117, 659}, {120, 660}, {121, 661}, {122, 662}, {130, 663}, {kActive, 664},
        {kInactive, 665}, {kClose, 254}, {kSave, 255}, {kColours, 666}, {kFont, 667}, {kChangeIcon, 252},
        {kRestore, 668}, {kHelp, 253}, {149, 669}, {150, 670}, {155, 671}, {160, 672}, {165, 673}, {166, 674},
        {169, 675}};
    for (auto [control, id] : texts)
        SetDlgItemText(HWindow, control, strings.cvGetStringCopy(id).c_str());
    for (int i = 0; i < kindcount; ++i)
        SendDlgItemMessage(HWindow, kKindList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kindnames[i].c_str()));
    for (const std::string& name : positionnames)
        SendDlgItemMessage(HWindow, kPositionList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendDlgItemMessage(HWindow, kKindList, CB_SETCURSEL, 0, 0);
    for (int i = 0; i < 5; ++i) {
        // Three digits are enough for the largest maximum, 450.
        SendDlgItemMessage(HWindow, kSizes[i].edit, EM_LIMITTEXT, 3, 0);
        bars[i]->SetRange(kSizes[i].min, kSizes[i].max);
    }
    // Needs the lists filled and the bar ranges set, because it selects entries and sets
    // positions.
    ShowKind(true);
    cvPlaceDialog(HWindow);
}

int cvIconFormatDlg::SizeOf(int field) const
{
    // The default branch stands for kImageWidth, so field has to be one of the five enum values.
    // Heights are y and widths are x.
    switch (field) {
    case kBoxHeight: return working->GtIconBoxDim().y;
    case kBoxWidth: return working->GtIconBoxDim().x;
    case kBorder: return working->GtIconBorderWidth();
    case kImageHeight: return working->GtIconImageSize().y;
    default: return working->GtIconImageSize().x;
    }
}

// Changes one member and writes both dimensions back. The value is not checked against kSizes
// here; EditSize passes a cleaned number and WMVScroll a position from a bar with that range.
void cvIconFormatDlg::SetSize(int field, int value)
{
    POINT box = working->GtIconBoxDim(), image = working->GtIconImageSize();
    switch (field) {
    case kBoxHeight: box.y = value; break;
    case kBoxWidth: box.x = value; break;
    case kBorder: working->StIconBorderWidth(value); break;
    case kImageHeight: image.y = value; break;
    default: image.x = value; break;
    }
    working->StIconBoxDim(box);
    working->StIconImageSize(image);
}

// With loading, takes the current kind's look and picture into the working copy and clears
// modified. Without it, just brings the controls in line with the working look and leaves modified
// alone. In single mode nothing is loaded, as the constructor has already copied the object.
void cvIconFormatDlg::ShowKind(bool loading)
{
    if (loading && !single) {
        cvCommonIcon* format = cvGlobal::GetGlobalFormat(current);
        if (format && format->GtFormatPtr())
            working->StIconData(*format->GtFormatPtr());
        if (format && format->GtIsValidBmap() && format->GtBmapDisk())
            sample->StBmapDisk(format->GtBmapDisk(), format->GetIconNumber());
        else
            sample->StBmapDisk(kDefaultPictures[current], 0);
    }
    // An unknown code selects the first entry without changing the look. The code 'L' gives index
    // 2.
    const char* code = std::find(std::begin(kPositionCodes), std::end(kPositionCodes), working->GtIconTextPos());
    const int position = code == std::end(kPositionCodes) ? 0 : static_cast<int>(code - std::begin(kPositionCodes));
    SendDlgItemMessage(HWindow, kPositionList, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
    const int orient = working->GtTextOrient();
    // 900 and 2700 are tenths of a degree, as GDI counts text angles; other values show as normal.
    CheckRadioButton(HWindow, kNormal, kRightVertical, orient == 900 ? kLeftVertical : orient == 2700 ? kRightVertical : kNormal);
    CheckRadioButton(HWindow, kActive, kInactive, displaystate ? kActive : kInactive);
    for (int i = 0; i < 5; ++i) {
        bars[i]->SetPosition(SizeOf(i));
        SetDlgItemInt(HWindow, kSizes[i].edit, static_cast<UINT>(SizeOf(i)), FALSE);
    }
    // Cleared after the controls are filled, so that notifications caused by the filling cannot
    // leave the look marked as edited.
    if (loading)
        modified = 0;
    RefreshSample();
}

// Makes the sample show the chosen active or inactive state and asks for a repaint. A changed box
// size needs no extra step, since Paint resizes the control.
void cvIconFormatDlg::RefreshSample()
{
    sample->SelectIcon(displaystate);
    samplecontrol->StSampleIcon(sample.get());
    samplecontrol->ReDisplay();
}

void cvIconFormatDlg::ObjectType(TMessage& msg)
{
    if (HIWORD(static_cast<DWORD>(msg.WParam)) != CBN_SELCHANGE)
        return;
    const int selected = static_cast<int>(SendDlgItemMessage(HWindow, kKindList, CB_GETCURSEL, 0, 0));
    // Choosing the same kind again must not go on, because reloading would throw away unsaved
    // edits.
    if (selected < 0 || selected >= kindcount || selected == current)
        return;
    // Must run before current changes, since SaveFormat finds its target and title through it. If
    // the user answers no, the edits are dropped when ShowKind reloads.
    if (modified)
        SaveFormat(true);
    current = selected;
    ShowKind(true);
}

void cvIconFormatDlg::TextPosition(TMessage& msg)
{
    if (HIWORD(static_cast<DWORD>(msg.WParam)) != CBN_SELCHANGE)
        return;
    const auto selected = SendDlgItemMessage(HWindow, kPositionList, CB_GETCURSEL, 0, 0);
    // Also catches CB_ERR, which is -1 when nothing is selected.
    if (selected < 0 || selected >= 7)
        return;
    working->StIconTextPos(static_cast<unsigned char>(kPositionCodes[selected]));
    modified = 1;
    RefreshSample();
}

void cvIconFormatDlg::TextOrient(TMessage&)
{
    const int orient = IsDlgButtonChecked(HWindow, kNormal)         ? 0
                       : IsDlgButtonChecked(HWindow, kLeftVertical) ? 900
                       : IsDlgButtonChecked(HWindow, kRightVertical) ? 2700
                                                                     : 0;
    working->StTextOrient(orient);
    modified = 1;
    RefreshSample();
}

// Horizontal alignment sits in the low four bits and vertical in the next four; a new value
// replaces its own group and keeps the other. With a word of 0x21, the value 0x04 gives 0x24 and
// 0x40 gives 0x41.
void cvIconFormatDlg::Align(unsigned value)
{
    const unsigned word = working->GtAlignText();
    const unsigned changed = (value & 0x0F) ? ((word & ~0x0Fu) | value) : ((word & ~0xF0u) | value);
    if (changed != word) {
        working->StAlignText(static_cast<unsigned short>(changed));
        modified = 1;
    }
    RefreshSample();
}

void cvIconFormatDlg::AlignLeft(TMessage&) { Align(cvAlignLeft); }
void cvIconFormatDlg::AlignHCtr(TMessage&) { Align(cvAlignHCentre); }
void cvIconFormatDlg::AlignRight(TMessage&) { Align(cvAlignRight); }
void cvIconFormatDlg::AlignTop(TMessage&) { Align(cvAlignTop); }
void cvIconFormatDlg::AlignVCtr(TMessage&) { Align(cvAlignVCentre); }
void cvIconFormatDlg::AlignBottom(TMessage&) { Align(cvAlignBottom); }

// The state is a matter of viewing and not part of the look, so modified is not set. It also
// selects which text colour FontType edits.
void cvIconFormatDlg::ChgDispMode(TMessage&)
{
    displaystate = IsDlgButtonChecked(HWindow, kActive) ? 1 : 0;
    RefreshSample();
}

void cvIconFormatDlg::EditSize(TMessage& msg, int field)
{
    const WORD code = HIWORD(static_cast<DWORD>(msg.WParam));
    // While the user types, the number may be incomplete, so the edit is just noted and the look
    // waits for the loss of focus. The focus test ignores changes the dialog itself makes to a
    // field that is not being edited.
    if (code == EN_CHANGE && GetFocus() == GetDlgItem(HWindow, kSizes[field].edit)) {
        modified = 1;
        return;
    }
    if (code != EN_KILLFOCUS)
        return;
    const int value = cvCleanRangeField(HWindow, kSizes[field].edit, kSizes[field].min, kSizes[field].max);
    bars[field]->SetPosition(value);
    if (value != SizeOf(field)) {
        SetSize(field, value);
        modified = 1;
    }
    RefreshSample();
}

void cvIconFormatDlg::EdBoxHeight(TMessage& msg) { EditSize(msg, kBoxHeight); }
void cvIconFormatDlg::EdBoxWidth(TMessage& msg) { EditSize(msg, kBoxWidth); }
void cvIconFormatDlg::EdBorderWid(TMessage& msg) { EditSize(msg, kBorder); }
void cvIconFormatDlg::EdImageHeight(TMessage& msg) { EditSize(msg, kImageHeight); }
void cvIconFormatDlg::EdImageWidth(TMessage& msg) { EditSize(msg, kImageWidth); }

void cvIconFormatDlg::WMVScroll(TMessage& msg)
{
    // The message has to be adjusted before the base class handles it, and the position read
    // afterwards, when the bar has moved.
    cvSpinUpCountsUp(msg);
    TDialog::WMVScroll(msg);
    const HWND bar = reinterpret_cast<HWND>(msg.LParam);
    for (int i = 0; i < 5; ++i) {
        if (bars[i]->HWindow != bar)
            continue;
        modified = 1;
        SetSize(i, bars[i]->GetPosition());
        SetDlgItemInt(HWindow, kSizes[i].edit, static_cast<UINT>(bars[i]->GetPosition()), FALSE);
        RefreshSample();
    }
}

void cvIconFormatDlg::IconColors(TMessage&)
{
    const int before = displaystate;
    // The colours dialog works directly on the working look. It may also come back with another
    // display state, and then the radio buttons need updating through ShowKind.
    cvIconColorsDlg colours(this, *working, displaystate, kindnames[static_cast<std::size_t>(current)].c_str());
    if (colours.Execute() == IDOK)
        modified = 1;
    if (displaystate != before)
        ShowKind(false);
    else
        RefreshSample();
}

void cvIconFormatDlg::FontType(TMessage&)
{
    LOGFONT font;
    working->GtTextLf(font);
    const LOGFONT given = font;
    CHOOSEFONT cf;
    cf.hwndOwner = HWindow;
    cf.lpLogFont = &font;
    // CF_SHOWHELP makes the font dialog send its help message to hwndOwner, where the response
    // table routes it to FontHelp. CF_INITTOLOGFONTSTRUCT starts it with the present font.
    cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_SHOWHELP | CF_INITTOLOGFONTSTRUCT;
    cf.rgbColors = working->GtIconTextColor(displaystate);
    if (!ChooseFont(&cf))
        return;
    // A new colour alone is a change of the look as well.
    if (!SameFont(font, given) || cf.rgbColors != working->GtIconTextColor(displaystate))
        modified = 1;
    const HDC dc = GetDC(HWindow);
    font.lfHeight = FontHeight(cf.iPointSize, GetDeviceCaps(dc, LOGPIXELSY));
    ReleaseDC(HWindow, dc);
    // The angles belong to the text orientation, not to the font choice; carrying them over keeps
    // vertical text vertical.
    font.lfEscapement = given.lfEscapement;
    font.lfOrientation = given.lfOrientation;
    working->StTextLf(font);
    working->StIconTextColor(cf.rgbColors, displaystate);
    RefreshSample();
}

void cvIconFormatDlg::FontHelp(TMessage&) { cvGlobal::CallForHelp(HWindow, HELP_CONTEXT, kFontHelpContext); }

void cvIconFormatDlg::ChangeIconImage(TMessage&)
{
    // Changes the picture of the sample; the format object receives it in SaveFormat.
    if (cvRunChangeIcon(this, *sample))
        modified = 1;
    RefreshSample();
}

void cvIconFormatDlg::RestoreDefs(TMessage&)
{
    // Resets the look but not the picture. The reset is an edit like others and takes effect in
    // the object on saving, so ShowKind must not reload here.
    working->StIconData(cvIconInfo());
    modified = 1;
    ShowKind(false);
}

cvCommonIcon* cvIconFormatDlg::FormatObject() const { return single ? single : cvGlobal::GetGlobalFormat(current); }

// Asks first when called on leaving with unsaved edits; called from the save button, it skips the
// question and confirms afterwards. Modified is left to the callers.
void cvIconFormatDlg::SaveFormat(bool ask)
{
    if (ask) {
        const std::string question = cvStrings().cvGetStringCopy(680);
        if (cvMessage().cvShowMessage(kindnames[static_cast<std::size_t>(current)].c_str(), question.c_str(),
                                      MB_YESNO | MB_ICONQUESTION)
            != IDYES)
            return;
    }
    cvCommonIcon* target = FormatObject();
    if (!target)
        return;
    savedflag = 1;
    // A look the object owns is overwritten in place. Otherwise the object is switched to a look
    // of its own, a fresh copy, so the working look stays with the sample.
    if (target->GtIconLookStatus() == cvOwnLook && target->GtFormatPtr())
        target->GtFormatPtr()->StIconData(*working);
    else  // never write into a look the object only shares
        target->StIconLookStatus(cvOwnLook, new cvIconInfo(*working));
    target->StBmapDisk(sample->GtBmapDisk(), sample->GetIconNumber());
    if (!ask)
        cvMessage().cvShowMessage(681, 682, MB_OK | MB_ICONEXCLAMATION);
}

void cvIconFormatDlg::SaveButtonUsed(TMessage&)
{
    if (!modified)
        return;
    SaveFormat(false);
    modified = 0;
}

void cvIconFormatDlg::CloseTheDialog(TMessage&)
{
    if (modified)
        SaveFormat(true);
    modified = 0;
    // IDOK reports that something was saved while the dialog was open, even if the last question
    // was answered with no.
    ShutDownWindow(savedflag ? IDOK : IDCANCEL);
}

// The system close and Cancel take the same path as the close button, so unsaved edits are asked
// about there too.
void cvIconFormatDlg::WMClose(TMessage& msg) { CloseTheDialog(msg); }

void cvIconFormatDlg::Cancel(TMessage& msg) { CloseTheDialog(msg); }

void cvIconFormatDlg::IconFormatHelp(TMessage&) { cvGlobal::CallForHelp(HWindow, HELP_CONTEXT, kHelpContext); }
