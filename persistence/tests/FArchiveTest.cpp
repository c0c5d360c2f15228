/*
 * Checks the archive base through a small record that saves and loads itself over memory streams:
 * first the base's answers, then round trips, cut-off data, earlier stream failures and a stream
 * without enough room. The record ignores the result of each stream operation and relies on the
 * archive's status to report a failure at the end. The last test runs the same typed operations
 * through FStreamerAdapter.
 */
#include "persistence/tests/StreamTestSupport.h"

#include "core/CmRef.h"
#include "persistence/streams/FStreamerAdapter.h"

#include <gtest/gtest.h>

#include <cstdlib>

using streamtest::fill;

namespace {

// An object whose load reads a fixed structure and answers the archive's status.
class ArchiveTestRecord : public CmObject
{
    CM_CLASS_UNREGISTERED(ArchiveTestRecord, CmObject)
public:
    bool save(FArchive& archive) override
    {
        FStream* s = archive.getStream();
        s->writeInt32(number);
        s->writeDouble(ratio);
        s->writeStr(name.c_str());
        s->writeBool(flag);
        return archive.getStatus() == 0;
    }
    // The fields have to be read in the order save wrote them, since nothing in the data marks
    // where one begins.
    bool load(FArchive& archive) override
    {
        FStream* s = archive.getStream();
        s->readInt32(&number);
        s->readDouble(&ratio);
        // The text comes as a malloc block that the caller frees, or null when the read failed;
        // free accepts null as well.
        char* text = s->readStr();
        name = text ? text : "";
        std::free(text);
        s->readBool(&flag);
        return archive.getStatus() == 0;
    }
    int32 number = 0;
    double ratio = 0;
    std::string name;
    bool flag = false;
};

} // namespace

TEST(FArchive, BaseAnswers)
{
    auto stream = cmNew<FMemoryStream>();
    streamtest::PlainArchive archive(stream, true);
    EXPECT_TRUE(archive.isWriting());
    EXPECT_EQ(archive.getStream(), stream.get());
    EXPECT_EQ(archive.getStatus(), 0);
    EXPECT_EQ(archive.getTag(), 0);
    EXPECT_EQ(archive.getClassTag("CmBuffer"), 0);
    EXPECT_FALSE(archive.addObjectReference(stream));
    archive.setStatus(kArchiveReadFailed);
    archive.setStatus(kArchiveLoadFailed); // the first failure stays
    EXPECT_EQ(archive.getStatus(), kArchiveReadFailed);
}

TEST(FArchive, RecordRoundTripsInBothByteOrders)
{
    for (uint16 order : {0, 1}) {
        auto stream = cmNew<FMemoryStream>();
        stream->byteOrder = order;
        ArchiveTestRecord out;
        out.number = -123456;
        out.ratio = 0.1;
        out.name = "bank";
        out.flag = true;
        streamtest::PlainArchive writer(stream, true);
        EXPECT_TRUE(out.save(writer));
        stream->rewind();
        ArchiveTestRecord in;
        streamtest::PlainArchive reader(stream, false);
        EXPECT_TRUE(in.load(reader));
        EXPECT_EQ(in.number, out.number);
        // An exact comparison is right here: the double's bytes are stored and restored without
        // arithmetic, so even 0.1 comes back identical.
        EXPECT_EQ(in.ratio, out.ratio);
        EXPECT_EQ(in.name, "bank");
        EXPECT_TRUE(in.flag);
    }
}

TEST(FArchive, TruncatedDataFailsTheLoadAtEveryCut)
{
    auto stream = cmNew<FMemoryStream>();
    ArchiveTestRecord out;
    out.name = "abcdef";
    streamtest::PlainArchive writer(stream, true);
    ASSERT_TRUE(out.save(writer));
    std::string whole = streamtest::contentsOf(*stream);
    // The cut stops one short of the whole size, so each prefix lacks at least the last byte, and
    // the load has to fail even when only the flag is missing.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        auto truncated = cmNew<FMemoryStream>();
        fill(*truncated, whole.substr(0, cut));
        ArchiveTestRecord in;
        streamtest::PlainArchive reader(truncated, false);
        EXPECT_FALSE(in.load(reader)) << cut;
        EXPECT_EQ(reader.getStatus(), kArchiveStreamFailed) << cut;
    }
}

TEST(FArchive, FailuresBeforeTheArchiveDoNotCount)
{
    auto stream = cmNew<FMemoryStream>();
    int32 v;
    EXPECT_FALSE(stream->readInt32(&v)); // an earlier user's failed probe
    // The length is given because the text contains zeros, at which a plain literal would end.
    fill(*stream, std::string("\x01\0\0\0", 4));
    // The archive has to be opened after the failed probe: only stream failures from here on may
    // show in its status.
    streamtest::PlainArchive reader(stream, false);
    EXPECT_TRUE(stream->readInt32(&v));
    EXPECT_EQ(reader.getStatus(), 0);
}

TEST(FArchive, SaveToAFullStreamFails)
{
    // The number and the ratio alone need 4 + 8 = 12 bytes, more than the 10 given here, so the
    // save fails before it reaches the name.
    auto stream = cmNew<streamtest::LimitedStream>(10);
    ArchiveTestRecord out;
    out.name = "too long for the room";
    streamtest::PlainArchive writer(stream, true);
    EXPECT_FALSE(out.save(writer));
    EXPECT_EQ(writer.getStatus(), kArchiveStreamFailed);
}

TEST(FStreamerAdapter, TypedOperationsOverAComponentStream)
{
    auto stream = cmNew<FMemoryStream>();
    // The adapter does not hold the stream, so the local reference has to outlive it.
    FStreamerAdapter adapter(stream->getStreamInterface());
    adapter.byteOrder = 1;
    EXPECT_TRUE(adapter.writeInt32(258));
    EXPECT_TRUE(adapter.writeDouble(2.5));
    EXPECT_EQ(adapter.tell(), 12);
    // 258 is 0x0102; byte order 1 puts the high byte first, giving 00 00 01 02.
    EXPECT_EQ(streamtest::contentsOf(*stream).substr(0, 4), std::string("\0\0\x01\x02", 4));
    EXPECT_EQ(adapter.seek(0, 0), 0);
    int32 i = 0;
    double d = 0;
    EXPECT_TRUE(adapter.readInt32(&i));
    EXPECT_TRUE(adapter.readDouble(&d));
    EXPECT_EQ(i, 258);
    EXPECT_EQ(d, 2.5);
    EXPECT_FALSE(adapter.readInt32(&i)); // at the end
    // A position before the start is refused, and the refusal arrives as -1.
    EXPECT_EQ(adapter.seek(-1, 0), -1);

    // Without a target, reads and tell answer 0 while seek answers -1, so a failed seek differs
    // from position 0.
    FStreamerAdapter none(nullptr);
    EXPECT_EQ(none.read(&i, 4), 0);
    EXPECT_EQ(none.tell(), 0);
    EXPECT_EQ(none.seek(0, 0), -1);
}
