/*
 * Checks a 16-byte identifier in its forms: four 32-bit words, bytes in GUID order, plain and
 * braced text, and printed source text. One sample value is carried through the conversions and
 * back, so a wrong byte order shows up in either direction.
 */
#include "core/FUID.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// The first word is stored low byte first, so 9B3554AA becomes AA 54 35 9B. The second is split
// into two 16-bit halves, each low byte first: 04E9 and 4449 become E9 04 49 44. The last eight
// bytes keep their reading order.
const uint8 kSampleBytes[16] = {0xAA, 0x54, 0x35, 0x9B, 0xE9, 0x04, 0x49, 0x44,
                                0x90, 0x34, 0xD0, 0x5B, 0x61, 0xF4, 0x54, 0xF0};
FUID sample() { return FUID(0x9B3554AA, 0x04E94449, 0x9034D05B, 0x61F454F0); }
} // namespace

TEST(FUID, WordsGiveGuidByteOrder)
{
    FUID id = sample();
    EXPECT_EQ(std::memcmp(id.bytes(), kSampleBytes, 16), 0);
    EXPECT_EQ(id.getLong1(), 0x9B3554AAu);
    EXPECT_EQ(id.getLong2(), 0x04E94449u);
    EXPECT_EQ(id.getLong3(), 0x9034D05Bu);
    EXPECT_EQ(id.getLong4(), 0x61F454F0u);
    EXPECT_TRUE(id == FUID(kSampleBytes));
    EXPECT_TRUE(id.isValid());
    EXPECT_FALSE(FUID().isValid());
    EXPECT_FALSE(FUID(nullptr).isValid());
}

TEST(FUID, TextForms)
{
    FUID id = sample();
    // 32 digits and the closing zero; the registry form adds four hyphens and two braces, hence
    // 39.
    char text[33];
    id.toString(text);
    EXPECT_STREQ(text, "9B3554AA04E944499034D05B61F454F0");
    char reg[39];
    id.toRegistryString(reg);
    EXPECT_STREQ(reg, "{9B3554AA-04E9-4449-9034-D05B61F454F0}");

    FUID parsed;
    EXPECT_TRUE(parsed.fromString("9B3554AA04E944499034D05B61F454F0"));
    EXPECT_TRUE(parsed == id);
    FUID lower;
    EXPECT_TRUE(lower.fromString("9b3554aa04e944499034d05b61f454f0"));
    EXPECT_TRUE(lower == id);
    FUID braced;
    EXPECT_TRUE(braced.fromRegistryString(reg));
    EXPECT_TRUE(braced == id);

    // Wrong lengths leave the identifier unchanged.
    FUID unchanged = id;
    // No digits, 31 digits and 33 digits: only exactly 32 characters are accepted.
    for (const char* bad : {"", "9B3554AA04E944499034D05B61F454F", "9B3554AA04E944499034D05B61F454F00"})
        EXPECT_FALSE(unchanged.fromString(bad));
    EXPECT_FALSE(unchanged.fromString(nullptr));
    EXPECT_FALSE(unchanged.fromRegistryString("{9B3554AA-04E9-4449-9034-D05B61F454F}"));
    EXPECT_TRUE(unchanged == id);

    // Readers stop at the first non-digit of a field.
    FUID partial;
    // The length is right, so the text is accepted; the first field "12zz0000" is read as 0x12.
    EXPECT_TRUE(partial.fromString("12zz0000000000000000000000000000"));
    EXPECT_EQ(partial.getLong1(), 0x12u);

    char printed[128];
    id.print(printed, 2);
    EXPECT_STREQ(printed, "FUID (0x9B3554AA, 0x04E94449, 0x9034D05B, 0x61F454F0)");
    id.print(printed, 7);
    EXPECT_STREQ(printed, "DECLARE_CLASS_IID (Interface, 0x9B3554AA, 0x04E94449, 0x9034D05B, 0x61F454F0)");
}

TEST(FUID, GenerateMakesDistinctValidIdentifiers)
{
    FUID a, b;
    ASSERT_TRUE(a.generate());
    ASSERT_TRUE(b.generate());
    EXPECT_TRUE(a.isValid());
    EXPECT_FALSE(a == b);
}
