// A selection of rows kept as ranges: adding merges touching ranges, removing splits them, a shrinking
// table cuts them, and the questions answer by range.
#include "ui/views/tables/URowSelection.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Runs small edits on a row selection and checks the stored ranges and the answers given from
// them. Each case in the table applies its lambda to a fresh selection and compares the whole
// range vector, so order, merging and splitting are checked together. After the table, one
// selection with two distant ranges is put to the query methods, and a second one covers the full
// span of non-negative int32 rows.
typedef std::vector<URowSelection::Range> Ranges;

TEST(URowSelection, RangesMergeSplitAndAnswerForTheirRows)
{
    struct Case
    {
        const char* name;
        std::function<void(URowSelection&)> apply;
        Ranges expected;
    };
    const Case cases[] = {
        {"one row", [](URowSelection& s) { s.add(5); }, {{5, 5}}},
        {"touching rows merge", [](URowSelection& s) { s.add(5); s.add(7); s.add(6); }, {{5, 7}}},
        {"apart rows stay apart, in order", [](URowSelection& s) { s.add(9); s.add(2); }, {{2, 2}, {9, 9}}},
        {"a range over others swallows them",
         [](URowSelection& s) { s.add(3); s.add(8); s.addRange(12, 14); s.addRange(2, 12); }, {{2, 14}}},
        {"the ends of int32", [](URowSelection& s) { s.add(INT32_MAX); s.addRange(0, INT32_MAX - 1); }, {{0, INT32_MAX}}},
        {"negative rows are ignored", [](URowSelection& s) { s.add(-1); s.addRange(-5, 1); }, {{0, 1}}},
        {"removing from the middle splits", [](URowSelection& s) { s.addRange(0, 9); s.remove(4); }, {{0, 3}, {5, 9}}},
        {"removing the ends trims", [](URowSelection& s) { s.addRange(0, 9); s.remove(0); s.remove(9); }, {{1, 8}}},
        {"removing a lone row drops its range", [](URowSelection& s) { s.add(3); s.add(5); s.remove(3); }, {{5, 5}}},
        {"removing an unselected row changes nothing", [](URowSelection& s) { s.add(3); s.remove(4); }, {{3, 3}}},
        {"a shrinking table cuts the ranges",
         [](URowSelection& s) { s.addRange(0, 4); s.addRange(8, 20); s.add(30); s.removeFrom(10); }, {{0, 4}, {8, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        URowSelection selection;
        c.apply(selection);
        EXPECT_EQ(c.expected, selection.getRanges());
    }

    // An empty selection answers -1, a value that can't be a row since negative rows are ignored.
    URowSelection s;
    EXPECT_EQ(-1, s.first());
    EXPECT_EQ(-1, s.next(0));
    s.addRange(10, 19);
    s.add(1000000000);
    EXPECT_TRUE(s.contains(10));
    EXPECT_TRUE(s.contains(19));
    EXPECT_FALSE(s.contains(20));
    EXPECT_EQ(10, s.first());
    EXPECT_EQ(1000000000, s.last());
    EXPECT_EQ(12, s.next(12));
    // Row 20 lies in the gap after 10..19, so the search jumps to the start of the next range.
    EXPECT_EQ(1000000000, s.next(20));
    EXPECT_EQ(-1, s.next(1000000001));
    EXPECT_EQ(19, s.endOfRangeAt(15));
    EXPECT_EQ(-1, s.endOfRangeAt(20));
    // Ten rows in 10..19 plus the lone far row.
    EXPECT_EQ(11, s.count());
    URowSelection all;
    all.addRange(0, INT32_MAX);
    // Rows 0..INT32_MAX are one more than int32 can hold. The cast comes before the addition,
    // which would otherwise overflow.
    EXPECT_EQ(int64(INT32_MAX) + 1, all.count());
}

} // namespace
