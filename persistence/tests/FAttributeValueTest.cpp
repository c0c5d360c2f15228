/*
 * Drives a single attribute value through its setters, getters, copies and archive form, and pins
 * down the flag word that records what it holds and how. Most tests follow one pattern: set a
 * payload with an ownership flag, then read back the flags, the reference count of the payload or
 * the bytes written. The flag passed to a setter decides who releases the payload: an owned object
 * arrives with its reference, a shared one gains a reference, and with 0 the value only points at
 * it. The archive tests write to a memory stream, rewind it and load into a fresh value, so reads
 * must follow the order of the writes.
 */
#include "core/CmRef.h"
#include "core/CmString.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/objects/FObjectArchive.h"
#include "persistence/tests/FAttributeTestSupport.h"
#include "persistence/tests/ObjectArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Returns everything the stream holds, whatever its read position, so that a test can compare the
// written form byte by byte.
std::string attributeValueBytes(FMemoryStream& stream)
{
    // The length is passed explicitly because the written form contains zero bytes. Built from the
    // pointer alone, the string would end at the first of them.
    return std::string(reinterpret_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

} // namespace

// Setters replace the bits for the kind of payload and leave the two owner bits, 0xC0, as the
// constructor set them. Here the argument 3 gives 0xC0, to which an int adds 0x01, a float 0x04
// and a text 0x08.
TEST(FAttributeValue, SettersKeepOwnerBits)
{
    FAttributeValue value(3);
    EXPECT_EQ(value.getFlags(), 0xC0);
    value.setInt(5);
    EXPECT_EQ(value.getFlags(), 0xC1);
    value.setFloat(1.5);
    EXPECT_EQ(value.getFlags(), 0xC4);
    value.setString("text", false);
    EXPECT_EQ(value.getFlags(), 0xC8);
    // Sharing the text instead of copying it adds 0x10, so 0xC8 becomes 0xD8.
    value.setString("text", true);
    EXPECT_EQ(value.getFlags(), 0xD8);
    // The shared bit of the text before must go when the kind changes: 0x200 for the pointer plus
    // 0xC0 gives 0x2C0, with no 0x10 left over.
    value.setPointer(&value);
    EXPECT_EQ(value.getFlags(), 0x2C0);
    EXPECT_EQ(value.getPointer(), &value);
    // A raw pointer is kept apart from objects, so the object getter doesn't offer it to code that
    // would count references on it.
    EXPECT_EQ(value.getObject(), nullptr);
    // After clear() the flags still name the old kind. Code that needs to know whether there is a
    // payload must ask the getter, not the flag word.
    value.clear();
    EXPECT_EQ(value.getFlags(), 0x2C0); // the flag word stays
    EXPECT_EQ(value.getPointer(), nullptr);

    // Interfaces: 0x140 plus the bits; 0x40 comes from the interface rule, 0x80 is kept.
    attrtest::ComObject com;
    // Owner argument 1 stands for bit 0x40 and argument 2 for 0x80, which is why 3 gave 0xC0
    // above.
    FAttributeValue first(1);
    first.setInterface(&com, 0);
    EXPECT_EQ(first.getFlags(), 0x140);
    FAttributeValue second(2);
    second.setInterface(&com, kAttrShared);
    // The sum is 0x100 for the interface, 0x80 from the owner argument, 0x40 that comes with an
    // interface and 0x10 for shared.
    EXPECT_EQ(second.getFlags(), 0x1D0);
    // The object starts at one reference. The first value was set with 0 and added none, the
    // second was set as shared and added one.
    EXPECT_EQ(com.count, 2);
    // The new flag argument is ignored here. Were 0 stored over the shared bit, the value would
    // forget that it holds a reference and would not release it later.
    second.setInterface(&com, 0); // that very interface: nothing changes
    EXPECT_EQ(second.getFlags(), 0x1D0);
    // Changing the kind must first give back the counted interface, which brings the count from 2
    // to 1.
    second.setInt(1);
    EXPECT_EQ(com.count, 1);
    EXPECT_EQ(second.getFlags(), 0xC1); // the interface's 0x40 stays, as every setter keeps 0xC0
}

// Walks one object through the three ownership modes and reads the reference count after each
// step, because a wrong count shows up either as a leak or as a release too many.
TEST(FAttributeValue, ObjectOwnership)
{
    // Declared first so that it is destroyed last, after the values and references below have let
    // go of their objects.
    attrtest::LeakCheck leaks;
    {
        // A new object carries one reference. Setting it as owned hands over that one, so the
        // count stays 1 and the value's destructor at the end of the block frees the object.
        auto object = new ArchTestCounted(1);
        FAttributeValue owning;
        owning.setObject(object, kAttrOwned); // takes over the reference
        EXPECT_EQ(object->getRefCount(), 1);
        // If this call added a reference or swapped owned for shared, the single release in the
        // destructor would no longer match the count.
        owning.setObject(object, kAttrShared); // the same object: nothing changes
        EXPECT_EQ(owning.getFlags(), kAttrObject | kAttrOwned);
        EXPECT_EQ(object->getRefCount(), 1);
    }
    // adopt() takes over the reference the object was created with, so the count starts at 1 and
    // not 2.
    auto held = CmRef<ArchTestCounted>::adopt(new ArchTestCounted(2));
    {
        FAttributeValue counting;
        counting.setObject(held, kAttrShared);
        EXPECT_EQ(held->getRefCount(), 2);
        FAttributeValue plain;
        // With 0 the value doesn't count, so the object has to be kept alive by someone else for
        // as long as the value points at it. Here that is the reference declared outside the
        // block.
        plain.setObject(held, 0);
        EXPECT_EQ(held->getRefCount(), 2);
        // Storing a number releases the counted object the value held before: 2 goes back to 1.
        counting.setFloat(0.5);
        EXPECT_EQ(held->getRefCount(), 1);
        counting.setObject(held, kAttrShared);
        // Detaching moves the reference out without changing the count, and leaves the value
        // empty. The caller then owes the decRef below, and the value's destructor must not
        // release a second time.
        CmObject* detached = counting.detachObject();
        EXPECT_EQ(detached, held.get());
        EXPECT_EQ(held->getRefCount(), 2); // the caller received the value's reference
        detached->decRef();
        EXPECT_EQ(counting.detachObject(), nullptr);
    }
    EXPECT_EQ(held->getRefCount(), 1);
}

// Numbers are converted from text only. A value holding an int reads as 0.0 through the float
// getter, and one holding a float reads as 0 through the int getter, without rounding or
// truncation.
TEST(FAttributeValue, Conversions)
{
    FAttributeValue value;
    value.setInt(7);
    EXPECT_EQ(value.getFloat(), 0.0);
    EXPECT_EQ(value.getString(), nullptr);
    value.setFloat(2.9);
    EXPECT_EQ(value.getInt(), 0);
    // Each row gives a text and what both number getters make of it. They skip leading blanks,
    // take a sign and stop at the first character that doesn't belong to the number, so "2.5x" is
    // 2 as an integer and 2.5 as a double.
    struct Case
    {
        const char* text;
        int64 integer;
        // In the last row the expected double is 2^63, because a double can't represent 2^63 - 1
        // exactly. The integer getter still returns the exact number.
        double number;
    } cases[] = {
        {"12abc", 12, 12.0},     {"  -7", -7, -7.0},  {"+3", 3, 3.0},
        {"abc", 0, 0.0},         {"", 0, 0.0},        {"2.5x", 2, 2.5},
        {"9223372036854775807", INT64_MAX, 9223372036854775807.0},
    };
    for (const Case& c : cases) {
        value.setString(c.text, false);
        EXPECT_EQ(value.getInt(), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(value.getFloat(), c.number) << c.text;
    }
    // A null text is accepted and stays null when read, and its number is 0.
    value.setString(nullptr, true);
    EXPECT_EQ(value.getString(), nullptr);
    EXPECT_EQ(value.getInt(), 0);

    // The text of a CmString object.
    auto text = new CmString("41");
    // The value takes over the new CmString. The text getter looks into the object, and the number
    // getter then parses that text, giving 41.
    value.setObject(text, kAttrOwned);
    EXPECT_STREQ(value.getString(), "41");
    EXPECT_EQ(value.getInt(), 41);
    value.setString("", false);
    ASSERT_NE(value.getString(), nullptr);
    EXPECT_STREQ(value.getString(), "");
}

// A shared text is the caller's pointer and a copied one is the value's own storage. The risky
// calls are those that pass the value its own current text.
TEST(FAttributeValue, TextsCopiedAndShared)
{
    char buffer[] = "shared";
    FAttributeValue value;
    // The value keeps the address of the buffer, so the buffer must outlive every read of the
    // value.
    value.setString(buffer, true);
    EXPECT_EQ(value.getString(), buffer);
    EXPECT_TRUE(value.isSharedText());
    // The pointer passed in equals the one already held, yet the call must do work: the text
    // changes from borrowed to owned. A shortcut for equal pointers would leave the value tied to
    // the caller's buffer.
    value.setString(value.getString(), false); // copying its own shared text
    EXPECT_NE(value.getString(), buffer);
    EXPECT_STREQ(value.getString(), "shared");
    const char* owned = value.getString();
    value.setString("reused", false); // an owned text is reused
    EXPECT_STREQ(value.getString(), "reused");
    // Source and destination are the same owned storage here. The setter must not free or
    // overwrite the characters before it has finished with them.
    value.setString(value.getString(), false);
    EXPECT_STREQ(value.getString(), "reused");
    (void)owned;
}

// A copy follows the ownership of its source: owned payloads are duplicated, counted ones gain a
// reference, and shared texts keep the same address.
TEST(FAttributeValue, CopiesCloneOwnedAndShareCounted)
{
    attrtest::LeakCheck leaks;
    FAttributeValue owning(2);
    auto original = new ArchTestCounted(5);
    owning.setObject(original, kAttrOwned);
    {
        // clone() returns a new reference, which adopt() takes over, so the copy and its object
        // are gone at the end of the block.
        auto copy = CmRef<FAttributeValue>::adopt(static_cast<FAttributeValue*>(owning.clone()));
        // Both values release their object when destroyed. If they pointed at the same one with a
        // single reference, it would be released twice.
        EXPECT_NE(copy->getObject(), original);
        EXPECT_TRUE(copy->getObject()->isEqual(original));
        EXPECT_EQ(copy->getFlags(), kAttrObject | kAttrOwned | kAttrOwnerBit2);
        // Exactly two objects live at this point, the original and its clone.
        EXPECT_EQ(ArchTestCounted::alive(), leaks.before + 2);
    }
    auto held = CmRef<ArchTestCounted>::adopt(new ArchTestCounted(6));
    FAttributeValue counting;
    counting.setObject(held, kAttrShared);
    {
        FAttributeValue copy(counting);
        EXPECT_EQ(copy.getObject(), held.get());
        // One reference each for the local holder, the first value and its copy.
        EXPECT_EQ(held->getRefCount(), 3);
    }
    EXPECT_EQ(held->getRefCount(), 2);

    FAttributeValue text;
    text.setString("copied", false);
    FAttributeValue textCopy(text);
    // Owned text has separate storage in each value, since each frees its own.
    EXPECT_NE(textCopy.getString(), text.getString());
    EXPECT_STREQ(textCopy.getString(), "copied");
    static const char kShared[] = "shared";
    text.setString(kShared, true);
    FAttributeValue sharedCopy(text);
    EXPECT_EQ(sharedCopy.getString(), kShared);

    attrtest::ComObject com;
    FAttributeValue unknown;
    unknown.setInterface(&com, kAttrShared);
    {
        FAttributeValue unknownCopy(unknown);
        // Interfaces follow the same rule as objects: one reference from the start, one for the
        // value and one for its copy.
        EXPECT_EQ(com.count, 3);
        EXPECT_EQ(unknownCopy.getInterface(), &com);
    }
    EXPECT_EQ(com.count, 2);
}

TEST(FAttributeValue, AnObjectALoadMakesIsOwnedByTheValue)
{
    attrtest::LeakCheck leaks;
    auto object = cmNew<ArchTestCounted>(9);
    auto stream = cmNew<FMemoryStream>();
    {
        FAttributeValue value;
        // The saving value owns nothing, but the loaded object has no other holder. The owned bit
        // therefore has to be set on loading instead of being taken over from the saved flags, or
        // nobody would release the object.
        value.setObject(object.get(), 0); // a plain pointer, saved as such
        archtest::TestArchive out(stream, true);
        EXPECT_TRUE(value.save(out));
    }
    stream->rewind();
    archtest::TestArchive in(stream, false);
    FAttributeValue back;
    EXPECT_TRUE(back.load(in));
    ASSERT_NE(back.getObject(), nullptr);
    EXPECT_TRUE(back.getObject()->isEqual(object.get()));
    EXPECT_TRUE(back.getFlags() & kAttrOwned);
    back.clear(); // gives the loaded object back: the leak check sees every object gone
}

// A text value whose stored object is of another class fails to load, and nothing of that class is made.
TEST(FAttributeValue, ATextWhoseStoredObjectIsAnotherClassDoesNotLoad)
{
    auto stream = cmNew<FMemoryStream>();
    {
        FObjectArchive out(stream, true);
        // The flag word is written by hand to announce a text, and an object of an unrelated class
        // follows where the text object belongs.
        stream->writeUInt16(kAttrString);
        auto other = cmNew<objarchivetest::ArcTestBase>(0x41424344);
        out.writeObject(other);
    }
    stream->rewind();
    // Taken after the object above was created, so that only an object made by the load could
    // raise the number.
    int made = objarchivetest::madeObjects();
    FObjectArchive in(stream, false);
    FAttributeValue back;
    EXPECT_FALSE(back.load(in));
    EXPECT_EQ(back.getString(), nullptr);
    EXPECT_EQ(objarchivetest::madeObjects(), made);
}

// Saves one value of each kind, checks the result and size, and loads it back where saving is
// supported. Kinds that can't be restored write their flag word and report false.
TEST(FAttributeValue, BinaryForm)
{
    attrtest::LeakCheck leaks;
    struct Case
    {
        const char* name;
        void (*fill)(FAttributeValue&);
        // Expected result of save(). Borrowed text, raw pointers and values without a payload give
        // false.
        bool saved;
        // Expected size of the stream, or 0 where the size is not checked. A number takes 10
        // bytes, 2 for the flag word and 8 for the number. A null object takes 6, and a refused
        // value 2 for the flag word alone.
        size_t bytes;
    } cases[] = {
        {"int", [](FAttributeValue& v) { v.setInt(-2); }, true, 10},
        {"double", [](FAttributeValue& v) { v.setFloat(0.25); }, true, 10},
        {"owned text", [](FAttributeValue& v) { v.setString("abc", false); }, true, 0},
        {"object", [](FAttributeValue& v) { v.setObject(new ArchTestCounted(9), kAttrOwned); }, true, 0},
        {"null object", [](FAttributeValue& v) { v.setObject(nullptr, kAttrOwned); }, true, 6},
        {"shared text", [](FAttributeValue& v) { v.setString("abc", true); }, false, 2},
        {"empty", [](FAttributeValue&) {}, false, 2},
        {"pointer", [](FAttributeValue& v) { v.setPointer(&v); }, false, 2},
    };
    for (const Case& c : cases) {
        auto stream = cmNew<FMemoryStream>();
        // The owner bit 0x40 is set here but not on the value that loads, so the comparison of
        // flags below shows that the bit travels through the stream.
        FAttributeValue value(1);
        c.fill(value);
        {
            archtest::TestArchive out(stream, true);
            EXPECT_EQ(value.save(out), c.saved) << c.name;
        }
        if (c.bytes) {
            EXPECT_EQ(size_t(stream->getSize()), c.bytes) << c.name;
        }
        // Only a flag word was written in this case, so there is no payload to load.
        if (!c.saved)
            continue;
        stream->rewind();
        archtest::TestArchive in(stream, false);
        FAttributeValue back;
        EXPECT_TRUE(back.load(in)) << c.name;
        EXPECT_EQ(back.getFlags(), value.getFlags()) << c.name;
        EXPECT_EQ(back.getInt(), value.getInt()) << c.name;
        EXPECT_EQ(back.getFloat(), value.getFloat()) << c.name;
        if (value.getString()) {
            EXPECT_STREQ(back.getString(), value.getString()) << c.name;
        }
        if (value.getObject()) {
            EXPECT_TRUE(back.getObject()->isEqual(value.getObject())) << c.name;
        }
    }

    // Flag word and numbers follow the stream's byte order.
    auto stream = cmNew<FMemoryStream>();
    // With this order the high byte comes first. The flag word 1 is written as 0, 1, and 258,
    // which is 1 * 256 + 2, ends in the bytes 1, 2.
    stream->byteOrder = 1;
    FAttributeValue number;
    number.setInt(258);
    archtest::TestArchive out(stream, true);
    EXPECT_TRUE(number.save(out));
    EXPECT_EQ(attributeValueBytes(*stream), std::string("\0\1\0\0\0\0\0\0\1\2", 10));

    // A truncated value fails.
    auto truncated = cmNew<FMemoryStream>();
    // A flag word and only two of the eight bytes a number takes, so the load runs out of data in
    // the middle of the payload.
    truncated->write("\1\0\5\0", 4);
    truncated->rewind();
    archtest::TestArchive in(truncated, false);
    FAttributeValue back;
    EXPECT_FALSE(back.load(in));
}

// Values that carry a key, either a name or an integer. The key takes part in comparing and is
// saved together with the value.
TEST(FAttributeValue, KeyedForms)
{
    // Names compare with case: 'N' is 0x4E and 'n' is 0x6E, so "Name" sorts before "name".
    FStringIDAttribute upper("Name"), lower("name"), same("Name");
    EXPECT_FALSE(upper.isEqual(&lower));
    EXPECT_TRUE(upper.isEqual(&same));
    EXPECT_LT(upper.compare(&lower), 0);
    FStringIDAttribute none(nullptr);
    EXPECT_STREQ(none.getID(), "");

    // Keys compare as unsigned numbers. Taken as a signed 32-bit number, 0xFFFFFFFF would be -1
    // and sort before 1.
    FIntIDAttribute one(1), big(0xFFFFFFFF), alsoOne(1);
    EXPECT_LT(one.compare(&big), 0);
    EXPECT_GT(big.compare(&one), 0);
    EXPECT_TRUE(one.isEqual(&alsoOne));

    auto stream = cmNew<FMemoryStream>();
    {
        archtest::TestArchive out(stream, true);
        upper.setFloat(4.5);
        big.setString("x", false);
        // Two values go into one stream back to back. The second load works only if the first
        // consumes exactly the bytes its save wrote.
        EXPECT_TRUE(upper.save(out));
        EXPECT_TRUE(big.save(out));
    }
    stream->rewind();
    archtest::TestArchive in(stream, false);
    // Both start without a key, so the keys checked below can only come from the stream.
    FStringIDAttribute name;
    FIntIDAttribute id;
    EXPECT_TRUE(name.load(in));
    EXPECT_TRUE(id.load(in));
    EXPECT_STREQ(name.getID(), "Name");
    EXPECT_EQ(name.getFloat(), 4.5);
    EXPECT_EQ(id.getID(), 0xFFFFFFFFu);
    EXPECT_STREQ(id.getString(), "x");

    // Creation by name returns a reference the caller must release, hence adopt(). The keyed class
    // must also answer to the name of its base class.
    auto made = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject("FStringIDAttribute"));
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->isTypeOf("FAttributeValue"));
    EXPECT_TRUE(CmClassRegistry::instance()->findRecord("FIntIDAttribute"));
    EXPECT_TRUE(CmClassRegistry::instance()->findRecord("FAttributeValue"));
}
