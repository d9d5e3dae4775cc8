// The list of rights of the access rights dialog: the main menu as an
// indented tree (popups and commands), followed by the rights that are not
// menu commands. Each entry knows its place in the tree and its right, and
// carries a mark (granted); marking follows the tree: a marked entry marks
// its ancestors, a click on a popup marks or unmarks everything below it.
#pragma once

#include "core/cvtext.h"
#include "platform/owl/containers.h"
#include "platform/win/windef.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr classType cvAccListDetailClass = 332;
inline constexpr classType cvListToAccessClass = 333;

// One entry of the rights list.
class cvAccListDetail : public Object {
public:
    cvAccListDetail(std::int16_t parentLevel, std::int16_t parentPosition, std::int16_t level, std::int16_t position,
                    std::int16_t right);

    classType isA() const override { return cvAccListDetailClass; }
    const char* nameOf() const override { return "cvAccListDetail"; }
    hashValueType hashValue() const override { return static_cast<hashValueType>(level * 256 + position); }
    // The same place in the tree (the first four fields).
    int isEqual(const Object& other) const override;
    void printOn(std::ostream& os) const override;

    // Whether this entry holds the other one directly.
    bool IsParentOf(const cvAccListDetail& other) const
    {
        return other.parentlevel == level && other.parentposition == position;
    }

    std::int16_t parentlevel;
    std::int16_t parentposition;
    std::int16_t level;
    std::int16_t position;
    // The right number; -1 for popups.
    std::int16_t right;
    std::int16_t marked = 0;
};

// The entries in list order, with their texts; owns the entries.
class cvListToAccess : public Array {
public:
    // Rights 0..159 that a rights string can hold.
    static constexpr int rightCount = 160;

    cvListToAccess() : Array(40, 0, 1) { ownsElements(1); }
    classType isA() const override { return cvListToAccessClass; }
    const char* nameOf() const override { return "cvListToAccess"; }

    // Adds the items of a menu (separators skipped) and, for each popup,
    // its own items one level deeper. popupCounter numbers the popups met,
    // naming popup n by desktop string 200 + n.
    void FillFromMenu(HMENU menu, int level, int parentPosition, int& popupCounter);
    // Adds the rights that are not menu commands, without indentation.
    void AddOtherRights();

    int Count() const { return getItemsInContainer(); }
    cvAccListDetail& Entry(int index) const { return static_cast<cvAccListDetail&>(*at(index)); }
    const std::string& Text(int index) const { return texts[static_cast<std::size_t>(index)]; }
    // The list index of a right's entry, or -1.
    int IndexOfRight(int right) const;

    // Marks exactly the entries whose right the rights string grants, and
    // their ancestors.
    void MarkFromRights(const char* bits, int length);
    // Marks or unmarks every entry.
    void MarkAll(bool mark);
    int MarkedCount() const;
    // Applies one click, given the list's selection state per entry: acts
    // on the first entry whose selection differs from its mark. A newly
    // selected entry is marked with its ancestors and descendants; a newly
    // deselected one is unmarked with its descendants.
    void ApplyClick(const std::vector<bool>& selected);
    // The 20-byte rights string of the marks: all bits set, then the bit of
    // every unmarked entry with a right of 1..160 cleared (none cleared when
    // usesDefault).
    cvText RightsFromMarks(bool usesDefault) const;

private:
    void AddEntry(std::string text, std::int16_t parentLevel, std::int16_t parentPosition, std::int16_t level,
                  std::int16_t position, int right);
    void MarkAncestors(int index);
    void SetDescendants(int index, std::int16_t mark);

    std::vector<std::string> texts;
    std::vector<int> rightindex = std::vector<int>(rightCount, -1);
    int deepestlevel = 0;
};
