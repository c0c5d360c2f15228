// The binary and attribute forms of the object containers.
#include "core/CmRef.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmDictionary.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmOrderedArray.h"
#include "core/tests/CmArchiveTestSupport.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FObjectList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Lists the values in iteration order. The cast is unchecked, so the container may hold nothing
// but ArchTestCounted objects.
std::vector<int32> containerArchiveNumbers(const CmContainer& container)
{
    std::vector<int32> numbers;
    CmIterator* it = container.newIterator();
    while (!it->done())
        numbers.push_back(static_cast<ArchTestCounted*>(it->next())->value);
    // The iterator belongs to the caller of newIterator.
    delete it;
    return numbers;
}

// Compares the number of living test objects at the start and end of a scope. It has to be
// declared first in a test: locals are destroyed in reverse order, so the containers and
// references have let go of their elements by the time it counts.
struct ContainerArchiveLeakCheck
{
    int32 before = ArchTestCounted::alive();
    ~ContainerArchiveLeakCheck() { EXPECT_EQ(ArchTestCounted::alive(), before); }
};

} // namespace

TEST(CmContainerArchive, BinaryFormLayoutAndRoundTrip)
{
    ContainerArchiveLeakCheck leaks;
    auto stream = cmNew<FMemoryStream>();
    auto shared = CmRef<ArchTestCounted>::adopt(new ArchTestCounted(7));
    {
        CmLinkedList list;
        // In mode 2 the list counts a reference of its own for each element, next to the one
        // `shared` holds.
        list.setOwnership(2);
        list.add(shared);
        list.add(new ArchTestCounted(8));
        list.add(shared); // written once, then as a back reference
        archtest::TestArchive out(stream, true);
        EXPECT_TRUE(list.save(out));
        // The 8 went in counted (mode 2) with the reference of `new`: hand that back.
        static_cast<ArchTestCounted*>(list.at(1))->decRef();
    }
    // The low byte comes first: mode 2 is stored as 02 00, and the count 3 starts at offset 2.
    const uint8* bytes = stream->getData();
    EXPECT_EQ(bytes[0], 2); // int16 mode
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 3); // int32 count
    stream->rewind();
    {
        archtest::TestArchive in(stream, false);
        CmLinkedList loaded;
        EXPECT_TRUE(loaded.load(in));
        EXPECT_EQ(loaded.getOwnership(), 2);
        EXPECT_EQ(containerArchiveNumbers(loaded), (std::vector<int32>{7, 8, 7}));
        EXPECT_EQ(loaded.at(0), loaded.at(2)); // one object again
    }
}

TEST(CmContainerArchive, LoadStopsAtAnUnreadableElement)
{
    ContainerArchiveLeakCheck leaks;
    auto stream = cmNew<FMemoryStream>();
    {
        CmArray array(0, 10);
        array.setOwnership(1);
        for (int32 v : {1, 2, -1, 4}) // -1 refuses to load
            array.add(new ArchTestCounted(v));
        archtest::TestArchive out(stream, true);
        EXPECT_TRUE(array.save(out));
    }
    stream->rewind();
    archtest::TestArchive in(stream, false);
    // The growth step of 3 differs from the stored 10, so the check at the end shows which one is
    // in force.
    CmArray loaded(0, 3);
    EXPECT_FALSE(loaded.load(in));
    // The two elements read before the failure stay in the container, and the 4 after it is not
    // read. Mode and growth step have been taken over even though load returned false, so the
    // container releases those two itself.
    EXPECT_EQ(containerArchiveNumbers(loaded), (std::vector<int32>{1, 2}));
    EXPECT_EQ(loaded.getOwnership(), 1);
    EXPECT_EQ(loaded.getGrowBy(), 10);
}

TEST(CmContainerArchive, ArrayThatNeverGrowsLoadsEveryElement)
{
    ContainerArchiveLeakCheck leaks;
    auto stream = cmNew<FMemoryStream>();
    {
        CmArray fixed(5, 0);
        fixed.setOwnership(1);
        for (int32 v : {1, 2, 3, 4, 5})
            fixed.add(new ArchTestCounted(v));
        archtest::TestArchive out(stream, true);
        EXPECT_TRUE(fixed.save(out));
    }
    stream->rewind();
    archtest::TestArchive in(stream, false);
    // No room and a growth step of 0: adding elements cannot enlarge this array, so load has to
    // make room for all five itself.
    CmArray loaded(0, 0);
    EXPECT_TRUE(loaded.load(in));
    EXPECT_EQ(loaded.getCount(), 5);
    EXPECT_EQ(loaded.getGrowBy(), 0);
}

TEST(CmContainerArchive, OrderedArrayAndDictionaryReinsert)
{
    ContainerArchiveLeakCheck leaks;
    auto stream = cmNew<FMemoryStream>();
    {
        CmArray unsorted(0, 10);
        unsorted.setOwnership(1);
        // Stored as 3, 1, 2 and expected back as 1, 2, 3: the ordered array sorts the elements in
        // while loading and does not rely on the stored order.
        for (int32 v : {3, 1, 2})
            unsorted.add(new ArchTestCounted(v));
        CmDictionary dictionary;
        dictionary.setOwnership(1);
        dictionary.insert(new ArchTestCounted(10), new ArchTestCounted(100));
        archtest::TestArchive out(stream, true);
        // An ordered array reads the array's element part: write just the container form.
        EXPECT_TRUE(unsorted.CmContainer::save(out));
        EXPECT_TRUE(dictionary.save(out));
    }
    stream->rewind();
    archtest::TestArchive in(stream, false);
    CmOrderedArray sorted(0, 10);
    // Both containers share one stream, so they are read in the order they were written. This load
    // must consume exactly its own bytes, or the dictionary would start in the wrong place.
    EXPECT_TRUE(sorted.load(in));
    EXPECT_EQ(containerArchiveNumbers(sorted), (std::vector<int32>{1, 2, 3}));
    CmDictionary dictionary;
    EXPECT_TRUE(dictionary.load(in));
    EXPECT_EQ(dictionary.getOwnership(), 1);
    // A separate object with the same value finds the entry, so lookup goes by comparison and not
    // by address.
    ArchTestCounted key(10);
    ASSERT_NE(dictionary.lookup(&key), nullptr);
    EXPECT_EQ(static_cast<ArchTestCounted*>(dictionary.lookup(&key))->value, 100);
}

TEST(CmContainerArchive, AttributeForm)
{
    ContainerArchiveLeakCheck leaks;
    CmLinkedList list;
    list.setOwnership(1);
    list.add(new ArchTestCounted(4));
    list.add(new ArchTestCounted(5));
    auto attributes = cmNew<FAttributes>();
    EXPECT_TRUE(list.storeAttributes(*attributes));
    EXPECT_EQ(attributes->getInt64Value("ownership"), 1);
    auto objects = static_cast<FObjectList*>(attributes->getMemberObject("obj", "FObjectList"));
    ASSERT_NE(objects, nullptr);
    // The stored list merely refers to the elements, which still belong to `list`; that container
    // has to stay alive until the attributes have been restored.
    EXPECT_FALSE(objects->ownsObjects());
    EXPECT_EQ(objects->getCount(), 2);

    // Restoring hands each element's new reference to the container; here they are shared.
    CmArray restored(0, 10);
    EXPECT_TRUE(restored.restoreAttributes(*attributes));
    EXPECT_EQ(restored.getOwnership(), 1);
    EXPECT_EQ(containerArchiveNumbers(restored), (std::vector<int32>{4, 5}));
    EXPECT_EQ(restored.at(0), list.at(0));
    // One reference for each container. Both are in mode 1 and give up one reference at the end,
    // so the element goes away with the second of them and the leak check holds.
    EXPECT_EQ(list.at(0)->getRefCount(), 2);

    // An empty container in mode 0 stores nothing; restoring that gives an empty container in mode 0.
    CmLinkedList empty;
    auto nothing = cmNew<FAttributes>();
    EXPECT_TRUE(empty.storeAttributes(*nothing));
    EXPECT_EQ(nothing->countMembers(), 0);
    CmArray fromNothing(0, 10);
    // Starting in mode 2 shows that a missing ownership entry resets the mode to 0 instead of
    // leaving it alone.
    fromNothing.setOwnership(2);
    EXPECT_TRUE(fromNothing.restoreAttributes(*nothing));
    EXPECT_EQ(fromNothing.getOwnership(), 0);
    EXPECT_TRUE(fromNothing.isEmpty());
}
