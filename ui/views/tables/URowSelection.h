// The selected rows of a table, kept as ranges of rows in order: selecting, asking and walking cost in
// proportion to the ranges, not to the rows, so a table of any row count keeps a selection of any size.
#pragma once

#include "core/CmTypes.h"

#include <vector>

class URowSelection
{
public:
    struct Range
    {
        int32 first;
        int32 last;
        bool operator==(const Range& other) const { return first == other.first && last == other.last; }
    };

    bool isEmpty() const { return ranges.empty(); }
    bool contains(int32 row) const;
    // Negative rows and empty ranges are ignored.
    void add(int32 row) { addRange(row, row); }
    void addRange(int32 first, int32 last);
    void remove(int32 row);
    // Drops every row at and after the row (a table that shrinks to that count).
    void removeFrom(int32 row);
    void clear() { ranges.clear(); }
    // -1 when nothing is selected.
    int32 first() const { return ranges.empty() ? -1 : ranges.front().first; }
    int32 last() const { return ranges.empty() ? -1 : ranges.back().last; }
    // The first selected row at or after the row; -1 when there is none.
    int32 next(int32 row) const;
    // The last row of the range that holds the row; -1 when the row is not selected.
    int32 endOfRangeAt(int32 row) const;
    int64 count() const;
    const std::vector<Range>& getRanges() const { return ranges; }

    bool operator==(const URowSelection& other) const { return ranges == other.ranges; }
    bool operator!=(const URowSelection& other) const { return !(*this == other); }

private:
    // The index of the first range that ends at or after the row.
    size_t findFrom(int32 row) const;

    std::vector<Range> ranges; // in order, apart and not touching
};
