/*
 * Defines equality, hashing and order for the records of a folder's contents and of a selection,
 * and the array operations that rest on that order. Equality and order agree: two records of which
 * neither comes first are also equal. The comparisons cast other without checking its class, so an
 * array must hold one kind of record.
 */
#include "objects/fldrdtls.h"

#include "objects/cvcomico.h"

#include <algorithm>
#include <functional>
#include <ostream>

namespace {

// A fixed order among distinct objects, so that details at one position
// are all kept and each can be found again.
template <typename T>
bool IdentityBefore(const T* a, const T* b)
{
    // std::less orders unrelated pointers consistently, which a plain < does not promise.
    return std::less<const T*>()(a, b);
}

template <typename T>
hashValueType HashOfIdentity(const T* p)
{
    return static_cast<hashValueType>(std::hash<const T*>()(p));
}

} // namespace

// ---------------------------------------------------------------- cvFolderDetails

cvFolderDetails::cvFolderDetails(int x, int y, cvCommonIcon* object)
    : x(static_cast<std::int16_t>(x)), y(static_cast<std::int16_t>(y)), object(object)
{
}

hashValueType cvFolderDetails::hashValue() const
{
    // The unsigned 16-bit step keeps a negative x out of the bits meant for y: x = -1 gives
    // 0xFFFF, not all bits set. With y shifted, the positions (1, 2) and (2, 1) contribute
    // different values.
    return static_cast<hashValueType>(static_cast<std::uint16_t>(x)) ^
           (static_cast<hashValueType>(static_cast<std::uint16_t>(y)) << 16) ^ HashOfIdentity(object);
}

int cvFolderDetails::isEqual(const Object& other) const
{
    const auto& o = static_cast<const cvFolderDetails&>(other);
    return x == o.x && y == o.y && object == o.object;
}

bool cvFolderDetails::IsPlacedBefore(const cvFolderDetails& other) const
{
    return y != other.y ? y < other.y : x < other.x;
}

int cvFolderDetails::isLessThan(const Object& other) const
{
    const auto& o = static_cast<const cvFolderDetails&>(other);
    if (y != o.y || x != o.x)
        return IsPlacedBefore(o);
    // by id first, so that the order does not depend on where objects lie in memory
    if (object != o.object && object->GtDetailId() != o.object->GtDetailId())
        return object->GtDetailId() < o.object->GtDetailId();
    // Reached for one and the same object, which is then not less than itself, or for two objects
    // with the same id, which their pointers tell apart.
    return IdentityBefore(object, o.object);
}

void cvFolderDetails::printOn(std::ostream& os) const { os << nameOf(); }

// ---------------------------------------------------------------- cvSelectDetails

cvSelectDetails::cvSelectDetails(int key, cvVisibleIcon* icon) : key(static_cast<std::int16_t>(key)), icon(icon) {}

hashValueType cvSelectDetails::hashValue() const
{
    return static_cast<hashValueType>(static_cast<std::uint16_t>(key)) ^ HashOfIdentity(icon);
}

int cvSelectDetails::isEqual(const Object& other) const
{
    const auto& o = static_cast<const cvSelectDetails&>(other);
    return key == o.key && icon == o.icon;
}

int cvSelectDetails::isLessThan(const Object& other) const
{
    const auto& o = static_cast<const cvSelectDetails&>(other);
    if (key != o.key)
        return key < o.key;
    return IdentityBefore(icon, o.icon);
}

void cvSelectDetails::printOn(std::ostream& os) const { os << nameOf(); }

// ---------------------------------------------------------------- arrays

cvFoldDetlArray::cvFoldDetlArray(int capacity, int delta) : SortedArray(capacity - 1, 0, delta) {}

void cvFoldDetlArray::SortByPlace()
{
    const auto first = slots_.begin();
    // Compares places alone, not ids as isLessThan does, and sorts the filled slots only.
    std::stable_sort(first, first + getItemsInContainer(), [](const Object* a, const Object* b) {
        return static_cast<const cvFolderDetails*>(a)->IsPlacedBefore(*static_cast<const cvFolderDetails*>(b));
    });
}

cvSelectArray::cvSelectArray(int capacity, int delta) : SortedArray(capacity - 1, 0, delta) {}

// With keys 1, 2 and 5 present the next is 6. Gaps are not reused, since a new object would then
// sort before ones selected earlier.
int cvSelectArray::GtNextKey() const
{
    const int count = getItemsInContainer();
    if (count == 0)
        return 1;
    // sorted by key: the last holds the largest
    return GtDetail(lowerBound() + count - 1)->key + 1;
}
