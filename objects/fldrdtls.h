// The two sorted containers of the desktop's geometry and selection:
// a folder's contents (cvFoldDetlArray of cvFolderDetails, in reading order:
// top to bottom, then left to right) and a window's selection
// (cvSelectArray of cvSelectDetails, in the order objects were selected).
// The arrays own their detail records, never the objects or windows the
// records refer to.
#pragma once

#include "platform/owl/containers.h"

#include <cstdint>
#include <iosfwd>

class cvCommonIcon;
class cvVisibleIcon;

inline constexpr classType cvFolderDetailsClass = firstUserClass + 20;
inline constexpr classType cvSelectDetailsClass = firstUserClass + 21;
inline constexpr classType cvFoldDetlArrayClass = firstUserClass + 22;
inline constexpr classType cvSelectArrayClass = firstUserClass + 23;

// One object of a folder and the position of its cell in the folder's
// window (relative to the content origin).
class cvFolderDetails : public Sortable {
public:
    cvFolderDetails(int x, int y, cvCommonIcon* object);

    classType isA() const override { return cvFolderDetailsClass; }
    const char* nameOf() const override { return "cvFolderDetails"; }
    hashValueType hashValue() const override;
    // Same position and the same object.
    int isEqual(const Object& other) const override;
    // By y, then x, then object identity.
    int isLessThan(const Object& other) const override;
    void printOn(std::ostream& os) const override;

    // (y, x) of this detail comes before that of other.
    bool IsPlacedBefore(const cvFolderDetails& other) const;

    std::int16_t x;
    std::int16_t y;
    cvCommonIcon* object;  // not owned
};

// One selected object's window and its selection sequence number.
class cvSelectDetails : public Sortable {
public:
    cvSelectDetails(int key, cvVisibleIcon* icon);

    classType isA() const override { return cvSelectDetailsClass; }
    const char* nameOf() const override { return "cvSelectDetails"; }
    hashValueType hashValue() const override;
    // Same key and the same window.
    int isEqual(const Object& other) const override;
    // By key, then window identity.
    int isLessThan(const Object& other) const override;
    void printOn(std::ostream& os) const override;

    std::int16_t key;
    cvVisibleIcon* icon;  // not owned
};

class cvFoldDetlArray : public SortedArray {
public:
    // Room for capacity details, growing by delta.
    explicit cvFoldDetlArray(int capacity = 10, int delta = 10);

    classType isA() const override { return cvFoldDetlArrayClass; }
    const char* nameOf() const override { return "cvFoldDetlArray"; }

    // The detail at index (from 0), or null.
    cvFolderDetails* GtDetail(int index) const { return static_cast<cvFolderDetails*>(at(index)); }
    // Puts the details back in (y, x) order after their positions changed in
    // place; details at one position keep their order.
    void SortByPlace();
};

class cvSelectArray : public SortedArray {
public:
    // Room for capacity details, growing by delta.
    explicit cvSelectArray(int capacity = 10, int delta = 3);

    classType isA() const override { return cvSelectArrayClass; }
    const char* nameOf() const override { return "cvSelectArray"; }

    // The detail at index (from 0), or null.
    cvSelectDetails* GtDetail(int index) const { return static_cast<cvSelectDetails*>(at(index)); }
    // The key for the next object selected: 1 into an empty selection,
    // otherwise one more than the largest key present.
    int GtNextKey() const;
};
