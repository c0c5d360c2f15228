/*
 * Checks the bucketed hash table and the dictionary of associations, chiefly through the order
 * iteration yields and the number of test objects left alive. Items land in the bucket given by
 * value modulo bucket count, and iteration goes bucket by bucket, in joining order within each, so
 * expected sequences can be worked out by hand. The ownership mode decides who releases an
 * element: in mode 0 the caller, in mode 1 the container, which takes over the caller's count, and
 * in mode 2 each holder gives back its own count. The leak check stands before the containers in a
 * test, so it compares after they are destroyed.
 */
#include "core/CmRef.h"
#include "core/containers/CmHashDictionary.h"
#include "core/containers/CmHashTable.h"
#include "core/tests/CmArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using HashItem = ArchTestCounted;

// Collects the values in iteration order. The cast is unchecked, so the container may hold nothing
// but HashItem objects; the iterator belongs to the caller and is deleted here.
std::vector<int32> hashTableNumbers(const CmContainer& container)
{
    std::vector<int32> numbers;
    CmIterator* it = container.newIterator();
    while (!it->done())
        numbers.push_back(static_cast<HashItem*>(it->next())->value);
    delete it;
    return numbers;
}

// A new iterator stands at the front, so last() has to come before the loop; previous() then
// returns the current element and steps towards the front until the iterator is done.
std::vector<int32> hashTableNumbersBackwards(const CmContainer& container)
{
    std::vector<int32> numbers;
    CmIterator* it = container.newIterator();
    it->last();
    while (!it->done())
        numbers.push_back(static_cast<HashItem*>(it->previous())->value);
    delete it;
    return numbers;
}

// Counts the live test objects across a test.
struct HashTableLeakCheck
{
    // Read when the check is constructed. Locals are destroyed in reverse order, so declaring the
    // check first makes its destructor run after the tables and probes below it have gone.
    int32 before = HashItem::alive();
    ~HashTableLeakCheck() { EXPECT_EQ(HashItem::alive(), before); }
};

} // namespace

TEST(CmHashTable, BucketsAndIterationOrder)
{
    HashTableLeakCheck leaks;
    CmHashTable table(3);
    // In mode 1 the table releases what it holds on destruction, which is why the items made with
    // new below are not released by hand.
    table.setOwnership(1);
    EXPECT_EQ(table.getSize(), 3);
    // Buckets by value mod 3: {3, 6}, {1, 4}, {2}.
    for (int32 v : {1, 2, 3, 4, 6})
        EXPECT_TRUE(table.add(new HashItem(v)));
    EXPECT_FALSE(table.add(nullptr));
    EXPECT_EQ(table.getCount(), 5);
    EXPECT_EQ(hashTableNumbers(table), (std::vector<int32>{3, 6, 1, 4, 2}));
    EXPECT_EQ(hashTableNumbersBackwards(table), (std::vector<int32>{2, 4, 1, 6, 3}));

    // Equal to the stored 4 but a different object: find and contains go by equality, while
    // containsIdentical accepts only the stored object itself.
    HashItem probe(4);
    EXPECT_EQ(static_cast<HashItem*>(table.find(&probe))->value, 4);
    EXPECT_TRUE(table.contains(&probe));
    EXPECT_FALSE(table.containsIdentical(&probe));
    EXPECT_TRUE(table.containsIdentical(table.find(&probe)));
    EXPECT_EQ(table.find(nullptr), nullptr);
    EXPECT_EQ(table.occurrences(nullptr), 0);
    // The index counts across buckets in iteration order: 3, 6 and 1 come before the 4, so its
    // index is 3.
    EXPECT_EQ(table.indexOf(&probe), 3);
}

TEST(CmHashTable, DuplicatesAndRemoval)
{
    HashTableLeakCheck leaks;
    CmHashTable table(2);
    table.setOwnership(1);
    // The two fives are equal yet distinct, so the pointers show which one a search or a removal
    // picked. With two buckets the odd values 5, 5, 1 and 3 share bucket 1, which makes one chain
    // of four.
    auto first = new HashItem(5);
    auto second = new HashItem(5);
    table.add(first);
    table.add(second);
    table.add(new HashItem(1));
    table.add(new HashItem(3));
    HashItem probe(5);
    EXPECT_EQ(table.find(&probe), first);
    EXPECT_EQ(table.occurrences(&probe), 2);

    // The middle of bucket 1 (5, 5, 1, 3) goes; iteration still reaches everything else.
    EXPECT_TRUE(table.remove(&probe));
    // Removal takes the first equal element only; the second five now answers the same search.
    EXPECT_EQ(table.find(&probe), second);
    EXPECT_EQ(hashTableNumbers(table), (std::vector<int32>{5, 1, 3}));
    HashItem one(1);
    // Takes the 1 from between 5 and 3, so the chain must be joined across the gap for the 3 to
    // stay reachable.
    EXPECT_TRUE(table.remove(&one));
    EXPECT_EQ(hashTableNumbers(table), (std::vector<int32>{5, 3}));
    EXPECT_FALSE(table.remove(&one));
    EXPECT_FALSE(table.remove(nullptr));
    EXPECT_EQ(table.getCount(), 2);

    CmIterator* it = table.newIterator();
    // Steps over the 5, leaving the iterator on the 3, the tail of the bucket.
    it->next();
    EXPECT_TRUE(table.removeCurrent(*it)); // the 3
    delete it;
    EXPECT_EQ(table.getCount(), 1);
    EXPECT_TRUE(table.removeAt(0));
    EXPECT_TRUE(table.isEmpty());
    // The table is empty by now, so even index 0 is out of range.
    EXPECT_FALSE(table.removeAt(0));
    // Adding after removing the tail of a bucket links behind the new tail.
    table.add(new HashItem(7));
    table.add(new HashItem(9));
    EXPECT_EQ(hashTableNumbers(table), (std::vector<int32>{7, 9}));
}

TEST(CmHashTable, AtIsBoundedByTheElementCount)
{
    HashTableLeakCheck leaks;
    CmHashTable table(2);
    table.setOwnership(1);
    for (int32 v : {2, 4, 1, 3, 5})
        table.add(new HashItem(v));
    // Iteration order: 2, 4 | 1, 3, 5.
    EXPECT_EQ(static_cast<HashItem*>(table.at(1))->value, 4);
    EXPECT_EQ(static_cast<HashItem*>(table.at(2))->value, 1);
    EXPECT_EQ(static_cast<HashItem*>(table.at(4))->value, 5);
    // The limit is the five elements, not the two buckets: index 4 is the last valid one, and 5 or
    // -1 gives null.
    EXPECT_EQ(table.at(5), nullptr);
    EXPECT_EQ(table.at(-1), nullptr);
    // Index 4 is the 5 at the end of the second bucket, so the removal has to cross the first
    // bucket and cut off a tail.
    EXPECT_TRUE(table.removeAt(4));
    EXPECT_EQ(table.getCount(), 4);
    EXPECT_EQ(hashTableNumbers(table), (std::vector<int32>{2, 4, 1, 3}));
}

TEST(CmHashTable, NeverWithoutBuckets)
{
    HashTableLeakCheck leaks;
    // A requested size of zero or below still yields one bucket; placing an item by modulo needs
    // at least one.
    for (int32 n : {0, -3}) {
        CmHashTable table(n);
        table.setOwnership(1);
        EXPECT_EQ(table.getSize(), 1);
        EXPECT_TRUE(table.add(new HashItem(8)));
        EXPECT_EQ(table.getCount(), 1);
    }
    CmHashTable empty(4);
    // The cast selects the constructor for a general container rather than the copy constructor.
    // The source's four buckets are not carried over; the empty source gives a table with one
    // bucket.
    CmHashTable fromEmpty(static_cast<const CmContainer&>(empty));
    EXPECT_EQ(fromEmpty.getSize(), 1);
    EXPECT_TRUE(fromEmpty.add(new HashItem(1)));
    // The mode may be set after the item has joined: the table still releases it on destruction,
    // as the leak check confirms.
    fromEmpty.setOwnership(1);
}

TEST(CmHashTable, RehashKeepsIterationOrder)
{
    HashTableLeakCheck leaks;
    CmHashTable table(4);
    table.setOwnership(1);
    for (int32 v : {5, 2, 7, 4, 1})
        table.add(new HashItem(v));
    // With four buckets the order is 4 | 5, 1 | 2 | 7. Rehashing walks this order and not the
    // order of insertion, so a single bucket reproduces it exactly.
    std::vector<int32> before = hashTableNumbers(table);
    EXPECT_TRUE(table.rehash(0));
    EXPECT_EQ(table.getSize(), 1);
    EXPECT_EQ(table.getCount(), 5);
    EXPECT_EQ(hashTableNumbers(table), before);
    EXPECT_TRUE(table.rehash(3));
    // Fed in as 4, 5, 1, 2, 7 with three buckets: bucket 0 stays empty, bucket 1 receives 4, 1, 7
    // and bucket 2 receives 5, 2.
    EXPECT_EQ(hashTableNumbers(table), (std::vector<int32>{4, 1, 7, 5, 2}));
    HashItem probe(7);
    EXPECT_TRUE(table.contains(&probe));
}

TEST(CmHashTable, OwnershipModesAndCopies)
{
    HashTableLeakCheck leaks;
    // adopt takes over the count the new object starts with, so the reference count is 1 here and
    // each holder in mode 2 adds one.
    auto shared = CmRef<HashItem>::adopt(new HashItem(3));
    {
        CmHashTable counting(5);
        counting.setOwnership(2);
        counting.add(shared);
        EXPECT_EQ(shared->getRefCount(), 2);
        CmHashTable copy(counting);
        EXPECT_EQ(copy.getOwnership(), 2);
        EXPECT_EQ(shared->getRefCount(), 3);
        // Gives back only the copy's count, 3 to 2, and keeps its five buckets; the remaining
        // count of the table goes at the end of the scope.
        copy.removeAll();
        EXPECT_EQ(shared->getRefCount(), 2);
        EXPECT_EQ(copy.getSize(), 5);
    }
    EXPECT_EQ(shared->getRefCount(), 1);
    {
        // No mode is set, so the table is in mode 0 and neither adding nor removing touches the
        // reference count.
        CmHashTable referring(5);
        referring.add(shared);
        EXPECT_EQ(shared->getRefCount(), 1);
        HashItem probe(3);
        EXPECT_TRUE(referring.remove(&probe));
        EXPECT_EQ(shared->getRefCount(), 1);
    }
    {
        CmHashTable owning(5);
        owning.setOwnership(1);
        owning.add(new HashItem(1));
        owning.add(new HashItem(2));
        CmHashTable clones(owning);
        // Copying a mode 1 table clones its elements: the shared item, two originals and two
        // clones make 5. The figure is absolute, so it relies on no other HashItem being alive
        // when the test starts.
        EXPECT_EQ(HashItem::alive(), 5);
        EXPECT_NE(clones.at(0), owning.at(0));
        CmHashTable assigned(2);
        assigned.add(shared); // mode 0: left alone by the assignment
        // Assignment takes over the source's five buckets and its contents in place of the old
        // ones; the shared item is dropped without being released.
        assigned.assign(owning);
        EXPECT_EQ(assigned.getSize(), 5);
        EXPECT_EQ(hashTableNumbers(assigned), (std::vector<int32>{1, 2}));
        EXPECT_EQ(shared->getRefCount(), 1);
        auto cloned = CmRef<CmObject>::adopt(owning.clone());
        EXPECT_TRUE(cloned->isClass("CmHashTable"));
    }
}

TEST(CmHashTable, BinaryFormRoundTrip)
{
    HashTableLeakCheck leaks;
    auto stream = cmNew<FMemoryStream>();
    {
        // The table and the writing archive go out of scope before reading starts, so the loaded
        // table cannot lean on the original elements.
        CmHashTable table(7);
        table.setOwnership(1);
        for (int32 v : {10, 20, 30})
            table.add(new HashItem(v));
        archtest::TestArchive out(stream, true);
        EXPECT_TRUE(table.save(out));
    }
    // The stream stands at its end after writing; without going back, the load would find nothing
    // to read.
    stream->rewind();
    archtest::TestArchive in(stream, false);
    // Starts with another bucket count and in mode 0, so the ownership of 1 checked below must
    // have come from the stream.
    auto loaded = CmRef<CmHashTable>::adopt(new CmHashTable(4));
    EXPECT_TRUE(loaded->load(in));
    EXPECT_EQ(loaded->getOwnership(), 1);
    EXPECT_EQ(loaded->getCount(), 3);
    HashItem probe(20);
    EXPECT_TRUE(loaded->contains(&probe));
}

TEST(CmHashDictionary, InsertFindAndReplace)
{
    HashTableLeakCheck leaks;
    CmHashDictionary dictionary(5);
    dictionary.setOwnership(1);
    // Kept in a variable because find returns the stored key itself, whereas lookup returns the
    // value that belongs to it.
    auto key = new HashItem(1);
    EXPECT_TRUE(dictionary.insert(key, new HashItem(100)));
    EXPECT_TRUE(dictionary.insert(new HashItem(2), new HashItem(200)));
    auto duplicateKey = new HashItem(1);
    auto unused = new HashItem(999);
    EXPECT_FALSE(dictionary.insert(duplicateKey, unused));
    // A refused insert takes nothing over, even in mode 1, so the caller still has to release both
    // the key and the value.
    duplicateKey->decRef();
    unused->decRef();
    EXPECT_EQ(dictionary.getCount(), 2);

    HashItem probe(1);
    EXPECT_EQ(dictionary.find(&probe), key);
    EXPECT_EQ(static_cast<HashItem*>(dictionary.lookup(&probe))->value, 100);
    EXPECT_TRUE(dictionary.contains(&probe));
    EXPECT_EQ(dictionary.occurrences(&probe), 1);
    // The replaced value 100 is released by the dictionary, which the live count at the end of the
    // test depends on.
    EXPECT_TRUE(dictionary.replaceValue(&probe, new HashItem(101)));
    EXPECT_EQ(static_cast<HashItem*>(dictionary.lookup(&probe))->value, 101);
    HashItem absent(3);
    auto orphan = new HashItem(5);
    EXPECT_FALSE(dictionary.replaceValue(&absent, orphan));
    orphan->decRef();

    // add refuses non-associations and present keys.
    HashItem notAnAssociation(4);
    EXPECT_FALSE(dictionary.add(&notAnAssociation));
    CmAssociation same(&probe, nullptr);
    EXPECT_FALSE(dictionary.add(&same));
    // Two keys and two values in the dictionary make 4; probe, absent and notAnAssociation make
    // the other 3.
    EXPECT_EQ(HashItem::alive(), leaks.before + 4 + 3);
}

TEST(CmHashDictionary, RemovalByIteratorOrIndexReleasesKeyAndValueByMode)
{
    // Like remove: in mode 1 the association's key and value go with it (the entry alone would leak them);
    // in mode 2 the dictionary's own counts are given back; in mode 0 both stay the caller's.
    HashTableLeakCheck leaks;
    // Six runs, each mode once by iterator and once by index; both ways must leave the caller's
    // single count on key and value.
    for (int16 mode : {int16(0), int16(1), int16(2)}) {
        for (bool byIndex : {false, true}) {
            auto key = CmRef<HashItem>::adopt(new HashItem(7));
            auto value = CmRef<HashItem>::adopt(new HashItem(70));
            {
                CmHashDictionary dictionary(3);
                dictionary.setOwnership(mode);
                // Mode 1 consumes one count of each on removal. The extra count raises them to 2
                // beforehand, so the references held here still have theirs afterwards.
                if (mode == 1) {
                    key->incRef(); // the dictionary takes these over
                    value->incRef();
                }
                ASSERT_TRUE(dictionary.insert(key, value));
                if (byIndex) {
                    EXPECT_TRUE(dictionary.removeAt(0)) << mode;
                } else {
                    // A fresh iterator already stands on the only entry, so removeCurrent needs no
                    // step first.
                    CmIterator* it = dictionary.newIterator();
                    EXPECT_TRUE(dictionary.removeCurrent(*it)) << mode;
                    delete it;
                }
                EXPECT_TRUE(dictionary.isEmpty());
                EXPECT_EQ(key->getRefCount(), 1) << mode << " " << byIndex;
                EXPECT_EQ(value->getRefCount(), 1) << mode << " " << byIndex;
            }
            EXPECT_EQ(key->getRefCount(), 1) << "nothing more is released with the dictionary";
        }
    }
    EXPECT_EQ(HashItem::alive(), leaks.before);
}

TEST(CmHashDictionary, RemovalReleasesByMode)
{
    HashTableLeakCheck leaks;
    {
        CmHashDictionary owning(3);
        owning.setOwnership(1);
        owning.insert(new HashItem(1), new HashItem(10));
        owning.insert(new HashItem(2), new HashItem(20));
        owning.insert(new HashItem(3), new HashItem(30));
        HashItem probe(2);
        EXPECT_TRUE(owning.remove(&probe));
        // Six objects went in and the removal released the key 2 with its value, leaving 4 beside
        // the probe.
        EXPECT_EQ(HashItem::alive(), leaks.before + 1 + 4);
        // Emptying releases the contents but keeps mode 1, so the pair inserted next is owned as
        // well.
        owning.removeAll();
        EXPECT_EQ(owning.getOwnership(), 1);
        EXPECT_EQ(HashItem::alive(), leaks.before + 1);
        owning.insert(new HashItem(4), new HashItem(40));
        HashItem four(4);
        EXPECT_TRUE(owning.remove(&four)); // still releases key and value
        EXPECT_EQ(HashItem::alive(), leaks.before + 2); // the two probes
    }
    {
        // Mode 0: keys and values stay the caller's.
        auto key = CmRef<HashItem>::adopt(new HashItem(6));
        auto value = CmRef<HashItem>::adopt(new HashItem(60));
        CmHashDictionary referring(3);
        referring.insert(key, value);
        EXPECT_TRUE(referring.remove(key));
        EXPECT_EQ(key->getRefCount(), 1);
        EXPECT_EQ(value->getRefCount(), 1);
        referring.insert(key, value);
        CmIterator* it = referring.newIterator();
        EXPECT_TRUE(referring.removeCurrent(*it));
        delete it;
        EXPECT_TRUE(referring.isEmpty());
        // Mode 2: one count of its own, given back on removal and destruction.
        CmHashDictionary sharing(3);
        sharing.setOwnership(2);
        sharing.insert(key, value);
        EXPECT_EQ(key->getRefCount(), 2);
        // The copy takes a count of its own on key and value, which makes 3: the caller, the
        // original dictionary and the copy.
        CmHashDictionary copy(sharing);
        EXPECT_EQ(value->getRefCount(), 3);
        // Gives back the original's counts only; the copy still holds its own, hence 2.
        EXPECT_TRUE(sharing.removeAt(0));
        EXPECT_EQ(value->getRefCount(), 2);
    }
}
