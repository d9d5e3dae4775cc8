// The container class library: Object and Sortable, the class protocol of
// everything kept in a container, and the two arrays, Array (slots with holes)
// and SortedArray (kept in order), with their iterators.
//
// Ownership: an array owns the elements added to it unless told otherwise
// with ownsElements(0). Removing an element deletes it when the removal asks
// for it (Delete), or when it asks for the default (DefDelete) and the array
// owns its elements. Destroying an array is flush(DefDelete).
//
// Indices run from the array's lower bound. An index outside the array, or a
// slot with no element, gives NOOBJECT (or a null pointer from at()).
#pragma once

#include <cstddef>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <vector>

// The container library lives in a namespace of its own for the linker
// only: libraries loaded into the same process (the PDF reader) have
// global classes named Object and Array, and the two would be taken for
// one another. The program names them as ever, through the using
// declarations at the end.
namespace pdowl {

using classType = unsigned int;
using hashValueType = unsigned int;

// Class numbers of the library itself; a program numbers its own classes
// from firstUserClass up.
constexpr classType objectClass = 0;
constexpr classType errorClass = 1;
constexpr classType sortableClass = 2;
constexpr classType arrayClass = 3;
constexpr classType sortedArrayClass = 4;
constexpr classType firstUserClass = 64;

class Object {
public:
    virtual ~Object() = default;

    // The class number; two objects are only equal when their class numbers are.
    virtual classType isA() const { return objectClass; }
    // The class name, for printing.
    virtual const char* nameOf() const { return "Object"; }
    virtual hashValueType hashValue() const { return 0; }
    // Equality within one class; by default only an object equals itself.
    virtual int isEqual(const Object& other) const { return this == &other; }
    // Writes a readable form; by default the class name.
    virtual void printOn(std::ostream& os) const;
    virtual int isSortable() const { return 0; }

protected:
    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
};

// Same class number and isEqual.
bool operator==(const Object& a, const Object& b);
std::ostream& operator<<(std::ostream& os, const Object& o);

// The object that stands for "no element": what indexed access, findMember
// and iterators give where there is none. Compare by address or with ==.
class Error final : public Object {
public:
    classType isA() const override { return errorClass; }
    const char* nameOf() const override { return "Error"; }
    int isEqual(const Object& other) const override { return other.isA() == errorClass; }
};
inline Error NOOBJECT;

// An object with an order. Sorted arrays order their elements by isLessThan
// (only ever called with an element of the same kind of array).
class Sortable : public Object {
public:
    classType isA() const override { return sortableClass; }
    const char* nameOf() const override { return "Sortable"; }
    virtual int isLessThan(const Object& other) const = 0;
    int isSortable() const override { return 1; }
};

bool operator<(const Sortable& a, const Sortable& b);
bool operator>(const Sortable& a, const Sortable& b);

// Walks a container's elements in index order, skipping empty slots. It reads
// the container afresh at every step, so a container changed meanwhile is
// never read outside its bounds; it must outlive the iterator.
class ContainerIterator {
public:
    virtual ~ContainerIterator() = default;
    // True while there is a current element.
    virtual explicit operator bool() const = 0;
    // The current element, or NOOBJECT at the end.
    virtual Object& current() const = 0;
    operator Object&() const { return current(); }
    // Post-increment: gives the current element (NOOBJECT at the end) and moves on.
    virtual Object& operator++(int) = 0;
    // Pre-increment: moves on and gives the new current element.
    virtual Object& operator++() = 0;
    // Back to the first element.
    virtual void restart() = 0;
};

class TShouldDelete {
public:
    enum DeleteType { NoDelete, DefDelete, Delete };

    explicit TShouldDelete(int owns = 1) : owns_(owns != 0) {}
    // Non-zero when the container deletes its elements by default.
    int ownsElements() const { return owns_ ? 1 : 0; }
    void ownsElements(int owns) { owns_ = owns != 0; }

protected:
    bool shouldDelete(DeleteType dt) const { return dt == Delete || (dt == DefDelete && owns_); }

private:
    bool owns_;
};

class AbstractArray : public Object, public TShouldDelete {
public:
    class const_iterator;

    // Room for the indices lower..upper; when full, an array grows by delta
    // slots (delta 0: by as many as it has, at least one).
    AbstractArray(int upper, int lower = 0, int delta = 0);
    ~AbstractArray() override;
    AbstractArray(const AbstractArray&) = delete;
    AbstractArray& operator=(const AbstractArray&) = delete;

    int getItemsInContainer() const { return itemCount_; }
    bool isEmpty() const { return itemCount_ == 0; }
    int lowerBound() const { return lower_; }
    // The highest index there is room for.
    int upperBound() const { return lower_ + arraySize() - 1; }
    // The number of slots (the capacity).
    int arraySize() const { return static_cast<int>(slots_.size()); }
    int growthDelta() const { return delta_; }

    // The element at loc, or NOOBJECT.
    Object& operator[](int loc) const;
    // The element at loc, or null.
    Object* at(int loc) const;

    // Removes the first element equal to toDetach (same class number,
    // isEqual); false when there is none.
    bool detach(const Object& toDetach, DeleteType dt = NoDelete);
    bool detach(const Object& toDetach, bool deleteIt) { return detach(toDetach, deleteIt ? Delete : NoDelete); }
    // Removes the element at loc; false when there is none.
    bool detach(int loc, DeleteType dt = NoDelete);
    // Removes every element.
    void flush(DeleteType dt = DefDelete);
    void flush(bool deleteThem) { flush(deleteThem ? Delete : NoDelete); }
    // Removes and deletes the first element equal to toDestroy.
    bool destroy(const Object& toDestroy) { return detach(toDestroy, Delete); }

    int hasMember(const Object& o) const { return findSlot(o) >= 0; }
    // The first element equal to o, or NOOBJECT.
    Object& findMember(const Object& o) const;

    // A new iterator over the elements, owned by the caller.
    std::unique_ptr<ContainerIterator> initIterator() const;
    // Range-for over the elements (empty slots skipped).
    const_iterator begin() const;
    const_iterator end() const;

    void printOn(std::ostream& os) const override;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Object;
        using difference_type = std::ptrdiff_t;
        using pointer = Object*;
        using reference = Object&;

        const_iterator() = default;
        Object& operator*() const { return *array_->slots_[pos_]; }
        Object* operator->() const { return array_->slots_[pos_]; }
        const_iterator& operator++();
        const_iterator operator++(int);
        bool operator==(const const_iterator& o) const { return pos_ == o.pos_; }

    private:
        friend class AbstractArray;
        const_iterator(const AbstractArray* a, std::size_t pos);
        const AbstractArray* array_ = nullptr;
        std::size_t pos_ = 0;
    };

protected:
    // Slot index of the first element equal to o, or -1.
    int findSlot(const Object& o) const;
    // Takes the element out of a slot (leaving a hole or closing the gap).
    virtual void removeSlot(std::size_t slot) = 0;
    // Makes room for at least the given number of slots.
    void growTo(std::size_t slots);
    // Takes an element out of slot, then deletes it when dt says so.
    void releaseSlot(std::size_t slot, DeleteType dt);

    std::vector<Object*> slots_;
    int itemCount_ = 0;

private:
    friend class ArrayIterator;
    int lower_;
    int delta_;
};

// Slots that may hold holes: add fills the first empty slot, addAt a given
// one, detach leaves the slot empty.
class Array : public AbstractArray {
public:
    Array(int upper, int lower = 0, int delta = 0) : AbstractArray(upper, lower, delta) {}

    classType isA() const override { return arrayClass; }
    const char* nameOf() const override { return "Array"; }

    // Takes toAdd into the first empty slot, growing when there is none.
    void add(Object& toAdd);
    // Takes toAdd into slot loc, growing as needed; an element already there
    // is removed as by detach(loc, DefDelete). False (and toAdd stays the
    // caller's) when loc lies below the lower bound.
    bool addAt(Object& toAdd, int loc);

protected:
    void removeSlot(std::size_t slot) override;
};

// Elements kept together from the lower bound in isLessThan order; an element
// equal to ones present goes in after them, so equal elements keep the order
// in which they were added.
class SortedArray : public AbstractArray {
public:
    SortedArray(int upper, int lower = 0, int delta = 0) : AbstractArray(upper, lower, delta) {}

    classType isA() const override { return sortedArrayClass; }
    const char* nameOf() const override { return "SortedArray"; }

    // Takes toAdd in at its place in the order, growing as needed.
    void add(Sortable& toAdd);

protected:
    void removeSlot(std::size_t slot) override;
};

} // namespace pdowl

using pdowl::AbstractArray;
using pdowl::Array;
using pdowl::classType;
using pdowl::ContainerIterator;
using pdowl::Error;
using pdowl::hashValueType;
using pdowl::NOOBJECT;
using pdowl::Object;
using pdowl::Sortable;
using pdowl::SortedArray;
using pdowl::TShouldDelete;
using pdowl::arrayClass;
using pdowl::errorClass;
using pdowl::firstUserClass;
using pdowl::objectClass;
using pdowl::sortableClass;
using pdowl::sortedArrayClass;
