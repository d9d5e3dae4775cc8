/*
 * Turns a menu and a fixed set of further rights into one flat list in tree order, and converts
 * between rights strings and marks on that list. Filling comes first: FillFromMenu, then
 * AddOtherRights, which relies on the depth the menu reached. After that, MarkFromRights loads a
 * rights string into the marks, ApplyClick changes them, and RightsFromMarks turns them back into
 * bits. No entry points at its parent or children; both are found from list order and the level
 * and position fields, so entries must stay in the order they were added.
 */
#include "access/acclist.h"

#include "access/cvaccess.h"
#include "core/dtglob.h"
#include "core/dtstring.h"
#include "platform/win/menu.h"

#include <algorithm>
#include <ostream>

namespace {

constexpr int popupCaptionBase = 200;
// Command 1187, for example, is named by string 163 and stands for right 63.
constexpr int commandCaptionOffset = 1024;
constexpr int commandRightOffset = 1124;
constexpr int indentPerLevel = 3;
constexpr std::size_t longestName = 49;

// The rights beside the menu, with the string that names each.
constexpr int otherRights[] = {100, 101, 102, 103, 104, 110, 111, 112, 113, 114, 120, 130};
constexpr int otherRightCaptionOffset = 1000;

// A menu caption as a list name: every "&" dropped, cut at the backspace
// that separates an accelerator's key name.
std::string ListName(const std::string& caption)
{
    std::string name;
    for (char c : caption) {
        if (c == '\b')
            break;
        if (c != '&')
            name += c;
    }
    // The limit covers the bare name; the caller's indentation comes on top of it.
    if (name.size() > longestName)
        name.resize(longestName);
    return name;
}

}  // namespace

// A command id below 1124 gives a negative right; -24 from id 1100, for example, becomes -1, so
// the entry takes no part in rights strings.
cvAccListDetail::cvAccListDetail(std::int16_t parentLevel, std::int16_t parentPosition, std::int16_t level,
                                 std::int16_t position, std::int16_t right)
    : parentlevel(parentLevel), parentposition(parentPosition), level(level), position(position),
      right(right < -1 ? std::int16_t{-1} : right)
{
}

int cvAccListDetail::isEqual(const Object& other) const
{
    if (other.isA() != isA())
        return 0;
    const auto& o = static_cast<const cvAccListDetail&>(other);
    return parentlevel == o.parentlevel && parentposition == o.parentposition && level == o.level &&
           position == o.position;
}

void cvAccListDetail::printOn(std::ostream& os) const
{
    os << "cvAccListDetail(" << level << ',' << position << " right " << right << ')';
}

void cvListToAccess::AddEntry(std::string text, std::int16_t parentLevel, std::int16_t parentPosition,
                              std::int16_t level, std::int16_t position, int right)
{
    // The array owns the new entry, and texts grows in step with it, so one index serves both. If
    // two entries carry the same right, rightindex keeps the later one.
    add(*new cvAccListDetail(parentLevel, parentPosition, level, position, static_cast<std::int16_t>(right)));
    texts.push_back(std::move(text));
    if (right >= 0 && right < rightCount)
        rightindex[static_cast<std::size_t>(right)] = Count() - 1;
}

void cvListToAccess::FillFromMenu(HMENU menu, int level, int parentPosition, int& popupCounter)
{
    const int items = GetMenuItemCount(menu);
    for (int position = 0; position < items; ++position) {
        // A popup's state carries its item count in the high byte, which
        // may look like the separator flag.
        const HMENU sub = GetSubMenu(menu, position);
        if (sub == nullptr && (GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION) & MF_SEPARATOR))
            continue;
        const UINT id = sub != nullptr ? 0 : GetMenuItemID(menu, position);
        const int captionId = sub != nullptr ? popupCaptionBase + popupCounter++
                                             : static_cast<int>(id) - commandCaptionOffset;
        std::string text(static_cast<std::size_t>(indentPerLevel * level), ' ');
        text += ListName(cvStrings().cvGetStringCopy(captionId));
        const int right = sub != nullptr ? -1 : static_cast<int>(id) - commandRightOffset;
        AddEntry(std::move(text), static_cast<std::int16_t>(level), static_cast<std::int16_t>(parentPosition),
                 static_cast<std::int16_t>(level + 1), static_cast<std::int16_t>(position), right);
        if (level + 1 > deepestlevel)
            deepestlevel = level + 1;
        // Recursing right after the popup's own entry puts its items directly behind it, which
        // SetDescendants and MarkAncestors depend on.
        if (sub != nullptr)
            FillFromMenu(sub, level + 1, position, popupCounter);
    }
}

void cvListToAccess::AddOtherRights()
{
    // Level 0 ends the subtree of the menu entry before it, and the parent level lies beyond the
    // levels in use: with a deepest level of 2 it is 4, so no entry is found as the parent.
    for (int right : otherRights)
        AddEntry(cvStrings().cvGetStringCopy(otherRightCaptionOffset + right),
                 static_cast<std::int16_t>(deepestlevel + 2), static_cast<std::int16_t>(right), 0, 0, right);
}

int cvListToAccess::IndexOfRight(int right) const
{
    return right >= 0 && right < rightCount ? rightindex[static_cast<std::size_t>(right)] : -1;
}

void cvListToAccess::MarkAncestors(int index)
{
    // The holder is the nearest entry before that stands at the parent's
    // place; nearer ones of the same place cannot hold it, being deeper.
    for (int i = index; i > 0;) {
        const cvAccListDetail& child = Entry(i);
        int holder = -1;
        for (int j = i - 1; j >= 0; --j) {
            if (Entry(j).IsParentOf(child)) {
                holder = j;
                break;
            }
        }
        if (holder < 0)
            return;
        Entry(holder).marked = 1;
        i = holder;
    }
}

void cvListToAccess::SetDescendants(int index, std::int16_t mark)
{
    // An entry's subtree follows it directly, every member deeper than it.
    const std::int16_t level = Entry(index).level;
    Entry(index).marked = mark;
    for (int i = index + 1; i < Count() && Entry(i).level > level; ++i)
        Entry(i).marked = mark;
}

void cvListToAccess::MarkFromRights(const char* bits, int length)
{
    MarkAll(false);
    for (int right = 0; right < rightCount; ++right) {
        // Rights without an entry have index -1 and are skipped; popups, having no right, get
        // their mark through MarkAncestors alone.
        const int index = rightindex[static_cast<std::size_t>(right)];
        if (index >= 0 && cvGlobal::DoIHaveAccess(right, bits != nullptr ? bits : "", bits != nullptr ? length : 0)) {
            Entry(index).marked = 1;
            MarkAncestors(index);
        }
    }
}

void cvListToAccess::MarkAll(bool mark)
{
    for (int i = 0; i < Count(); ++i)
        Entry(i).marked = mark ? 1 : 0;
}

int cvListToAccess::MarkedCount() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += Entry(i).marked != 0 ? 1 : 0;
    return n;
}

void cvListToAccess::ApplyClick(const std::vector<bool>& selected)
{
    const int n = std::min(Count(), static_cast<int>(selected.size()));
    for (int i = 0; i < n; ++i) {
        const bool marked = Entry(i).marked != 0;
        if (selected[static_cast<std::size_t>(i)] == marked)
            continue;
        if (!marked) {
            SetDescendants(i, 1);
            MarkAncestors(i);
        } else {
            // Ancestors keep their marks here; a popup that stays marked with nothing marked below
            // it adds nothing to the rights string, as its right is -1.
            SetDescendants(i, 0);
        }
        // One click is one change; the rest of the selection may now be out of step with the marks
        // until the caller redraws it.
        return;
    }
}

cvText cvListToAccess::RightsFromMarks(bool usesDefault) const
{
    char bits[cvRightsLength];
    std::fill(std::begin(bits), std::end(bits), static_cast<char>(0xFF));
    if (!usesDefault) {
        for (int i = 0; i < Count(); ++i) {
            const cvAccListDetail& e = Entry(i);
            if (e.marked != 0 || e.right <= 0 || e.right > rightCount)
                continue;
            const int bit = e.right - 1;
            // Right 1 is the top bit of the first byte. Right 63 gives bit 62, which is mask 0x02
            // in byte 7; rights with no entry keep their bit set.
            bits[bit / 8] = static_cast<char>(static_cast<unsigned char>(bits[bit / 8]) & ~(0x80u >> (bit % 8)));
        }
    }
    return cvText(bits, cvRightsLength);
}
