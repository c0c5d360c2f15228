/*
 * Exercises the attribute container from the side of framework code: named members, typed getters,
 * lists, nested containers, byte blocks, path searches and exchange with value sets. Members keep
 * the order in which they were first set, and the list that holds them can be shared, so that a
 * change through one container shows in another. Getters report whether a member fits the wanted
 * type and leave the caller's variable alone if it does not. Lists remember a read position, so
 * the order of the read calls matters within a test. Tests that store objects compare the number
 * of live ones before and after to catch wrong reference counting.
 */
#include "core/CmBuffer.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FTypedValue.h"
#include "persistence/attributes/FAttrBuffer.h"
#include "persistence/attributes/FAttrMemberList.h"
#include "persistence/attributes/FAttributeSet.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FIntAttributeSet.h"
#include "persistence/attributes/FXmlInstance.h"
#include "persistence/tests/FAttributeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Collects the names in member order, so that one comparison checks names, order and count
// together.
std::vector<std::string> attributesMemberNames(const FAttributes& attributes)
{
    std::vector<std::string> names;
    for (int32 i = 0; i < attributes.countMembers(); ++i)
        names.push_back(attributes.memberAt(i)->getID());
    return names;
}

// An object that stores a number and a nested object, and restores both.
class AttributesTestPair : public CmObject
{
    CM_CLASS_UNREGISTERED(AttributesTestPair, CmObject)
public:
    // The number is stored before the failure is reported, so a failing object leaves a partly
    // filled container behind for the caller to discard.
    bool storeAttributes(FAttributes& a) override { return a.setInt("n", n) && (!fail); }
    // Returns false and keeps the old number if the member is missing or doesn't fit 32 bits.
    bool restoreAttributes(FAttributes& a) override { return a.getInt32("n", n); }
    int32 n = 0;
    // Makes storing fail on demand.
    bool fail = false;
};

} // namespace

// Setting an existing name replaces its value in place, and names that differ only in case are
// separate members.
TEST(FAttributes, MembersInFirstSetOrder)
{
    auto attributes = cmNew<FAttributes>();
    attributes->setInt("first", 1);
    attributes->setFloat("second", 2.0);
    // "first" keeps index 0 although its value is replaced after "second" was added.
    attributes->setInt("first", 3);
    attributes->setCString("First", "other case", true);
    EXPECT_EQ(attributesMemberNames(*attributes), (std::vector<std::string>{"first", "second", "First"}));
    EXPECT_EQ(attributes->getInt64Value("first"), 3);
    EXPECT_EQ(attributes->indexOfMember("second"), 1);
    EXPECT_EQ(attributes->indexOfMember("SECOND"), -1);
    EXPECT_TRUE(attributes->hasMember("First"));
    EXPECT_TRUE(attributes->removeMember("first"));
    // The second removal finds nothing and says so.
    EXPECT_FALSE(attributes->removeMember("first"));
    EXPECT_EQ(attributesMemberNames(*attributes), (std::vector<std::string>{"second", "First"}));
    EXPECT_TRUE(attributes->removeAll());
    EXPECT_EQ(attributes->countMembers(), 0);
    // An emptied container keeps its list, while one that was never filled has none, as the null
    // below shows. Code that peeks at the list must handle both.
    EXPECT_NE(attributes->peekMemberList(), nullptr);

    auto empty = cmNew<FAttributes>();
    EXPECT_EQ(empty->peekMemberList(), nullptr);
    EXPECT_EQ(empty->findMember("x"), nullptr);
    EXPECT_EQ(empty->getCString("x"), nullptr);

    // Class record, alias and creation by both names.
    CmClassRegistry* registry = CmClassRegistry::instance();
    // The class has a second, shorter name for archives, and the registry must create the same
    // class from either.
    EXPECT_STREQ(FAttributes::classRecord.getArchiveName(), "Attributes");
    for (const char* name : {"FAttributes", "Attributes"}) {
        auto made = CmRef<CmObject>::adopt(registry->createObject(name));
        ASSERT_TRUE(made) << name;
        EXPECT_TRUE(made->isClass("FAttributes"));
    }
}

// Runs the same script on three lengths, because long lists are searched through an index that
// must be kept in step with every add, removal and clearing.
TEST(FAttributes, LongMemberListsKeepOrderAndNamesThroughAddsAndRemovals)
{
    // Lists below and far beyond the length from which members are found through the index: the same
    // answers in both, also for a list shared by two containers and changed through either.
    for (int32 n : {5, int32(FAttrMemberList::kIndexFrom) + 1, 300}) {
        auto a = cmNew<FAttributes>();
        for (int32 i = 0; i < n; ++i)
            a->setInt(("m" + std::to_string(i)).c_str(), i);
        a->setInt("m0", 100); // set again: stays first
        auto b = cmNew<FAttributes>();
        // From here on both containers work on the same list, so each change through one is
        // checked through the other.
        a->storeAttributes(*b);
        EXPECT_EQ(a->countMembers(), n) << n;
        EXPECT_EQ(a->indexOfMember("m0"), 0) << n;
        EXPECT_EQ(a->getInt64Value("m0"), 100) << n;
        EXPECT_EQ(a->indexOfMember(("m" + std::to_string(n - 1)).c_str()), n - 1) << n;
        EXPECT_EQ(a->indexOfMember("M1"), -1) << n;

        // Removed through one container, gone for both; set again, it comes last.
        EXPECT_TRUE(b->removeMember("m1"));
        EXPECT_FALSE(a->hasMember("m1")) << n;
        // Removing index 1 moves every later member down by one, so positions an index had stored
        // for them would be stale.
        EXPECT_EQ(a->indexOfMember("m2"), 1) << n;
        a->setInt("m1", 11);
        // Without "m1" there are n - 1 members at indexes 0 to n - 2, so the name set again lands
        // at n - 1.
        EXPECT_EQ(b->indexOfMember("m1"), n - 1) << n;
        EXPECT_EQ(b->getInt64Value("m1"), 11) << n;
        // A null object removes an object member; the empty name and a null name are one member.
        b->setMemberObject("obj", new ArchTestCounted(1), 1);
        EXPECT_TRUE(a->hasMember("obj"));
        a->setMemberObject("obj", nullptr, 1);
        EXPECT_FALSE(b->hasMember("obj")) << n;
        a->setInt("", 7);
        EXPECT_EQ(b->getInt64Value(nullptr), 7) << n;
        EXPECT_TRUE(b->removeMember(nullptr));
        EXPECT_FALSE(a->hasMember("")) << n;

        // Emptied and filled again, by either container.
        b->removeAll();
        EXPECT_FALSE(a->hasMember("m0")) << n;
        // Filled in reverse so that name and position no longer agree: "m0" is now last. An index
        // that survived the clearing would still answer 0.
        for (int32 i = n - 1; i >= 0; --i)
            b->setInt(("m" + std::to_string(i)).c_str(), i);
        EXPECT_EQ(a->indexOfMember("m0"), n - 1) << n;
        // For n = 5 this asks for "m2", which holds 2.
        EXPECT_EQ(a->getInt64Value(("m" + std::to_string(n / 2)).c_str()), n / 2) << n;

        // A copy answers the same names in the same order.
        auto copy = CmRef<FAttributes>::adopt(static_cast<FAttributes*>(a->clone()));
        // The copy has a list of its own, and the next check shows that lookups by name work on it
        // too, not only walking it in order.
        EXPECT_EQ(attributesMemberNames(*copy), attributesMemberNames(*a)) << n;
        EXPECT_EQ(copy->indexOfMember("m0"), n - 1) << n;
    }
}

// Covers reading a member as another kind of number. Fractions are cut towards zero, and texts are
// parsed from their start.
TEST(FAttributes, NumbersAndTheirConversions)
{
    auto a = cmNew<FAttributes>();
    a->setFloat("plus", 2.9);
    a->setFloat("minus", -2.9);
    a->setFloat("minusOne", -1.0);
    a->setFloat("half", 0.5);
    a->setCString("word", "no number", true);
    a->setCString("digits", "300 seconds", true);
    a->setInt("big", 0x123456789A);
    a->setInt("int", 7);
    a->setMemberString("nullText", nullptr, true);
    a->setObject("object", new ArchTestCounted(1), true);

    struct Case
    {
        const char* name;
        // Expected result of the getter. A text without digits counts as a number and reads as 0,
        // while a null text and an object do not.
        bool ok;
        int64 value;
    } cases[] = {
        {"plus", true, 2},     {"minus", true, -2}, {"word", true, 0},        {"digits", true, 300},
        {"int", true, 7},      {"missing", false, 0}, {"nullText", false, 0}, {"object", false, 0},
    };
    for (const Case& c : cases) {
        // A value that no row expects, so an untouched variable can be told from one set to 0.
        int64 value = -99;
        EXPECT_EQ(a->getInt64(c.name, value), c.ok) << c.name;
        EXPECT_EQ(value, c.ok ? c.value : -99) << c.name;
    }
    bool flag = true;
    // A nonzero number is not enough for true: -1.0 and 0.5 both read as false, and 7 as true. The
    // flag is set to true beforehand so that the written false is visible.
    EXPECT_TRUE(a->getBool("minusOne", flag));
    EXPECT_FALSE(flag);
    flag = true;
    EXPECT_TRUE(a->getBool("half", flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(a->getBool("int", flag));
    EXPECT_TRUE(flag);

    int16 untouched = 5;
    EXPECT_FALSE(a->getInt16("missing", untouched));
    EXPECT_EQ(untouched, 5);

    double real = -1;
    // Here the float getter is stricter than the integer getter, which accepted the same text as
    // 0.
    EXPECT_FALSE(a->getFloat("word", real));
    EXPECT_EQ(real, -1);
    EXPECT_TRUE(a->getFloat("digits", real));
    EXPECT_EQ(real, 300.0);
    EXPECT_TRUE(a->getFloat("int", real));
    EXPECT_EQ(real, 7.0);
    float narrow = 0;
    EXPECT_TRUE(a->getFloat32("plus", narrow));
    EXPECT_FLOAT_EQ(narrow, 2.9f);
    EXPECT_EQ(a->getFloatValue("object"), 0.0);

    CmCString text("unchanged");
    // A number is not turned into text. The output string keeps its content, and the pointer
    // getter returns null.
    EXPECT_FALSE(a->getString("int", text));
    EXPECT_STREQ(text.text(), "unchanged");
    EXPECT_EQ(a->getCString("int"), nullptr);
}

// A stored number is taken by a narrower getter only when the type holds it: never cut to its low bits.
TEST(FAttributes, NarrowGettersRefuseNumbersTheirTypeCannotHold)
{
    auto a = cmNew<FAttributes>();
    // The low 32 bits of this number are 0 and those of the next one are 1. A getter that merely
    // cut them would return a believable wrong number.
    a->setInt("2^32", int64(1) << 32);
    a->setInt("2^40+1", (int64(1) << 40) + 1);
    a->setInt("int32 max", INT32_MAX);
    a->setInt("int32 min", INT32_MIN);
    // One below the smallest 32-bit number, which cut to 32 bits would turn into the largest.
    a->setInt("below int32", int64(INT32_MIN) - 1);
    a->setInt("255", 255);
    a->setInt("-1", -1);
    a->setCString("20 digits", "99999999999999999999", true);
    a->setFloat("1e300", 1e300);
    a->setFloat("nan", std::nan(""));
    // Cut to 40000, this fits an unsigned 16-bit number, whose limit is 65535, but not a signed
    // one, whose limit is 32767.
    a->setFloat("40000.5", 40000.5);
    struct Case
    {
        const char* member;
        // Whether the getter of each width accepts the member. For example, 255 is too big for
        // int8 and fits the rest, and -1 fits the signed types only.
        bool int8, uint8, int16, uint16, int32, uint32;
    } cases[] = {
        {"2^32", false, false, false, false, false, false},
        {"2^40+1", false, false, false, false, false, false},
        {"int32 max", false, false, false, false, true, true},
        {"int32 min", false, false, false, false, true, false},
        {"below int32", false, false, false, false, false, false},
        {"255", false, true, true, true, true, true},
        {"-1", true, false, true, false, true, false},
        {"20 digits", false, false, false, false, false, false},
        {"1e300", false, false, false, false, false, false},
        {"nan", false, false, false, false, false, false},
        {"40000.5", false, false, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        // All outputs start at 3, which no member holds, so a refused read can be recognised by
        // the 3 that remains.
        int8 i8 = 3;
        uint8 u8 = 3;
        int16 i16 = 3;
        uint16 u16 = 3;
        int32 i32 = 3;
        uint32 u32 = 3;
        long l = 3;
        unsigned long ul = 3;
        EXPECT_EQ(a->getInt8(c.member, i8), c.int8);
        EXPECT_EQ(a->getUInt8(c.member, u8), c.uint8);
        EXPECT_EQ(a->getInt16(c.member, i16), c.int16);
        EXPECT_EQ(a->getUInt16(c.member, u16), c.uint16);
        EXPECT_EQ(a->getInt32(c.member, i32), c.int32);
        EXPECT_EQ(a->getUInt32(c.member, u32), c.uint32);
        // The getters for long follow the 32-bit columns. They give the same answer on platforms
        // where long has 64 bits.
        EXPECT_EQ(a->getLong(c.member, l), c.int32);
        EXPECT_EQ(a->getULong(c.member, ul), c.uint32);
        // A refused number leaves the out-parameter alone; a taken one is the number itself.
        int64 whole = 0;
        a->getInt64(c.member, whole);
        // The full-width read supplies the expected number, so an accepted value is compared with
        // the stored one and not just with a success flag.
        EXPECT_EQ(i32, c.int32 ? int32(whole) : 3);
        EXPECT_EQ(u8, c.uint8 ? uint8(whole) : 3);
    }
    int64 whole = 0;
    EXPECT_TRUE(a->getInt64("20 digits", whole));
    // A text beyond the range is clamped, so it is accepted at full width and refused by the
    // narrower getters.
    EXPECT_EQ(whole, INT64_MAX) << "beyond 64 bits the nearest end, never wrapped";
    // A float outside the 64-bit range is refused, not clamped like the text above, and so is one
    // that is not a number.
    EXPECT_FALSE(a->getInt64("1e300", whole));
    EXPECT_FALSE(a->getInt64("nan", whole));
    double real = 0;
    EXPECT_FALSE(a->getFloat("nan", real));
    float narrow = 0;
    // 1e300 is far beyond the largest float, about 3.4e38, and is refused instead of becoming
    // infinity.
    EXPECT_FALSE(a->getFloat32("1e300", narrow));
    EXPECT_TRUE(a->getFloat32("40000.5", narrow));

    // List items: an item the narrower read cannot hold ends the reading as the end does.
    a->addToIntList("items", 7);
    a->addToIntList("items", int64(1) << 32);
    a->addToIntList("items", 8);
    int32 item = 0;
    EXPECT_TRUE(a->getIntListItem32("items", item));
    EXPECT_EQ(item, 7);
    // The item is 2^32. The read fails, leaves the variable at 7 and puts the list back to its
    // start, so a caller can't tell a refused item from the end, and the 8 behind it is not
    // reached this way.
    EXPECT_FALSE(a->getIntListItem32("items", item));
    EXPECT_EQ(item, 7);
    EXPECT_TRUE(a->getIntListItem32("items", item)) << "the list starts again";
    EXPECT_EQ(item, 7);
    int16 small = 0;
    // The last read moved past the 7, so without the reset the 16-bit read would begin at 2^32.
    a->resetList("items");
    a->addToIntList("items", 40000);
    EXPECT_TRUE(a->getIntListItem16("items", small));
    EXPECT_FALSE(a->getIntListItem16("items", small));
}

// The last argument chooses between copying the characters and keeping the caller's pointer.
TEST(FAttributes, TextsCopiedOrShared)
{
    auto a = cmNew<FAttributes>();
    char buffer[] = "caller's";
    a->setCString("shared", buffer, false);
    a->setCString("copied", buffer, true);
    CmCString value("value");
    // The member points into the string object, which therefore has to stay alive and unchanged
    // while the member is read.
    a->setString("string", value, false);
    EXPECT_EQ(a->getCString("shared"), buffer);
    EXPECT_NE(a->getCString("copied"), buffer);
    EXPECT_EQ(a->getCString("string"), value.text());
    // Changing the caller's buffer shows up in the borrowed member and not in the copied one.
    buffer[0] = 'C';
    EXPECT_STREQ(a->getCString("shared"), "Caller's");
    EXPECT_STREQ(a->getCString("copied"), "caller's");

    a->setObject("object text", new CmString("from object"), true);
    CmCString out;
    // A text object answers both text getters as a text member would.
    EXPECT_TRUE(a->getString("object text", out));
    EXPECT_STREQ(out.text(), "from object");
    EXPECT_STREQ(a->getCString("object text"), "from object");
}

// The number passed with an object is its ownership mode: 1 hands over the reference, 2 adds one,
// 0 only points.
TEST(FAttributes, ObjectMembersByOwnership)
{
    attrtest::LeakCheck leaks;
    auto held = CmRef<ArchTestCounted>::adopt(new ArchTestCounted(1));
    {
        auto a = cmNew<FAttributes>();
        a->setMemberObject("owned", new ArchTestCounted(2), 1);
        a->setMemberObject("shared", held, 2);
        a->setMemberObject("plain", held, 0);
        // One reference for the local holder and one for "shared". "plain" adds none and relies on
        // the holder.
        EXPECT_EQ(held->getRefCount(), 2);
        // The two live objects are the held one and the one owned by the container.
        EXPECT_EQ(ArchTestCounted::alive(), leaks.before + 2);

        // Replacing an owned member releases the old object.
        a->setMemberObject("owned", new ArchTestCounted(3), 1);
        EXPECT_EQ(ArchTestCounted::alive(), leaks.before + 2);
        EXPECT_EQ(static_cast<ArchTestCounted*>(a->getMemberObject("owned"))->value, 3);
        // Replacing the shared member by another object gives its reference back.
        a->setMemberObject("shared", a->getMemberObject("owned"), 2);
        EXPECT_EQ(held->getRefCount(), 1);
        // Putting the held object back releases the second reference to the owned one. Without
        // this the removal further down would not free it.
        a->setMemberObject("shared", held, 2);

        // getObject hands out a reference of the caller's own; class names filter.
        CmObject* got = a->getObject("owned", "ArchTestCounted");
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->getRefCount(), 2);
        got->decRef();
        // A class name that doesn't match gives null and adds no reference, so there is nothing to
        // release.
        EXPECT_EQ(a->getObject("owned", "CmString"), nullptr);
        EXPECT_EQ(a->getMemberObject("owned", "FAttributes"), nullptr);

        // setObject ignores null; setOrRemoveObject removes.
        EXPECT_TRUE(a->setObject("owned", nullptr, true));
        EXPECT_TRUE(a->hasMember("owned"));
        EXPECT_TRUE(a->setOrRemoveObject("owned", nullptr, true));
        EXPECT_FALSE(a->hasMember("owned"));
        EXPECT_EQ(ArchTestCounted::alive(), leaks.before + 1);
        a->setObject("owned again", new ArchTestCounted(4), true);
        // Destroying the container releases what it owns and counts.
    }
    // Only "shared" gave a reference back. Had "plain" released one too, the count would have
    // reached 0.
    EXPECT_EQ(held->getRefCount(), 1);
    EXPECT_EQ(ArchTestCounted::alive(), leaks.before + 1);
}

// Contrasts a clone, which has a member list of its own, with storing and restoring attributes,
// which makes both containers use the same list.
TEST(FAttributes, CopiesAndSharedMemberLists)
{
    attrtest::LeakCheck leaks;
    auto held = CmRef<ArchTestCounted>::adopt(new ArchTestCounted(1));
    auto a = cmNew<FAttributes>();
    a->setInt("number", 1);
    // The last argument marks the member as transient, and clones leave it out, which is why the
    // names below lack it.
    a->setMemberInt("transient", 2, 2);
    a->setObject("owned", new ArchTestCounted(5), true);
    a->setMemberObject("shared", held, 2);
    a->addToIntList("list", 10);
    {
        auto copy = CmRef<FAttributes>::adopt(static_cast<FAttributes*>(a->clone()));
        EXPECT_EQ(attributesMemberNames(*copy), (std::vector<std::string>{"number", "owned", "shared", "list"}));
        EXPECT_NE(copy->getMemberObject("owned"), a->getMemberObject("owned"));
        EXPECT_EQ(copy->getMemberObject("shared"), held.get());
        // Held once locally, once by the original and once by the copy, because counted objects
        // are shared and only owned ones are cloned.
        EXPECT_EQ(held->getRefCount(), 3);
        EXPECT_NE(copy->getMemberObject("list"), a->getMemberObject("list"));
        // The list object was cloned as well, so adding to the copy leaves the original at one
        // item.
        copy->addToIntList("list", 11);
        EXPECT_EQ(a->getListCount("list"), 1);
    }
    EXPECT_EQ(held->getRefCount(), 2);

    // storeAttributes makes two containers share one list.
    auto b = cmNew<FAttributes>();
    b->setInt("lost", 1);
    // The target gives up its own list, and with it "lost", for the one of the source.
    EXPECT_TRUE(a->storeAttributes(*b));
    EXPECT_FALSE(b->hasMember("lost"));
    b->setInt("through b", 4);
    EXPECT_EQ(a->getInt64Value("through b"), 4);
    auto c = cmNew<FAttributes>();
    // Restoring works in the other direction: the container that is called takes over the list of
    // its argument.
    EXPECT_TRUE(c->restoreAttributes(*a));
    EXPECT_EQ(c->peekMemberList(), a->peekMemberList());
    EXPECT_TRUE(a->storeAttributes(*a)); // sharing with itself changes nothing
    EXPECT_EQ(a->getInt64Value("number"), 1);
    auto fresh = cmNew<FAttributes>();
    auto target = cmNew<FAttributes>();
    // Neither container has a member list yet. One has to be created at this moment for both, or
    // the member set next would land in the target alone.
    EXPECT_TRUE(fresh->storeAttributes(*target));
    target->setInt("x", 1);
    EXPECT_TRUE(fresh->hasMember("x"));
}

// Lists are created by the first add and read through a position kept in the list. Reading past
// the end returns false and puts the position back to the start.
TEST(FAttributes, NumberAndTextLists)
{
    auto a = cmNew<FAttributes>();
    a->setCString("numbers", "was a text", true);
    EXPECT_TRUE(a->addToIntList("numbers", 1)); // replaces the text by a new list
    // Needs more than 16 bits. Its low half is 2, which a careless narrow read would return.
    a->addToIntList("numbers", 0x10002);
    a->addToIntList("numbers", 3);
    EXPECT_EQ(a->getListCount("numbers"), 3);
    int64 value = 0;
    std::vector<int64> read;
    // The false that ends this loop also rewinds the list, which the next read relies on.
    while (a->getIntListItem("numbers", value))
        read.push_back(value);
    EXPECT_EQ(read, (std::vector<int64>{1, 0x10002, 3}));
    EXPECT_TRUE(a->getIntListItem("numbers", value)); // starts again
    EXPECT_EQ(value, 1);
    int16 low = 0;
    EXPECT_FALSE(a->getIntListItem16("numbers", low)) << "0x10002 is no 16-bit number";
    // Makes the next read start at the first item whatever was read before.
    EXPECT_TRUE(a->resetList("numbers"));
    int32 first = 0;
    EXPECT_TRUE(a->getIntListItem32("numbers", first));
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(a->resetList("missing"));
    EXPECT_EQ(a->getListCount("missing"), 0);

    a->addToFloatList("reals", 0.5);
    double real = 0;
    EXPECT_TRUE(a->getFloatListItem("reals", real));
    EXPECT_EQ(real, 0.5);
    EXPECT_FALSE(a->getFloatListItem("reals", real));
    // A list of integers is not read as a list of floats, although a single integer member
    // converts.
    EXPECT_FALSE(a->getFloatListItem("numbers", real));

    EXPECT_FALSE(a->addToStringList("texts", nullptr, true));
    EXPECT_TRUE(a->addToStringList("texts", "one", true));
    // The first text decides whether the list copies or borrows. Mixing is refused, since the list
    // treats all its texts alike.
    EXPECT_FALSE(a->addToStringList("texts", "two", false)); // the list copies
    // Static because the list stores only the address.
    static const char kShared[] = "shared";
    EXPECT_TRUE(a->addToStringList("borrowed", kShared, false));
    EXPECT_FALSE(a->addToStringList("borrowed", "x", true));
    CmCString text;
    EXPECT_TRUE(a->getStringListItem("texts", text));
    EXPECT_STREQ(text.text(), "one");
    EXPECT_FALSE(a->getStringListItem("texts", text));

    // rewindLists resets every list of the tree.
    auto nested = cmNew<FAttributes>();
    nested->addToIntList("inner", 5);
    nested->addToIntList("inner", 6);
    a->setMemberObject("nested", nested, 2);
    // This read and the next move both lists off their start: the nested one would continue with 6
    // and the outer one with 3. Reading 5 and 1 afterwards proves that both were rewound.
    nested->getIntListItem("inner", value);
    a->getIntListItem("numbers", value);
    a->rewindLists();
    EXPECT_TRUE(nested->getIntListItem("inner", value));
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(a->getIntListItem("numbers", value));
    EXPECT_EQ(value, 1);
}

// Covers lists of objects, and objects that write themselves into a container of their own below
// the parent.
TEST(FAttributes, ObjectListsAndNestedContainers)
{
    attrtest::LeakCheck leaks;
    auto a = cmNew<FAttributes>();
    EXPECT_TRUE(a->addToObjectList("owned", new ArchTestCounted(1), true));
    // One list may hold objects of different classes, and the class name given on reading acts as
    // a filter.
    EXPECT_TRUE(a->addToObjectList("owned", new CmString("text"), true));
    auto plain = CmRef<ArchTestCounted>::adopt(new ArchTestCounted(2));
    // The list owns its items, so one offered without its reference is refused, as with the texts
    // above.
    EXPECT_FALSE(a->addToObjectList("owned", plain, false));
    EXPECT_TRUE(a->addToObjectList("plain", plain, false));
    EXPECT_EQ(plain->getRefCount(), 1);

    CmObject* item = a->getNextListObject("owned", "ArchTestCounted");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getRefCount(), 2);
    item->decRef();
    // The mismatch still uses up the item: the following call reports the end, not the CmString. A
    // null result therefore doesn't say whether more items follow.
    EXPECT_EQ(a->getNextListObject("owned", "ArchTestCounted"), nullptr); // a CmString
    EXPECT_EQ(a->getNextListObject("owned", "CmObject"), nullptr); // the end
    // Having met the end, the list starts over with its first item.
    CmObject* again = a->getNextListObject("owned", "CmObject");
    ASSERT_NE(again, nullptr);
    again->decRef();

    // Nested containers, stored and restored objects.
    AttributesTestPair pair;
    pair.n = 21;
    // The pair writes its number into a new nested container, which is stored under the name only
    // if that succeeds.
    EXPECT_TRUE(a->storeObject("pair", &pair));
    EXPECT_EQ(a->getAttributes("pair")->getInt64Value("n"), 21);
    AttributesTestPair restored;
    EXPECT_TRUE(a->restoreObject("pair", &restored));
    EXPECT_EQ(restored.n, 21);
    EXPECT_FALSE(a->restoreObject("missing", &restored));
    pair.fail = true;
    EXPECT_FALSE(a->storeObject("failed", &pair));
    // The partly filled container has to be dropped, or a later restore would find it and treat it
    // as complete.
    EXPECT_FALSE(a->hasMember("failed"));
    EXPECT_FALSE(a->appendObject("items", &pair, false));
    pair.fail = false;

    for (int32 n : {1, 2}) {
        pair.n = n;
        EXPECT_TRUE(a->appendObject("items", &pair, n == 2));
    }
    // Counts the two successful adds only, so the failed one above left no empty entry.
    EXPECT_EQ(a->getListCount("items"), 2);
    EXPECT_TRUE(a->restoreNextObject("items", &restored));
    EXPECT_EQ(restored.n, 1);
    EXPECT_TRUE(a->restoreNextObject("items", &restored));
    EXPECT_EQ(restored.n, 2);
    EXPECT_FALSE(a->restoreNextObject("items", &restored));
    // The failed read before has rewound the list, so this is its first container, returned with a
    // reference the caller must release.
    FAttributes* sub = a->getNextSubAttributes("items");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->getRefCount(), 2);
    sub->decRef();
    EXPECT_EQ(a->getInstanceAttributes("pair"), nullptr);
    EXPECT_FALSE(a->addSubAttributes("items", nullptr));
}

// A block is held in one of three ways, and the same getters must serve them all: a copy in a
// CmBuffer, an FAttrBuffer over the caller's bytes, or a stream stored as an object.
TEST(FAttributes, ByteBlocks)
{
    auto a = cmNew<FAttributes>();
    const char bytes[] = "\1\2\3\4";
    a->setBinary("copy", bytes, 4, true);
    // Nothing is copied here, so the caller's bytes must outlive the member.
    a->setBinary("borrowed", bytes, 4, false);
    auto stream = cmNew<FMemoryStream>();
    stream->write("xyz", 3);
    a->setMemberObject("stream", stream, 2);
    EXPECT_NE(a->getBinaryData("copy"), bytes);
    EXPECT_TRUE(a->getMemberObject("copy", "CmBuffer"));
    EXPECT_EQ(a->getBinaryData("borrowed"), bytes);
    EXPECT_TRUE(a->getMemberObject("borrowed", "FAttrBuffer"));
    EXPECT_EQ(a->getBinaryData("stream"), stream->getData());
    EXPECT_EQ(a->getBinarySize("copy"), 4u);
    EXPECT_EQ(a->getBinarySize("borrowed"), 4u);
    EXPECT_EQ(a->getBinarySize("stream"), 3u);
    char out[4] = {};
    EXPECT_TRUE(a->copyBinary("copy", out, 4));
    EXPECT_EQ(std::string(out, 4), std::string(bytes, 4));
    // Asking for 5 bytes of a 4-byte block fails instead of filling the output in part.
    EXPECT_FALSE(a->copyBinary("copy", out, 5));
    EXPECT_FALSE(a->copyBinary("missing", out, 1));
    a->setInt("number", 1);
    EXPECT_EQ(a->getBinaryData("number"), nullptr);
    EXPECT_EQ(a->getBinarySize("number"), 0u);

    // Bytes that are not there leave the member missing.
    EXPECT_TRUE(a->setBinary("copy", nullptr, 10, true));
    EXPECT_FALSE(a->hasMember("copy"));
    EXPECT_TRUE(a->setBinary("empty", nullptr, 0, true));
    EXPECT_EQ(a->getBinarySize("empty"), 0u);
}

// The tree has two containers named "target", one in "other" and one in "first", and three members
// named "value" holding 0, 1 and 2 from the top down. Which one a search returns depends on the
// order of the walk.
TEST(FAttributes, PathSearches)
{
    auto root = cmNew<FAttributes>();
    auto level1 = new FAttributes();
    auto level2 = new FAttributes();
    auto other = new FAttributes();
    level2->setInt("value", 2);
    level2->setCString("text", "deep", true);
    level1->setInt("value", 1);
    level1->setObject("target", level2, true);
    other->setObject("target", new FAttributes(), true);
    root->setInt("value", 0);
    root->setObject("other", other, true);
    root->setObject("first", level1, true);
    auto listed = new FAttributes();
    listed->setInt("listed", 7);
    // Puts the container into a list of containers, to show further down that the search looks
    // into lists as well.
    root->addSubAttributes("subs", listed);

    // Without '|', the first container of that name met depth first.
    EXPECT_EQ(root->findAttributesByPath("target"), other->getAttributes("target"));
    // A path with '|' names the parent, which makes the second "target" reachable.
    EXPECT_EQ(root->findAttributesByPath("first|target"), level2);
    EXPECT_EQ(root->findAttributesByPath("FIRST"), nullptr); // default case mode: case-sensitive
    EXPECT_EQ(root->findAttributesByPath("nowhere"), nullptr);

    FTypedValue value;
    // The container's own member comes before those of nested containers, hence 0.
    EXPECT_TRUE(root->findValueByPath("value", value));
    EXPECT_EQ(value.getInt(), 0);
    EXPECT_TRUE(root->findValueByPath("first|text", value));
    EXPECT_STREQ(value.getText(), "deep");
    EXPECT_TRUE(root->findValueByPath("listed", value));
    EXPECT_EQ(value.getInt(), 7);
    EXPECT_FALSE(root->findValueByPath("nothing", value));
}

// A value set is written as a nested container and read back. Transient entries and raw pointers
// are left out, as they have no meaning outside the running set.
TEST(FAttributes, ValueSetsAsNestedContainers)
{
    attrtest::LeakCheck leaks;
    FAttributeSet set;
    set.setInt("i", 1);
    set.setFloat("f", 0.5);
    set.setString("s", "text");
    set.setObject("o", new ArchTestCounted(3), 1);
    set.setInt("transient", 9, 1);
    set.setPointer("p", &set);
    auto a = cmNew<FAttributes>();
    // Without a name the nested container gets the default one used in the next line.
    EXPECT_TRUE(a->setAttributeSet(set, nullptr));
    FAttributes* nested = a->getAttributes("Additional Attributes");
    ASSERT_NE(nested, nullptr);
    // The order is that of the sorted keys of the set, not the order of the calls above.
    EXPECT_EQ(attributesMemberNames(*nested), (std::vector<std::string>{"f", "i", "o", "s"}));
    // The text is not copied, so the set must outlive the nested container or at least the reading
    // of it.
    EXPECT_EQ(nested->getCString("s"), set.find("s")->getString()); // points into the set

    FAttributeSet back;
    back.setInt("i", 100);
    // With true, entries already in the target win: "i" stays 100 while the missing ones are
    // added. With false, further down, the stored 1 replaces it.
    EXPECT_TRUE(a->getAttributeSet(back, nullptr, true));
    EXPECT_EQ(back.find("i")->getInt(), 100);
    EXPECT_STREQ(back.find("s")->getString(), "text");
    EXPECT_EQ(back.getObject("o"), set.getObject("o"));
    EXPECT_EQ(set.getObject("o")->getRefCount(), 2);
    EXPECT_TRUE(a->getAttributeSet(back, nullptr, false));
    EXPECT_EQ(back.find("i")->getInt(), 1);
    EXPECT_FALSE(a->getAttributeSet(back, "missing", false));

    FAttributeSet empty;
    // Nothing to store counts as success, but no member is made, so a later read under this name
    // has to cope with its absence.
    EXPECT_TRUE(a->setAttributeSet(empty, "empty"));
    EXPECT_FALSE(a->hasMember("empty"));

    // Integer-keyed sets: ids spelled as four characters, lowest byte first.
    FIntAttributeSet ids;
    ids.setInt('A', 1);
    // Its bytes, lowest first, are 80 EE FF C0, all outside ASCII. Turning the name back into the
    // id works only if each character is taken as unsigned, or the sign would spill into the
    // higher bytes.
    ids.setInt(0xC0FFEE80u, 2);
    // Lowest byte first this is 61 62 63 64, the characters "abcd". In the same way 'A' gives a
    // name of one character.
    ids.setString(0x64636261u, "abcd", false);
    ids.setFloat(7, 1.5, 1); // transient
    EXPECT_TRUE(a->setIntAttributeSet(ids, "ids"));
    FAttributes* named = a->getAttributes("ids");
    ASSERT_NE(named, nullptr);
    EXPECT_TRUE(named->hasMember("A"));
    EXPECT_TRUE(named->hasMember("abcd"));
    // Three of the four entries, as the transient one is skipped.
    EXPECT_EQ(named->countMembers(), 3);
    FIntAttributeSet idsBack;
    EXPECT_TRUE(a->getIntAttributeSet(idsBack, "ids", false));
    EXPECT_EQ(idsBack.countEntries(), 3);
    ASSERT_NE(idsBack.find('A'), nullptr);
    EXPECT_EQ(idsBack.find('A')->getInt(), 1);
    ASSERT_NE(idsBack.find(0xC0FFEE80u), nullptr);
    EXPECT_EQ(idsBack.find(0xC0FFEE80u)->getInt(), 2);
    EXPECT_STREQ(idsBack.find(0x64636261u)->getString(), "abcd");
}

// A member of the wrong kind is treated like a missing one: the getters return false or null, and
// nothing is converted or created.
TEST(FAttributes, RestoringFromMissingOrOtherMembers)
{
    auto a = cmNew<FAttributes>();
    a->setCString("text", "x", true);
    a->setInt("number", 1);
    AttributesTestPair pair;
    EXPECT_FALSE(a->restoreObject("number", &pair));
    EXPECT_FALSE(a->restoreNextObject("text", &pair));
    EXPECT_EQ(a->getAttributes("text"), nullptr);
    EXPECT_EQ(a->getNextSubAttributes("number"), nullptr);
    int64 value = 0;
    EXPECT_FALSE(a->getIntListItem("number", value));
    CmCString text;
    EXPECT_FALSE(a->getStringListItem("text", text));
    EXPECT_EQ(a->getObject("number", "CmObject"), nullptr);
    EXPECT_EQ(a->getNextListObject("number", "CmObject"), nullptr);
    // The container has no "n", so the object reports failure. The temporary container lives until
    // the end of the statement, long enough for the call.
    EXPECT_FALSE(pair.restoreAttributes(*cmNew<FAttributes>()));
}
