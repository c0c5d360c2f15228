/*
 * Exercises a chained hash table through its container interface: adding, finding, removing by
 * value and by position, and iterating both ways. The items carry a tag that equality ignores, so
 * a test can see which of several equal items an operation picked. Two walk helpers turn a table
 * into a list of key and tag pairs, and the tests compare these lists with the order that buckets
 * and chains imply. A table refuses items until it has a usable hash function, so a test sets one
 * before it fills its table.
 */
#include "core/containers/CmTHashTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Items whose key is also their bucket (modulo the bucket count); the tag tells equal items apart.
struct THashItem
{
    int32 key;
    int32 tag;
};

struct THashItemTraits
{
    static bool equals(const THashItem& a, const THashItem& b) { return a.key == b.key; }
    static int32 compare(const THashItem& a, const THashItem& b) { return a.key - b.key; }
};

// With 10 buckets key 26 lands in bucket 6. The remainder takes the sign of the key, so the keys
// must not be negative if the index is to lie in the table.
int32 tHashByKey(const THashItem& item, int32 buckets) { return item.key % buckets; }
// Answers the bucket count itself, one past the last valid index.
int32 tHashOutOfRange(const THashItem&, int32 buckets) { return buckets; }

typedef CmTHashTable<THashItem, THashItemTraits> THashItems;
typedef std::vector<std::pair<int32, int32>> THashPairs;

THashPairs tHashWalk(const THashItems& table)
{
    THashPairs out;
    CmTIterator<THashItem, THashItemTraits>* it = table.createIterator();
    while (!it->done()) {
        // next() answers the item the iterator stands on and then steps, so done() has to be asked
        // first.
        THashItem* e = it->next();
        out.push_back({e->key, e->tag});
    }
    delete it;
    return out;
}

THashPairs tHashWalkBack(const THashItems& table)
{
    THashPairs out;
    CmTIterator<THashItem, THashItemTraits>* it = table.createIterator();
    // A new iterator stands on the first item; without this step the walk back would end after one
    // item.
    it->last();
    while (!it->done()) {
        THashItem* e = it->previous();
        out.push_back({e->key, e->tag});
    }
    delete it;
    return out;
}

} // namespace

TEST(CmTHashTable, NeedsAHashFunction)
{
    THashItems table(0);
    EXPECT_EQ(table.getSize(), 1) << "at least one bucket";

    CmTContainer<THashItem, THashItemTraits>* made = table.create();
    THashItems* created = static_cast<THashItems*>(made);
    // The new table has 10 buckets although the one that made it has a single bucket.
    EXPECT_EQ(created->getSize(), 10);
    EXPECT_FALSE(created->add({1, 0}));
    EXPECT_FALSE(created->contains({1, 0}));
    EXPECT_FALSE(created->remove({1, 0}));
    EXPECT_EQ(created->find({1, 0}), created->getSpare());
    created->setHashFunction(&tHashByKey);
    EXPECT_TRUE(created->add({1, 0}));
    EXPECT_EQ(created->getCount(), 1);
    delete made;

    THashItems bad(4);
    bad.setHashFunction(&tHashOutOfRange);
    EXPECT_FALSE(bad.add({1, 0})) << "a bucket index outside the table is refused";
    EXPECT_EQ(bad.getCount(), 0);
}

TEST(CmTHashTable, EqualItemsAreKeptTwice)
{
    THashItems table(8);
    table.setHashFunction(&tHashByKey);
    table.add({3, 1});
    table.add({3, 2});
    EXPECT_EQ(table.getCount(), 2);
    EXPECT_EQ(tHashWalk(table), (THashPairs{{3, 1}, {3, 2}}));
    EXPECT_EQ(table.occurrences({3, 0}), 2);
    // The probe's tag 0 matches neither item; the tag 1 in the answer shows that the search stops
    // at the item added first.
    EXPECT_EQ(table.find({3, 0})->tag, 1);
    EXPECT_TRUE(table.remove({3, 0}));
    EXPECT_EQ(tHashWalk(table), (THashPairs{{3, 2}})) << "the first is taken, the second stays";
    EXPECT_TRUE(table.contains({3, 0}));
    EXPECT_TRUE(table.remove({3, 0}));
    EXPECT_FALSE(table.remove({3, 0}));
    EXPECT_TRUE(table.isEmpty());
}

TEST(CmTHashTable, IterationFollowsBucketsThenChains)
{
    THashItems empty(8);
    empty.setHashFunction(&tHashByKey);
    CmTIterator<THashItem, THashItemTraits>* it = empty.createIterator();
    EXPECT_TRUE(it->done());
    // An iterator with nothing to answer gives the table's own spare item, not null.
    EXPECT_EQ(it->next(), empty.getSpare());
    it->last();
    EXPECT_TRUE(it->done());
    delete it;

    THashItems table(10);
    table.setHashFunction(&tHashByKey);
    int32 tag = 0;
    // The tags number the order of adding, 16 gets 0 and 36 gets 6, so the expected pairs also
    // prove that a chain keeps its items in that order.
    for (int32 key : {16, 8, 6, 26, 3, 13, 36})
        table.add({key, tag++});
    // Buckets 0-2 empty, 3: 3 13; 6: 16 6 26 36; 8: 8.
    THashPairs forward{{3, 4}, {13, 5}, {16, 0}, {6, 2}, {26, 3}, {36, 6}, {8, 1}};
    EXPECT_EQ(tHashWalk(table), forward);
    THashPairs backward(forward.rbegin(), forward.rend());
    EXPECT_EQ(tHashWalkBack(table), backward) << "from a bucket's head back to the previous bucket's tail";

    it = table.createIterator();
    EXPECT_EQ(it->current()->key, 3);
    it->last();
    EXPECT_EQ(it->current()->key, 8);
    // previous() answers key 8 and then steps over the empty bucket 7 to key 36, the tail of
    // bucket 6.
    EXPECT_EQ(it->previous()->key, 8);
    EXPECT_EQ(it->current()->key, 36);
    delete it;

    THashItems late(10);
    late.setHashFunction(&tHashByKey);
    late.add({6, 0});
    late.add({9, 1});
    it = late.createIterator();
    EXPECT_EQ(it->current()->key, 6) << "starts at the head of the first filled bucket";
    delete it;
}

TEST(CmTHashTable, RemovalByPositionAndClearing)
{
    THashItems table(4);
    table.setHashFunction(&tHashByKey);
    int32 tag = 0;
    for (int32 key : {1, 5, 9, 2, 0, 13})
        table.add({key, tag++});
    // Iteration order: 0 | 1 5 9 13 | 2
    EXPECT_FALSE(table.removeAt(6));
    EXPECT_FALSE(table.removeAt(-1));
    // Positions shift with each removal. Taking 0 leaves 1 5 9 13 | 2, so position 4 is key 2,
    // then position 3 is key 13 and position 1 is key 5.
    EXPECT_TRUE(table.removeAt(0));
    EXPECT_EQ(table.getCount(), 5);
    EXPECT_TRUE(table.removeAt(4)) << "the last item, bucket 2's only one";
    EXPECT_TRUE(table.removeAt(3)) << "the tail of bucket 1";
    EXPECT_TRUE(table.removeAt(1)) << "a middle node";
    EXPECT_EQ(tHashWalk(table), (THashPairs{{1, 0}, {9, 2}}));
    EXPECT_EQ(tHashWalkBack(table), (THashPairs{{9, 2}, {1, 0}}));
    // 17 % 4 is 1, so the item goes to the bucket whose tail was just removed and has to be linked
    // behind key 9.
    EXPECT_TRUE(table.add({17, 9}));
    EXPECT_EQ(tHashWalk(table), (THashPairs{{1, 0}, {9, 2}, {17, 9}})) << "the bucket's tail was kept right";
    EXPECT_EQ(table.at(2)->key, 17);
    EXPECT_EQ(table.at(3), table.getSpare());

    table.removeAll();
    EXPECT_EQ(table.getCount(), 0);
    EXPECT_EQ(table.getSize(), 4);
    EXPECT_FALSE(table.removeAt(0));
    // The add succeeds without setting the hash function again: clearing drops the items but keeps
    // the buckets and the function.
    EXPECT_TRUE(table.add({5, 0}));
    EXPECT_EQ(tHashWalk(table), (THashPairs{{5, 0}}));
}
