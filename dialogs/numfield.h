// The rules of the number fields of the desktop's dialogs, applied when a
// field loses the focus; each writes the cleaned text back when it differs.
#pragma once

#include "platform/win/windef.h"

struct TMessage;

// Look and folder fields: every character but digits and blanks removed,
// empty = 0, clamped to min..max. The value.
int cvCleanRangeField(HWND dialog, int id, int min, int max);

// Count fields: the leading number of the text (0 when there is none),
// at most max. The value.
int cvLeadingNumberField(HWND dialog, int id, int max);

// The spin bars beside those fields count up with the upper arrow: turns
// a scroll message's line-up into line-down and back, before the dialog
// hands it to the bar.
void cvSpinUpCountsUp(TMessage& msg);
