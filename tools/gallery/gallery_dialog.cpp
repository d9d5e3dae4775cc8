// A dialog template built in memory in the Windows 3.1 layout.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/dialogs.h"
#include "tools/gallery/gallery.h"

namespace {

// Appends values to a growing byte array, low byte first and without padding between fields. The
// order of the calls is therefore the layout of the template.
class TemplateWriter {
public:
    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u16(std::uint16_t v)
    {
        u8(static_cast<std::uint8_t>(v & 0xFF));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        u16(static_cast<std::uint16_t>(v & 0xFFFF));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void text(const std::string& s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        u8(0);
    }
    // Writes one control: its box, id, style, class byte and label, then a zero byte for no
    // creation data. An id of -1 is stored as 0xFFFF.
    void item(int x, int y, int cx, int cy, int id, DWORD style, std::uint8_t cls, const std::string& label)
    {
        u16(static_cast<std::uint16_t>(x));
        u16(static_cast<std::uint16_t>(y));
        u16(static_cast<std::uint16_t>(cx));
        u16(static_cast<std::uint16_t>(cy));
        u16(static_cast<std::uint16_t>(id));
        u32(style | WS_CHILD | WS_VISIBLE);
        u8(cls);
        text(label);
        u8(0);
    }
    std::vector<std::uint8_t> bytes;
};

// In this template layout a class byte with the high bit set names a predefined control class, so
// no class name text follows.
constexpr std::uint8_t buttonClass = 0x80, editClass = 0x81, staticClass = 0x82, listClass = 0x83;
constexpr DWORD dsModalFrame = 0x80L;
constexpr int idName = 10, idList = 11;

LRESULT galleryDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        SetDlgItemText(dlg, idName, "Paperdesk");
        for (const char* s : {"Documents", "Searches", "Services", "Applications"})
            SendDlgItemMessage(dlg, idList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        // Index 1 is "Searches", because the list has no sort style and keeps the order of
        // insertion.
        SendDlgItemMessage(dlg, idList, LB_SETCURSEL, 1, 0);
        return TRUE;
    case WM_COMMAND:
        // Both buttons close the dialog with their own id, which becomes the result of
        // RunGalleryDialog.
        if (LOWORD(static_cast<DWORD>(wParam)) == IDOK || LOWORD(static_cast<DWORD>(wParam)) == IDCANCEL) {
            EndDialog(dlg, LOWORD(static_cast<DWORD>(wParam)));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

int RunGalleryDialog(HWND owner)
{
    TemplateWriter t;
    t.u32(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | dsModalFrame);
    // The number of controls, which must equal the number of item calls below.
    t.u8(6);
    t.u16(40);
    t.u16(40);
    t.u16(180);
    t.u16(110);
    // The two empty texts mean no menu and the default dialog class. The caption must come third.
    t.text("");
    t.text("");
    t.text("Gallery Dialog");
    t.item(8, 10, 40, 10, -1, 0, staticClass, "&Name:");
    t.item(50, 8, 120, 12, idName, WS_BORDER | WS_TABSTOP, editClass, "");
    t.item(8, 26, 100, 60, idList, WS_BORDER | WS_VSCROLL | WS_TABSTOP, listClass, "");
    t.item(116, 26, 56, 12, 12, 0x0003 /* auto check box */ | WS_TABSTOP, buttonClass, "&Shared");
    t.item(116, 70, 56, 14, IDOK, 0x0001 /* default push button */ | WS_TABSTOP, buttonClass, "OK");
    t.item(116, 88, 56, 14, IDCANCEL, WS_TABSTOP, buttonClass, "Cancel");
    return DialogBoxIndirectParam(nullptr, t.bytes.data(), t.bytes.size(), owner, galleryDialogProc, 0);
}
