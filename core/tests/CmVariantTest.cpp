/*
 * Checks CmVariant, which holds nothing, an integer, a double, a text or an object, together with
 * a flag that tells whether it owns the text or object. The tests set a value through
 * constructors, setters, typed values or attributes, then read type bits, addresses and reference
 * counts to see who owns what. Tables cover conversion, text form, equality and order, and there
 * the value functions must agree with isEqual and compare. Two helper classes make ownership
 * visible, one by counting references and the other by counting destructions.
 */
#include "core/CmVariant.h"
#include "core/CmClassRecord.h"
#include "core/CmDelegatingUnknown.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/tests/TimeTestSupport.h"
#include "persistence/attributes/FAttributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A component object that is no framework object: it answers only the base identifier.
class ForeignComponent : public FInterface
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (FUID::equal(iid, FInterface::iid.bytes())) {
            addRef();
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 CM_COMCALL addRef() override { return uint32(++count); }
    // Reaching 0 would free nothing, since the test keeps the component on its stack and reads
    // count afterwards.
    uint32 CM_COMCALL release() override { return uint32(--count); }
    int count = 1;
};

// An object that counts its destruction.
class VariantTestObject : public CmObject
{
    CM_CLASS_UNREGISTERED(VariantTestObject, CmObject)
public:
    explicit VariantTestObject(int* destroyed = nullptr) : destroyed(destroyed) {}
    // The copy shares the counter's address, so the end of a clone is counted too; the counter has
    // to outlive both objects.
    VariantTestObject(const VariantTestObject& other) : CmObject(other), destroyed(other.destroyed) {}
    ~VariantTestObject()
    {
        if (destroyed)
            ++*destroyed;
    }
    int* destroyed;
};

} // namespace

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

    // The instance size is pinned, so a layout change that alters it shows up here.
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
    // The address is kept because equal contents alone would not show that the second call makes
    // no new copy.
    const char* owned = variant.getText();
    variant.makeOwnCopy(); // already owned: nothing changes
    EXPECT_EQ(variant.getText(), owned);

    variant.setString(text, true);
    EXPECT_EQ(variant.getType(), kVariantText | kVariantOwned);
    EXPECT_STREQ(variant.getText(), "original");
    // The owned flag stays off for a null text even though a copy was asked for.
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
    // Here setOwned changes the flag and leaves the pointer alone. An owning variant frees its
    // text, and this one is a stack array, so the flag must be off again before clear or the
    // destructor runs.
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
    // Freeing the owned text before copying it would lose the value, because source and target are
    // one object.
    self = self;
    EXPECT_STREQ(self.getText(), "x");
}

TEST(CmVariant, Conversions)
{
    // Doubles lose their fraction towards zero, so -2.7 becomes -2, and a value past the int64
    // range stops at its limit, as 1e30 does. A text gives its leading number: "2.5x" reads as 2
    // and 2.5, "abc" as 0.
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
    // NaN stands outside the table because the loop compares doubles with ==, which is false for
    // NaN.
    EXPECT_EQ(CmVariant(std::nan("")).toInt64(), 0);
}

TEST(CmVariant, TextForms)
{
    // Doubles are rounded to two decimals, so 2/3 gives 0.67, and -1e-9 keeps its sign as -0.00.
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
    // Two texts are compared by their characters, with null equal to the empty text; a text beside
    // a number is read as a number, so 1 equals "1.0". An empty variant equals another empty one
    // but not 0, and NaN does not equal NaN.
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
    // The order is exactly -1, 0 or 1. Two texts go by byte values: 'a' is 97 and 'B' is 66, which
    // gives 1, and 0xE9 is 233, above 'z' at 122, where a signed char would make it negative.
    // Mixed kinds go by number, with an empty variant below 1 and NaN placed below 1 as well.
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
    // This number needs more than 32 bits, so a narrowing on the way would change it.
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
    // Copying an FTypedValue turns a lent text into an owned copy at another address, so these
    // checks also show that returning by value makes no such copy.
    FTypedValue textValue = lent.toTypedValue();
    EXPECT_EQ(textValue.getType(), FTypedValue::kText);
    EXPECT_EQ(textValue.getText(), text);
    lent.storeIn(out);
    EXPECT_EQ(out.getType(), FTypedValue::kText);
    EXPECT_EQ(out.getText(), text);
    CmVariant().storeIn(out);
    EXPECT_EQ(out.getType(), FTypedValue::kEmpty);
}

TEST(CmVariant, Objects)
{
    // A framework object behind an interface is held borrowed.
    int destroyed = 0;
    auto object = cmNew<VariantTestObject>(&destroyed);
    CmVariant v;
    v.setInterface(static_cast<FInterface*>(object.get()));
    EXPECT_EQ(v.getType(), kVariantObject);
    // The count stays 1, so it is object, not the variant, that keeps the instance alive.
    EXPECT_EQ(object->getRefCount(), 1);
    EXPECT_EQ(v.getObject("VariantTestObject"), object.get());
    EXPECT_EQ(v.getObject("CmObject"), object.get());
    EXPECT_EQ(v.getObject("CmString"), nullptr);
    CmCString out("kept");
    EXPECT_FALSE(v.toString(out)); // no text form
    EXPECT_STREQ(out.text(), "kept");

    // Copies clone the object and own the clone.
    {
        CmVariant copy(v);
        EXPECT_EQ(copy.getType(), kVariantObject | kVariantOwned);
        CmObject* clone = copy.getObject("VariantTestObject");
        ASSERT_NE(clone, nullptr);
        EXPECT_NE(clone, object.get());
        EXPECT_EQ(clone->getRefCount(), 1);
    }
    EXPECT_EQ(destroyed, 1); // the clone, released with the copy
    v.clear();
    EXPECT_EQ(object->getRefCount(), 1);

    // An owned object is released by clear.
    v.setInterface(static_cast<FInterface*>(object.get()));
    // The extra reference is the one the variant will own: the count goes to 2, and clear brings
    // it back to 1. Without it, clear would take the reference that object holds.
    object->incRef();
    v.setOwned(true);
    v.clear();
    EXPECT_EQ(object->getRefCount(), 1);
    EXPECT_EQ(destroyed, 1);

    // A foreign component is wrapped; the wrapper holds a reference on it.
    ForeignComponent foreign;
    v.setInterface(&foreign);
    EXPECT_EQ(v.getType(), kVariantObject | kVariantOwned);
    // One reference is the test's own and the other is the wrapper's. The variant owns the
    // wrapper, so clear ends it and the count returns to 1.
    EXPECT_EQ(foreign.count, 2);
    CmObject* wrapper = v.getObject("CmDelegatingUnknown");
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(static_cast<CmDelegatingUnknown*>(wrapper)->getComponent(), &foreign);
    v.clear();
    EXPECT_EQ(foreign.count, 1);

    // The same through a typed value.
    FTypedValue typed;
    typed.setObject(&foreign);
    v.assign(typed);
    EXPECT_NE(v.getObject("CmDelegatingUnknown"), nullptr);
    EXPECT_EQ(foreign.count, 2);
    FTypedValue back;
    v.storeIn(back);
    EXPECT_EQ(back.getType(), FTypedValue::kObject);
    // The typed value gets the wrapper, not the foreign component, and owns no reference on it.
    // Once v is cleared this pointer must not be used; the later storeIn replaces it.
    EXPECT_EQ(back.getObject(), static_cast<FInterface*>(v.getObject("CmObject")));
    v.clear();
    EXPECT_EQ(foreign.count, 1);

    // A null interface leaves a null object.
    v.setInterface(nullptr);
    EXPECT_EQ(v.getType(), kVariantObject);
    EXPECT_EQ(v.getObject("CmObject"), nullptr);
    EXPECT_FALSE(v.toString(out));
    v.storeIn(back);
    EXPECT_EQ(back.getType(), FTypedValue::kEmpty);
    // A null object is not even equal to itself, yet it orders as 0 against the number 0, so an
    // order of 0 does not imply equal values.
    EXPECT_FALSE(v.equalsValue(v));
    EXPECT_EQ(v.compareValue(CmVariant(0)), 0);
}

TEST(CmVariant, ObjectsByValue)
{
    auto a = cmNew<CmTime>(5u), b = cmNew<CmTime>(5u), c = cmNew<CmTime>(6u);
    CmVariant va, vb, vc;
    // This time goes in through a different interface from the other two, and the variant must
    // still find the same CmObject.
    va.setInterface(static_cast<CmTimeInterface*>(a.get()));
    vb.setInterface(static_cast<CmObject*>(b.get()));
    vc.setInterface(static_cast<CmObject*>(c.get()));
    EXPECT_EQ(va.getObject("CmTime"), static_cast<CmObject*>(a.get()));
    // Here a and b are separate objects made from 5, so equality comes from their values and not
    // their addresses.
    EXPECT_TRUE(va.equalsValue(vb));
    EXPECT_FALSE(va.equalsValue(vc));
    EXPECT_EQ(va.compareValue(vc), -1);
    EXPECT_EQ(vc.compareValue(va), 1);
    EXPECT_EQ(va.compareValue(vb), 0);
}

TEST(CmVariant, TextFormsOfObjects)
{
    auto string = cmNew<CmString>("string object");
    CmVariant v;
    v.setInterface(static_cast<CmObject*>(string.get()));
    CmCString out;
    EXPECT_TRUE(v.toString(out));
    EXPECT_STREQ(out.text(), "string object");

    // A time: its short date, a blank and its time without seconds.
    timetest::ZoneScope zone("CET-1CEST");
    timetest::LanguageScope english(kLanguageEnglish);
    auto time = cmNew<CmTime>(CmDate(1, 7, 2004), 13, 5, 9);
    v.setInterface(static_cast<CmObject*>(time.get()));
    EXPECT_TRUE(v.toString(out));
    // The date is 1 July, written month first in English; 13:05:09 becomes 1:05 PM and the 9
    // seconds are dropped.
    EXPECT_STREQ(out.text(), "7/1/2004 1:05 PM");
    timetest::LanguageScope german(findLanguageCode("de"));
    EXPECT_TRUE(v.toString(out));
    CmCString date, clock;
    // The expected German text is built from the date's and the time's own formats, so the test
    // fixes how they are joined and not the German pattern.
    CmDate(1, 7, 2004).format(date, 0);
    time->format(clock, false);
    EXPECT_EQ(std::string(out.text()), std::string(date.text()) + " " + clock.text());
}

TEST(CmVariant, AttributeForm)
{
    const struct
    {
        CmVariant value;
        const char* member;
    } cases[] = {
        {CmVariant(-7), "lValue"},
        {CmVariant(), "lValue"},
        {CmVariant(2.25), "fValue"},
        {CmVariant("text"), "str"},
    };
    for (const auto& c : cases) {
        CmVariant value(c.value);
        // Copying the table entry made its text owned. Borrowing it again lets the loop store the
        // borrowed form, and c outlives value, so the pointer stays valid.
        if (value.getKind() == kVariantText)
            value.setString(c.value.getText(), false);
        FAttributes attributes;
        EXPECT_TRUE(value.storeAttributes(attributes));
        // One member is the type and the other the value; an empty variant still writes lValue.
        EXPECT_EQ(attributes.countMembers(), 2);
        EXPECT_EQ(attributes.getInt64Value("type"), value.getType());
        EXPECT_TRUE(attributes.hasMember(c.member)) << c.member;

        // The preset 12345 would show through if a restore left the old value in place.
        CmVariant back(12345);
        EXPECT_TRUE(back.restoreAttributes(attributes));
        EXPECT_EQ(back.getKind(), value.getKind());
        EXPECT_TRUE(back.equalsValue(value)) << c.member;
    }

    // The text member refers to the variant's own characters.
    char text[] = "shared";
    CmVariant borrowed(text);
    FAttributes shared;
    borrowed.storeAttributes(shared);
    // The container keeps the caller's address, so the characters must stay in place for as long
    // as it is read.
    EXPECT_EQ(shared.getCString("str"), text);

    // A stored owned text (type 24) comes back as an owned copy.
    FAttributes ownedText;
    ownedText.setInt("type", 24);
    ownedText.setCString("str", "copied", true);
    CmVariant restored;
    EXPECT_TRUE(restored.restoreAttributes(ownedText));
    EXPECT_EQ(restored.getType(), kVariantText | kVariantOwned);
    EXPECT_STREQ(restored.getText(), "copied");
    EXPECT_NE(restored.getText(), ownedText.getCString("str"));

    // A null object writes only its type; an object is written without a reference of the container's.
    CmVariant nullObject;
    nullObject.setInterface(nullptr);
    FAttributes onlyType;
    nullObject.storeAttributes(onlyType);
    EXPECT_EQ(onlyType.countMembers(), 1);
    EXPECT_TRUE(restored.restoreAttributes(onlyType));
    EXPECT_EQ(restored.getType(), kVariantObject);
    EXPECT_EQ(restored.getObject("CmObject"), nullptr);

    auto time = cmNew<CmTime>(77u);
    CmVariant holder;
    holder.setInterface(static_cast<CmObject*>(time.get()));
    {
        FAttributes withObject;
        holder.storeAttributes(withObject);
        EXPECT_EQ(time->getRefCount(), 1);
        EXPECT_EQ(withObject.getMemberObject("obj"), static_cast<CmObject*>(time.get()));
        // Restoring takes a reference of the variant's own.
        EXPECT_TRUE(restored.restoreAttributes(withObject));
        EXPECT_EQ(restored.getType(), kVariantObject | kVariantOwned);
        EXPECT_EQ(restored.getObject("CmTime"), static_cast<CmObject*>(time.get()));
        EXPECT_EQ(time->getRefCount(), 2);
    }
    // The container is gone by now, and the object is still held by time and by the reference
    // taken on restore.
    restored.clear();
    EXPECT_EQ(time->getRefCount(), 1);

    // Without "type" nothing is restored, and the variant is empty.
    FAttributes empty;
    // Starting from 5 shows that a failed restore drops the old value instead of keeping it.
    CmVariant lost(5);
    EXPECT_FALSE(lost.restoreAttributes(empty));
    EXPECT_TRUE(lost.isEmpty());
}
