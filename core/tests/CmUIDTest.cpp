/*
 * Checks the text forms and equality of CmUID, the ownership rules of FTypedValue and the atomic
 * counters. The identifier tests share one sample value, whose forms are compared with fixed texts
 * and read back. The ownership tests follow a reference count and compare text addresses, which
 * tell a lent value from an owned one where the contents would look the same.
 */
#include "core/CmAtomic.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmUID.h"
#include "core/FHostAllocator.h"
#include "core/FTypedValue.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
CmUID sampleUid() { return CmUID(0x9B3554AA, 0x04E94449, 0x9034D05B, 0x61F454F0); }

// A plain COM-style object (no framework object) that counts its references.
class CountingUnknown : public FInterface
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 CM_COMCALL addRef() override { return ++count; }
    // Counting down to 0 deletes nothing, so an instance can live on the stack.
    uint32 CM_COMCALL release() override { return --count; }
    uint32 count = 1;
};
} // namespace

TEST(CmUID, HexAndShortTextForms)
{
    CmUID id = sampleUid();
    char hex[33];
    id.toHex(hex);
    EXPECT_STREQ(hex, "AA54359BE90449449034D05B61F454F0");
    // 128 bits at 5 bits a digit need 26 digits, plus the closing zero. Bits are taken from the
    // low end of the bytes: 0xAA is 10101010, whose low five bits 01010 are 10, 'A'; its other
    // three bits with the low two of 0x54 give 00101, '5'.
    char shortText[27];
    id.toShortText(shortText);
    EXPECT_STREQ(shortText, "A5LAJD6T48I848I6GUM26QJAG7");

    CmUID fromHex;
    EXPECT_TRUE(fromHex.fromHex("AA54359BE90449449034D05B61F454F0"));
    EXPECT_TRUE(fromHex.isEqual(&id));
    CmUID lower;
    EXPECT_TRUE(lower.fromHex("aa54359be90449449034d05b61f454f0"));
    EXPECT_TRUE(lower.isEqual(&id));

    CmUID fromShort;
    EXPECT_TRUE(fromShort.fromShortText(shortText));
    EXPECT_TRUE(fromShort.isEqual(&id));
}

TEST(CmUID, FromHexEdgeCases)
{
    struct Case
    {
        const char* text;
        uint8 first, second;
    } cases[] = {
        {"", 0x11, 0x22},    // empty changes nothing
        {"7", 0x70, 0x22},   // odd count: low half 0
        {"zz", 0x00, 0x22},  // invalid digits read as 0
        {"aBc", 0xAB, 0xC0}, // mixed case
    };
    for (const Case& c : cases) {
        // The preset bytes show what a short text leaves alone: "7" writes 0x70 and keeps 0x22,
        // while "aBc" fills both.
        uint8 start[16] = {0x11, 0x22};
        CmUID id(start);
        EXPECT_TRUE(id.fromHex(c.text));
        EXPECT_EQ(uint8(id.bytes()[0]), c.first) << c.text;
        EXPECT_EQ(uint8(id.bytes()[1]), c.second) << c.text;
    }
}

TEST(CmUID, EqualityIsByValueAndClass)
{
    CmUID a = sampleUid(), b = sampleUid(), zero;
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&zero));
    CmObject plain;
    EXPECT_FALSE(a.isEqual(&plain));
    EXPECT_FALSE(a.isEqual(nullptr));
    EXPECT_NE(a.compare(&b), 0) << "compare stays by address";

    CmRef<CmObject> created = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject("CmUID"));
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->isEqual(&zero));
    CmRef<CmObject> copy = CmRef<CmObject>::adopt(a.clone());
    EXPECT_TRUE(copy->isEqual(&a));
}

TEST(FTypedValue, OwnershipOfTextsAndInterfaces)
{
    CountingUnknown unknown;
    FTypedValue plain;
    plain.setObject(&unknown);
    EXPECT_EQ(unknown.count, 1u) << "setObject takes no reference";
    {
        // The copy takes a reference of its own and clear gives it back, so the count goes 1, 2,
        // 1.
        FTypedValue copy(plain);
        EXPECT_EQ(copy.getType(), FTypedValue::kObject | FTypedValue::kOwned);
        EXPECT_EQ(unknown.count, 2u);
        copy.clear();
        EXPECT_EQ(unknown.count, 1u);
        EXPECT_EQ(copy.getType(), FTypedValue::kEmpty);
        // The variable copy is already empty here, so the return to 1 after the block is the work
        // of assigned alone.
        FTypedValue assigned;
        assigned = plain;
        EXPECT_EQ(unknown.count, 2u);
    }
    EXPECT_EQ(unknown.count, 1u) << "destruction releases the owned reference";
    plain.clear();
    EXPECT_EQ(unknown.count, 1u) << "clear of an unowned value releases nothing";

    char text[] = "hello";
    FTypedValue borrowed;
    borrowed.setText(text);
    EXPECT_EQ(borrowed.getText(), text);
    FTypedValue copied(borrowed);
    EXPECT_NE(copied.getText(), text);
    EXPECT_STREQ(copied.getText(), "hello");
    EXPECT_TRUE(copied.isOwned());
    text[0] = 'j';
    EXPECT_STREQ(copied.getText(), "hello");

    FTypedValue number;
    number.setInt(-5);
    EXPECT_EQ(number.getInt(), -5);
    FTypedValue numberCopy(number);
    EXPECT_EQ(numberCopy.getInt(), -5);
    EXPECT_FALSE(numberCopy.isOwned());
    EXPECT_EQ(copied.getInt(), 0);

    // The value bytes sit at offset 8.
    const uint8* raw = reinterpret_cast<const uint8*>(&number);
    EXPECT_EQ(raw[0], 1);
    // In 64 bits -5 is 0xFFFFFFFFFFFFFFFB, and its lowest byte comes first in memory.
    EXPECT_EQ(raw[8], 0xFB);
}

TEST(CmAtomic, CountersAnswerThePreviousValue)
{
    // The cell goes 5, 6, 5, 15. The exchange takes the expected value before the new one, so 3
    // fails against 15, and 15 then lets 99 in.
    volatile int32 cell = 5;
    EXPECT_EQ(atomicIncrement(cell), 5);
    EXPECT_EQ(atomicDecrement(cell), 6);
    EXPECT_EQ(atomicAdd(cell, 10), 5);
    EXPECT_EQ(cell, 15);
    EXPECT_FALSE(atomicCompareExchange(cell, 3, 99));
    EXPECT_EQ(cell, 15);
    EXPECT_TRUE(atomicCompareExchange(cell, 15, 99));
    EXPECT_EQ(cell, 99);

    // The counter is global and need not be 0 here, so the checks are relative to its value at the
    // start.
    int32 before = getObjectCount();
    incrementObjectCount();
    EXPECT_EQ(getObjectCount(), before + 1);
    decrementObjectCount();
    EXPECT_EQ(getObjectCount(), before);
}

TEST(FTypedValue, HostTextsAndFunctionReferences)
{
    const char source[] = "from a component";
    // Clearing a host text hands it back to this allocator, so it has to come from there; sizeof
    // counts the closing zero too.
    char* text = static_cast<char*>(FHostAllocator::instance()->allocate(sizeof source));
    std::memcpy(text, source, sizeof source);
    FTypedValue hosted;
    hosted.setHostText(text);
    EXPECT_EQ(hosted.getType(), FTypedValue::kText | FTypedValue::kHostText);
    EXPECT_EQ(hosted.getBaseType(), FTypedValue::kText);
    EXPECT_EQ(hosted.getText(), text);
    // A copy is the value's own heap copy; the original goes back to the allocator when cleared.
    FTypedValue copy(hosted);
    EXPECT_EQ(copy.getType(), FTypedValue::kText | FTypedValue::kOwned);
    EXPECT_NE(copy.getText(), text);
    hosted.clear();
    EXPECT_EQ(hosted.getType(), FTypedValue::kEmpty);
    // The memory behind text was given back by clear, so the copy is compared with source instead.
    EXPECT_STREQ(copy.getText(), source);

    // The address of a local stands in for a function; it is compared and not called.
    int handle = 0;
    FTypedValue function;
    function.setFunction(&handle);
    EXPECT_EQ(function.getType(), FTypedValue::kFunction);
    EXPECT_EQ(function.getFunction(), &handle);
    EXPECT_EQ(function.getInt(), 0);
    EXPECT_EQ(function.getText(), nullptr);
    EXPECT_EQ(function.getObject(), nullptr);
    FTypedValue functionCopy(function);
    EXPECT_EQ(functionCopy.getFunction(), &handle);
    EXPECT_EQ(copy.getFunction(), nullptr);
}
