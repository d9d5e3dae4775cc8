/*
 * Exercises a sorted array and a slot array with heap elements that keep a shared count of how
 * many are alive. The fixture sets that count to zero before each test and expects zero again
 * afterwards, so an element freed too often or not at all fails the test that caused it. An array
 * that owns its elements deletes them by default when it is flushed or destroyed. Where a test
 * tells an array to let go without deleting, the test must free the element itself or hand it to
 * an owning array again.
 */
#include "platform/owl/containers.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A sortable element that counts how many of its kind are alive, so that the
// tests see which removals delete.
class Item : public Sortable {
public:
    Item(int key, int tag = 0) : key(key), tag(tag) { ++alive; }
    ~Item() override { --alive; }

    classType isA() const override { return firstUserClass + 1; }
    const char* nameOf() const override { return "Item"; }
    // The cast is unchecked and holds only for another Item. The arrays and operator== must
    // therefore compare the classes first, which the tests with Other check.
    int isEqual(const Object& other) const override { return key == static_cast<const Item&>(other).key; }
    // Only the key takes part in the order. The tag stays out of it, so tests can tell equal
    // elements apart.
    int isLessThan(const Object& other) const override { return key < static_cast<const Item&>(other).key; }
    void printOn(std::ostream& os) const override { os << key; }

    int key;
    int tag;
    static int alive;
};
int Item::alive = 0;

// Another class whose objects never equal an Item, whatever isEqual says.
class Other : public Object {
public:
    classType isA() const override { return firstUserClass + 2; }
    int isEqual(const Object&) const override { return 1; }
};

// Returns the tags in the order of iteration; empty slots of an Array do not appear. The cast
// means that the array may hold nothing but Items.
std::vector<int> Tags(const AbstractArray& a)
{
    std::vector<int> tags;
    for (const Object& o : a)
        tags.push_back(static_cast<const Item&>(o).tag);
    return tags;
}

class Containers : public ::testing::Test {
protected:
    void SetUp() override { Item::alive = 0; }
    void TearDown() override { EXPECT_EQ(Item::alive, 0) << "elements leaked or deleted twice"; }
};

TEST_F(Containers, SortedInsertionKeepsEqualElementsInTheirOrder)
{
    // The arguments are upper bound, lower bound and growth step.
    SortedArray a(2, 0, 3);
    // Each element is tagged with its place in this list, so the tags show the order in which
    // equal keys were added.
    const int keys[] = {5, 1, 3, 1, 5, 3, 0};
    for (int i = 0; i < 7; ++i)
        a.add(*new Item(keys[i], i));
    // tags: key 0 (6), key 1 (1, 3), key 3 (2, 5), key 5 (0, 4)
    EXPECT_EQ(Tags(a), (std::vector<int>{6, 1, 3, 2, 5, 0, 4}));
    EXPECT_EQ(a.getItemsInContainer(), 7);
    // Room for 3, grown by 3 twice.
    EXPECT_EQ(a.arraySize(), 9);
    std::ostringstream printed;
    printed << a;
    EXPECT_EQ(printed.str(), "SortedArray { 0, 1, 1, 3, 3, 5, 5 }");
}

TEST_F(Containers, IndexedAccessFromTheLowerBound)
{
    SortedArray a(4, 1, 1);
    a.add(*new Item(20, 2));
    a.add(*new Item(10, 1));
    EXPECT_EQ(a.lowerBound(), 1);
    EXPECT_EQ(static_cast<Item&>(a[1]).tag, 1);
    EXPECT_EQ(static_cast<Item&>(a[2]).tag, 2);
    // The bounds are 1 to 4 but only 1 and 2 are filled: 3 and 4 are inside yet empty, the others
    // outside. Both cases give the same answer, NOOBJECT from the operator and null from at().
    for (int outside : {0, 3, 4, -1000, 1000}) {
        EXPECT_EQ(&a[outside], &NOOBJECT) << outside;
        EXPECT_EQ(a.at(outside), nullptr) << outside;
    }
}

TEST_F(Containers, DetachRemovesTheFirstEqualElementAndDeletesOnlyWhenAsked)
{
    SortedArray a(10, 0, 10);
    auto* first = new Item(1, 1);
    a.add(*first);
    a.add(*new Item(1, 2));
    a.add(*new Item(2, 3));

    // The Item used as a search key is itself counted, but it dies at the end of this statement,
    // so the next line counts heap elements only.
    EXPECT_TRUE(a.detach(Item(1), TShouldDelete::NoDelete));
    EXPECT_EQ(Item::alive, 3);
    EXPECT_EQ(Tags(a), (std::vector<int>{2, 3}));
    delete first;

    // A plain true is accepted in place of TShouldDelete::Delete.
    EXPECT_TRUE(a.detach(Item(1), true));
    EXPECT_EQ(Item::alive, 1);
    EXPECT_EQ(Tags(a), (std::vector<int>{3}));

    EXPECT_FALSE(a.detach(Item(7), TShouldDelete::Delete));
    EXPECT_FALSE(a.detach(Other(), TShouldDelete::Delete)) << "another class never matches";
    // An integer picks the element by index, not by key: the one left has key 2 and sits at index
    // 0.
    EXPECT_TRUE(a.detach(0, TShouldDelete::DefDelete));
    EXPECT_TRUE(a.isEmpty());
    EXPECT_FALSE(a.detach(0));
}

TEST_F(Containers, FlushAndDestructionFollowOwnership)
{
    auto* kept = new Item(1);
    {
        SortedArray a(5, 0, 1);
        a.ownsElements(0);
        a.add(*kept);
        a.flush();
        EXPECT_EQ(Item::alive, 1) << "an array that does not own its elements keeps them on DefDelete";
        a.add(*kept);
        a.add(*new Item(2));
        // An explicit Delete overrides the array's lack of ownership, so the count drops from 2 to
        // 1.
        a.detach(Item(2), TShouldDelete::Delete);
        EXPECT_EQ(Item::alive, 1);
        a.flush(false);
    }
    EXPECT_EQ(Item::alive, 1);
    {
        // Without a call to ownsElements the array owns what it holds.
        SortedArray owning(5, 0, 1);
        auto* three = new Item(3);
        owning.add(*kept);
        owning.add(*three);
        owning.flush(false);
        EXPECT_EQ(Item::alive, 2) << "flushing without deleting leaves the elements to the caller";
        delete three;
        // Adding kept again gives it to the owning array, so both it and the new element are
        // deleted at the end of the block.
        owning.add(*kept);
        owning.add(*new Item(4));
    }
    EXPECT_EQ(Item::alive, 0) << "an owning array deletes its elements when it goes";
}

TEST_F(Containers, ArrayFillsHolesAndKeepsSlots)
{
    // The growth step is 0, yet the fourth add to these three slots must still succeed.
    Array a(2, 0, 0);
    a.add(*new Item(1, 1));
    a.add(*new Item(2, 2));
    a.add(*new Item(3, 3));
    a.add(*new Item(4, 4)); // full: grows
    EXPECT_GE(a.arraySize(), 4);
    EXPECT_TRUE(a.detach(1, TShouldDelete::DefDelete));
    EXPECT_EQ(&a[1], &NOOBJECT) << "a detached slot stays empty";
    EXPECT_EQ(static_cast<Item&>(a[2]).tag, 3);
    a.add(*new Item(5, 5));
    EXPECT_EQ(static_cast<Item&>(a[1]).tag, 5);

    EXPECT_TRUE(a.addAt(*new Item(6, 6), 0));
    // Four elements were alive, the new one makes five, and deleting the replaced one brings the
    // count back to 4.
    EXPECT_EQ(Item::alive, 4) << "the element that was there is deleted";
    EXPECT_TRUE(a.addAt(*new Item(7, 7), 9));
    EXPECT_EQ(a.upperBound() >= 9, true);
    EXPECT_EQ(Tags(a), (std::vector<int>{6, 5, 3, 4, 7}));
    // This one can live on the stack because the index below the lower bound is refused and the
    // array never takes it over.
    Item below(8);
    EXPECT_FALSE(a.addAt(below, -1));
    EXPECT_EQ(a.getItemsInContainer(), 5);
    EXPECT_TRUE(a.hasMember(Item(3)));
    EXPECT_EQ(static_cast<Item&>(a.findMember(Item(4))).tag, 4);
    EXPECT_EQ(&a.findMember(Item(99)), &NOOBJECT);
}

TEST_F(Containers, IteratorsWalkElementsAndSurviveChanges)
{
    Array a(5);
    a.add(*new Item(1, 1));
    a.add(*new Item(2, 2));
    a.add(*new Item(3, 3));
    // Leaves a hole in the middle that the walk has to skip.
    a.detach(Item(2), TShouldDelete::Delete);

    auto it = a.initIterator();
    std::vector<int> seen;
    while (*it)
        seen.push_back(static_cast<Item&>((*it)++).tag);
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
    // Past the end both forms yield NOOBJECT, so stepping once too often is harmless here.
    EXPECT_EQ(&(*it)++, &NOOBJECT);
    EXPECT_EQ(&it->current(), &NOOBJECT);

    it->restart();
    EXPECT_EQ(static_cast<Item&>(it->current()).tag, 1);
    // The prefix form moves first and returns the new element; the postfix form used above returns
    // the old one.
    EXPECT_EQ(static_cast<Item&>(++*it).tag, 3);

    SortedArray s(3);
    for (int k = 0; k < 4; ++k)
        s.add(*new Item(k, k));
    auto walk = s.initIterator();
    (*walk)++;
    (*walk)++;
    // The walk stands on the third element when the array is emptied under it.
    s.flush(TShouldDelete::Delete);
    EXPECT_FALSE(static_cast<bool>(*walk)) << "an emptied array ends the walk";
    EXPECT_EQ(&(*walk)++, &NOOBJECT);
}

TEST_F(Containers, EqualityNeedsTheSameClass)
{
    Item a(1);
    Item b(1);
    Item c(2);
    Other o;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    // Other::isEqual returns 1 for anything, so the false result can only come from the comparison
    // of classes.
    EXPECT_FALSE(o == a);
    EXPECT_TRUE(c > a);
    EXPECT_TRUE(NOOBJECT == NOOBJECT);
    EXPECT_FALSE(a == NOOBJECT);
}

} // namespace
