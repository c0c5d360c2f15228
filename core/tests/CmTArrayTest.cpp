/*
 * Checks the growable array and its sorted variant: access, growth, removal, iteration and
 * insertion order. Lookups that find nothing answer the address of a spare element instead of
 * null, so the tests compare pointers with getSpare(). The sorted tests use records whose tag
 * plays no part in the ordering, which makes the order among equal keys visible.
 */
#include "core/containers/CmGrowth.h"
#include "core/containers/CmTArray.h"
#include "core/containers/CmTSortedArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A record keyed by its first word; the tag tells equal keys apart.
struct TArrayKeyed
{
    uint32 key;
    // Neither comparison below looks at the tag, so a probe may carry any value here; the tests
    // use -1 or 0.
    int32 tag;
};

struct TArrayKeyedTraits
{
    static bool equals(const TArrayKeyed& a, const TArrayKeyed& b) { return a.key == b.key; }
    static int32 compare(const TArrayKeyed& a, const TArrayKeyed& b)
    {
        // Compares instead of subtracting: 0xF0000000 - 1 read as a signed number is negative and
        // would sort the large key first.
        return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0);
    }
};

typedef CmTSortedArray<TArrayKeyed, TArrayKeyedTraits> TArrayKeyedArray;

// A value that spoils itself when destroyed, so that a read from a freed block shows as -1.
struct TArrayScrubbed
{
    int32 value;
    TArrayScrubbed(int32 v = 0) : value(v) {}
    TArrayScrubbed(const TArrayScrubbed&) = default;
    TArrayScrubbed& operator=(const TArrayScrubbed&) = default;
    // The volatile write keeps the compiler from dropping a store into an object whose life is
    // ending.
    ~TArrayScrubbed() { *const_cast<volatile int32*>(&value) = -1; }
    bool operator==(const TArrayScrubbed& other) const { return value == other.value; }
    bool operator<(const TArrayScrubbed& other) const { return value < other.value; }
};

std::vector<int32> tArrayContents(const CmTContainer<int32>& c)
{
    std::vector<int32> out;
    CmTIterator<int32>* it = c.createIterator();
    while (!it->done())
        out.push_back(*it->next());
    delete it;
    return out;
}

std::vector<std::pair<uint32, int32>> tArrayKeyedContents(const TArrayKeyedArray& a)
{
    std::vector<std::pair<uint32, int32>> out;
    // Reads by index, so the result shows the order in which the array holds its records.
    for (int32 i = 0; i < a.getCount(); ++i)
        out.push_back({a.at(i)->key, a.at(i)->tag});
    return out;
}

} // namespace

TEST(CmTArray, OutOfRangeAccessAnswersTheSpare)
{
    // The arguments are the starting capacity and the growth step. With two elements added, index
    // 2 is already out of range although the block has room for four.
    CmTArray<int32> a(4, 10);
    a.add(5);
    a.add(6);
    ASSERT_NE(a.getSpare(), nullptr);
    EXPECT_EQ(*a.getSpare(), 0);
    EXPECT_EQ(a.at(-1), a.getSpare());
    EXPECT_EQ(a.at(a.getCount()), a.getSpare());
    EXPECT_EQ(*a.at(1), 6);
    EXPECT_EQ(a.find(7), a.getSpare());
    EXPECT_EQ(a.find(6), a.at(1));
    EXPECT_FALSE(a.contains(7));
    EXPECT_EQ(a.indexOf(7), -1);
}

TEST(CmTArray, GrowthIsLinearByTheStep)
{
    CmTArray<int32> fixed(2, 0);
    EXPECT_TRUE(fixed.add(1));
    EXPECT_TRUE(fixed.add(2));
    EXPECT_FALSE(fixed.add(3)) << "a full array with step 0 never grows";
    EXPECT_EQ(fixed.getCount(), 2);
    EXPECT_EQ(fixed.getSize(), 2);
    EXPECT_EQ(tArrayContents(fixed), (std::vector<int32>{1, 2}));

    // The new container does not inherit the step of 0: it starts without a block and grows by 10.
    CmTContainer<int32>* made = fixed.create();
    EXPECT_EQ(made->getSize(), 0);
    for (int32 i = 0; i < 10; ++i)
        made->add(i);
    EXPECT_EQ(made->getSize(), 10);
    made->add(10);
    EXPECT_EQ(made->getSize(), 20) << "the eleventh add grows by exactly 10";
    EXPECT_EQ(made->getCount(), 11);
    delete made;
}

TEST(CmTArray, SetCapacityKeepsTheFrontAndZeroFreesTheBlock)
{
    CmTArray<int32> a(0, 5);
    for (int32 v : {7, 8, 9})
        a.add(v);
    // Shrinking below the count drops the elements at the end, here 8 and 9; raising the capacity
    // afterwards does not bring them back.
    ASSERT_TRUE(a.setCapacity(1));
    EXPECT_EQ(a.getCount(), 1);
    EXPECT_EQ(a.getSize(), 1);
    EXPECT_EQ(*a.at(0), 7);
    ASSERT_TRUE(a.setCapacity(4));
    EXPECT_EQ(tArrayContents(a), (std::vector<int32>{7}));
    ASSERT_TRUE(a.setCapacity(0));
    EXPECT_EQ(a.getSize(), 0);
    EXPECT_EQ(a.getCount(), 0);
    EXPECT_EQ(a.getData(), nullptr);
    EXPECT_TRUE(a.add(1)) << "grows again from nothing by the step";
    EXPECT_EQ(a.getSize(), 5);
}

TEST(CmTArray, RemovalAndSearch)
{
    CmTArray<int32> a;
    for (int32 v : {1, 2, 3, 2, 4})
        a.add(v);
    EXPECT_EQ(a.occurrences(2), 2);
    EXPECT_EQ(a.indexOf(2), 1);
    // Only the first of the two 2s goes, and the elements behind it close the gap.
    EXPECT_TRUE(a.remove(2));
    EXPECT_EQ(tArrayContents(a), (std::vector<int32>{1, 3, 2, 4}));
    EXPECT_FALSE(a.remove(9));
    EXPECT_FALSE(a.removeAt(-1));
    // Four elements remain, so 4 is the first index past the end.
    EXPECT_FALSE(a.removeAt(4));
    EXPECT_TRUE(a.removeAt(3));
    EXPECT_TRUE(a.removeAt(0));
    EXPECT_EQ(tArrayContents(a), (std::vector<int32>{3, 2}));
    a.removeAll();
    EXPECT_TRUE(a.isEmpty());
    EXPECT_FALSE(a.remove(3));
    EXPECT_EQ(a.at(0), a.getSpare());
}

TEST(CmTArray, ClassElementsStayConstructedAfterRemoveAll)
{
    CmTArray<std::string> a(2, 2);
    a.add("alpha");
    a.add("beta");
    EXPECT_EQ(*a.find("beta"), "beta");
    a.removeAll();
    EXPECT_EQ(a.getCount(), 0);
    // Reads the block directly because at(0) would answer the spare once the count is 0. Clearing
    // resets the count and leaves the strings constructed, so the next add assigns over a live
    // object.
    EXPECT_EQ(a.getData()[0], "alpha") << "the old text stays until overwritten";
    a.add("gamma");
    EXPECT_EQ(*a.at(0), "gamma");
    a.add("delta");
    a.add("epsilon"); // grows: elements are copied into the new block
    EXPECT_EQ(a.getSize(), 4);
    EXPECT_EQ(*a.at(0), "gamma");
    EXPECT_EQ(*a.at(2), "epsilon");
    // Index 5 lies past the three elements, so this is the spare, a default-made empty string.
    EXPECT_TRUE(a.at(5)->empty());
}

TEST(CmTArray, AddOfAnOwnElementToAFullArrayCopiesItBeforeTheBlockGrows)
{
    // Two elements fill the capacity of 2, so the third add must replace the block.
    CmTArray<TArrayScrubbed> plain(2, 2);
    CmTSortedArray<TArrayScrubbed> sorted(2, 2);
    for (CmTArray<TArrayScrubbed>* a : {&plain, static_cast<CmTArray<TArrayScrubbed>*>(&sorted)}) {
        a->add(7);
        a->add(8);
        ASSERT_EQ(a->getCount(), a->getSize());
        // The argument refers into the block that is about to be released. If it were read after
        // the release, the scrubbing destructor would have turned it into -1. The value equals the
        // last element, so appending and sorted insertion both give 7, 8, 8.
        EXPECT_TRUE(a->add(*a->at(1)));
        ASSERT_EQ(a->getCount(), 3);
        EXPECT_EQ(a->at(0)->value, 7);
        EXPECT_EQ(a->at(1)->value, 8);
        EXPECT_EQ(a->at(2)->value, 8) << "the added value was read from the freed block";
    }
}

TEST(CmTArray, IteratorWalksBothWaysAndStaysDone)
{
    CmTArray<int32> a;
    for (int32 v : {1, 2, 3})
        a.add(v);
    CmTIterator<int32>* it = a.createIterator();
    EXPECT_EQ(it->getContainer(), &a);
    EXPECT_EQ(*it->current(), 1);
    // Backward walks start at the last element; stepping back from the first one makes the
    // iterator done.
    it->last();
    std::vector<int32> back;
    while (!it->done())
        back.push_back(*it->previous());
    EXPECT_EQ(back, (std::vector<int32>{3, 2, 1}));
    // A done iterator answers the spare in both directions and does not wrap around; first() is
    // what starts it again.
    EXPECT_EQ(it->next(), a.getSpare());
    EXPECT_EQ(it->previous(), a.getSpare());
    EXPECT_TRUE(it->done());
    it->first();
    // next() answers the element it leaves, so the current one is now 2, and that is what the
    // removal takes.
    EXPECT_EQ(*it->next(), 1);
    EXPECT_TRUE(a.removeCurrent(*it)) << "removes the element equal to the current one";
    EXPECT_EQ(tArrayContents(a), (std::vector<int32>{1, 3}));
    delete it;

    CmTArray<int32> empty;
    it = empty.createIterator();
    EXPECT_TRUE(it->done());
    EXPECT_FALSE(empty.removeCurrent(*it)) << "a done iterator removes nothing";
    delete it;
}

TEST(CmTArray, RemoveCurrentOnADoneIteratorLeavesAZeroElement)
{
    CmTArray<int32> a;
    // The spare also holds 0. Removal works by value, so without a check for a done iterator the
    // spare's 0 would match this real element and delete it.
    a.add(0);
    a.add(4);
    CmTIterator<int32>* it = a.createIterator();
    it->last();
    it->next();
    ASSERT_TRUE(it->done());
    EXPECT_FALSE(a.removeCurrent(*it));
    EXPECT_EQ(a.getCount(), 2);
    delete it;
}

TEST(CmTArray, AddAllCopiesInIterationOrder)
{
    CmTArray<int32> source;
    for (int32 v : {4, 5, 6})
        source.add(v);
    CmTArray<int32> target;
    target.add(1);
    target.addAll(source);
    EXPECT_EQ(tArrayContents(target), (std::vector<int32>{1, 4, 5, 6}));
}

TEST(CmTSortedArray, EqualKeysFollowInInsertionOrder)
{
    TArrayKeyedArray a;
    int32 tag = 0;
    // Tags number the insertions from 0, so equal keys must come out with rising tags.
    for (uint32 key : {5u, 1u, 3u, 3u, 9u, 1u, 5u, 0xF0000000u})
        a.add({key, tag++});
    typedef std::vector<std::pair<uint32, int32>> Pairs;
    EXPECT_EQ(tArrayKeyedContents(a),
              (Pairs{{1, 1}, {1, 5}, {3, 2}, {3, 3}, {5, 0}, {5, 6}, {9, 4}, {0xF0000000u, 7}}))
        << "keys compare as unsigned words";

    EXPECT_EQ(a.find({3, -1})->tag, 2) << "the first of the equal keys";
    EXPECT_EQ(a.find({1, -1})->tag, 1);
    EXPECT_EQ(a.find({4, -1}), a.getSpare());
    EXPECT_EQ(a.occurrences({5, -1}), 2);
    EXPECT_EQ(a.occurrences({4, -1}), 0);
    EXPECT_TRUE(a.contains({9, -1}));

    // Takes the earliest of the equal records, tag 0, and leaves the one with tag 6.
    EXPECT_TRUE(a.remove({5, -1}));
    EXPECT_EQ(a.find({5, -1})->tag, 6);
    EXPECT_FALSE(a.remove({4, -1}));
}

TEST(CmTSortedArray, InsertPositions)
{
    TArrayKeyedArray a(0, 4);
    EXPECT_EQ(a.findInsertPosition({3, 0}), 0) << "empty";
    for (uint32 key : {2u, 4u, 4u, 4u, 7u, 9u})
        a.add({key, 0});
    // A new element goes behind its equals. With the keys 2, 4, 4, 4, 7, 9, key 4 gets position 4,
    // while 3 gets 1, in front of the first 4.
    struct Case
    {
        uint32 key;
        int32 position;
    } cases[] = {{1, 0}, {2, 1}, {3, 1}, {4, 4}, {5, 4}, {7, 5}, {8, 5}, {9, 6}, {10, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(a.findInsertPosition({c.key, 0}), c.position) << "key " << c.key;
}

TEST(CmTSortedArray, StaysSortedOverManyInsertions)
{
    TArrayKeyedArray a(0, 3);
    std::vector<std::pair<uint32, int32>> expected;
    // The fixed seed gives the same sequence on each run. With 300 insertions over 40 possible
    // keys, equal keys are certain.
    uint32 seed = 12345;
    for (int32 i = 0; i < 300; ++i) {
        seed = seed * 1103515245u + 12345u;
        uint32 key = (seed >> 16) % 40;
        a.add({key, i});
        auto at = expected.begin();
        // Passing equal keys as well puts the new pair behind them, the same rule the array must
        // follow.
        while (at != expected.end() && at->first <= key)
            ++at;
        expected.insert(at, {key, i});
    }
    EXPECT_EQ(tArrayKeyedContents(a), expected);
    // Replays the growth from an empty block: capacity is raised only when full, until 300
    // elements fit.
    int32 capacity = 0;
    while (capacity < 300)
        capacity = cmGrownCapacity(capacity, 3);
    EXPECT_EQ(a.getSize(), capacity) << "grown by the step, then by half the capacity";
}
