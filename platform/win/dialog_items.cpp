// The controls of a dialog by id: messages, texts, numbers, check marks.
#include "platform/win/dialogs.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <string>

// A missing control answers 0, which the caller cannot tell from a control that answers 0.
LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND ctl = GetDlgItem(dlg, id);
    return ctl ? SendMessage(ctl, msg, wParam, lParam) : 0;
}

void SetDlgItemText(HWND dlg, int id, LPCSTR text)
{
    if (HWND ctl = GetDlgItem(dlg, id))
        SetWindowText(ctl, text ? text : "");
}

int GetDlgItemText(HWND dlg, int id, LPSTR buf, int maxCount)
{
    if (!buf || maxCount <= 0)
        return 0;
    // Emptied first, so the caller has a valid string even when there is no such control.
    buf[0] = 0;
    HWND ctl = GetDlgItem(dlg, id);
    return ctl ? GetWindowText(ctl, buf, maxCount) : 0;
}

void SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned)
{
    char text[16];
    // The same bits print differently: 4294967295 is written as "-1" when signed.
    if (isSigned)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    else
        std::snprintf(text, sizeof text, "%u", value);
    SetDlgItemText(dlg, id, text);
}

// Accepts spaces, an optional minus when signed, digits and spaces again, and nothing else. On
// failure the answer is 0 and only *translated tells it apart from a real 0.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL isSigned)
{
    if (translated)
        *translated = FALSE;
    HWND ctl = GetDlgItem(dlg, id);
    if (!ctl)
        return 0;
    int length = GetWindowTextLength(ctl);
    // Has room for the closing zero, which is cut off again below.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    GetWindowText(ctl, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(0, length)));
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (isSigned && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    long long value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
        value = value * 10 + (text[i] - '0');
        // Stopping inside the loop keeps a long row of digits from overflowing value; 4294967296
        // is already refused.
        if (value > static_cast<long long>(UINT_MAX))
            return 0;
    }
    while (i < text.size() && text[i] == ' ')
        ++i;
    // "12a" stops at index 2 of 3 and is refused, while " 12 " passes.
    if (digits == 0 || i != text.size())
        return 0;
    if (negative)
        value = -value;
    // "-2147483648" is accepted and "2147483648" refused. A result of -5 is returned as
    // 4294967291, to be cast back to int.
    if (isSigned && (value < INT_MIN || value > INT_MAX))
        return 0;
    if (translated)
        *translated = TRUE;
    return static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check)
{
    HWND ctl = GetDlgItem(dlg, id);
    if (!ctl)
        return FALSE;
    SendMessage(ctl, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id)
{
    HWND ctl = GetDlgItem(dlg, id);
    return ctl ? static_cast<UINT>(SendMessage(ctl, BM_GETCHECK, 0, 0)) : 0;
}

// Both ends are included, and ids without a control are skipped. When check lies outside the
// range, every button in it is cleared.
BOOL CheckRadioButton(HWND dlg, int first, int last, int check)
{
    for (int id = first; id <= last; ++id)
        CheckDlgButton(dlg, id, id == check ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}
