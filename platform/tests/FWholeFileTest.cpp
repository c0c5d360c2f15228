/*
 * Checks that reading a whole file or stream keeps to its size bound and tells its outcome by a
 * result value, not by an exception. The first test feeds streams whose claimed length and real
 * content differ, and measures how much was asked for and delivered. The second reads real files,
 * including sparse ones of several gigabytes, and then renames and deletes each to show that no
 * handle was left open. Both compare the output block as well as the result.
 */
#include "platform/files/FWholeFile.h"

#include "core/CmByteBuffer.h"
#include "core/CmRef.h"
#include "persistence/tests/ClaimingStream.h"
#include "platform/tests/FileTestSupport.h"
#include "platform/tests/SparseFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Used by the rows whose outcome does not depend on a small limit.
const uint32 kBound = FWholeFile::kDataFileLimit;

// Compares with the pattern by position, so bytes that are lost, doubled or out of order are
// found, not just a wrong count. A block without data fails even for a count of 0.
bool holdsPattern(const CmByteBuffer& block, int64 count)
{
    if (int64(block.fill) != count || !block.data)
        return false;
    for (int64 i = 0; i < count; ++i)
        if (block.data[i] != streamtest::ClaimingStream::patternAt(i))
            return false;
    return true;
}

} // namespace

// What a stream claims refuses early or sizes the first block; the block never grows past the bound nor
// much ahead of what arrives, and memory that cannot be had is a failed read: no row throws.
TEST(FWholeFileStream, TheBoundHoldsWhateverTheStreamClaims)
{
    const int64 kTwoGigabytes = filetest::SparseFile::kTwoGigabytes;
    // The claimed and the held length are set apart, so a row can lie in either direction. The
    // last two fields are upper limits: a read may stay below them.
    struct Row {
        const char* what;
        int64 claimed;      // -1: the stream cannot tell
        int64 holds;
        int64 refusesFrom;  // -1: never
        uint32 limit;
        FWholeFile::Result expected;
        int64 mostDelivered; // bytes the stream may deliver
        int64 mostAsked;     // the largest block a read may ask to fill
    };
    // One byte more than the claim or the limit may be asked for, because only that byte tells an
    // end from more content. With a limit of 1000, 1001 bytes are asked for: if 1000 arrive the
    // content is whole, if 1001 arrive it is too large. Where the length is unknown the block
    // grows with what arrives, so 300000 bytes may lead to a request of at most 600000.
    const Row rows[] = {
        {"claims 2 GB: refused before a byte is read", kTwoGigabytes, kTwoGigabytes, -1, kBound,
         FWholeFile::kTooLarge, 0, 0},
        {"claims more than 4 GB", 5 * kTwoGigabytes / 2, 5 * kTwoGigabytes / 2, -1, kBound, FWholeFile::kTooLarge,
         0, 0},
        {"cannot tell its length and holds 2 GB", -1, kTwoGigabytes, -1, 100000, FWholeFile::kTooLarge, 100001,
         100001},
        {"cannot tell its length and ends within the bound", -1, 300000, -1, kBound, FWholeFile::kRead, 300000,
         600000},
        {"cannot tell its length and holds the bound exactly", -1, 1000, -1, 1000, FWholeFile::kRead, 1000, 1001},
        {"cannot tell its length and holds one byte past the bound", -1, 1001, -1, 1000, FWholeFile::kTooLarge,
         1001, 1001},
        {"holds the bound exactly", 1000, 1000, -1, 1000, FWholeFile::kRead, 1000, 1001},
        {"claims less than it holds, all within the bound", 1000, 5000, -1, 10000, FWholeFile::kRead, 5000, 10001},
        {"claims less than it holds, past the bound", 1000, 50000, -1, 10000, FWholeFile::kTooLarge, 10001, 10001},
        {"claims more than it holds", 5000, 1000, -1, 10000, FWholeFile::kRead, 1000, 5001},
        {"a read fails on the way", 5000, 5000, 3000, 10000, FWholeFile::kUnreadable, 3000, 5001},
        {"the first read fails", -1, 5000, 0, 10000, FWholeFile::kUnreadable, 0, 10001},
        {"claims nothing", 0, 0, -1, kBound, FWholeFile::kEmpty, 0, 0},
        {"cannot tell its length and holds nothing", -1, 0, -1, kBound, FWholeFile::kEmpty, 0, 65536},
        {"claims almost 4 GB under a bound as large", 0xFFFFFFF0LL, 0xFFFFFFF0LL, -1, 0xFFFFFFFFu,
         FWholeFile::kNoMemory, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto stream = cmNew<streamtest::ClaimingStream>(row.claimed, row.holds, row.refusesFrom);
        CmByteBuffer out;
        // Old content in the block shows both rules: a successful read replaces it, a failed one
        // leaves it alone.
        ASSERT_TRUE(out.append("kept", 4));
        // No row expects this value, so a result that was never assigned cannot pass.
        FWholeFile::Result result = FWholeFile::kMissing;
        EXPECT_NO_THROW(result = FWholeFile::readStream(*stream, row.limit, out));
        EXPECT_EQ(row.expected, result);
        EXPECT_LE(stream->delivered, row.mostDelivered);
        EXPECT_LE(stream->reachedAsked, row.mostAsked);
        if (row.expected == FWholeFile::kRead) {
            EXPECT_TRUE(holdsPattern(out, stream->delivered)) << out.fill;
            // For a successful read the limit on delivery is also the exact length, so the block
            // must hold all of it.
            EXPECT_EQ(row.mostDelivered, int64(out.fill));
        } else {
            ASSERT_EQ(4u, out.fill) << "a failed read leaves the block as it was";
            EXPECT_EQ(0, std::memcmp(out.data, "kept", 4));
        }
    }
}

class FWholeFileOnDisk : public filetest::ScratchFolder
{
};

// Files read through the native file system: the file is closed again whatever the read gives, so that
// it can be renamed and deleted at once.
TEST_F(FWholeFileOnDisk, FilesReadWholeWithinTheBoundAndAreClosedAfterwards)
{
    const int64 kTwoGigabytes = filetest::SparseFile::kTwoGigabytes;
    writeFile("empty.txt", "");
    writeFile("text.txt", "translated texts");
    // The two files lie one byte apart on either side of the limit of 4096 used in their rows.
    writeFile("bound.txt", std::string(4096, 'b'));
    writeFile("past.txt", std::string(4097, 'p'));
    // Sparse files have the full length for the file system without filling the disk. The second
    // is longer than 32 bits can count, so a length cut to 32 bits would show.
    filetest::SparseFile twoGigabytes(at("two gigabytes.xml"), kTwoGigabytes);
    filetest::SparseFile fiveGigabytes(at("five gigabytes.xml"), 5 * kTwoGigabytes / 2);
    ASSERT_TRUE(twoGigabytes.isMade()) << "sparse, " << twoGigabytes.onDisk() << " bytes on disk";
    ASSERT_TRUE(fiveGigabytes.isMade()) << "sparse, " << fiveGigabytes.onDisk() << " bytes on disk";
    struct Row {
        const char* name;
        uint32 limit;
        FWholeFile::Result expected;
        std::string bytes;
    };
    const Row rows[] = {
        {"missing.txt", kBound, FWholeFile::kMissing, ""},
        {"empty.txt", kBound, FWholeFile::kEmpty, ""},
        {"text.txt", kBound, FWholeFile::kRead, "translated texts"},
        {"bound.txt", 4096, FWholeFile::kRead, std::string(4096, 'b')},
        {"past.txt", 4096, FWholeFile::kTooLarge, ""},
        {"two gigabytes.xml", kBound, FWholeFile::kTooLarge, ""},
        {"five gigabytes.xml", kBound, FWholeFile::kTooLarge, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CmRef<FNPath> file = path(row.name);
        CmByteBuffer out;
        FWholeFile::Result result = FWholeFile::kMissing;
        EXPECT_NO_THROW(result = FWholeFile::readFile(*FNFileSystem::instance(), *file, row.limit, out));
        EXPECT_EQ(row.expected, result);
        // The block starts empty and a failed read leaves it so, which is why the failing rows
        // expect no bytes.
        EXPECT_EQ(row.bytes, std::string(reinterpret_cast<const char*>(out.data), out.fill));
        if (fileExists(row.name)) {
            const std::string renamed = at(std::string(row.name) + ".renamed");
            // Windows refuses to rename a file that is still open without shared deletion, so a
            // forgotten handle makes this fail.
            EXPECT_TRUE(MoveFileA(at(row.name).c_str(), renamed.c_str())) << "the file is closed";
            EXPECT_TRUE(DeleteFileA(renamed.c_str()));
        }
    }
}
