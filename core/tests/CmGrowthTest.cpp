// Arrays filled one element at a time copy each element a bounded number of times, whatever their
// growth step; a step of 0 still never grows.
#include "core/CmString.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmGrowth.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmNodeSteps.h"
#include "core/containers/CmOrderedArray.h"
#include "core/containers/CmTArray.h"
#include "core/containers/CmTSortedArray.h"
#include "core/tests/CmWorkGrowth.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

template <class Array, class Add> int64_t elementsMoved(Array& array, int32 n, Add add)
{
    int64_t moved = cmElementsMoved(
        n, [&] { return array.getSize(); }, [&] { return array.getCount(); }, [&](int32 i) { return add(array, i); });
    EXPECT_EQ(array.getCount(), n);
    return moved;
}

struct GrowthCase
{
    const char* kind;
    std::function<int64_t(int32 n)> fill; // elements moved while filling n
};

} // namespace

TEST(CmGrowth, FillingOneAtATimeMovesEachElementBoundedTimes)
{
    const GrowthCase cases[] = {
        {"CmTArray", [](int32 n) {
             CmTArray<int32> a(0, 10);
             return elementsMoved(a, n, [](CmTArray<int32>& x, int32 i) { return x.add(i); });
         }},
        {"CmTSortedArray", [](int32 n) {
             CmTSortedArray<int32> a(0, 10);
             return elementsMoved(a, n, [](CmTSortedArray<int32>& x, int32 i) { return x.add(i); });
         }},
        {"CmArray", [](int32 n) {
             CmArray a(0, 10);
             a.setOwnership(CmContainer::kOwnsElements);
             return elementsMoved(a, n, [](CmArray& x, int32) { return x.add(new CmString("item")); });
         }},
        {"CmOrderedArray", [](int32 n) {
             CmOrderedArray a(0, 10);
             a.setOwnership(CmContainer::kOwnsElements);
             return elementsMoved(a, n, [](CmOrderedArray& x, int32) { return x.add(new CmString("item")); });
         }},
    };
    const int32 n = 2000;
    for (const GrowthCase& c : cases) {
        const int64_t small = c.fill(n);
        const int64_t large = c.fill(10 * n);
        EXPECT_LE(large, 3 * 10 * n) << c.kind << ": each element moves at most three times on average";
        EXPECT_TRUE(cmWorkGrowsAtMostNLogN(small, large, n, 10)) << c.kind << ": " << small << " -> " << large;
    }
}

TEST(CmGrowth, StepIsTheLeastGrowthAndZeroNeverGrows)
{
    struct Case
    {
        int32 capacity, step, grown;
    } cases[] = {
        {0, 10, 10},   {10, 10, 20},  {20, 10, 30}, {30, 10, 45}, {100, 64, 164},
        {0, 0, 0},     {50, 0, 0},    {INT32_MAX, 10, 0},          {INT32_MAX - 5, 10, INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cmGrownCapacity(c.capacity, c.step), c.grown) << c.capacity << " by " << c.step;

    CmTArray<int32> fixed(2, 0);
    EXPECT_TRUE(fixed.add(1));
    EXPECT_TRUE(fixed.add(2));
    EXPECT_FALSE(fixed.add(3));
    EXPECT_EQ(fixed.getSize(), 2);
}

TEST(CmGrowth, IndexAccessIntoALinkedListCountsTheNodesItSteps)
{
    CmLinkedList list;
    list.setOwnership(CmContainer::kOwnsElements);
    for (int32 i = 0; i < 100; ++i)
        list.append(new CmString("item"));
    int64_t before = cmNodeSteps();
    for (int32 i = 0; i < list.getCount(); ++i)
        list.at(i);
    EXPECT_EQ(cmNodeSteps() - before, 99 * 100 / 2) << "each access walks from the head";
    before = cmNodeSteps();
    std::unique_ptr<CmIterator> walk(list.newIterator());
    while (!walk->done())
        walk->next();
    EXPECT_EQ(cmNodeSteps() - before, 0) << "an iterator steps once per element";
}
