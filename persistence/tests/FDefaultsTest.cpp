/*
 * Exercises a named, versioned group of keyed values through its typed setters and getters, its
 * init setters, object ownership, cloning and its attribute form. Each test builds its own group
 * on the stack, so no keys carry over between tests. Values go in under a text key and come back
 * through a getter of the same or another type, which pins down the conversions as well as the
 * storage. The tests that hold counted objects also run under a leak check.
 */
#include <gtest/gtest.h>

#include "persistence/tests/FAttributeTestSupport.h"

#include "core/CmRef.h"
#include "core/CmString.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaults.h"

#include <cstring>

using attrtest::LeakCheck;

TEST(FDefaults, IntegersAreStoredSignExtendedAndNeverCutTo32Bits)
{
    FDefaults group("Group", 0);
    EXPECT_TRUE(group.isEmpty());
    // 99 is a marker: it must survive each refused read, which shows that a failed getInt leaves
    // the caller's variable untouched.
    int32 value = 99;
    EXPECT_FALSE(group.getInt("missing", &value));
    EXPECT_EQ(value, 99);
    EXPECT_EQ(group.getIntValue("missing"), 0);
    EXPECT_EQ(group.getInt64Value("missing"), 0);

    EXPECT_TRUE(group.setInt("negative", -5));
    int64 wide = 0;
    // Reading back at 64 bits exposes the sign: -5 widened without sign extension would come back
    // as 4294967291.
    EXPECT_TRUE(group.getInt64("negative", &wide));
    EXPECT_EQ(wide, -5);
    EXPECT_TRUE(group.setInt64("wide", 0x123456789LL));
    // 0x123456789 needs 33 bits; cutting it would give 0x23456789, a plausible but wrong number.
    // getIntValue reports the same refusal as 0, so only getInt tells it apart from a stored 0.
    EXPECT_FALSE(group.getInt("wide", &value)) << "beyond 32 bits: refused, not cut";
    EXPECT_EQ(value, 99);
    EXPECT_EQ(group.getIntValue("wide"), 0);
    EXPECT_EQ(group.getInt64Value("wide"), 0x123456789LL);
    // The lowest value that still fits: the range check depends on the number, not on which setter
    // stored it.
    EXPECT_TRUE(group.setInt64("widest", INT32_MIN));
    EXPECT_TRUE(group.getInt("widest", &value));
    EXPECT_EQ(value, INT32_MIN);
    EXPECT_FALSE(group.isEmpty());

    // Conversions follow the attribute values: a text is read as a number, while an integer reads as 0.0
    // and a double as 0.
    group.setString("text", "42");
    EXPECT_EQ(group.getIntValue("text"), 42);
    group.setString("float text", "2.5");
    EXPECT_EQ(group.getFloatValue("float text"), 2.5);
    group.setFloat("pi", 3.25);
    EXPECT_EQ(group.getFloatValue("pi"), 3.25);
    EXPECT_EQ(group.getIntValue("pi"), 0);
    // Starts at 1 so that the 0.0 below is known to have been written: the key exists, so the call
    // succeeds even though the integer is not converted.
    double number = 1;
    EXPECT_TRUE(group.getFloat("negative", &number));
    EXPECT_EQ(number, 0.0);
    EXPECT_FALSE(group.getFloat("missing", &number));
    EXPECT_EQ(group.getFloatValue("missing"), 0.0);
}

TEST(FDefaults, InitSettersStoreOnlyMissingKeys)
{
    FDefaults group("Group", 0);
    struct Case
    {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers. Each row uses a
        // key of its own because all rows share one group.
        bool (*init)(FDefaults&);
    } cases[] = {
        {"int", [](FDefaults& g) { return g.initInt("k-int", 1); }},
        {"int64", [](FDefaults& g) { return g.initInt64("k-int64", 1); }},
        {"float", [](FDefaults& g) { return g.initFloat("k-float", 1.0); }},
        {"string", [](FDefaults& g) { return g.initString("k-string", "1"); }},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.init(group)) << c.what;
        EXPECT_FALSE(c.init(group)) << c.what;
    }
    group.setInt("set", 7);
    EXPECT_FALSE(group.initInt("set", 8));
    // A key counts as present whatever the type of its value, so a text does not displace the
    // integer 7.
    EXPECT_FALSE(group.initString("set", "8"));
    EXPECT_EQ(group.getIntValue("set"), 7);
}

TEST(FDefaults, TextsAreCopiedAndStringObjectsReadAsTexts)
{
    FDefaults group("Group", 0);
    char buffer[16];
    std::strcpy(buffer, "first");
    group.setString("copied", buffer);
    // Overwriting the caller's buffer would show through if the group had kept the pointer instead
    // of a copy.
    std::strcpy(buffer, "changed");
    EXPECT_STREQ(group.getString("copied"), "first");

    group.setObject("object", new CmString("held"));
    EXPECT_STREQ(group.getString("object"), "held");
    group.setInt("number", 3);
    // An integer is not turned into text; the result is the same null as for a missing key.
    EXPECT_EQ(group.getString("number"), nullptr);
    EXPECT_EQ(group.getString("missing"), nullptr);
}

TEST(FDefaults, ObjectsAreOwnedAndRemovedByNull)
{
    // Declared before the group, so it is destroyed after it, once the group has released its
    // objects.
    LeakCheck leaks;
    FDefaults group("Group", 0);
    ArchTestCounted* object = new ArchTestCounted(5);
    EXPECT_TRUE(group.setObject("object", object));
    EXPECT_EQ(object->getRefCount(), 1); // the group took over the caller's reference
    EXPECT_EQ(group.getObject("object"), object);
    EXPECT_EQ(group.getObject("object", "ArchTestCounted"), object);
    EXPECT_EQ(group.getObject("object", "CmString"), nullptr);
    EXPECT_EQ(group.getObject("missing"), nullptr);

    // Counted while the group still holds the object. Storing null drops the last reference, so
    // `object` must not be used after that.
    int32 alive = ArchTestCounted::alive();
    EXPECT_TRUE(group.setObject("object", nullptr));
    EXPECT_EQ(ArchTestCounted::alive(), alive - 1);
    EXPECT_EQ(group.getObject("object"), nullptr);

    // Storing null already took the key out, so there is nothing left to remove.
    EXPECT_FALSE(group.remove("object"));
    group.setObject("again", new ArchTestCounted(6));
    EXPECT_TRUE(group.remove("again"));
    EXPECT_TRUE(group.isEmpty());
}

TEST(FDefaults, NamesMatchAndOrderWithoutCase)
{
    // The versions 0 and 3 differ on purpose: equality and order go by the name alone.
    FDefaults lower("window", 0), upper("WINDOW", 3), other("Zoom", 0);
    EXPECT_TRUE(lower.isEqual(&upper));
    EXPECT_EQ(lower.compare(&upper), 0);
    EXPECT_EQ(lower.compare(&other), -1);
    EXPECT_EQ(other.compare(&upper), 1);
    EXPECT_FALSE(lower.isEqual(&other));
    CmString text("window");
    // The same text in an object of another class is not equal.
    EXPECT_FALSE(lower.isEqual(&text));
    EXPECT_TRUE(lower.isTypeOf("FDefaults"));
    EXPECT_TRUE(lower.isTypeOf("CmObject"));
    EXPECT_STREQ(lower.getClassName(), "FDefaults");
}

TEST(FDefaults, CloneCopiesNameVersionAndValues)
{
    LeakCheck leaks;
    FDefaults group("Group", 4);
    group.setInt("a", 1);
    group.setObject("object", new ArchTestCounted(9));
    // The clone arrives with a reference that the caller owns; adopt takes it over without adding
    // another, which the leak check would notice.
    CmRef<FDefaults> copy = CmRef<FDefaults>::adopt(static_cast<FDefaults*>(group.clone()));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getName().text(), "Group");
    EXPECT_EQ(copy->getVersion(), 4);
    EXPECT_EQ(copy->getIntValue("a"), 1);
    CmObject* cloned = copy->getObject("object", "ArchTestCounted");
    ASSERT_NE(cloned, nullptr);
    // The held object is itself cloned, not shared between the two groups.
    EXPECT_NE(cloned, group.getObject("object"));
    copy->setInt("a", 2);
    EXPECT_EQ(group.getIntValue("a"), 1);
}

TEST(FDefaults, AttributeFormWritesTheVersionOnlyWhenNotZero)
{
    struct Case
    {
        int32 version;
        bool written;
    } cases[] = {{0, false}, {1, true}, {-3, true}};
    for (const Case& c : cases) {
        FDefaults group("Paths", c.version);
        group.setString("key", "value");
        auto attributes = cmNew<FAttributes>();
        EXPECT_TRUE(group.storeAttributes(*attributes));
        EXPECT_STREQ(attributes->getCString("Group"), "Paths");
        // A version of 0 is left out, and the restore below must still yield 0 from its absence;
        // -3 is written, so the test is for non-zero, not for positive.
        EXPECT_EQ(attributes->hasMember("Version"), c.written) << c.version;

        FDefaults restored;
        EXPECT_TRUE(restored.restoreAttributes(*attributes));
        EXPECT_STREQ(restored.getName().text(), "Paths");
        EXPECT_EQ(restored.getVersion(), c.version);
        EXPECT_STREQ(restored.getString("key"), "value");
    }
}
