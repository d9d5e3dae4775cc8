// Searching and sorted insertion over the item texts of a list box or a
// combo box (platform-internal). Texts compare without regard to case.
#pragma once

#include <QString>

#include <functional>

namespace pdwin {

using ItemText = std::function<QString(int index)>;

// Where text goes in a list kept sorted: after every item not greater.
int SortedInsertPosition(int count, const ItemText& textAt, const QString& text);

// The first item after `start` (-1: from the top), wrapping round, whose
// text begins with text (exact: equals it); -1 when none does.
int FindItem(int count, const ItemText& textAt, int start, const QString& text, bool exact);

} // namespace pdwin
