// A table over readers of a stored count or size: each row writes a short stored form around a claimed
// count and reads it back. For the largest values (and one the process could still allocate) the read
// fails or keeps only what the bytes hold, the memory it takes is bounded by the form's length, and its
// work (reads and seeks of the stream, counted) by the same length. Each form is read from a stream that
// tells its size and from one that cannot.
#pragma once

#include "core/CmRef.h"
#include "persistence/tests/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace storedcounts {

// What a reader made of the form: whether it answered success, the bytes or elements of content it kept,
// and the memory in bytes it took for them.
struct Outcome
{
    bool read;
    int64 kept;
    int64 memory;
};

struct CountRow
{
    const char* reader;
    // The stored form around a claimed count or size, followed by a few bytes.
    std::function<void(FStream&, uint32 claim)> write;
    std::function<Outcome(FStream&)> read;
    // The reader's own largest accepted value, where it has one below the largest values.
    uint32 ownLargest;
};

// 16 M: held by a 32-bit process as bytes and as array slots, so only a bound refuses it.
const uint32 kAllocatable = 0x01000000u;
// Room for the fixed parts of a reader's own block (one memory-stream granule).
const int64 kFixedRoom = 4096;

inline void checkEveryRow(const std::vector<CountRow>& rows)
{
    for (const CountRow& row : rows) {
        std::vector<uint32> claims = {uint32(INT32_MAX), 0x80000000u, UINT32_MAX, kAllocatable};
        if (row.ownLargest != UINT32_MAX)
            claims.push_back(row.ownLargest);
        for (uint32 claim : claims) {
            for (bool tellsSize : {true, false}) {
                SCOPED_TRACE(std::string(row.reader) + " claim " + std::to_string(claim) +
                             (tellsSize ? ", size told" : ", size unknown"));
                auto stream = cmNew<streamtest::CountedStream>(true);
                row.write(*stream, claim);
                const int64 length = stream->getSize();
                stream->rewind();
                stream->tellsSize = tellsSize;
                stream->calls = 0;
                Outcome outcome{};
                ASSERT_NO_THROW(outcome = row.read(*stream));
                EXPECT_LE(outcome.kept, length);
                EXPECT_LE(outcome.memory, kFixedRoom + 2 * length);
                EXPECT_LE(stream->calls, 16 + length);
            }
        }
    }
}

} // namespace storedcounts
