// The object array: growth, sorting, sorted insertion and merging.
#include "core/CmRef.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmLinkedList.h"
#include "core/tests/CmContainerTestSupport.h"
#include "core/tests/CmWorkGrowth.h"

#include <gtest/gtest.h>

#include <algorithm>

using cmtest::Item;
using cmtest::numbers;

namespace {

// An array in mode 1 of items with the given numbers.
CmRef<CmArray> cmArrayTestOf(std::initializer_list<int32> values, int32 capacity = 0, int32 growBy = 10)
{
    // `adopt` takes over the reference that comes with `new`, so the array goes when the last
    // `CmRef` does.
    CmRef<CmArray> a = CmRef<CmArray>::adopt(new CmArray(capacity, growBy));
    a->setOwnership(CmContainer::kOwnsElements);
    for (int32 v : values)
        a->add(new Item(v));
    return a;
}

// An item that counts the comparisons it is asked for, and remembers when it was made.
class CmArrayTestCountedItem : public Item
{
    CM_CLASS_UNREGISTERED(CmArrayTestCountedItem, Item)
public:
    CmArrayTestCountedItem(int32 v, int32 made) : Item(v), made(made) {}
    int32 compare(const CmObject* other) const override
    {
        ++compares();
        return Item::compare(other);
    }
    // The total is not reset, so a test takes the difference between two readings.
    static int64& compares()
    {
        static int64 counted = 0;
        return counted;
    }
    int32 made;
};

} // namespace

TEST(CmArray, GrowthIsLinearAndAFixedArrayRefuses)
{
    // Capacity 2 with a step of 0: the array is full and cannot grow.
    CmRef<CmArray> fixed = cmArrayTestOf({1, 2}, 2, 0);
    Item* extra = new Item(3);
    EXPECT_FALSE(fixed->add(extra));
    EXPECT_FALSE(fixed->insertAt(0, extra));
    EXPECT_EQ(numbers(*fixed), (std::vector<int32>{1, 2}));
    EXPECT_EQ(fixed->getSize(), 2);
    // A refused insertion does not take the item over, so the test still has to release it.
    extra->decRef();

    // Ten items fill the capacity of 10; the eleventh adds one step of 10 and makes it 20.
    CmRef<CmArray> growing = cmArrayTestOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10, 10);
    EXPECT_EQ(growing->getSize(), 10);
    EXPECT_TRUE(growing->add(new Item(10)));
    EXPECT_EQ(growing->getSize(), 20);
    EXPECT_EQ(growing->getCount(), 11);
}

TEST(CmArray, ResizeReleasesWhatFallsOff)
{
    // Items are counted against this start value, and the inner scope ends the array's life before
    // the last check.
    int32 alive = cmtest::aliveItems();
    {
        CmRef<CmArray> a = cmArrayTestOf({1, 2, 3, 4});
        // Items 3 and 4 fall off and are released, which leaves two more alive than at the start.
        EXPECT_TRUE(a->resize(2));
        EXPECT_EQ(a->getSize(), 2);
        EXPECT_EQ(a->getCount(), 2);
        EXPECT_EQ(cmtest::aliveItems(), alive + 2);
        EXPECT_TRUE(a->resize(6));
        EXPECT_EQ(numbers(*a), (std::vector<int32>{1, 2}));
        EXPECT_TRUE(a->resize(0));
        EXPECT_EQ(a->getSize(), 0);
        EXPECT_TRUE(a->isEmpty());
        EXPECT_EQ(cmtest::aliveItems(), alive);
        EXPECT_TRUE(a->add(new Item(5))) << "grows from nothing by the step";
        EXPECT_EQ(a->getSize(), 10);
    }
    EXPECT_EQ(cmtest::aliveItems(), alive);
}

TEST(CmArray, IndexOperations)
{
    CmRef<CmArray> a = cmArrayTestOf({1, 2, 3});
    // Offered only to calls that must refuse it, so it is released by hand at the end.
    Item* extra = new Item(9);
    EXPECT_TRUE(a->insertAt(3, new Item(4))) << "the count appends";
    EXPECT_TRUE(a->insertAt(0, new Item(0)));
    // With five elements the valid positions for insertion are 0 to 5, so 6 is the first one
    // refused.
    EXPECT_FALSE(a->insertAt(6, extra));
    EXPECT_FALSE(a->insertAt(-1, extra));
    EXPECT_FALSE(a->insertAt(1, nullptr));
    EXPECT_EQ(numbers(*a), (std::vector<int32>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(a->swap(0, 4));
    EXPECT_TRUE(a->swap(2, 2));
    EXPECT_FALSE(a->swap(0, 5));
    EXPECT_EQ(numbers(*a), (std::vector<int32>{4, 1, 2, 3, 0}));
    Item three(3);
    // `findIndex` goes by equality and finds the probe's twin; `findIdentical` and `remove` go by
    // address and accept only the stored object.
    EXPECT_EQ(a->findIndex(&three), 3);
    EXPECT_EQ(a->findIdentical(&three), -1);
    EXPECT_EQ(a->findIdentical(a->at(3)), 3);
    EXPECT_FALSE(a->remove(&three)) << "equal but not identical";
    EXPECT_TRUE(a->remove(a->at(3)));
    EXPECT_TRUE(a->removeAt(0));
    EXPECT_EQ(numbers(*a), (std::vector<int32>{1, 2, 0}));
    EXPECT_EQ(a->at(3), nullptr);

    CmIterator* it = a->newIterator();
    // `previous` answers the last element, 0, and steps back to index 1, so `removeCurrent` takes
    // out the 2.
    it->last();
    EXPECT_EQ(cmtest::numberOf(it->previous()), 0);
    EXPECT_EQ(a->indexOfCurrent(*it), 1);
    EXPECT_TRUE(a->removeCurrent(*it));
    EXPECT_EQ(numbers(*a), (std::vector<int32>{1, 0}));
    it->first();
    // Stepping back from the first element exhausts the iterator; `next` then answers null and
    // `removeCurrent` has nothing to remove.
    EXPECT_EQ(cmtest::numberOf(it->previous()), 1);
    EXPECT_TRUE(it->done());
    EXPECT_EQ(it->next(), nullptr);
    EXPECT_FALSE(a->removeCurrent(*it));
    delete it;
    extra->decRef();
}

TEST(CmArray, ReplaceAtCountsByTheMode)
{
    CmRef<CmArray> a = cmNew<CmArray>();
    // In this mode the array adds a reference of its own: `y` stands at 2, one for the local
    // `CmRef` and one for the array, while the replaced `x` falls back to 1.
    a->setOwnership(CmContainer::kSharesElements);
    CmRef<Item> x = cmNew<Item>(1), y = cmNew<Item>(2);
    a->add(x);
    EXPECT_TRUE(a->replaceAt(0, y));
    EXPECT_EQ(x->getRefCount(), 1);
    EXPECT_EQ(y->getRefCount(), 2);
    EXPECT_TRUE(a->replaceAt(0, y)) << "the same object survives its replacement";
    EXPECT_EQ(y->getRefCount(), 2);
    EXPECT_FALSE(a->replaceAt(1, x));
}

TEST(CmArray, SortedInsertion)
{
    CmRef<CmArray> a = cmArrayTestOf({2, 4, 4, 7});
    Item* first = new Item(2);
    Item* last = new Item(7);
    Item* middle = new Item(4);
    // The array grows to 2 2 4 4 7, then 2 2 4 4 7 7, then 2 2 4 4 4 7 7, which gives the
    // positions 0, 5 and 4 checked below.
    EXPECT_TRUE(a->addSorted(first));
    EXPECT_EQ(a->at(0), first) << "equal to the first: before it";
    EXPECT_TRUE(a->addSorted(last));
    EXPECT_EQ(a->at(5), last) << "equal to the last: after it";
    EXPECT_TRUE(a->addSorted(middle));
    EXPECT_EQ(a->at(4), middle) << "after the equal middle elements";
    EXPECT_FALSE(a->addSorted(nullptr));

    // Both ends of a range are included, and -1 as `to` means the last element. 5 in 3..5 looks at
    // 4 4 7 and lands on 5; 6 in 2..4 is above all of 4 4 4 and lands just behind the range, also
    // on 5.
    struct Case
    {
        int32 value, from, to, position;
    } cases[] = {{1, 0, -1, 0}, {3, 0, -1, 2}, {4, 0, -1, 5}, {5, 0, -1, 5}, {8, 0, -1, 7},
                 {7, 0, -1, 7}, {5, 3, 5, 5},  {6, 2, 4, 5},  {3, 1, 3, 2}};
    // 2 2 4 4 4 7 7
    for (const Case& k : cases) {
        Item probe(k.value);
        EXPECT_EQ(a->findInsertPosition(&probe, k.from, k.to), k.position)
            << k.value << " in " << k.from << ".." << k.to;
    }
    EXPECT_EQ(a->findInsertPosition(nullptr), -1);
    CmRef<CmArray> empty = cmNew<CmArray>();
    Item probe(1);
    EXPECT_EQ(empty->findInsertPosition(&probe), 0);
}

// Stepping over the equals one by one would cost about n comparisons for each insertion and n
// squared in all, so the work is counted for growing n.
TEST(CmArray, SortedInsertionOfManyEqualsComparesInWorkThatGrowsWithThem)
{
    // n equal elements added in order between a smaller and a larger one: each goes after its equals.
    auto work = [](int32 n) -> int64_t {
        CmRef<CmArray> a = CmRef<CmArray>::adopt(new CmArray(0, 10));
        a->setOwnership(CmContainer::kOwnsElements);
        // The two outer elements keep the 5s away from the ends, where equal elements follow other
        // rules.
        a->add(new CmArrayTestCountedItem(0, -1));
        a->add(new CmArrayTestCountedItem(9, -1));
        // Taken after the outer elements are in, so that only the sorted insertions are counted.
        const int64 before = CmArrayTestCountedItem::compares();
        for (int32 i = 0; i < n; ++i)
            EXPECT_TRUE(a->addSorted(new CmArrayTestCountedItem(5, i)));
        const int64 counted = CmArrayTestCountedItem::compares() - before;
        EXPECT_EQ(a->getCount(), n + 2);
        // The 0 sits at index 0, so the element made as number i belongs at i + 1.
        for (int32 i = 0; i < n; ++i)
            EXPECT_EQ(static_cast<CmArrayTestCountedItem*>(a->at(i + 1))->made, i) << "in the order they came";
        EXPECT_EQ(static_cast<CmArrayTestCountedItem*>(a->at(n + 1))->value, 9);
        return counted;
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 300, 10, shown)) << shown;
}

TEST(CmArray, SortAscending)
{
    CmRef<CmArray> empty = cmNew<CmArray>();
    empty->sort();
    EXPECT_TRUE(empty->isEmpty());

    CmRef<CmArray> a = CmRef<CmArray>::adopt(new CmArray(0, 50));
    a->setOwnership(CmContainer::kOwnsElements);
    std::vector<int32> expected;
    // A fixed seed gives the same numbers on each run. The unsigned product wraps, and the upper
    // bits are used because the low bits of such a generator repeat quickly.
    uint32 seed = 7;
    for (int32 i = 0; i < 300; ++i) {
        seed = seed * 1103515245u + 12345u;
        // 300 numbers from 0 to 59 must contain duplicates, so sorting with equal elements is
        // covered too.
        int32 v = int32((seed >> 16) % 60);
        a->add(new Item(v));
        expected.push_back(v);
    }
    a->sort();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(numbers(*a), expected);
    // Sorting again must leave the order as it is.
    a->sort();
    EXPECT_EQ(numbers(*a), expected) << "an already sorted array";
}

TEST(CmArray, MergeSorted)
{
    struct Case
    {
        std::vector<int32> target, source, merged;
    } cases[] = {
        {{1, 5, 9}, {3, 7}, {1, 3, 5, 7, 9}},
        {{1, 5, 9}, {}, {1, 5, 9}},
        {{}, {2, 3}, {2, 3}},
        {{1, 2}, {2, 3, 4}, {1, 2, 2, 3, 4}},
        {{5, 6}, {1, 5}, {1, 5, 5, 6}},
        {{1, 3, 5, 7, 9, 11}, {0, 4, 4, 10, 12}, {0, 1, 3, 4, 4, 5, 7, 9, 10, 11, 12}},
        {{2, 4, 6, 8}, {3, 3, 3, 3, 3, 5}, {2, 3, 3, 3, 3, 3, 4, 5, 6, 8}},
        {{10, 20, 30, 40, 50, 60, 70}, {15, 25, 35, 45, 55, 65}, {10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70}},
    };
    for (const Case& k : cases) {
        // With a step of 0 and a capacity set to exactly the target's elements, `add` fills the
        // array completely and `mergeSorted` has to find room for the source itself.
        CmRef<CmArray> target = CmRef<CmArray>::adopt(new CmArray(0, 0));
        target->setOwnership(CmContainer::kOwnsElements);
        target->resize(int32(k.target.size()));
        for (int32 v : k.target)
            target->add(new Item(v));
        CmRef<CmLinkedList> source = cmNew<CmLinkedList>(); // mode 0: the target takes the items over
        for (int32 v : k.source)
            source->add(new Item(v));
        EXPECT_TRUE(target->mergeSorted(*source));
        EXPECT_EQ(numbers(*target), k.merged);
    }

    // An element equal to an existing middle element goes after it.
    CmRef<CmArray> target = cmArrayTestOf({1, 5, 9});
    // Numbers cannot tell two 5s apart, so the addresses are compared: the merge gives 1 5 5 6 9
    // with the existing 5 at index 1 and the new one at index 2.
    CmObject* existing = target->at(1);
    CmRef<CmArray> source = cmNew<CmArray>();
    Item* equal = new Item(5);
    source->add(equal);
    source->add(new Item(6));
    EXPECT_TRUE(target->mergeSorted(*source));
    EXPECT_EQ(target->at(1), existing);
    EXPECT_EQ(target->at(2), equal);
    EXPECT_EQ(target->getCount(), 5);
}

TEST(CmArray, CopiesTakeStepAndCapacity)
{
    // Capacity 8 and step 4 differ from both the element count and the defaults, so the copy can
    // only have them from its source.
    CmRef<CmArray> a = cmArrayTestOf({3, 1}, 8, 4);
    CmArray copy(*a);
    EXPECT_EQ(copy.getSize(), 8);
    EXPECT_EQ(copy.getGrowBy(), 4);
    EXPECT_EQ(copy.getOwnership(), CmContainer::kOwnsElements);
    EXPECT_EQ(numbers(copy), (std::vector<int32>{3, 1}));

    // The list is in mode 0 and takes no references, so it can hold the same item three times
    // while `a` goes on owning it.
    CmRef<CmLinkedList> list = cmNew<CmLinkedList>();
    for (int32 i = 0; i < 3; ++i)
        list->add(a->at(0));
    CmArray fromList(*list);
    EXPECT_EQ(fromList.getSize(), 3);
    EXPECT_EQ(fromList.getGrowBy(), 0);
    EXPECT_EQ(fromList.getCount(), 3);
    EXPECT_FALSE(fromList.add(a->at(1))) << "exactly the container's count and no growth";

    // Assignment takes over capacity and step as well, so the copy shrinks from 8 to 2.
    CmRef<CmArray> other = cmArrayTestOf({7}, 2, 3);
    copy.assign(*other);
    EXPECT_EQ(copy.getSize(), 2);
    EXPECT_EQ(copy.getGrowBy(), 3);
    EXPECT_EQ(numbers(copy), std::vector<int32>{7});
    // Assigning an array to itself must not release its elements before they are copied.
    copy.assign(copy);
    EXPECT_EQ(copy.getCount(), 1);
}
