// The readers of stored counts and sizes in the view layer, in the stored-count table
// (persistence/tests/StoredCountTable.h).
#include "core/CmRef.h"
#include "core/CmString.h"
#include "persistence/objects/FBinaryArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/tests/StoredCountTable.h"
#include "persistence/tests/StreamTestSupport.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/platform/drawing/UPolygon.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"

#include <gtest/gtest.h>

#include <vector>

namespace ustored_counts {

using storedcounts::CountRow;
using storedcounts::Outcome;

// Pairs a writer and a reader for each of three loaders. The writer stores a claimed count with
// only a few bytes of content behind it. The reader loads that stream and reports whether the load
// succeeded, how much the object then holds and the bytes this takes. The test hands the whole
// table to the shared check.
const std::vector<CountRow>& rows()
{
    static const std::vector<CountRow> table = {
        {"UPolygon::load (coordinate count)",
         [](FStream& s, uint32 claim) {
             // Clearing the lowest bit keeps the stored count even: a claim of 0xFFFFFFFF goes out
             // as 0xFFFFFFFE, which is -2 as an int32.
             ASSERT_TRUE(s.writeInt32(int32(claim & ~1u)));
             ASSERT_TRUE(s.writeInt32(1) && s.writeInt32(2));
         },
         [](FStream& s) {
             UPolygon polygon(2);
             streamtest::PlainArchive archive(&s, false);
             // The result travels in the Outcome, since gtest's ASSERT macros work only in
             // functions returning void, as the writers do.
             bool read = polygon.load(archive);
             // Measured from the capacity, not the count, so room reserved for coordinates that
             // never arrived shows up too.
             const int64 bytes = int64(polygon.getCapacity()) * 4;
             return Outcome{read, int64(polygon.countCoords()) * 4, bytes};
         },
         UINT32_MAX},
        {"UStringListValue::load (entry count)",
         [](FStream& s, uint32 claim) {
             ASSERT_TRUE(s.writeInt32(int32(claim)));
             ASSERT_TRUE(s.writeInt32(4));
             // Four bytes for three letters: the terminating zero is written as well, matching the
             // length of 4 before it.
             ASSERT_EQ(s.write("abc", 4), 4);
         },
         [](FStream& s) {
             auto list = cmNew<UStringListValue>();
             streamtest::PlainArchive archive(&s, false);
             bool read = list->load(archive);
             const int64 entries = list->getCount();
             // Counts the string objects alone, not the characters they may hold elsewhere.
             return Outcome{read, entries, entries * int64(sizeof(CmString))};
         },
         UINT32_MAX},
        {"UColumnList::load (column count)",
         [](FStream& s, uint32 claim) {
             // In this form a 16-bit value comes before the count, so the claim starts at the
             // third byte.
             ASSERT_TRUE(s.writeInt16(1));
             ASSERT_TRUE(s.writeInt32(int32(claim)));
             ASSERT_EQ(s.write("abc", 4), 4);
         },
         [](FStream& s) {
             UColumnList list(0);
             FBinaryArchive archive(&s, false);
             bool read = list.load(archive);
             const int64 columns = list.getColumnCount();
             return Outcome{read, columns, columns * int64(sizeof(UColumn))};
         },
         UColumnList::kMaxColumns},
    };
    return table;
}

TEST(UStoredCounts, EveryStoredCountAtItsLargestIsBoundedByTheBytesOfAShortForm)
{
    storedcounts::checkEveryRow(rows());
}

} // namespace ustored_counts
