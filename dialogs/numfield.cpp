/*
 * Reads number fields of dialogs, brings their values within limits and rewrites a field only when
 * its text has to change. The two field functions share the digit reader but treat stray text
 * differently: one drops other characters wherever they stand, the other stops at the first of
 * them.
 */
#include "dialogs/numfield.h"

#include "platform/owl/window.h"
#include "platform/win/dialogs.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

std::string TextOf(HWND dialog, int id)
{
    char text[64] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// The number the digits at the start of text make, stopping at max + 1.
long LeadingNumber(const std::string& text, long max)
{
    // Holding the value at max + 1 keeps long input from overflowing yet still shows that it is
    // too large: with max 512, "99999" runs 9, 99, 513, 513, 513.
    long value = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min(value * 10 + (text[i] - '0'), max + 1);
    return value;
}

void WriteBackIfChanged(HWND dialog, int id, const std::string& before, const std::string& after)
{
    if (before != after)
        SetDlgItemText(dialog, id, after.c_str());
}

} // namespace

int cvCleanRangeField(HWND dialog, int id, int min, int max)
{
    const std::string before = TextOf(dialog, id);
    std::string cleaned;
    std::copy_if(before.begin(), before.end(), std::back_inserter(cleaned),
                 [](unsigned char c) { return std::isdigit(c) || c == ' '; });
    // An empty field counts as 0, which a minimum of 5 then turns into 5.
    if (cleaned.find_first_not_of(' ') == std::string::npos)
        cleaned.assign(1, '0');
    // Blanks stay in the text and end the number: "1a2" gives 12, but "1 2" gives 1.
    const long value = LeadingNumber(cleaned, max);
    const int clamped = static_cast<int>(std::clamp<long>(value, min, max));
    if (clamped != value)
        cleaned = std::to_string(clamped);
    WriteBackIfChanged(dialog, id, before, cleaned);
    return clamped;
}

int cvLeadingNumberField(HWND dialog, int id, int max)
{
    const std::string before = TextOf(dialog, id);
    const int value = static_cast<int>(std::min<long>(LeadingNumber(before, max), max));
    // The text becomes the bare number, so "007" is rewritten as "7".
    WriteBackIfChanged(dialog, id, before, std::to_string(value));
    return value;
}

void cvSpinUpCountsUp(TMessage& msg)
{
    WORD code = LOWORD(static_cast<DWORD>(msg.WParam));
    if (code == SB_LINEUP)
        code = SB_LINEDOWN;
    else if (code == SB_LINEDOWN)
        code = SB_LINEUP;
    // The high word, which carries the thumb position, is passed on unchanged.
    msg.WParam = MAKELONG(code, HIWORD(static_cast<DWORD>(msg.WParam)));
}
