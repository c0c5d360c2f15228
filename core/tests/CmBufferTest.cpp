/*
 * Checks the buffer as an object: creation through its class record, comparison, cloning, and its
 * stored form. The archive tests save a buffer into a memory stream, compare the raw bytes, then
 * rewind and load them into another buffer. A stored buffer is its size, its fill and then the
 * whole block, so loading can fail at three points, and a failed load has to leave the target as
 * it was.
 */
#include "core/CmBuffer.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FMemoryStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The least archive that hands objects their stream.
class BufferTestArchive : public FArchive
{
public:
    BufferTestArchive(FStream* stream, bool writing) : FArchive(stream, writing) {}
    // The object and class header hooks all refuse: a buffer's form is plain numbers and bytes, so
    // saving and loading have to succeed without them.
    bool writeObjectData(CmObject*, bool) override { return false; }
    CmObject* readObjectData(const char*, bool) override { return nullptr; }
    bool writeClassHeader(const CmClassRecord*) override { return false; }
    const CmClassRecord* readClassHeader() override { return nullptr; }
};

std::string bufferTestContents(FMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

} // namespace

TEST(CmBuffer, ClassRecordAndFactory)
{
    CmClassRecord* record = CmClassRegistry::instance()->findRecord("CmBuffer");
    ASSERT_NE(record, nullptr);
    auto made = CmRef<CmObject>::adopt(record->createInstance());
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->isClass("CmBuffer"));
    EXPECT_TRUE(made->isTypeOf("CmObject"));
    EXPECT_EQ(static_cast<CmBuffer*>(made.get())->getSize(), 0u);
    auto created = CmRef<CmObject>::adopt(CmBuffer::create());
    EXPECT_TRUE(created->isClass("CmBuffer"));
}

TEST(CmBuffer, EqualityAndClone)
{
    auto a = cmNew<CmBuffer>(uint32(8), uint8(0));
    auto b = cmNew<CmBuffer>(uint32(16), uint8(0));
    a->getBlock().append("xyz", 3);
    b->getBlock().append("xyz", 3);
    EXPECT_FALSE(a->isEqual(b)); // same bytes in use, different allocated sizes

    auto other = cmNew<CmObject>();
    EXPECT_FALSE(a->isEqual(other));
    EXPECT_FALSE(a->isEqual(nullptr));

    auto copy = CmRef<CmObject>::adopt(a->clone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isClass("CmBuffer"));
    EXPECT_TRUE(a->isEqual(copy));
    // The clone has a block of its own, so writing to one buffer leaves the other alone.
    EXPECT_NE(static_cast<CmBuffer*>(copy.get())->getData(), a->getData());
    EXPECT_EQ(static_cast<CmBuffer*>(copy.get())->getFill(), 3u);

    CmBuffer fromNull(static_cast<const CmBuffer*>(nullptr));
    EXPECT_EQ(fromNull.getSize(), 0u);
    CmBuffer fromOther(a.get());
    EXPECT_TRUE(fromOther.isEqual(a));
}

TEST(CmBuffer, ArchiveFormInBothByteOrders)
{
    // Size and fill take four bytes each in the stream's byte order: 16 is 10 00 00 00 in order 0
    // and 00 00 00 10 in order 1. The block follows unswapped and in full, all 16 bytes although
    // the fill is 3.
    struct Case
    {
        uint16 byteOrder;
        uint32 size, fill;
        std::string expected;
    } cases[] = {
        {0, 0, 0, std::string(8, '\0')},
        {0, 16, 3, std::string("\x10\0\0\0\x03\0\0\0", 8) + "0123456789abcdef"},
        {1, 16, 3, std::string("\0\0\0\x10\0\0\0\x03", 8) + "0123456789abcdef"},
    };
    for (const Case& c : cases) {
        CmBuffer buffer("0123456789abcdef", c.size);
        buffer.getBlock().fill = c.fill;
        auto stream = cmNew<FMemoryStream>();
        stream->byteOrder = c.byteOrder;
        BufferTestArchive writer(stream, true);
        EXPECT_TRUE(buffer.save(writer));
        EXPECT_EQ(bufferTestContents(*stream), c.expected);

        stream->rewind();
        // Starting with five bytes shows that loading replaces an existing block, also when the
        // stored size is 0.
        CmBuffer restored(uint32(5));
        BufferTestArchive reader(stream, false);
        EXPECT_TRUE(restored.load(reader));
        EXPECT_EQ(reader.getStatus(), 0);
        EXPECT_TRUE(restored.isEqual(&buffer));
        EXPECT_EQ(restored.getFill(), c.fill);
    }
}

TEST(CmBuffer, LoadRefusesTruncatedAndCorruptData)
{
    // The data ends inside the size, before the fill, and after 4 of 16 block bytes. The last case
    // announces 0xFFFFFFF0 bytes but holds four, so it must fail whether or not that much memory
    // can be had.
    struct Case
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no size", std::string("\x10\0", 2)},
        {"no fill", std::string("\x10\0\0\0", 4)},
        {"short block", std::string("\x10\0\0\0\x03\0\0\0", 8) + "0123"},
        {"size of about 4 GB", std::string("\xF0\xFF\xFF\xFF\x01\0\0\0", 8) + "0123"},
    };
    for (const Case& c : cases) {
        auto stream = cmNew<FMemoryStream>();
        stream->write(c.bytes.data(), int64(c.bytes.size()));
        stream->rewind();
        // Known contents to compare with afterwards: load may not touch size, fill or bytes until
        // everything has been read.
        CmBuffer buffer("keep", 4);
        buffer.getBlock().fill = 2;
        BufferTestArchive reader(stream, false);
        EXPECT_FALSE(buffer.load(reader)) << c.what;
        EXPECT_EQ(reader.getStatus(), kArchiveStreamFailed) << c.what;
        EXPECT_EQ(buffer.getSize(), 4u) << c.what;
        EXPECT_EQ(buffer.getFill(), 2u) << c.what;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.getData()), 4), "keep") << c.what;
    }
}

TEST(CmBuffer, LoadClampsAStoredFillAboveTheSize)
{
    // Size 2 with fill 9: the load succeeds and cuts the fill to 2, since a fill beyond the block
    // would send the next append past its end.
    std::string bytes = std::string("\x02\0\0\0\x09\0\0\0", 8) + "ab";
    auto stream = cmNew<FMemoryStream>(const_cast<char*>(bytes.data()), int32(bytes.size()));
    CmBuffer buffer;
    BufferTestArchive reader(stream, false);
    EXPECT_TRUE(buffer.load(reader));
    EXPECT_EQ(buffer.getSize(), 2u);
    EXPECT_EQ(buffer.getFill(), 2u);
}
