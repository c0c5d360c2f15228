// The list with an index beside it: the order of joining, an object standing more than once, the first or
// every occurrence taken out, the elements counted by the mode, and finding an object's places in bounded
// work whatever the length of the list.
#include "core/containers/CmIndexedList.h"

#include "core/CmRef.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmContainerTestSupport.h"
#include "core/tests/CmWorkGrowth.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using cmtest::Item;

namespace {

// Iterates the list inside the indexed list, so the result shows the true order of places, not
// what the index believes.
std::vector<int32> valuesOf(const CmIndexedList& list)
{
    std::vector<int32> values;
    std::unique_ptr<CmIterator> it(list.list().newIterator());
    while (!it->done())
        values.push_back(static_cast<Item*>(it->next())->value);
    return values;
}

} // namespace

TEST(CmIndexedList, KeepsTheOrderOfJoiningAndTakesOutTheFirstOrEveryPlaceOfThatVeryObject)
{
    // The fourth item equals the first in value but is another object, which separates identity
    // from equality in the checks.
    Item a(1), b(2), c(3), equalToA(1);
    CmIndexedList list;
    EXPECT_FALSE(list.append(nullptr));
    for (Item* item : {&a, &b, &a, &c, &a})
        EXPECT_TRUE(list.append(item));
    EXPECT_EQ(valuesOf(list), (std::vector<int32>{1, 2, 1, 3, 1}));
    EXPECT_EQ(list.occurrencesOf(&a), 3);
    EXPECT_FALSE(list.containsIdentical(&equalToA)) << "found by identity, not equality";
    EXPECT_FALSE(list.removeFirstOf(&equalToA));

    // Only the earliest of three places goes, so 1, 2, 1, 3, 1 becomes 2, 1, 3, 1 and the index
    // must still know the other two.
    EXPECT_TRUE(list.removeFirstOf(&a));
    EXPECT_EQ(valuesOf(list), (std::vector<int32>{2, 1, 3, 1}));
    EXPECT_EQ(list.removeEveryOf(&a), 2);
    EXPECT_EQ(valuesOf(list), (std::vector<int32>{2, 3}));
    EXPECT_FALSE(list.containsIdentical(&a));
    EXPECT_EQ(list.removeEveryOf(&a), 0);
    // An object that was taken out completely may join again and stands at the end, not at a
    // former place.
    EXPECT_TRUE(list.append(&a));
    EXPECT_EQ(valuesOf(list), (std::vector<int32>{2, 3, 1}));
    list.removeAll();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(list.containsIdentical(&b));
}

TEST(CmIndexedList, SharedElementsAreHeldOncePerPlaceAndLetGoWithIt)
{
    const int32 alive = cmtest::aliveItems();
    auto item = CmRef<Item>::adopt(new Item(7));
    {
        CmIndexedList list;
        list.setOwnership(CmContainer::kSharesElements);
        list.append(item);
        list.append(item);
        // One count belongs to the reference here and one to each of the two places, which makes
        // 3.
        EXPECT_EQ(item->getRefCount(), 3);
        list.removeFirstOf(item);
        EXPECT_EQ(item->getRefCount(), 2);
        list.append(item);
        list.append(cmNew<Item>(8)); // held by the list alone
    }
    EXPECT_EQ(item->getRefCount(), 1);
    // Gives up the last count, so that the item is gone before the live objects are compared.
    item = nullptr;
    EXPECT_EQ(cmtest::aliveItems(), alive);
}

TEST(CmIndexedList, FindingAnObjectsPlacesTakesBoundedWork)
{
    const auto work = [](int32 n) {
        std::vector<std::unique_ptr<Item>> items;
        for (int32 i = 0; i < n; ++i)
            items.emplace_back(new Item(i));
        // The counters run on across calls, so the work is the difference between two readings.
        const int64 before = cmElementVisits() + cmNodeSteps();
        CmIndexedList list;
        for (const auto& item : items) {
            list.append(item.get());
            list.append(item.get());
        }
        // Goes from the back because the last objects stand furthest from the head: a search from
        // the front would pass nearly the whole list each time, and the work would grow with the
        // square of the length.
        for (int32 i = n - 1; i >= 0; --i) {
            EXPECT_TRUE(list.containsIdentical(items[size_t(i)].get()));
            list.removeFirstOf(items[size_t(i)].get());
        }
        // Each object had two places and lost one above, so this takes out the second and must
        // leave the list empty.
        for (const auto& item : items)
            list.removeEveryOf(item.get());
        EXPECT_TRUE(list.isEmpty());
        return cmElementVisits() + cmNodeSteps() - before;
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 500, 8, shown)) << shown;
}
