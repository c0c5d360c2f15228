// Sample-format conversion: the type table, the float-to-integer rule with clipping and truncation, the
// containers and the byte order, one row per case; the vector paths against the one-sample rule.
#include "engine/drex/DrexChannel.h"
#include "engine/drex/DrexHost.h"
#include "engine/drex/DrexInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

struct FormatRow {
    int32 type;
    // The container is the size of one stored sample in bits; the shift moves the 32-bit integer
    // right so that only the significant bits remain in it.
    int32 containerBits, shift;
    uint8 isFloat, bigEndian;
};

TEST(DrexSampleFormat, TypeTableGivesTheFormatFields)
{
    // A shift is 32 minus the number of significant bits: 18 bits in 32 give 14. The little-endian
    // types have the numbers of the big-endian ones plus 16, and their rows differ in the last
    // column only.
    const FormatRow rows[] = {
        {0, 16, 0, 0, 1},   {1, 24, 0, 0, 1},   {2, 32, 0, 0, 1},   {3, 32, 0, 1, 1},
        {8, 32, 16, 0, 1},  {9, 32, 14, 0, 1},  {10, 32, 12, 0, 1}, {11, 32, 8, 0, 1},
        {16, 16, 0, 0, 0},  {17, 24, 0, 0, 0},  {18, 32, 0, 0, 0},  {19, 32, 0, 1, 0},
        {24, 32, 16, 0, 0}, {25, 32, 14, 0, 0}, {26, 32, 12, 0, 0}, {27, 32, 8, 0, 0}};
    for (const FormatRow& row : rows) {
        SCOPED_TRACE(row.type);
        DrexChannel channel = {};
        // The odd starting value shows that the set-up writes the shift for the types without one
        // too, where a leftover would spoil each sample.
        channel.shift = 99;
        EXPECT_TRUE(DrexHost::setupSampleType(channel, row.type));
        EXPECT_EQ(row.containerBits, channel.containerBits);
        EXPECT_EQ(row.shift, channel.shift);
        EXPECT_EQ(row.isFloat, channel.isFloat);
        EXPECT_EQ(row.bigEndian, channel.bigEndian);
        EXPECT_EQ(1, channel.supported);
    }
}

TEST(DrexSampleFormat, UnsupportedTypesAreMarkedAndCleared)
{
    // These are all the numbers between 0 and 29 that the table above leaves out, and one value
    // beyond either end.
    const int32 types[] = {4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22, 23, 28, 29, 100, -1};
    for (int32 type : types) {
        SCOPED_TRACE(type);
        DrexChannel channel = {};
        // Starting from a big-endian float sets three of the flags, so the zeros below must come
        // from the refusal itself and not from the empty struct.
        ASSERT_TRUE(DrexHost::setupSampleType(channel, kDrexFloat32BE));
        EXPECT_FALSE(DrexHost::setupSampleType(channel, type));
        EXPECT_EQ(0, channel.shift);
        EXPECT_EQ(0, channel.isFloat);
        EXPECT_EQ(0, channel.bigEndian);
        EXPECT_EQ(0, channel.supported);
    }
}

// The bytes one sample gives in a type.
std::vector<uint8> convertOne(int32 type, float sample)
{
    DrexChannel channel = {};
    // The check is EXPECT because ASSERT can only be used in functions that return nothing.
    EXPECT_TRUE(DrexHost::setupSampleType(channel, type));
    float work[1] = {sample};
    // The fill shows up in the result if the conversion leaves a byte of the container unwritten;
    // zeros could pass for silence.
    std::vector<uint8> out((size_t)drexSampleBytes(channel), 0xCD);
    drexConvertSamples(channel, work, out.data(), 1);
    return out;
}

// The four helpers spell out the bytes in memory order without relying on the byte order of the
// machine: le32(0x3E800000) is 00 00 80 3E and be32 of it is 3E 80 00 00.
std::vector<uint8> le32(uint32 v) { return {(uint8)v, (uint8)(v >> 8), (uint8)(v >> 16), (uint8)(v >> 24)}; }
std::vector<uint8> be32(uint32 v) { return {(uint8)(v >> 24), (uint8)(v >> 16), (uint8)(v >> 8), (uint8)v}; }
std::vector<uint8> le16(uint16 v) { return {(uint8)v, (uint8)(v >> 8)}; }
std::vector<uint8> be16(uint16 v) { return {(uint8)(v >> 8), (uint8)v}; }

TEST(DrexSampleFormat, SamplesBecomeTheDriversBytes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The narrower integers keep the upper bits of the 32-bit result, so negative values round
    // down and not toward zero. -1.0e-9 becomes -2, or FFFFFFFE, whose upper half is FFFF, that is
    // -1. Likewise -1.0 becomes 80000001, which gives 8000 in 16 bits and FF800000 after a shift
    // by 8.
    struct Row {
        const char* name;
        int32 type;
        float sample;
        std::vector<uint8> bytes;
    };
    // Integers are clipped to the range from -1 to 1, multiplied by 2147483647 and truncated. 0.5
    // gives 1073741823.5 and so 3FFFFFFF; -1.0 gives -2147483647, so the lowest 32-bit value does
    // not occur. One part in 2147483648 lands just under 1 and becomes 0.
    const Row rows[] = {
        // 32-bit integers: full scale, just over, far over, truncation toward zero.
        {"int32 full scale", kDrexInt32LE, 1.0f, le32(0x7FFFFFFF)},
        {"int32 over", kDrexInt32LE, 1.5f, le32(0x7FFFFFFF)},
        {"int32 just over", kDrexInt32LE, 1.0000001f, le32(0x7FFFFFFF)},
        {"int32 negative full scale", kDrexInt32LE, -1.0f, le32((uint32)-2147483647)},
        {"int32 negative over", kDrexInt32LE, -1.5f, le32((uint32)-2147483647)},
        {"int32 infinity", kDrexInt32LE, inf, le32(0x7FFFFFFF)},
        {"int32 negative infinity", kDrexInt32LE, -inf, le32((uint32)-2147483647)},
        {"int32 half", kDrexInt32LE, 0.5f, le32(0x3FFFFFFF)},
        {"int32 negative half", kDrexInt32LE, -0.5f, le32((uint32)-0x3FFFFFFF)},
        {"int32 zero", kDrexInt32LE, 0.0f, le32(0)},
        {"int32 negative zero", kDrexInt32LE, -0.0f, le32(0)},
        {"int32 smallest step", kDrexInt32LE, 1.0f / 2147483648.0f, le32(0)},
        {"int32 NaN is silence", kDrexInt32LE, nan, le32(0)},
        {"int32 big-endian", kDrexInt32BE, 0.5f, be32(0x3FFFFFFF)},
        // 16-bit: the upper half of the integer.
        {"int16 half", kDrexInt16LE, 0.5f, le16(0x3FFF)},
        {"int16 full scale", kDrexInt16LE, 1.0f, le16(0x7FFF)},
        {"int16 negative full scale", kDrexInt16LE, -1.0f, le16(0x8000)},
        {"int16 negative half", kDrexInt16LE, -0.5f, le16(0xC000)},
        {"int16 tiny negative", kDrexInt16LE, -1.0e-9f, le16(0xFFFF)},
        {"int16 NaN", kDrexInt16LE, nan, le16(0)},
        {"int16 big-endian", kDrexInt16BE, 0.5f, be16(0x3FFF)},
        // 24-bit: bits 8 to 31, three bytes.
        {"int24 half", kDrexInt24LE, 0.5f, {0xFF, 0xFF, 0x3F}},
        {"int24 half big-endian", kDrexInt24BE, 0.5f, {0x3F, 0xFF, 0xFF}},
        {"int24 full scale", kDrexInt24LE, 2.0f, {0xFF, 0xFF, 0x7F}},
        {"int24 negative full scale", kDrexInt24LE, -1.0f, {0x00, 0x00, 0x80}},
        {"int24 NaN", kDrexInt24LE, nan, {0, 0, 0}},
        // Significant bits in 32: arithmetic shift right.
        {"in32/16 half", kDrexIn32_16LE, 0.5f, le32(0x00003FFF)},
        {"in32/18 half", kDrexIn32_18LE, 0.5f, le32(0x0000FFFF)},
        {"in32/20 half", kDrexIn32_20LE, 0.5f, le32(0x0003FFFF)},
        {"in32/24 half", kDrexIn32_24LE, 0.5f, le32(0x003FFFFF)},
        {"in32/24 negative full scale", kDrexIn32_24LE, -1.0f, le32(0xFF800000)},
        {"in32/16 negative full scale", kDrexIn32_16LE, -1.0f, le32(0xFFFF8000)},
        {"in32/24 big-endian", kDrexIn32_24BE, 0.5f, be32(0x003FFFFF)},
        // Floats pass unchanged (also out of range), reversed for big-endian.
        {"float", kDrexFloat32LE, 0.25f, le32(0x3E800000)},
        {"float over", kDrexFloat32LE, 1.5f, le32(0x3FC00000)},
        {"float big-endian", kDrexFloat32BE, 0.25f, be32(0x3E800000)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.bytes, convertOne(row.type, row.sample));
    }
}

// The vector path and the tail take the same rule: a block of every length up to 20 against the
// one-sample conversion of each of its samples.
TEST(DrexSampleFormat, BlocksMatchSampleBySampleConversion)
{
    // The values mix ordinary samples with clipped ones, a NaN and one too small for most
    // containers, so that the special cases stand next to normal samples within one vector.
    const float pattern[] = {0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 1.25f, -3.0f, 0.123456f, -0.987654f,
                             std::numeric_limits<float>::quiet_NaN(), 3.0e-10f, -0.75f};
    const int32 types[] = {kDrexInt16LE, kDrexInt16BE, kDrexInt24LE, kDrexInt24BE, kDrexInt32LE, kDrexInt32BE,
                           kDrexIn32_16LE, kDrexIn32_18BE, kDrexIn32_20LE, kDrexIn32_24LE, kDrexFloat32LE};
    for (int32 type : types)
        for (int32 frames = 1; frames <= 20; ++frames) {
            SCOPED_TRACE(testing::Message() << "type " << type << " frames " << frames);
            std::vector<float> work(frames);
            std::vector<uint8> expected;
            for (int32 i = 0; i < frames; ++i) {
                // 7 and 12 have no common factor, so twelve samples in a row use each pattern
                // value once. The order begins 0, 7, 2, 9, which puts the NaN at index 3, among
                // the first four samples.
                work[i] = pattern[(i * 7) % 12];
                const std::vector<uint8> one = convertOne(type, work[i]);
                expected.insert(expected.end(), one.begin(), one.end());
            }
            DrexChannel channel = {};
            DrexHost::setupSampleType(channel, type);
            // The four extra bytes are a guard: a vector store that runs over the end of a short
            // tail would change them.
            std::vector<uint8> out(expected.size() + 4, 0xEE);
            drexConvertSamples(channel, work.data(), out.data(), frames);
            EXPECT_EQ(expected, std::vector<uint8>(out.begin(), out.begin() + expected.size()));
            EXPECT_EQ(std::vector<uint8>(4, 0xEE), std::vector<uint8>(out.end() - 4, out.end())) << "wrote past the block";
        }
}

// The samples where the conversion rule turns: zeros, full scale and just inside and outside it, the
// smallest steps of each container, the integer boundaries of 16 and 24 bits and their neighbours,
// denormals, infinities and NaNs of both signs.
std::vector<float> edgeSamples()
{
    std::vector<float> base = {0.0f, 1.0f, 2.0f, 1.0e30f, std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                               1.0f / 2147483648.0f, 1.0f / 65536.0f, 1.0f / 256.0f, 0.5f, 0.25f};
    // These are steps of the 16-bit range and the next line's are steps of the 24-bit range.
    // Dividing by a power of two is exact, so the values lie right on the boundaries.
    for (int32 k : {1, 2, 3, 255, 256, 257, 4095, 16383, 16384, 32767})
        base.push_back((float)k / 32768.0f);
    for (int32 k : {1, 3, 127, 128, 65535, 65536, 4194303, 8388607})
        base.push_back((float)k / 8388608.0f);
    // Each base value goes in with its neighbours on either side and with both signs. The upward
    // step aims at 4.0, so for 1.0e30 and infinity both neighbours lie below the value.
    std::vector<float> out;
    for (float b : base)
        for (float v : {b, std::nextafter(b, 0.0f), std::nextafter(b, 4.0f)})
            for (float signed_ : {v, -v})
                out.push_back(signed_);
    // The NaNs are given as bits, two quiet and two signalling, because arithmetic would not
    // produce these exact patterns. Copying the bytes keeps the pattern without an invalid pointer
    // cast.
    const uint32 nans[] = {0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0xFFBFFFFFu};
    for (uint32 bits : nans) {
        float nan;
        memcpy(&nan, &bits, 4);
        out.push_back(nan);
    }
    return out;
}

// The vector loops give the bytes of the one-sample rule for every format: the edge samples in every
// position of a vector, then random bit patterns and random samples around full scale, in blocks whose
// lengths leave every kind of tail.
TEST(DrexSampleFormat, VectorPathsGiveTheBytesOfTheScalarRule)
{
    std::vector<float> samples;
    const std::vector<float> edges = edgeSamples();
    // There are 30 base values, each with 3 variants and 2 signs, plus 4 NaNs: 184 edges, a
    // multiple of 8. Only the padding moves them, by 0, 1, 3, 6, 10, 15, 21 and 28 in total, which
    // modulo 8 gives all eight offsets once. An edge list of another length can lose this
    // property.
    for (int32 shift = 0; shift < 8; ++shift) {  // each edge once in every lane of both 4- and 8-sample steps
        samples.insert(samples.end(), (size_t)shift, 0.25f);
        samples.insert(samples.end(), edges.begin(), edges.end());
    }
    // The fixed seed makes each run use the same samples, so a failure can be repeated. It must
    // not be zero, since this generator would then return nothing but zeros.
    uint32 seed = 0x2545F491u;
    auto next = [&seed]() {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    for (int32 i = 0; i < 20000; ++i) {
        const uint32 bits = next();
        float any;
        memcpy(&any, &bits, 4);
        samples.push_back(any);
        // The integer covers -1 up to just under 1, and the factor widens that to about 1.0625
        // either way, so roughly one sample in 17 lies beyond full scale and is clipped.
        samples.push_back((float)((double)(int32)next() / 2147483648.0 * 1.0625));
    }
    const int32 types[] = {kDrexInt16LE, kDrexInt16BE,   kDrexInt24LE,   kDrexInt24BE,   kDrexInt32LE,
                           kDrexInt32BE, kDrexIn32_16LE, kDrexIn32_18BE, kDrexIn32_20LE, kDrexIn32_24BE,
                           kDrexIn32_24LE, kDrexFloat32LE, kDrexFloat32BE};
    const int32 lengths[] = {1, 4, 5, 7, 8, 9, 13, 64, 1021};
    for (int32 type : types) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        DrexChannel channel = {};
        ASSERT_TRUE(drexSetupSampleType(channel, type));
        const size_t size = (size_t)drexSampleBytes(channel);
        size_t at = 0;
        for (int32 n = 0; at < samples.size(); ++n) {
            // The lengths repeat until the samples run out, and the last block is cut to what is
            // left. With 41500 samples, 36 rounds of 1132 and eight more blocks leave 637 for the
            // final one instead of 1021.
            const int32 frames = (int32)std::min<size_t>((size_t)lengths[n % 9], samples.size() - at);
            // Both outputs start from the same fill and have 8 spare bytes behind the block, the
            // guard checked after the comparison.
            std::vector<uint8> vector(size * (size_t)frames + 8, 0xEE), scalar(vector.size(), 0xEE);
            drexConvertSamples(channel, &samples[at], vector.data(), frames);
            drexConvertSamplesScalar(channel, &samples[at], scalar.data(), frames);
            // The samples are compared as bytes because a NaN in the float formats would not equal
            // itself as a number, and one by one so that a failure names the value and its
            // position.
            for (int32 i = 0; i < frames; ++i)
                ASSERT_EQ(0, memcmp(&vector[size * i], &scalar[size * i], size))
                    << "sample " << samples[at + i] << " at " << i << " of " << frames;
            ASSERT_EQ(std::vector<uint8>(8, 0xEE), std::vector<uint8>(vector.end() - 8, vector.end()))
                << "wrote past the block of " << frames;
            // The start moves on by the block just converted, so the blocks begin at changing
            // offsets into the samples.
            at += (size_t)frames;
        }
    }
}

TEST(DrexSampleFormat, SwapSampleBytesBySize)
{
    struct Row {
        int32 size;
        std::vector<uint8> in, out;
    };
    // Sizes 2, 3 and 4 are reversed within each sample, while the order of the samples stays.
    // Sizes 1, 5 and 8 must leave the bytes as they are.
    const Row rows[] = {
        {2, {1, 2, 3, 4}, {2, 1, 4, 3}},
        {3, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}},
        {4, {1, 2, 3, 4, 5, 6, 7, 8}, {4, 3, 2, 1, 8, 7, 6, 5}},
        {1, {1, 2}, {1, 2}},
        {5, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        {8, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        std::vector<uint8> bytes = row.in;
        // The last argument counts samples, not bytes: six bytes of size 3 are two samples.
        swapSampleBytes(bytes.data(), row.size, (int32)bytes.size() / row.size);
        EXPECT_EQ(row.out, bytes);
    }
    std::vector<uint8> untouched = {1, 2, 3, 4};
    // A count of zero must touch nothing, even with a size that is normally swapped.
    swapSampleBytes(untouched.data(), 2, 0);
    EXPECT_EQ((std::vector<uint8>{1, 2, 3, 4}), untouched);
}

} // namespace
