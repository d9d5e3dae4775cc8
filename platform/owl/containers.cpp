/*
 * Implements the comparison and printing of library objects and the storage behind Array and
 * SortedArray. Both arrays share one vector of object pointers, where a null pointer is an empty
 * slot, and a count of the filled ones. Public indices are shifted by the lower bound to give slot
 * numbers. Single removals go through releaseSlot, which asks the derived class's removeSlot to
 * leave a hole or close the gap, while flush clears the slots itself. Both kinds of iterator step
 * over empty slots.
 */
#include "platform/owl/containers.h"

#include <algorithm>
#include <ostream>

namespace pdowl {

void Object::printOn(std::ostream& os) const
{
    os << nameOf();
}

bool operator==(const Object& a, const Object& b)
{
    // The class numbers are compared first, so isEqual runs only between objects with the same
    // number and an override may rely on that.
    return a.isA() == b.isA() && a.isEqual(b) != 0;
}

std::ostream& operator<<(std::ostream& os, const Object& o)
{
    o.printOn(os);
    return os;
}

bool operator<(const Sortable& a, const Sortable& b)
{
    // Objects with different class numbers are unordered: neither is less than the other.
    return a.isA() == b.isA() && a.isLessThan(b) != 0;
}

bool operator>(const Sortable& a, const Sortable& b)
{
    return b < a;
}

// Reads the array afresh at every step, so that changes made while it runs
// never lead it outside the array.
class ArrayIterator final : public ContainerIterator {
public:
    explicit ArrayIterator(const AbstractArray& array) : array_(array) {}

    explicit operator bool() const override { return nextFilled(pos_) < array_.slots_.size(); }

    Object& current() const override
    {
        std::size_t slot = nextFilled(pos_);
        return slot < array_.slots_.size() ? *array_.slots_[slot] : NOOBJECT;
    }

    Object& operator++(int) override
    {
        // With slots A, empty, B and pos_ 0, the first call gives A and sets pos_ to 1; the second
        // skips the hole, gives B and sets pos_ to 3.
        std::size_t slot = nextFilled(pos_);
        if (slot >= array_.slots_.size()) {
            pos_ = slot;
            return NOOBJECT;
        }
        pos_ = slot + 1;
        return *array_.slots_[slot];
    }

    Object& operator++() override
    {
        (*this)++;
        return current();
    }

    void restart() override { pos_ = 0; }

private:
    std::size_t nextFilled(std::size_t from) const
    {
        // The bound is tested before the slot is read. A start at or past the end comes back
        // unchanged, so callers must compare the result with the size.
        while (from < array_.slots_.size() && array_.slots_[from] == nullptr)
            ++from;
        return from;
    }

    const AbstractArray& array_;
    std::size_t pos_ = 0;
};

AbstractArray::AbstractArray(int upper, int lower, int delta)
    : lower_(lower), delta_(std::max(delta, 0))
{
    // Both bounds are included: upper 9 and lower 5 make 5 slots. An upper below lower makes none,
    // and the array starts empty.
    if (upper >= lower)
        slots_.assign(static_cast<std::size_t>(upper - lower) + 1, nullptr);
}

AbstractArray::~AbstractArray()
{
    // The derived part is already gone here and removeSlot is pure virtual in this class, so flush
    // must not come to call it.
    flush(DefDelete);
}

Object* AbstractArray::at(int loc) const
{
    long slot = static_cast<long>(loc) - lower_;
    if (slot < 0 || slot >= static_cast<long>(slots_.size()))
        return nullptr;
    return slots_[static_cast<std::size_t>(slot)];
}

Object& AbstractArray::operator[](int loc) const
{
    Object* o = at(loc);
    return o != nullptr ? *o : NOOBJECT;
}

int AbstractArray::findSlot(const Object& o) const
{
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i] != nullptr && *slots_[i] == o)
            return static_cast<int>(i);
    return -1;
}

Object& AbstractArray::findMember(const Object& o) const
{
    int slot = findSlot(o);
    return slot >= 0 ? *slots_[static_cast<std::size_t>(slot)] : NOOBJECT;
}

// The slot must hold an element, since the count is lowered without a check.
void AbstractArray::releaseSlot(std::size_t slot, DeleteType dt)
{
    Object* o = slots_[slot];
    removeSlot(slot);
    --itemCount_;
    // Deleted only once it is out of the array, so that its destructor
    // finds the array consistent.
    if (shouldDelete(dt))
        delete o;
}

bool AbstractArray::detach(const Object& toDetach, DeleteType dt)
{
    // The match is by equality, so the element removed, and perhaps deleted, may be another object
    // than toDetach.
    int slot = findSlot(toDetach);
    if (slot < 0)
        return false;
    releaseSlot(static_cast<std::size_t>(slot), dt);
    return true;
}

bool AbstractArray::detach(int loc, DeleteType dt)
{
    if (at(loc) == nullptr)
        return false;
    releaseSlot(static_cast<std::size_t>(static_cast<long>(loc) - lower_), dt);
    return true;
}

void AbstractArray::flush(DeleteType dt)
{
    std::vector<Object*> taken;
    // Reserving first means that no allocation can fail once slots have begun to be cleared.
    taken.reserve(static_cast<std::size_t>(itemCount_));
    for (Object*& o : slots_) {
        if (o != nullptr)
            taken.push_back(o);
        o = nullptr;
    }
    itemCount_ = 0;
    // Deletion waits until every slot is empty and the count is 0, so element destructors see an
    // empty array. The capacity stays as it was.
    if (shouldDelete(dt))
        for (Object* o : taken)
            delete o;
}

void AbstractArray::growTo(std::size_t slots)
{
    std::size_t size = slots_.size();
    while (size < slots) {
        // With delta 5, 10 slots grow to 15 when 12 are needed. With delta 0 the size doubles, so
        // 3 slots become 6, and an array with none starts at 1.
        std::size_t step = delta_ > 0 ? static_cast<std::size_t>(delta_) : std::max<std::size_t>(size, 1);
        size += step;
    }
    slots_.resize(size, nullptr);
}

std::unique_ptr<ContainerIterator> AbstractArray::initIterator() const
{
    return std::make_unique<ArrayIterator>(*this);
}

AbstractArray::const_iterator::const_iterator(const AbstractArray* a, std::size_t pos) : array_(a), pos_(pos)
{
    // Stopping only on a filled slot or at the size lets the dereference operators read the slot
    // without a null test.
    while (pos_ < array_->slots_.size() && array_->slots_[pos_] == nullptr)
        ++pos_;
}

AbstractArray::const_iterator& AbstractArray::const_iterator::operator++()
{
    *this = const_iterator(array_, pos_ + 1);
    return *this;
}

AbstractArray::const_iterator AbstractArray::const_iterator::operator++(int)
{
    const_iterator before = *this;
    ++*this;
    return before;
}

AbstractArray::const_iterator AbstractArray::begin() const
{
    return const_iterator(this, 0);
}

AbstractArray::const_iterator AbstractArray::end() const
{
    return const_iterator(this, slots_.size());
}

void AbstractArray::printOn(std::ostream& os) const
{
    os << nameOf() << " {";
    const char* sep = " ";
    for (const Object& o : *this) {
        os << sep << o;
        sep = ", ";
    }
    os << " }";
}

void Array::add(Object& toAdd)
{
    auto hole = std::find(slots_.begin(), slots_.end(), nullptr);
    std::size_t slot = static_cast<std::size_t>(hole - slots_.begin());
    if (slot == slots_.size())
        growTo(slot + 1);
    slots_[slot] = &toAdd;
    ++itemCount_;
}

bool Array::addAt(Object& toAdd, int loc)
{
    long slot = static_cast<long>(loc) - lowerBound();
    if (slot < 0)
        return false;
    std::size_t s = static_cast<std::size_t>(slot);
    // The old element leaves first, lowering the count, so the increment below keeps the total
    // right for a replacement.
    if (s < slots_.size() && slots_[s] != nullptr)
        releaseSlot(s, DefDelete);
    if (s >= slots_.size())
        growTo(s + 1);
    slots_[s] = &toAdd;
    ++itemCount_;
    return true;
}

void Array::removeSlot(std::size_t slot)
{
    slots_[slot] = nullptr;
}

void SortedArray::add(Sortable& toAdd)
{
    // Elements fill slots 0 to count - 1 with only nulls after them, so the search stops at count
    // and never meets a null.
    std::size_t count = static_cast<std::size_t>(itemCount_);
    // After every element that toAdd is not less than: equal elements keep
    // the order in which they came.
    auto first = slots_.begin();
    auto last = first + static_cast<std::ptrdiff_t>(count);
    // Adding a 3 to 1, 3, 3, 5 gives slot 3, just before the 5.
    auto place = std::upper_bound(first, last, &toAdd, [](const Object* value, const Object* element) {
        return static_cast<const Sortable*>(value)->isLessThan(*element) != 0;
    });
    std::size_t slot = static_cast<std::size_t>(place - first);
    if (count == slots_.size())
        growTo(count + 1);
    // The iterators are taken again because growTo may have moved the storage. Moving from the
    // back keeps the overlapping elements from being overwritten.
    std::move_backward(slots_.begin() + static_cast<std::ptrdiff_t>(slot),
                       slots_.begin() + static_cast<std::ptrdiff_t>(count),
                       slots_.begin() + static_cast<std::ptrdiff_t>(count) + 1);
    slots_[slot] = &toAdd;
    ++itemCount_;
}

void SortedArray::removeSlot(std::size_t slot)
{
    // Removing slot 1 from A, B, C, null gives A, C, null, null, which keeps the filled slots
    // together as add requires.
    std::move(slots_.begin() + static_cast<std::ptrdiff_t>(slot) + 1, slots_.end(),
              slots_.begin() + static_cast<std::ptrdiff_t>(slot));
    slots_.back() = nullptr;
}

} // namespace pdowl
