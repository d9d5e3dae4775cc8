// ChooseColor and ChooseFont as Qt dialogs that answer in the Windows
// structures. The dialogs run in the platform's modal loop, so the
// program's posted messages and timers go on while they are open.
#include "platform/win/commdlg.h"

#include "platform/win/gdi_internal.h"
#include "platform/win/window_internal.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The error code both dialogs share. Each call sets it to 0 first and stores a code only for a bad
// structure, so 0 after a FALSE means Cancel.
DWORD& LastError()
{
    static DWORD error = 0;
    return error;
}

QColor FromColorRef(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF ToColorRef(const QColor& c)
{
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

// The owner may be a control inside a window, so the dialog is parented to the top-level widget
// around it. Without an owner, or without a widget for it, the dialog has no parent.
QWidget* OwnerWidget(HWND owner)
{
    QWidget* w = owner ? PdWidgetFromHwnd(owner) : nullptr;
    return w ? w->window() : nullptr;
}

// Runs a Qt dialog application-modal inside the platform's message loop,
// with the owner window disabled as for any modal dialog.
bool RunModal(QDialog& dialog, HWND owner)
{
    // Remembered so that an owner which was already disabled before the call is not enabled by it.
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    dialog.setWindowModality(Qt::ApplicationModal);
    bool done = false;
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&done] {
        done = true;
        PostMessage(nullptr, WM_NULL, 0, 0);  // wakes the loop to see it
    });
    // open() returns at once, unlike exec(), which would run Qt's own loop here instead of the
    // platform's.
    dialog.open();
    PdRunModalLoop([&done] { return done; });
    // The loop came back before the dialog finished. Rejecting closes it and makes the result a
    // Cancel; finished then still writes to done, which is in scope until the return.
    if (!done)
        dialog.reject();
    if (ownerWasEnabled) {
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
    return dialog.result() == QDialog::Accepted;
}

// The 16 colours of the VGA palette, as the font dialog's colour list shows them.
const COLORREF kVgaColours[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0), RGB(0, 0, 128),   RGB(128, 0, 128),
    RGB(0, 128, 128),   RGB(128, 128, 128), RGB(192, 192, 192), RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};

// Borrows the screen's device context only when the caller gives none, and releases only that one.
// A device reporting 0 or less counts as 96, so ChooseFont can divide by the result.
int PixelsPerInch(HDC dc)
{
    HDC screen = dc ? nullptr : GetDC(nullptr);
    int dpi = GetDeviceCaps(dc ? dc : screen, LOGPIXELSY);
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

} // namespace

// Registering the same string again yields the same number, so an owner that registers
// HELPMSGSTRING itself recognises the message.
UINT PdCommDlgHelpMessage()
{
    return RegisterWindowMessage(HELPMSGSTRING);
}

DWORD CommDlgExtendedError()
{
    return LastError();
}

// Writes to the caller's structure only after OK; on Cancel both rgbResult and the custom colours
// keep their values.
BOOL ChooseColor(LPCHOOSECOLOR cc)
{
    LastError() = 0;
    if (!cc || cc->lStructSize != sizeof(CHOOSECOLOR)) {
        LastError() = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!cc->lpCustColors) {
        LastError() = CDERR_INITIALIZATION;
        return FALSE;
    }
    // Qt keeps custom colours in one table for the whole application, not in the dialog. They are
    // loaded before the dialog exists and read back through the same static interface.
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, FromColorRef(cc->lpCustColors[i]));
    QColorDialog dialog(OwnerWidget(cc->hwndOwner));
    dialog.setObjectName("pdChooseColor");
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setCurrentColor((cc->Flags & CC_RGBINIT) ? FromColorRef(cc->rgbResult) : QColor(Qt::black));
    if (!RunModal(dialog, cc->hwndOwner))
        return FALSE;
    cc->rgbResult = ToColorRef(dialog.currentColor());
    for (int i = 0; i < 16; ++i)
        cc->lpCustColors[i] = ToColorRef(QColorDialog::customColor(i));
    return TRUE;
}

BOOL ChooseFont(LPCHOOSEFONT cf)
{
    LastError() = 0;
    if (!cf || cf->lStructSize != sizeof(CHOOSEFONT)) {
        LastError() = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!cf->lpLogFont) {
        LastError() = CDERR_INITIALIZATION;
        return FALSE;
    }
    // One resolution serves both directions, pixels to points here and points to pixels at the
    // end, so a font accepted unchanged keeps its height apart from rounding.
    const int dpi = PixelsPerInch(cf->hDC);
    QFont initial;
    if (cf->Flags & CF_INITTOLOGFONTSTRUCT) {
        initial = PdQFontFromLogFont(*cf->lpLogFont);
        // The sign of lfHeight is dropped: -16 at 96 pixels per inch gives 16 * 72 / 96 = 12
        // points. A height of 0 keeps the size the converted font already has.
        int height = std::abs(cf->lpLogFont->lfHeight);
        if (height > 0)
            initial.setPointSizeF(height * 72.0 / dpi);
    }

    QDialog dialog(OwnerWidget(cf->hwndOwner));
    dialog.setObjectName("pdChooseFont");
    dialog.setWindowTitle("Font");
    auto* layout = new QVBoxLayout(&dialog);
    auto* fonts = new QFontDialog(&dialog);
    fonts->setObjectName("pdFontPicker");
    // Turns the font dialog into a plain child widget inside the outer dialog. It has no buttons
    // of its own, so OK and Cancel below decide the result.
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog
                      | ((cf->Flags & CF_FIXEDPITCHONLY) ? QFontDialog::MonospacedFonts : QFontDialog::FontDialogOptions()));
    fonts->setCurrentFont(initial);
    layout->addWidget(fonts);
    QComboBox* colours = nullptr;
    if (cf->Flags & CF_EFFECTS) {
        auto* label = new QLabel("&Color:", &dialog);
        layout->addWidget(label);
        colours = new QComboBox(&dialog);
        colours->setObjectName("pdFontColour");
        label->setBuddy(colours);
        // Entry 0, black, stays selected unless rgbColors equals one of the sixteen. The top byte
        // is masked off before comparing, so 0x020000FF still matches red, 0x000000FF.
        int chosen = 0;
        for (int i = 0; i < 16; ++i) {
            QPixmap swatch(24, 12);
            swatch.fill(FromColorRef(kVgaColours[i]));
            colours->addItem(QIcon(swatch), QString(), static_cast<qulonglong>(kVgaColours[i]));
            if (kVgaColours[i] == (cf->rgbColors & 0x00FFFFFF))
                chosen = i;
        }
        colours->setCurrentIndex(chosen);
        layout->addWidget(colours);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    if ((cf->Flags & CF_SHOWHELP) && PdCommDlgHelpMessage()) {
        QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
        help->setObjectName("pdFontHelp");
        // The pointer stays valid because the button can be clicked only while ChooseFont is
        // waiting in RunModal. The dialog stays open after the message.
        QObject::connect(help, &QPushButton::clicked, &dialog, [cf] {
            if (cf->hwndOwner)
                SendMessage(cf->hwndOwner, PdCommDlgHelpMessage(), 0, reinterpret_cast<LPARAM>(cf));
        });
    }
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    if (!RunModal(dialog, cf->hwndOwner))
        return FALSE;

    QFont font = fonts->currentFont();
    int tenths = static_cast<int>(std::lround(font.pointSizeF() * 10));
    // std::clamp needs an upper bound not below the lower one, so a maximum under the minimum is
    // raised to it: 8 and 0 allow exactly 8 points, 80 tenths.
    if (cf->Flags & CF_LIMITSIZE)
        tenths = std::clamp(tenths, cf->nSizeMin * 10, std::max(cf->nSizeMin, cf->nSizeMax) * 10);
    LOGFONT lf = PdLogFontFromQFont(font);
    // 720 is 72 points per inch times ten for tenths: 120 tenths at 96 pixels per inch give -16.
    // The height comes from the limited size, not from the picked font.
    lf.lfHeight = -static_cast<int>(std::lround(tenths * dpi / 720.0));
    lf.lfWidth = 0;
    // Without CF_EFFECTS both are cleared, whatever the picker itself shows.
    lf.lfUnderline = (cf->Flags & CF_EFFECTS) && font.underline() ? 1 : 0;
    lf.lfStrikeOut = (cf->Flags & CF_EFFECTS) && font.strikeOut() ? 1 : 0;
    *cf->lpLogFont = lf;
    cf->iPointSize = tenths;
    // The list exists only with CF_EFFECTS; otherwise rgbColors is left alone. Each entry carries
    // its COLORREF as item data, since its text is empty.
    if (colours)
        cf->rgbColors = static_cast<COLORREF>(colours->currentData().toULongLong());
    cf->nFontType = static_cast<WORD>(SCREEN_FONTTYPE | (font.bold() ? BOLD_FONTTYPE : 0) | (font.italic() ? ITALIC_FONTTYPE : 0));
    return TRUE;
}
