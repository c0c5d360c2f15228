/*
 * Typed reads and writes are tested here on top of a stream's raw transfers. Values go into a
 * memory stream, and either the stored bytes are compared or the stream is rewound and the values
 * are read back. The stream's byteOrder decides the layout in both directions, so it has to match
 * between writing and reading. Short reads and writes are provoked with too little data or a
 * limited stream, and the stream counts them as failed transfers.
 */
#include "persistence/tests/StreamTestSupport.h"

#include "core/CmRef.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using streamtest::contentsOf;
using streamtest::fill;

// Stored bytes are compared directly, because a round trip alone would also pass if writer and
// reader shared the same wrong order.
TEST(FStreamer, EncodingOfEachWidthInBothByteOrders)
{
    struct Case
    {
        const char* what;
        // Lambdas without captures convert to a plain function pointer, so one table can hold the
        // calls for different types.
        bool (*writeIt)(FStreamer&);
        // Encodings with zero bytes are built with an explicit length, since a string made from a
        // bare literal would stop at the first zero. A boolean takes two bytes, like a 16-bit
        // number.
        std::string little;
    } cases[] = {
        {"int8", [](FStreamer& s) { return s.writeInt8(-2); }, "\xFE"},
        {"uint8", [](FStreamer& s) { return s.writeUInt8(0x81); }, "\x81"},
        {"int16", [](FStreamer& s) { return s.writeInt16(-2); }, "\xFE\xFF"},
        {"uint16", [](FStreamer& s) { return s.writeUInt16(0x0102); }, "\x02\x01"},
        {"int32", [](FStreamer& s) { return s.writeInt32(258); }, std::string("\x02\x01\0\0", 4)},
        {"uint32", [](FStreamer& s) { return s.writeUInt32(0x01020304u); }, "\x04\x03\x02\x01"},
        {"int64", [](FStreamer& s) { return s.writeInt64(-2); }, "\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF"},
        {"uint64", [](FStreamer& s) { return s.writeUInt64(0x0102030405060708ull); },
         "\x08\x07\x06\x05\x04\x03\x02\x01"},
        {"float", [](FStreamer& s) { return s.writeFloat(1.0f); }, std::string("\0\0\x80\x3F", 4)},
        {"double", [](FStreamer& s) { return s.writeDouble(-2.0); }, std::string("\0\0\0\0\0\0\0\xC0", 8)},
        {"bool", [](FStreamer& s) { return s.writeBool(true); }, std::string("\x01\0", 2)},
    };
    for (const Case& c : cases) {
        for (uint16 order : {0, 1}) {
            auto stream = cmNew<FMemoryStream>();
            stream->byteOrder = order;
            EXPECT_TRUE(c.writeIt(*stream)) << c.what;
            // Order 1 is the exact reverse of order 0: 0x01020304 is stored as 04 03 02 01 with
            // order 0 and as 01 02 03 04 with order 1.
            std::string expected = c.little;
            if (order)
                expected.assign(c.little.rbegin(), c.little.rend());
            EXPECT_EQ(contentsOf(*stream), expected) << c.what << " order " << order;
        }
    }
}

TEST(FStreamer, RoundTripOfEveryTypeInBothByteOrders)
{
    for (uint16 order : {0, 1}) {
        auto stream = cmNew<FMemoryStream>();
        stream->byteOrder = order;
        EXPECT_TRUE(stream->writeInt8(-128));
        EXPECT_TRUE(stream->writeUInt8(255));
        EXPECT_TRUE(stream->writeInt16(-32768));
        EXPECT_TRUE(stream->writeUInt16(65535));
        EXPECT_TRUE(stream->writeInt32(std::numeric_limits<int32>::min()));
        EXPECT_TRUE(stream->writeUInt32(0xDEADBEEFu));
        EXPECT_TRUE(stream->writeInt64(std::numeric_limits<int64>::min() + 7));
        EXPECT_TRUE(stream->writeUInt64(0xFEDCBA9876543210ull));
        EXPECT_TRUE(stream->writeFloat(-3.5e-20f));
        EXPECT_TRUE(stream->writeDouble(6.02214076e23));
        EXPECT_TRUE(stream->writeDouble(std::numeric_limits<double>::infinity()));
        EXPECT_TRUE(stream->writeBool(false));
        EXPECT_TRUE(stream->writeBool(true));
        // The widths add up to 54 bytes. Values are stored without tags or padding, so the reads
        // below must follow the same sequence of types.
        EXPECT_EQ(stream->getSize(), 1 + 1 + 2 + 2 + 4 + 4 + 8 + 8 + 4 + 8 + 8 + 2 + 2);

        stream->rewind();
        int8 i8 = 0;
        uint8 u8 = 0;
        int16 i16 = 0;
        uint16 u16 = 0;
        int32 i32 = 0;
        uint32 u32 = 0;
        int64 i64 = 0;
        uint64 u64 = 0;
        float f = 0;
        double d = 0, inf = 0;
        // Both booleans start as the opposite of what was stored, so a read that leaves them alone
        // is noticed.
        bool b1 = true, b2 = false;
        // The chain stops at the first failed read, and the values after it would keep their start
        // values.
        EXPECT_TRUE(stream->readInt8(&i8) && stream->readUInt8(&u8) && stream->readInt16(&i16) &&
                    stream->readUInt16(&u16) && stream->readInt32(&i32) && stream->readUInt32(&u32) &&
                    stream->readInt64(&i64) && stream->readUInt64(&u64) && stream->readFloat(&f) &&
                    stream->readDouble(&d) && stream->readDouble(&inf) && stream->readBool(&b1) &&
                    stream->readBool(&b2));
        EXPECT_EQ(i8, -128);
        EXPECT_EQ(u8, 255);
        EXPECT_EQ(i16, -32768);
        EXPECT_EQ(u16, 65535);
        EXPECT_EQ(i32, std::numeric_limits<int32>::min());
        EXPECT_EQ(u32, 0xDEADBEEFu);
        EXPECT_EQ(i64, std::numeric_limits<int64>::min() + 7);
        EXPECT_EQ(u64, 0xFEDCBA9876543210ull);
        // Exact comparison is right here, since the bits are carried over and nothing is
        // calculated.
        EXPECT_EQ(f, -3.5e-20f);
        EXPECT_EQ(d, 6.02214076e23);
        EXPECT_TRUE(std::isinf(inf));
        EXPECT_FALSE(b1);
        EXPECT_TRUE(b2);
        EXPECT_EQ(stream->getFailedTransfers(), 0u);
    }
}

// A failed read sets wider numbers and booleans to zero or false, but leaves an 8-bit value as it
// was. Callers that ignore the result therefore see different leftovers depending on the width.
TEST(FStreamer, FailedReadsLeaveTheDocumentedValues)
{
    auto stream = cmNew<FMemoryStream>();
    fill(*stream, std::string("\x07", 1));
    int8 i8 = 5;
    double d = 1.5;
    int32 i32 = 9;
    bool b = true;
    EXPECT_FALSE(stream->readDouble(&d)); // a 1-byte stream holds no double
    EXPECT_EQ(d, 0.0);
    // The failed read may have consumed the single byte, so the position is reset to let the next
    // read start with one byte again.
    stream->rewind();
    EXPECT_FALSE(stream->readInt32(&i32));
    EXPECT_EQ(i32, 0);
    stream->seek(0, 2);
    EXPECT_FALSE(stream->readInt8(&i8));
    EXPECT_EQ(i8, 5); // 8-bit reads leave the value
    EXPECT_FALSE(stream->readBool(&b));
    EXPECT_FALSE(b);
    // The double, the 32-bit, the 8-bit and the boolean read each count once.
    EXPECT_EQ(stream->getFailedTransfers(), 4u);
}

TEST(FStreamer, AnyNonZeroBooleanReadsAsTrue)
{
    auto stream = cmNew<FMemoryStream>();
    // With order 0 these bytes form 0x0200. Its low byte is zero, so a reader that looked at the
    // first byte alone would answer false.
    fill(*stream, std::string("\0\x02", 2));
    bool b = false;
    EXPECT_TRUE(stream->readBool(&b));
    EXPECT_TRUE(b);
}

TEST(FStreamer, Arrays)
{
    auto stream = cmNew<FMemoryStream>();
    stream->byteOrder = 1;
    // A count of zero or below succeeds and writes nothing, and the null pointer is not a problem
    // then.
    EXPECT_TRUE(stream->writeInt32Array(nullptr, 0));
    EXPECT_TRUE(stream->writeInt32Array(nullptr, -3));
    EXPECT_EQ(stream->getSize(), 0);

    const double doubles[] = {1.25, -0.5, 1e300};
    const uint16 words[] = {1, 0xFFFF};
    EXPECT_TRUE(stream->writeDoubleArray(doubles, 3));
    EXPECT_TRUE(stream->writeUInt16Array(words, 2));
    EXPECT_EQ(stream->getSize(), 3 * 8 + 2 * 2); // no count, no padding
    stream->rewind();
    double d[3] = {};
    uint16 w[2] = {};
    EXPECT_TRUE(stream->readDoubleArray(d, 3));
    EXPECT_TRUE(stream->readUInt16Array(w, 2));
    EXPECT_EQ(std::memcmp(d, doubles, sizeof d), 0);
    EXPECT_EQ(w[1], 0xFFFF);

    // Three elements over six bytes: the first read, the second failed (0), the third untouched.
    fill(*stream, std::string("\x01\0\0\0\x02\0", 6));
    // The bytes above have the low byte first, while the stream was still set to order 1.
    stream->byteOrder = 0;
    int32 values[3] = {-1, -1, -1};
    EXPECT_FALSE(stream->readInt32Array(values, 3));
    EXPECT_EQ(values[0], 1);
    // The second element has two of its four bytes. Array reads stop at the first failure, so the
    // third keeps its -1.
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], -1);
}

TEST(FStreamer, WriteThatComesShortIsReported)
{
    auto stream = cmNew<streamtest::LimitedStream>(6);
    EXPECT_TRUE(stream->writeInt32(1));
    // Four of the six bytes are taken by the first value, so this one finds room for half of
    // itself.
    EXPECT_FALSE(stream->writeInt32(2)); // only two bytes fit
    EXPECT_EQ(stream->getFailedTransfers(), 1u);
    const int64 pair[] = {1, 2};
    EXPECT_FALSE(stream->writeInt64Array(pair, 2));
    // The count rises by one, not two: the array write gives up after its first failed element.
    EXPECT_EQ(stream->getFailedTransfers(), 2u);
}
