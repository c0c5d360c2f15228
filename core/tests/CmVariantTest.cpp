#include "core/CmVariant.h"
#include "core/tests/TimeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

TEST(CmVariant, ConstructionAndKinds)
{
    CmVariant empty;
    EXPECT_EQ(empty.getType(), kVariantEmpty);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.getInt(), 0);

    CmVariant negative(-5);
    EXPECT_EQ(negative.getType(), kVariantInt);
    EXPECT_EQ(negative.getInt(), int64(-5)); // sign-extended

    CmVariant number(2.5);
    EXPECT_EQ(number.getType(), kVariantDouble);
    EXPECT_EQ(number.getDouble(), 2.5);

    char text[] = "borrowed";
    CmVariant borrowed(text);
    EXPECT_EQ(borrowed.getType(), kVariantText);
    EXPECT_EQ(borrowed.getText(), text);

    EXPECT_EQ(CmVariant::classRecord.getInstanceSize(), 24);
    auto created = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject("CmVariant"));
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->isTypeOf("CmVariant"));
    EXPECT_TRUE(cmCast<CmVariant>(created.get())->isEmpty());
}

TEST(CmVariant, TextOwnership)
{
    char text[] = "original";
    CmVariant borrowed(text);

    // A copy of a borrowed text owns a copy of its own; destroying it leaves the original alone.
    {
        CmVariant copy(borrowed);
        EXPECT_EQ(copy.getType(), kVariantText | kVariantOwned);
        EXPECT_NE(copy.getText(), text);
        EXPECT_STREQ(copy.getText(), "original");
        auto cloned = CmRef<CmObject>::adopt(copy.clone());
        EXPECT_EQ(cmCast<CmVariant>(cloned.get())->getType(), kVariantText | kVariantOwned);
    }
    EXPECT_STREQ(text, "original");
    EXPECT_EQ(borrowed.getText(), text);

    CmVariant variant;
    variant.setString(text, false);
    EXPECT_EQ(variant.getType(), kVariantText);
    EXPECT_EQ(variant.getText(), text);
    variant.makeOwnCopy();
    EXPECT_EQ(variant.getType(), kVariantText | kVariantOwned);
    EXPECT_NE(variant.getText(), text);
    const char* owned = variant.getText();
    variant.makeOwnCopy(); // already owned: nothing changes
    EXPECT_EQ(variant.getText(), owned);

    variant.setString(text, true);
    EXPECT_EQ(variant.getType(), kVariantText | kVariantOwned);
    EXPECT_STREQ(variant.getText(), "original");
    variant.setString(nullptr, true); // nothing to copy
    EXPECT_EQ(variant.getType(), kVariantText);
    EXPECT_EQ(variant.getText(), nullptr);
    variant.makeOwnCopy();
    EXPECT_EQ(variant.getType(), kVariantText);

    // Copying a null text keeps it null and borrowed.
    CmVariant nullCopy(variant);
    EXPECT_EQ(nullCopy.getType(), kVariantText);
    EXPECT_EQ(nullCopy.getText(), nullptr);

    variant.setString(text, false);
    variant.setOwned(true);
    EXPECT_EQ(variant.getType(), kVariantText | kVariantOwned);
    variant.setOwned(false); // the text stays the caller's
    EXPECT_EQ(variant.getType(), kVariantText);
    variant.clear();
    EXPECT_TRUE(variant.isEmpty());
    EXPECT_STREQ(text, "original");

    // Assignment onto itself keeps the value.
    CmVariant self("x");
    self.makeOwnCopy();
    self = self;
    EXPECT_STREQ(self.getText(), "x");
}

TEST(CmVariant, Conversions)
{
    const struct
    {
        CmVariant value;
        int64 asInt;
        double asDouble;
    } cases[] = {
        {CmVariant(7), 7, 7.0},
        {CmVariant(-2.7), -2, -2.7},
        {CmVariant(2.9), 2, 2.9},
        {CmVariant("12abc"), 12, 12.0},
        {CmVariant("abc"), 0, 0.0},
        {CmVariant(" 42"), 42, 42.0},
        {CmVariant("2.5x"), 2, 2.5},
        {CmVariant("-9223372036854775808"), std::numeric_limits<int64>::min(), -9223372036854775808.0},
        {CmVariant(static_cast<const char*>(nullptr)), 0, 0.0},
        {CmVariant(1e30), std::numeric_limits<int64>::max(), 1e30},
        {CmVariant(), 0, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.toInt64(), c.asInt) << c.value.getType();
        EXPECT_EQ(c.value.toDouble(), c.asDouble) << c.value.getType();
    }
    EXPECT_EQ(CmVariant(std::nan("")).toInt64(), 0);
}

TEST(CmVariant, TextForms)
{
    const struct
    {
        CmVariant value;
        const char* text;
    } cases[] = {
        {CmVariant(2.0 / 3.0), "0.67"}, {CmVariant(-5), "-5"},       {CmVariant(2.5), "2.50"},
        {CmVariant("as is"), "as is"},  {CmVariant(-1e-9), "-0.00"}, {CmVariant(static_cast<const char*>(nullptr)), ""},
    };
    for (const auto& c : cases) {
        CmCString out("old");
        EXPECT_TRUE(c.value.toString(out));
        EXPECT_STREQ(out.text(), c.text);
    }
    CmCString out("unchanged");
    EXPECT_FALSE(CmVariant().toString(out));
    EXPECT_STREQ(out.text(), "unchanged");
}

TEST(CmVariant, ValueEquality)
{
    const struct
    {
        CmVariant a, b;
        bool equal;
    } cases[] = {
        {CmVariant(1), CmVariant("1.0"), true},
        {CmVariant(2), CmVariant(2.0), true},
        {CmVariant("2"), CmVariant(2), true},
        {CmVariant(), CmVariant(), true},
        {CmVariant(), CmVariant(0), false},
        {CmVariant(0), CmVariant(), false},
        {CmVariant("a"), CmVariant("a"), true},
        {CmVariant("a"), CmVariant("A"), false},
        {CmVariant(static_cast<const char*>(nullptr)), CmVariant(""), true},
        {CmVariant(static_cast<const char*>(nullptr)), CmVariant(static_cast<const char*>(nullptr)), true},
        {CmVariant(static_cast<const char*>(nullptr)), CmVariant("x"), false},
        {CmVariant("abc"), CmVariant(0), true}, // not a number reads as 0
        {CmVariant(std::nan("")), CmVariant(std::nan("")), false},
        {CmVariant(3), CmVariant(4), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.equalsValue(c.b), c.equal) << c.a.getType() << " " << c.b.getType();
        EXPECT_EQ(c.a.isEqual(&c.b), c.equal);
    }
    CmVariant v(1);
    CmObject plain;
    EXPECT_FALSE(v.isEqual(&plain));
    EXPECT_TRUE(v.isEqual(&v));
    EXPECT_FALSE(v.isEqual(nullptr));
}

TEST(CmVariant, ValueOrder)
{
    const struct
    {
        CmVariant a, b;
        int32 order;
    } cases[] = {
        {CmVariant("a"), CmVariant("B"), 1}, // bytes, case-sensitive
        {CmVariant("b"), CmVariant(3), -1},  // 0.0 against 3.0
        {CmVariant(3), CmVariant("b"), 1},
        {CmVariant(2), CmVariant(2.0), 0},
        {CmVariant("abc"), CmVariant("abd"), -1},
        {CmVariant("\xE9"), CmVariant("z"), 1}, // unsigned bytes
        {CmVariant(), CmVariant(1), -1},
        {CmVariant(), CmVariant(), 0},
        {CmVariant(static_cast<const char*>(nullptr)), CmVariant("5"), -1},
        {CmVariant(std::nan("")), CmVariant(1), -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.compareValue(c.b), c.order) << c.a.getType() << " " << c.b.getType();
        EXPECT_EQ(c.a.compare(&c.b), c.order);
    }
}

TEST(CmVariant, TypedValues)
{
    FTypedValue typed;
    typed.setInt(-1234567890123ll);
    CmVariant v;
    v.assign(typed);
    EXPECT_EQ(v.getType(), kVariantInt);
    EXPECT_EQ(v.getInt(), -1234567890123ll);

    typed.setFloat(0.25);
    v.assign(typed);
    EXPECT_EQ(v.getType(), kVariantDouble);
    EXPECT_EQ(v.getDouble(), 0.25);

    char text[] = "component text";
    typed.setText(text);
    v.assign(typed);
    EXPECT_EQ(v.getType(), kVariantText | kVariantOwned);
    EXPECT_NE(v.getText(), text);
    EXPECT_STREQ(v.getText(), text);

    typed.clear();
    v.assign(typed);
    EXPECT_TRUE(v.isEmpty());
    EXPECT_EQ(v.getInt(), 0);

    // Back to typed values: texts are lent, not copied.
    FTypedValue out;
    CmVariant(7).storeIn(out);
    EXPECT_EQ(out.getType(), FTypedValue::kInt);
    EXPECT_EQ(out.getInt(), 7);
    CmVariant(1.5).storeIn(out);
    EXPECT_EQ(out.getType(), FTypedValue::kFloat);
    EXPECT_EQ(out.getFloat(), 1.5);
    CmVariant lent(text);
    FTypedValue textValue = lent.toTypedValue();
    EXPECT_EQ(textValue.getType(), FTypedValue::kText);
    EXPECT_EQ(textValue.getText(), text);
    lent.storeIn(out);
    EXPECT_EQ(out.getType(), FTypedValue::kText);
    EXPECT_EQ(out.getText(), text);
    CmVariant().storeIn(out);
    EXPECT_EQ(out.getType(), FTypedValue::kEmpty);
}
