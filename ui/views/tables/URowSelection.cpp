/*
 * Keeps a set of row numbers as ranges with inclusive ends, sorted and with at least one free row
 * between neighbours. Lookups and edits start from a binary search for the first range that ends
 * at or after a row. That search relies on the order, so the edits leave the ranges sorted and
 * apart.
 */
#include "ui/views/tables/URowSelection.h"

#include <algorithm>

size_t URowSelection::findFrom(int32 row) const
{
    return size_t(std::lower_bound(ranges.begin(), ranges.end(), row,
                                   [](const Range& range, int32 r) { return range.last < r; }) -
                  ranges.begin());
}

bool URowSelection::contains(int32 row) const
{
    const size_t i = findFrom(row);
    return i < ranges.size() && ranges[i].first <= row;
}

void URowSelection::addRange(int32 first, int32 last)
{
    first = std::max(first, 0);
    if (last < first)
        return;
    // Every range that overlaps or touches the new one goes into it (counted in 64 bits at the ends of
    // int32).
    size_t from = findFrom(first);
    // With 2-4 and 8-9 held, adding 5-7 steps back to 2-4, which ends just before 5, then takes in
    // 8-9 as well and leaves 2-9.
    if (from > 0 && int64(ranges[from - 1].last) + 1 == first)
        --from;
    size_t to = from;
    while (to < ranges.size() && int64(ranges[to].first) <= int64(last) + 1) {
        first = std::min(first, ranges[to].first);
        last = std::max(last, ranges[to].last);
        ++to;
    }
    ranges.erase(ranges.begin() + std::ptrdiff_t(from), ranges.begin() + std::ptrdiff_t(to));
    ranges.insert(ranges.begin() + std::ptrdiff_t(from), Range{first, last});
}

void URowSelection::remove(int32 row)
{
    const size_t i = findFrom(row);
    if (i >= ranges.size() || ranges[i].first > row)
        return;
    Range& range = ranges[i];
    if (range.first == row && range.last == row) {
        ranges.erase(ranges.begin() + std::ptrdiff_t(i));
    } else if (range.first == row) {
        range.first = row + 1;
    } else if (range.last == row) {
        range.last = row - 1;
    } else {
        // Removing 5 from 3-7 leaves 3-4 and 6-7. The upper part is copied first, since the
        // insertion may invalidate the reference.
        const Range after{row + 1, range.last};
        range.last = row - 1;
        ranges.insert(ranges.begin() + std::ptrdiff_t(i + 1), after);
    }
}

void URowSelection::removeFrom(int32 row)
{
    size_t i = findFrom(row);
    // A range across the cut keeps its lower part: 3-7 cut at 5 becomes 3-4.
    if (i < ranges.size() && ranges[i].first < row) {
        ranges[i].last = row - 1;
        ++i;
    }
    ranges.erase(ranges.begin() + std::ptrdiff_t(i), ranges.end());
}

int32 URowSelection::next(int32 row) const
{
    const size_t i = findFrom(row);
    if (i >= ranges.size())
        return -1;
    // A row inside a range is its own answer.
    return std::max(ranges[i].first, row);
}

int32 URowSelection::endOfRangeAt(int32 row) const
{
    const size_t i = findFrom(row);
    return i < ranges.size() && ranges[i].first <= row ? ranges[i].last : -1;
}

int64 URowSelection::count() const
{
    int64 sum = 0;
    for (const Range& range : ranges)
        sum += int64(range.last) - range.first + 1;
    return sum;
}
