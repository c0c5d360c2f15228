/*
 * Checks a stream that packs what is written to it and unpacks what is read from it, with an
 * engine found through the component registry. Most tests pack known bytes with compressStream,
 * rewind the packed stream and then unpack it, either in one call or through beginDecoding with a
 * declared size. That size limits what a reader gets, and 0 and -1 tell a clean end from damage.
 * Pattern bytes stand for data that shrinks and random bytes for data that does not. Other tests
 * cover the choice of engine, the buffer that holds unpacked data in memory, and how long engines
 * and coders live.
 */
#include "persistence/tests/CompressionTestSupport.h"
#include "persistence/tests/FilterTestSupport.h"
#include "persistence/tests/StreamTestSupport.h"

#include "core/CmRef.h"
#include "persistence/streams/FCompressionStream.h"
#include "platform/components/FComponentRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using compressiontest::TestEngine;
using streamtest::contentsOf;

namespace {

class CompressionStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(compressiontest::registerZlibStandin());
        // The switches are shared by the whole process, so they are reset before and after each
        // test to keep one test's settings out of the next.
        TestEngine::switches() = TestEngine::Switches();
    }
    void TearDown() override { TestEngine::switches() = TestEngine::Switches(); }

    static CmRef<FMemoryStream> memoryOf(const std::string& bytes)
    {
        auto stream = cmNew<FMemoryStream>();
        stream->write(bytes.data(), int64(bytes.size()));
        // Writing leaves the position at the end, where a reader would find nothing.
        stream->rewind();
        return stream;
    }
    static CmRef<FCompressionEngine> zlib()
    {
        auto stream = cmNew<FMemoryStream>();
        FCompressionStream probe(stream, compressiontest::zlibClassId());
        // The result takes a reference of its own while the probe still lives, so the engine stays
        // when the probe is destroyed on return.
        return CmRef<FCompressionEngine>(probe.getEngine());
    }
};

// Engines that answer a chosen kind, for a registry of their own.
int gKindOfFirst = 2;
// The factories below are plain functions without state, so a test sets the kind they answer
// through these variables.
int gKindOfSecond = 1;
CmObject* createFirstKind(CmObject*, FComponentDescription*) { return new TestEngine(gKindOfFirst); }
CmObject* createSecondKind(CmObject*, FComponentDescription*) { return new TestEngine(gKindOfSecond); }

} // namespace

TEST_F(CompressionStreamTest, StandInEngineComesFromItsModule)
{
    auto engine = zlib();
    ASSERT_TRUE(engine);
    EXPECT_TRUE(engine->isTypeOf("FCompressionEngine"));
    EXPECT_EQ(engine->getEngineKind(), 1);
    EXPECT_TRUE(FCompressionStream::engineHasClassId(engine, compressiontest::zlibClassId()));
    EXPECT_FALSE(FCompressionStream::engineHasClassId(engine, TestEngine::classId()));
    // The finder returns a reference that belongs to the caller; adopt takes it over without
    // adding another.
    auto found = CmRef<FCompressionEngine>::adopt(FCompressionStream::findCompressionEngine());
    ASSERT_TRUE(found);
    EXPECT_TRUE(FCompressionStream::engineHasClassId(found, compressiontest::zlibClassId()));
}

TEST_F(CompressionStreamTest, PacksAndUnpacksWholeStreams)
{
    // The four inputs are data that shrinks, data that does not, a single byte and nothing at all;
    // the empty one must also pack and unpack with success.
    for (const std::string& original : {compressiontest::patternBytes(300000, 1), compressiontest::randomBytes(70000, 2),
                                        std::string("x"), std::string()}) {
        auto source = memoryOf(original);
        auto packed = cmNew<FMemoryStream>();
        ASSERT_TRUE(FCompressionStream::compressStream(source, packed, zlib(), 0.5f, nullptr));
        packed->rewind();
        auto unpacked = cmNew<FMemoryStream>();
        // With no engine given, unpacking finds one by itself. The last argument is the piece
        // size, and 0 leaves it at the default.
        ASSERT_TRUE(FCompressionStream::decompressStream(packed, unpacked, nullptr, nullptr, 0));
        EXPECT_EQ(contentsOf(*unpacked), original) << original.size();
        if (original.size() == 300000) {
            // Only the pattern has to shrink, here to less than a third. The other inputs may even
            // grow.
            EXPECT_LT(packed->getSize(), 100000);
        }
    }
}

TEST_F(CompressionStreamTest, EstimatesTheRatioOverTheFirstPieces)
{
    auto text = memoryOf(compressiontest::patternBytes(50000, 3));
    float ratio = FCompressionStream::estimateCompressionRatio(text, zlib(), 0.5f);
    EXPECT_GT(ratio, 0.0f);
    EXPECT_LT(ratio, 0.5f);
    // The source is left where the estimate stopped reading, so a caller who goes on to pack the
    // stream has to rewind it first.
    EXPECT_EQ(text->tell(), 8192); // one piece was enough
    auto noise = memoryOf(compressiontest::randomBytes(50000, 4));
    // Random bytes do not shrink, and whatever the packed format adds takes the ratio to 1 or
    // above.
    EXPECT_GE(FCompressionStream::estimateCompressionRatio(noise, zlib(), 0.5f), 1.0f);
    auto empty = memoryOf("");
    // With no bytes there is nothing to divide by, and the ratio counts as 1, that is, no gain.
    EXPECT_EQ(FCompressionStream::estimateCompressionRatio(empty, zlib(), 0.5f), 1.0f);
}

TEST_F(CompressionStreamTest, EngineThatCannotBeMadeTransfersNothing)
{
    auto target = cmNew<FMemoryStream>();
    // No class is registered under this id, so the stream is left without an engine.
    auto stream = cmNew<FCompressionStream>(target, FUID(1, 2, 3, 4));
    EXPECT_EQ(stream->getEngine(), nullptr);
    EXPECT_FALSE(stream->beginEncoding(0.5f));
    EXPECT_EQ(stream->write("abc", 3), 0);
    char b[4];
    EXPECT_FALSE(stream->beginDecoding(10));
    EXPECT_EQ(stream->read(b, 4), 0);
    // The three bytes must not reach the target unpacked, where a later reader would take them for
    // packed data.
    EXPECT_EQ(target->getSize(), 0);
}

TEST_F(CompressionStreamTest, SeekingWithoutSeekableDecoderReadsAhead)
{
    std::string original = compressiontest::patternBytes(5000, 5);
    auto packed = cmNew<FMemoryStream>();
    auto source = memoryOf(original);
    ASSERT_TRUE(FCompressionStream::compressStream(source, packed, zlib(), 0.5f, nullptr));
    packed->rewind();
    auto stream = cmNew<FCompressionStream>(packed, zlib());
    ASSERT_TRUE(stream->beginDecoding(5000));
    // Going forward means unpacking and dropping the bytes in between, 100 of them here.
    EXPECT_EQ(stream->seek(100, 0), 100);
    EXPECT_EQ(stream->seek(10, 0), 10); // starts decoding again
    char b[5];
    EXPECT_EQ(stream->read(b, 5), 5);
    EXPECT_EQ(std::string(b, 5), original.substr(10, 5));
    // The read ended at 10 + 5 = 15, so 20 further on is 35.
    EXPECT_EQ(stream->seek(20, 1), 35);
    EXPECT_EQ(stream->seek(9999, 0), 5000); // stops at the end of the data
    EXPECT_EQ(stream->seek(0, 2), 5000);
    stream->rewind();
    EXPECT_EQ(stream->read(b, 5), 5);
    EXPECT_EQ(std::string(b, 5), original.substr(0, 5));
}

TEST_F(CompressionStreamTest, DamagedOrCutOffDataFails)
{
    std::string original = compressiontest::patternBytes(100000, 6);
    auto source = memoryOf(original);
    auto packed = cmNew<FMemoryStream>();
    ASSERT_TRUE(FCompressionStream::compressStream(source, packed, zlib(), 0.5f, nullptr));
    std::string bytes = contentsOf(*packed);

    // The first half is intact, so the failure has to come from the missing end and not from a bad
    // byte.
    std::string cut = bytes.substr(0, bytes.size() / 2);
    auto sink = cmNew<FMemoryStream>();
    EXPECT_FALSE(FCompressionStream::decompressStream(memoryOf(cut), sink, zlib(), nullptr, 0));

    std::string flipped = bytes;
    // Changes a single bit a third of the way in.
    flipped[bytes.size() / 3] ^= 0x10;
    // Each attempt gets a new sink, since unpacking may deliver some bytes before it meets the
    // damage.
    auto sink2 = cmNew<FMemoryStream>();
    EXPECT_FALSE(FCompressionStream::decompressStream(memoryOf(flipped), sink2, zlib(), nullptr, 0));

    auto sink3 = cmNew<FMemoryStream>();
    EXPECT_FALSE(FCompressionStream::decompressStream(memoryOf(compressiontest::randomBytes(3000, 7)), sink3, zlib(),
                                                      nullptr, 0));
}

TEST_F(CompressionStreamTest, WholeStreamPiecesAndProgress)
{
    std::string original = compressiontest::randomBytes(150000, 8);
    auto packed = cmNew<FMemoryStream>();
    filtertest::RecordingNotifier notifier;
    notifier.setScale(10);
    ASSERT_TRUE(FCompressionStream::compressStream(memoryOf(original), packed, zlib(), 0.5f, &notifier));
    // The notifier divides by its scale: 150000 / 10 = 15000. Progress counts source bytes, not
    // packed ones.
    EXPECT_EQ(notifier.value, 15000);
    packed->rewind();
    auto target = cmNew<filtertest::RecordingStream>();
    ASSERT_TRUE(FCompressionStream::decompressStream(packed, target, zlib(), nullptr, 0));
    // 150000 bytes in pieces of 65536 make two full pieces and a rest of 18928.
    ASSERT_GE(target->writes.size(), 3u);
    EXPECT_EQ(target->writes[0].second, 65536);
    EXPECT_EQ(contentsOf(*target), original);

    // An abort stops both directions with false.
    bool abort = true;
    filtertest::RecordingNotifier aborting;
    aborting.setAbortFlag(&abort);
    auto packed2 = cmNew<FMemoryStream>();
    EXPECT_FALSE(FCompressionStream::compressStream(memoryOf(original), packed2, zlib(), 0.5f, &aborting));
    packed->rewind();
    auto target2 = cmNew<FMemoryStream>();
    EXPECT_FALSE(FCompressionStream::decompressStream(packed, target2, zlib(), &aborting, 1000));
    // The piece size is 1000 here, and one piece arrives although the flag was set from the start:
    // the abort takes effect once that piece is written.
    EXPECT_EQ(target2->getSize(), 1000);

    // A target that fills up makes the packing fail.
    auto full = cmNew<streamtest::LimitedStream>(100);
    EXPECT_FALSE(FCompressionStream::compressStream(memoryOf(original), full, zlib(), 0.5f, nullptr));
    // So does a refused read of the source.
    auto refusing = cmNew<streamtest::RefusingStream>();
    EXPECT_FALSE(FCompressionStream::compressStream(refusing, packed2, zlib(), 0.5f, nullptr));
}

TEST_F(CompressionStreamTest, CompressedBufferLoadsWhatTheStreamDelivers)
{
    std::string original = compressiontest::patternBytes(600, 9);
    auto packed = cmNew<FMemoryStream>();
    ASSERT_TRUE(FCompressionStream::compressStream(memoryOf(original), packed, zlib(), 0.5f, nullptr));
    packed->rewind();
    auto stream = cmNew<FCompressionStream>(packed, zlib());
    ASSERT_TRUE(stream->beginDecoding(1000)); // more than the data holds
    FCompressedBuffer buffer(stream);
    // A different stream means the contents were loaded into memory; only then is the cast below
    // right.
    ASSERT_NE(buffer.getStream(), stream.get());
    auto memory = static_cast<FMemoryStream*>(buffer.getStream());
    // The declared 1000 is an upper limit: data that ends earlier, at 600, is kept at its real
    // size.
    EXPECT_EQ(memory->getSize(), 600);
    EXPECT_EQ(contentsOf(*memory), original);

    auto plain = cmNew<FMemoryStream>();
    FCompressedBuffer fallback(plain);
    // A stream that does not unpack anything is handed on as it is.
    EXPECT_EQ(fallback.getStream(), plain.get());
    // Without beginDecoding no size is declared, so the buffer loads nothing and hands on the
    // stream itself.
    auto unknownSize = cmNew<FCompressionStream>(packed, zlib());
    FCompressedBuffer unknown(unknownSize);
    EXPECT_EQ(unknown.getStream(), unknownSize.get());
}

// An entry declared small whose packed data unpacks to far more (deflate reaches about 1000:1) delivers
// its declared size and then fails as damaged; a buffer over a huge declared size holds only what came.
TEST_F(CompressionStreamTest, NothingPastTheDeclaredSizeIsDelivered)
{
    // 4 << 20 is 4194304 equal bytes, which pack to less than 64 KB.
    std::string original(4 << 20, 'x');
    auto packed = cmNew<FMemoryStream>();
    ASSERT_TRUE(FCompressionStream::compressStream(memoryOf(original), packed, zlib(), 0.5f, nullptr));
    ASSERT_LT(packed->getSize(), 64 * 1024);

    packed->rewind();
    auto stream = cmNew<FCompressionStream>(packed, zlib());
    ASSERT_TRUE(stream->beginDecoding(10));
    // The piece is far larger than the declared 10 bytes, so the limit has to come from the stream
    // and not from the length asked for.
    std::vector<char> piece(1 << 20);
    EXPECT_EQ(stream->read(piece.data(), int64(piece.size())), 10);
    EXPECT_EQ(stream->read(piece.data(), int64(piece.size())), -1) << "more data than declared is damage";
    // The failure stays: a further read does not turn into a normal end of data.
    EXPECT_EQ(stream->read(piece.data(), 1), -1);
    stream->rewind();
    // Rewinding starts decoding afresh and clears the failure, with the declared size still in
    // force.
    EXPECT_EQ(stream->read(piece.data(), 4), 4) << "read again from the start";

    packed->rewind();
    auto exact = cmNew<FCompressionStream>(packed, zlib());
    ASSERT_TRUE(exact->beginDecoding(int64(original.size())));
    auto sink = cmNew<FMemoryStream>();
    int64 total = 0;
    // The loop ends on 0 and on -1 alike, so the extra read after it is what shows a clean end.
    for (int64 got; (got = exact->read(piece.data(), int64(piece.size()))) > 0;)
        total += got;
    EXPECT_EQ(total, int64(original.size())) << "the declared size itself ends cleanly";
    EXPECT_EQ(exact->read(piece.data(), 1), 0);

    packed->rewind();
    auto declaredSmall = cmNew<FCompressionStream>(packed, zlib());
    ASSERT_TRUE(declaredSmall->beginDecoding(10));
    FCompressedBuffer small(declaredSmall);
    ASSERT_NE(small.getStream(), declaredSmall.get());
    // The buffer keeps the 10 declared bytes even though the stream reports damage right after
    // them.
    EXPECT_EQ(static_cast<FMemoryStream*>(small.getStream())->getSize(), 10);

    // A declared size of almost 2 GB over a little data: the buffer holds what came, without asking for
    // the declared size up front.
    std::string little = compressiontest::patternBytes(300, 3);
    auto packedLittle = cmNew<FMemoryStream>();
    ASSERT_TRUE(FCompressionStream::compressStream(memoryOf(little), packedLittle, zlib(), 0.5f, nullptr));
    packedLittle->rewind();
    auto huge = cmNew<FCompressionStream>(packedLittle, zlib());
    ASSERT_TRUE(huge->beginDecoding(0x7FFFFFF0));
    FCompressedBuffer buffer(huge);
    ASSERT_NE(buffer.getStream(), huge.get());
    EXPECT_EQ(contentsOf(*static_cast<FMemoryStream*>(buffer.getStream())), little);
}

TEST_F(CompressionStreamTest, FindsTheFirstEngineOfKindOne)
{
    FComponentRegistry empty;
    EXPECT_EQ(FCompressionStream::findCompressionEngineIn(&empty), nullptr);

    FComponentRegistry registry;
    // A registry of its own keeps the process-wide engines out, so the order of registration
    // decides: A answers kind 2 and is passed over, B answers kind 1 and is taken.
    registry.registerClass("Compression Engine", "A", 1, &createFirstKind, nullptr);
    registry.registerClass("Compression Engine", "B", 1, &createSecondKind, nullptr);
    int before = TestEngine::live();
    auto found = CmRef<FCompressionEngine>::adopt(FCompressionStream::findCompressionEngineIn(&registry));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->getEngineKind(), 1);
    EXPECT_EQ(TestEngine::live(), before + 1); // the first one was released again
    // With kinds 2 and 3 no engine fits, and the search has to end with null.
    gKindOfSecond = 3;
    EXPECT_EQ(FCompressionStream::findCompressionEngineIn(&registry), nullptr);
    // Put back for any test that runs later in the same process.
    gKindOfSecond = 1;
}

TEST_F(CompressionStreamTest, CodersOutliveTheirEngineHolder)
{
    // The stream ends its coders before it lets the engine (and the module behind it) go.
    auto packed = cmNew<FMemoryStream>();
    {
        auto engine = zlib();
        auto stream = cmNew<FCompressionStream>(packed, engine.get());
        // From here on the stream's own reference is what this test relies on to keep the engine
        // for the encoder.
        engine = nullptr;
        ASSERT_TRUE(stream->beginEncoding(1.0f));
        std::string text = compressiontest::patternBytes(20000, 10);
        EXPECT_EQ(stream->write(text.data(), int64(text.size())), int64(text.size()));
        // The position counts the bytes taken in, not the packed bytes that reached the target.
        EXPECT_EQ(stream->tell(), 20000);
    }
    // Looked at only after the stream is gone: an encoder can hold output back until it is ended.
    EXPECT_GT(packed->getSize(), 0);
    EXPECT_LT(packed->getSize(), 20000);
}
