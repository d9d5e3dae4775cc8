// The desktop's menu bar. The menu resource "COMMANDS" is flattened into a
// cvMenuArray (a depth-first listing: each popup is followed by its items
// and an end item), and the bar is built anew from the array, leaving out
// the commands the user's group may not use and every popup left empty.
// Captions come from the desktop string file: popup n from 200 + n, command
// id c from c - 1024; command c needs right c - 1124.
#pragma once

#include "core/cvtext.h"
#include "platform/owl/containers.h"
#include "platform/owl/validobject.h"
#include "platform/win/windef.h"

#include <cstdint>

class cvMenuArray;

inline constexpr classType cvMenuItemClass = 320;
inline constexpr classType cvMenuPopupClass = 321;
inline constexpr classType cvMenuChoiceClass = 322;
inline constexpr classType cvMenuSeparatorClass = 323;
inline constexpr classType cvMenuArrayClass = 324;

// The end of a popup (type letter 'E'); the base of every item. Items are
// ordered by their order, their position in the array counted from 1.
class cvMenuItem : public Sortable, public virtual ValidObject {
public:
    explicit cvMenuItem(std::int16_t order) : order(order) {}
    ~cvMenuItem() override = default;

    classType isA() const override { return cvMenuItemClass; }
    const char* nameOf() const override { return "cvMenuItem"; }
    hashValueType hashValue() const override { return static_cast<hashValueType>(order); }
    int isEqual(const Object& other) const override;
    int isLessThan(const Object& other) const override;
    void printOn(std::ostream& os) const override;

    virtual char GtItemType() const { return 'E'; }
    // Puts the item into a menu being built; position is the item's index in
    // the array and is left on the last index the item took.
    virtual void AddToMenu(HMENU menu, cvMenuArray& array, int& position);
    // The order, then the item's own word: 0 or -1.
    virtual int cvSave(HFILE file) const;

    std::int16_t GtOrder() const { return order; }

protected:
    virtual std::uint16_t ItemWord() const { return 0; }

private:
    std::int16_t order;
};

// A popup ('P'); the root popup (order 1, number 0) stands for the bar.
class cvMenuPopup : public cvMenuItem {
public:
    cvMenuPopup(std::int16_t order, std::int16_t popupNumber) : cvMenuItem(order), popupnumber(popupNumber) {}
    classType isA() const override { return cvMenuPopupClass; }
    const char* nameOf() const override { return "cvMenuPopup"; }
    char GtItemType() const override { return 'P'; }
    void AddToMenu(HMENU menu, cvMenuArray& array, int& position) override;
    std::int16_t GtPopupNumber() const { return popupnumber; }

protected:
    std::uint16_t ItemWord() const override { return static_cast<std::uint16_t>(popupnumber); }

private:
    std::int16_t popupnumber;
};

// A command ('I').
class cvMenuChoice : public cvMenuItem {
public:
    cvMenuChoice(std::int16_t order, std::uint16_t commandId) : cvMenuItem(order), commandid(commandId) {}
    classType isA() const override { return cvMenuChoiceClass; }
    const char* nameOf() const override { return "cvMenuChoice"; }
    char GtItemType() const override { return 'I'; }
    void AddToMenu(HMENU menu, cvMenuArray& array, int& position) override;
    std::uint16_t GtCommandId() const { return commandid; }

protected:
    std::uint16_t ItemWord() const override { return commandid; }

private:
    std::uint16_t commandid;
};

// A separator ('S'): never first in its popup, never after another one.
class cvMenuSeparator : public cvMenuItem {
public:
    explicit cvMenuSeparator(std::int16_t order) : cvMenuItem(order) {}
    classType isA() const override { return cvMenuSeparatorClass; }
    const char* nameOf() const override { return "cvMenuSeparator"; }
    char GtItemType() const override { return 'S'; }
    void AddToMenu(HMENU menu, cvMenuArray& array, int& position) override;
};

// The items, kept in order; owns them.
class cvMenuArray : public SortedArray {
public:
    cvMenuArray(int capacity = 5, int delta = 1) : SortedArray(capacity, 0, delta) {}
    classType isA() const override { return cvMenuArrayClass; }
    const char* nameOf() const override { return "cvMenuArray"; }

    // Appends the listing of menu; counter numbers the popups met.
    void BuildTheArray(HMENU menu, int& popupCounter);
    // The item at an index, or null.
    cvMenuItem* GtItem(int index) const { return static_cast<cvMenuItem*>(at(index)); }
    // Item count, then per item its type letter and record: 0 or -1.
    int cvSave(HFILE file) const;
    // Replaces the items by those of a record written by cvSave: 0, or -1
    // (and no items) on a short read, a bad count or an unknown letter.
    int cvRead(HFILE file);
    // A new menu bar of the items for a rights string (null: the current
    // user's rights), for the caller to destroy; null when none was made.
    HMENU BuildMenu(const cvText* rights);
    // Whether the rights the menu is being built for grant a right.
    BOOL Grants(int right) const;

private:
    const cvText* buildrights = nullptr;
};

// The menu state of the desktop beside cvGlobal's flags (menuison,
// custommenu, desktopmenu): the array and the menu file.
class cvGlobalMenu {
public:
    // Empties the array and fills it from the resource "COMMANDS".
    static void GtDefaultMenu();
    // Reads the menu file (HFILE_ERROR: none) and builds the menu bar: with
    // the custom-menu flag set the array is kept as it is, and an array of
    // fewer than 3 items switches the menu off. Whether the flags were read.
    static bool cvReadMenu(HFILE file);
    // Reads only the two flags of the menu file into cvGlobal: the menu-on
    // flag when the first word can be read, then the custom-menu flag (0
    // when the second cannot). False when not even the first could.
    static bool cvReadMenuFlags(HFILE file);
    // Writes the menu-on and custom-menu flags: 0, or -1 (also for no file).
    static int cvSaveMenu(HFILE file);
    // Builds the menu bar from the array by the current user's rights.
    static void BuildMenuBar();

    static cvMenuArray menuarray;
};
