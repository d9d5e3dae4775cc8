/*
 * Finds positions in a list by its item texts, with a binary search for insertion and a circular
 * scan for lookup.
 */
#include "platform/win/list_items.h"

namespace pdwin {

int SortedInsertPosition(int count, const ItemText& textAt, const QString& text)
{
    // Items before low are not greater than text, those from high on are greater.
    int low = 0, high = count;
    while (low < high) {
        int mid = (low + high) / 2;
        if (QString::compare(textAt(mid), text, Qt::CaseInsensitive) <= 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

int FindItem(int count, const ItemText& textAt, int start, const QString& text, bool exact)
{
    if (count <= 0)
        return -1;
    if (start < -1 || start >= count)
        start = -1;
    for (int step = 1; step <= count; ++step) {
        // With start 2 of 4 items the order is 3, 0, 1, 2.
        int i = (start + step) % count;
        QString t = textAt(i);
        bool match = exact ? QString::compare(t, text, Qt::CaseInsensitive) == 0
                           : t.startsWith(text, Qt::CaseInsensitive);
        if (match)
            return i;
    }
    return -1;
}

} // namespace pdwin
