// The ordered array: sorted insertion and binary search.
#include "core/CmRef.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmOrderedArray.h"
#include "core/containers/CmTArray.h"
#include "core/containers/CmTSortedArray.h"
#include "core/tests/CmContainerTestSupport.h"
#include "core/tests/CmWorkGrowth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using cmtest::Item;
using cmtest::numbers;

namespace {

// Ordered by number, but equal (`isEqual`) only to itself.
class CmOrderedArrayTestKey : public CmObject
{
    CM_CLASS_UNREGISTERED(CmOrderedArrayTestKey, CmObject)
public:
    explicit CmOrderedArrayTestKey(int32 v) : value(v) {}
    int32 compare(const CmObject* other) const override
    {
        int32 v = static_cast<const CmOrderedArrayTestKey*>(other)->value;
        // Comparing instead of subtracting gives the right sign for any two values, as nothing can
        // overflow.
        return value < v ? -1 : (value > v ? 1 : 0);
    }
    int32 value;
};

// Ordered by key; each comparison is counted.
class CmCountedKey : public CmObject
{
    CM_CLASS_UNREGISTERED(CmCountedKey, CmObject)
public:
    explicit CmCountedKey(int32 key) : key(key) {}
    int32 compare(const CmObject* other) const override
    {
        ++comparisons();
        int32 k = static_cast<const CmCountedKey*>(other)->key;
        return key < k ? -1 : (key > k ? 1 : 0);
    }
    // One counter for the whole process, handed out by reference: a test sets it to zero through
    // the call and reads it the same way.
    static int64& comparisons()
    {
        static int64 n = 0;
        return n;
    }
    int32 key;
};

// Keys for n elements in one of the orders a stored input may have.
enum class Order { kAscending, kReverse, kShuffled, kFewKeys };

// The seed is fixed, so the same order and n give the same keys in each run. For n = 3, ascending
// gives 0, 1, 2 and reverse gives 3, 2, 1; the shuffled keys lie in 0 to n - 1 and may repeat, the
// few keys lie in 0 to 4. With n = 0 the loop does not run, so there is no modulo by zero.
std::vector<int32> keysIn(Order order, int32 n)
{
    std::vector<int32> keys;
    uint32 seed = 12345;
    for (int32 i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps modulo 2 to the 32nd, which the generator relies on; signed
        // overflow would be undefined.
        seed = seed * 1103515245u + 12345u;
        switch (order) {
        case Order::kAscending:
            keys.push_back(i);
            break;
        case Order::kReverse:
            keys.push_back(n - i);
            break;
        case Order::kShuffled:
            // The low bits of such a generator repeat after short periods, so the eight lowest are
            // dropped before the modulo.
            keys.push_back(int32((seed >> 8) % uint32(n)));
            break;
        case Order::kFewKeys:
            keys.push_back(int32((seed >> 8) % 5u));
            break;
        }
    }
    return keys;
}

const char* nameOf(Order order)
{
    return order == Order::kAscending ? "ascending"
           : order == Order::kReverse ? "reverse"
           : order == Order::kShuffled ? "shuffled"
                                       : "few keys";
}

} // namespace

TEST(CmOrderedArray, AddKeepsOrderAndInsertionOrderOfEquals)
{
    CmRef<CmOrderedArray> a = cmNew<CmOrderedArray>();
    // The array takes over the reference each new Item starts with, so the test releases none of
    // the accepted items itself.
    a->setOwnership(CmContainer::kOwnsElements);
    // Two items of the same number, kept by pointer, since their numbers cannot tell which of them
    // stands first.
    Item* firstThree = new Item(3);
    Item* secondThree = new Item(3);
    for (Item* x : {new Item(5), new Item(1), firstThree, secondThree})
        EXPECT_TRUE(a->add(x));
    EXPECT_EQ(numbers(*a), (std::vector<int32>{1, 3, 3, 5}));
    EXPECT_EQ(a->at(1), firstThree);
    EXPECT_EQ(a->at(2), secondThree);
    Item* equalToFirst = new Item(1);
    EXPECT_TRUE(a->add(equalToFirst));
    EXPECT_EQ(a->at(1), equalToFirst) << "after the equal first element";
    EXPECT_FALSE(a->add(nullptr));
    // The size is the capacity, not the number of elements: five elements stand in ten slots.
    EXPECT_EQ(a->getSize(), 10);

    Item three(3);
    // The array is now 1, 1, 3, 3, 5, so the run of threes begins at 2.
    EXPECT_EQ(a->findIndex(&three), 2);
    EXPECT_EQ(a->find(&three), firstThree);
    EXPECT_EQ(a->occurrences(&three), 2);
    // Removes the first of the run. The array owned it, so firstThree must not be used from here
    // on.
    EXPECT_TRUE(a->remove(&three)) << "an equal other object removes the element";
    EXPECT_EQ(a->at(2), secondThree);
    // Goes by address: three equals an element but is not one itself.
    EXPECT_FALSE(a->removeIdentical(&three));
    EXPECT_TRUE(a->removeIdentical(secondThree));
    EXPECT_EQ(numbers(*a), (std::vector<int32>{1, 1, 5}));
    EXPECT_FALSE(a->remove(&three));
}

TEST(CmOrderedArray, FindUsesIsEqualBelowThreeAndCompareFromThree)
{
    // Declared before the array, so the keys on the stack outlive it. The probe has k2's number
    // but is another object, which tells a search by compare from one by isEqual.
    CmOrderedArrayTestKey k1(1), k2(2), k3(3), probe(2);
    CmRef<CmOrderedArray> a = cmNew<CmOrderedArray>();
    a->add(&k1);
    a->add(&k2);
    EXPECT_FALSE(a->contains(&probe)) << "two elements: isEqual, which is identity here";
    EXPECT_TRUE(a->contains(&k2));
    a->add(&k3);
    EXPECT_TRUE(a->contains(&probe)) << "three elements: compare";
    EXPECT_EQ(a->find(&probe), &k2);
    EXPECT_FALSE(a->remove(&probe)) << "removal still needs isEqual";
    EXPECT_TRUE(a->removeIdentical(&k2));
    a->removeAll();
}

TEST(CmOrderedArray, FindIndexGivesTheFirstOfARun)
{
    CmRef<CmOrderedArray> a = cmNew<CmOrderedArray>();
    a->setOwnership(CmContainer::kOwnsElements);
    for (int32 v : {7, 4, 2, 4, 4})
        a->add(new Item(v));
    EXPECT_EQ(numbers(*a), (std::vector<int32>{2, 4, 4, 4, 7}));
    struct Case
    {
        // The expected findIndex, -1 when absent, and findInsertPosition, which lies after any
        // equal elements. In 2, 4, 4, 4, 7 the value 4 is found at 1 and would go in at 4, before
        // the 7; 8 is absent and would go in at 5, the end.
        int32 value, index, insert;
    } cases[] = {{4, 1, 4}, {2, 0, 1}, {7, 4, 5}, {1, -1, 0}, {5, -1, 4}, {8, -1, 5}};
    for (const Case& k : cases) {
        Item probe(k.value);
        EXPECT_EQ(a->findIndex(&probe), k.index) << k.value;
        EXPECT_EQ(a->findInsertPosition(&probe), k.insert) << k.value;
    }
    EXPECT_EQ(a->findIndex(nullptr), -1);
    EXPECT_EQ(a->findInsertPosition(nullptr), -1);
}

TEST(CmOrderedArray, FullArraysAndCopies)
{
    // Two slots and a growth step of 0, so the third element finds no room and the array cannot
    // make any.
    CmRef<CmOrderedArray> fixed = CmRef<CmOrderedArray>::adopt(new CmOrderedArray(2, 0));
    fixed->setOwnership(CmContainer::kOwnsElements);
    EXPECT_TRUE(fixed->add(new Item(2)));
    EXPECT_TRUE(fixed->add(new Item(1)));
    Item probe(0);
    EXPECT_EQ(fixed->findInsertPosition(&probe), -1) << "full";
    Item* extra = new Item(0);
    EXPECT_FALSE(fixed->add(extra));
    // A refused element stays with the caller, even in an array that owns its elements, so the
    // test has to release it.
    extra->decRef();
    EXPECT_EQ(numbers(*fixed), (std::vector<int32>{1, 2}));

    CmRef<CmLinkedList> list = cmNew<CmLinkedList>();
    // Filled as 2, 1, against the order, so the copy below has something to sort.
    list->add(fixed->at(1));
    list->add(fixed->at(0));
    CmOrderedArray fromList(*list);
    EXPECT_EQ(fromList.getSize(), 2);
    EXPECT_EQ(fromList.getGrowBy(), 0);
    EXPECT_EQ(numbers(fromList), (std::vector<int32>{1, 2})) << "sorted again";
    // The copy took a capacity equal to the element count and a growth step of 0, so it is full
    // from the start.
    EXPECT_FALSE(fromList.add(fixed->at(0)));

    CmOrderedArray copy(*fixed);
    EXPECT_EQ(copy.getOwnership(), CmContainer::kOwnsElements);
    EXPECT_EQ(copy.getSize(), 2);
    // A copy of an owning array holds objects of its own; were they shared, both arrays would
    // release the same ones.
    EXPECT_FALSE(copy.containsIdentical(fixed->at(0)));
    // Shrinking below the count drops the elements at the end, here the 2, and assign then brings
    // both back.
    EXPECT_TRUE(copy.resize(1));
    EXPECT_EQ(numbers(copy), std::vector<int32>{1});
    copy.assign(*fixed);
    EXPECT_EQ(numbers(copy), (std::vector<int32>{1, 2}));

    // The caller owns the iterator and deletes it below.
    CmIterator* it = copy.newIterator();
    it->last();
    EXPECT_EQ(copy.indexOfCurrent(*it), 1);
    EXPECT_TRUE(copy.removeCurrent(*it));
    EXPECT_EQ(copy.getCount(), 1);
    delete it;
}

// A batch goes in as adding its objects one by one does: the same elements in the same places, equal
// ones after those already there and among themselves in the order given.
TEST(CmOrderedArray, AddBatchPlacesAsAddingOneByOne)
{
    for (Order order : {Order::kAscending, Order::kReverse, Order::kShuffled, Order::kFewKeys})
        for (int32 before : {0, 1, 7}) {
            // Holds the references, while the batch carries bare pointers to the same objects.
            std::vector<CmRef<CmCountedKey>> objects;
            for (int32 key : keysIn(order, 40))
                objects.push_back(cmNew<CmCountedKey>(key));
            std::vector<CmObject*> batch;
            for (auto& o : objects)
                batch.push_back(o.get());
            batch.insert(batch.begin() + 5, nullptr); // skipped
            CmOrderedArray oneByOne, together;
            std::vector<CmRef<CmCountedKey>> held;
            // Both arrays start with the same objects. Taking the keys modulo 5 puts them among
            // the values of the few-keys order, so new elements meet equal ones already there.
            for (int32 key : keysIn(Order::kShuffled, before)) {
                held.push_back(cmNew<CmCountedKey>(key % 5));
                oneByOne.add(held.back().get());
                together.add(held.back().get());
            }
            for (auto& o : objects)
                oneByOne.add(o.get());
            EXPECT_TRUE(together.addBatch(batch.data(), int32(batch.size())));
            ASSERT_EQ(together.getCount(), oneByOne.getCount());
            // Compares pointers, not keys, so two equal elements in swapped places fail here too.
            for (int32 i = 0; i < oneByOne.getCount(); ++i)
                ASSERT_EQ(together.at(i), oneByOne.at(i)) << nameOf(order) << ", " << before << " before, at " << i;
        }

    CmOrderedArray fixed(2, 0);
    CmRef<CmCountedKey> a = cmNew<CmCountedKey>(1), b = cmNew<CmCountedKey>(2), c = cmNew<CmCountedKey>(3);
    CmObject* three[] = {a.get(), b.get(), c.get()};
    // A batch is taken whole or not at all: three do not fit into two slots, so not even the first
    // two go in.
    EXPECT_FALSE(fixed.addBatch(three, 3)) << "a full array that does not grow takes none";
    EXPECT_EQ(fixed.getCount(), 0);
    EXPECT_TRUE(fixed.addBatch(three, 2));
    EXPECT_EQ(fixed.getCount(), 2);
    fixed.removeAll();

    CmRef<CmOrderedArray> shared = cmNew<CmOrderedArray>();
    shared->setOwnership(CmContainer::kSharesElements);
    // Read beforehand, so the check asks for one reference more, whatever the count was.
    const int32 refs = a->getRefCount();
    EXPECT_TRUE(shared->addBatch(three, 3));
    EXPECT_EQ(a->getRefCount(), refs + 1) << "counted in by the mode";
}

// Filling an ordered array from n stored items: element moves and comparisons grow at most as n log n,
// in the worst order (reverse) as in any other; one add per item moves the tail each time.
TEST(CmOrderedArray, FillingWorkGrowsAtMostNLogN)
{
    // Each road fills an empty array with the same objects. The second pays for its order up
    // front: its sort calls compare, so those comparisons count as well, and then each add lands
    // at the end.
    struct Road
    {
        const char* name;
        std::function<void(CmOrderedArray&, const std::vector<CmObject*>&)> fill;
    } roads[] = {
        {"addBatch",
         [](CmOrderedArray& a, const std::vector<CmObject*>& objects) {
             EXPECT_TRUE(a.addBatch(objects.data(), int32(objects.size())));
         }},
        {"add, in an order that needs no move",
         [](CmOrderedArray& a, const std::vector<CmObject*>& objects) {
             std::vector<CmObject*> sorted(objects);
             // A stable sort keeps equal objects in the order given, so the following adds place
             // them as the batch would.
             std::stable_sort(sorted.begin(), sorted.end(),
                              [](CmObject* x, CmObject* y) { return x->compare(y) < 0; });
             for (CmObject* o : sorted)
                 a.add(o);
         }},
    };
    for (const Road& road : roads)
        for (Order order : {Order::kReverse, Order::kShuffled, Order::kFewKeys}) {
            std::string shown;
            // From 2000 items to ten times as many, n log n grows about 13 times, n squared 100
            // times, so the two are easy to tell apart.
            EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(
                [&](int32 count) -> int64_t {
                    std::vector<CmRef<CmCountedKey>> objects;
                    std::vector<CmObject*> pointers;
                    for (int32 key : keysIn(order, count)) {
                        objects.push_back(cmNew<CmCountedKey>(key));
                        pointers.push_back(objects.back().get());
                    }
                    CmOrderedArray a;
                    // The slot counter is a running total, so its value before the fill is
                    // subtracted afterwards; the comparison counter is set to zero instead.
                    const int64 moves = cmSlotMoves();
                    CmCountedKey::comparisons() = 0;
                    road.fill(a, pointers);
                    EXPECT_EQ(a.getCount(), count);
                    return cmSlotMoves() - moves + CmCountedKey::comparisons();
                },
                2000, 10, shown))
                << road.name << ", " << nameOf(order) << ": " << shown;
        }
}

// Taking out the elements a test accepts, in one pass: the same result as removing each in turn, and
// the moves of the kept elements grow with the array, not with its square.
TEST(CmOrderedArray, RemoveWhereTakesOutInOnePass)
{
    struct Case
    {
        const char* name;
        // Gets the element count as well, because a case such as the front half depends on it.
        std::function<bool(int32 value, int32 count)> removed;
    } cases[] = {
        {"every other", [](int32 v, int32) { return v % 2 == 0; }},
        {"the front half", [](int32 v, int32 count) { return v < count / 2; }},
        {"all", [](int32, int32) { return true; }},
        {"none", [](int32, int32) { return false; }},
    };
    for (const Case& c : cases) {
        std::string shown;
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(
            [&](int32 count) -> int64_t {
                CmRef<CmOrderedArray> a = cmNew<CmOrderedArray>();
                a->setOwnership(CmContainer::kOwnsElements);
                std::vector<int32> expected;
                std::vector<CmObject*> batch;
                for (int32 i = 0; i < count; ++i) {
                    batch.push_back(new Item(i));
                    if (!c.removed(i, count))
                        expected.push_back(i);
                }
                EXPECT_TRUE(a->addBatch(batch.data(), count));
                // Taken after the filling, so the difference later is due to the removal alone.
                const int32 alive = cmtest::aliveItems();
                const int64 moves = cmSlotMoves();
                const int32 taken =
                    a->removeWhere([&](CmObject* o) { return c.removed(static_cast<Item*>(o)->value, count); });
                // The added count stands for one test per element, so the work is not zero even in
                // a case that moves nothing.
                const int64 work = cmSlotMoves() - moves + count;
                EXPECT_EQ(taken, count - int32(expected.size())) << c.name;
                EXPECT_EQ(numbers(*a), expected) << c.name;
                EXPECT_EQ(cmtest::aliveItems(), alive - taken) << c.name << ": released by the mode";
                return work;
            },
            2000, 10, shown))
            << c.name << ": " << shown;
    }

    CmTArray<int32> values;
    for (int32 v : {1, 2, 3, 4, 5, 6})
        values.add(v);
    // Takes out 1, 2, 4 and 5, hence the answer 4; 3 and 6 close up to the front.
    EXPECT_EQ(values.removeWhere([](int32 v) { return v % 3 != 0; }), 4);
    ASSERT_EQ(values.getCount(), 2);
    EXPECT_EQ(*values.at(0), 3);
    EXPECT_EQ(*values.at(1), 6);
}

// Runs of equal keys: the position of a new element and the first of a run are found by halving, not by
// walking the run (one add per element into a long run was quadratic in comparisons).
TEST(CmOrderedArray, EqualRunsAreFoundByHalving)
{
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(
        [](int32 count) -> int64_t {
            std::vector<CmRef<CmCountedKey>> objects;
            CmOrderedArray a;
            // The run of fives grows between these two, so a search has elements on both sides of
            // it.
            for (int32 key : {0, 9}) {
                objects.push_back(cmNew<CmCountedKey>(key));
                a.add(objects.back().get());
            }
            CmCountedKey::comparisons() = 0;
            const int64 moves = cmSlotMoves();
            for (int32 i = 0; i < count; ++i) {
                objects.push_back(cmNew<CmCountedKey>(5));
                a.add(objects.back().get());
                // Index 0 holds the 0 and i fives follow, so the new one stands at i + 1: the
                // first goes between 0 and 9, at 1.
                EXPECT_EQ(a.at(i + 1), objects.back().get()) << "after the equal ones";
            }
            CmCountedKey probe(5);
            // Runs before the counter is read, so the search for the first of the whole run is
            // part of the measured work.
            EXPECT_EQ(a.findIndex(&probe), 1);
            // Each add moves the one element above the run.
            return CmCountedKey::comparisons() + (cmSlotMoves() - moves);
        },
        2000, 10, shown))
        << shown;

    // Sorted, the values are 0, 5, 5, 5, 5, 9: key 5 is first found at 1 and goes in at 5, behind
    // the run; 4 is absent and would go in at 1.
    CmTSortedArray<int32> sorted;
    for (int32 v : {0, 9, 5, 5, 5, 5})
        sorted.add(v);
    EXPECT_EQ(sorted.indexOfKey(5), 1);
    EXPECT_EQ(sorted.findInsertPosition(5), 5);
    EXPECT_EQ(sorted.findInsertPosition(4), 1);
    EXPECT_EQ(sorted.indexOfKey(4), -1);
    EXPECT_EQ(sorted.indexOfKey(9), 5);
}
