/*
 * Pins down how a UValue behaves as an on/off switch: range, text, signals to dependants, updates
 * to a target, edit brackets, reference counts and saving. Values are run against recording
 * helpers: a Watcher counts what a dependant hears, a RecordingTarget counts updates, and a
 * ComponentTarget keeps the calls it gets as a list of strings. Signals and target updates are
 * separate channels, and a change may use one without the other. Counters add up within a test, so
 * the order of its steps matters. Most values sit in an adopting CmRef, while the ownership and
 * destruction tests balance raw references by hand.
 */
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/components/FHostClassRegistry.h"
#include "ui/controls/values/UValue.h"
#include "ui/controls/tests/ValueTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace valuetest;

TEST(UValueTest, ANewValueIsAnEnabledOffSwitchWithoutTarget)
{
    CmRef<UValue> value = CmRef<UValue>::adopt(new UValue());
    EXPECT_EQ(1, value->getMode());
    EXPECT_TRUE(value->isEnabled());
    EXPECT_EQ(0, value->getValue());
    EXPECT_EQ(0, value->getMin());
    EXPECT_EQ(1, value->getMax());
    EXPECT_EQ(0, value->getTag());
    EXPECT_EQ(nullptr, value->getTarget());
    // Compares the whole flag word, so a further flag that is on by default fails here even if its
    // own accessor is not tested.
    EXPECT_EQ(0x201u, value->getFlags());
    CmCString text;
    value->toString(text);
    EXPECT_STREQ("Off", text.text());
    EXPECT_TRUE(value->isTypeOf("UValue"));
    EXPECT_STREQ("UValue", value->getClassRecord()->getClassName());
}

TEST(UValueTest, OnlyRealChangesSignalAndSignalsOffAreNotMadeUpLater)
{
    CmRef<UValue> value = CmRef<UValue>::adopt(new UValue());
    Watcher watcher(value);
    // The range is 0 to 1, so 5 is stored as 1 and counts as a change. The 7 below is also limited
    // to 1, equals what is already there, and so signals nothing.
    value->setValue(5);
    EXPECT_EQ(1, value->getValue());
    EXPECT_EQ(1, watcher.delivered());
    value->setValue(7);
    EXPECT_EQ(1, watcher.delivered());

    // With signals off the value still moves from 1 to 0, but the change is dropped rather than
    // held back: the count stays at 1 after signals are on again.
    value->enableSignals(false);
    value->setValue(0);
    EXPECT_EQ(0, value->getValue());
    EXPECT_EQ(1, watcher.delivered());
    value->enableSignals(true);
    EXPECT_EQ(1, watcher.delivered());

    value->setImmediateSignal(true);
    value->setValue(1);
    // Reads the raw counter instead of calling delivered(), because an immediate signal has to
    // arrive inside setValue itself.
    EXPECT_EQ(2, watcher.changes);  // at once, before any delivery
}

TEST(UValueTest, TextAtAnotherValueLeavesTheValueAndItsDependantsAlone)
{
    CmRef<UValue> value = CmRef<UValue>::adopt(new UValue());
    Watcher watcher(value);
    CmCString text;
    // Asks for the text at 1 while the value is 0. However the text is obtained, the value must be
    // 0 afterwards, no dependant may hear of it, and signals must not be left off, which the flag
    // check at the end covers.
    value->getStringForValue(1, text);
    EXPECT_STREQ("On", text.text());
    EXPECT_EQ(0, value->getValue());
    value->getStringForNormalized(1.0f, text);
    EXPECT_STREQ("On", text.text());
    EXPECT_EQ(0, watcher.delivered());
    EXPECT_EQ(0u, value->getFlags() & UValue::kSignalsOff);
}

TEST(UValueTest, OnlyUserEditsTellTheTarget)
{
    CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    CmRef<UValue> value = CmRef<UValue>::adopt(new UValue());
    value->setTarget(target, 9, false);
    // setValue is the program's way to change a value and leaves the target alone; setIntValue
    // counts as a user edit and tells it.
    value->setValue(1);
    EXPECT_EQ(0, target->updates());
    value->setIntValue(0);
    ASSERT_EQ(1, target->updates());
    EXPECT_EQ(1, target->codes[0]);
    EXPECT_EQ(value.get(), target->subjects[0]);
    // The last argument decides whether the target is told. The false here adds nothing and the
    // true below adds one, so the count goes from 1 to 2.
    value->setIntValueEx(1, false);
    value->setNormalizedEx(0.0f, true);
    EXPECT_EQ(2, target->updates());
    value->setString("On");
    EXPECT_EQ(1, value->getValue());
    // Text other than "On" is not refused: "Yes" turns the switch off, from 1 to 0, and is still
    // an edit that tells the target. With "On" before it the count goes from 2 to 4.
    value->setString("Yes");
    EXPECT_EQ(0, value->getValue());
    EXPECT_EQ(4, target->updates());
}

// The value itself is not changed between the brackets, so the updates counted here come from
// beginEdit and endEdit alone.
TEST(UValueTest, EditBracketsTellAnOrdinaryTargetByMode)
{
    struct Case
    {
        int32 mode;
        int32 afterBegin;
        int32 afterEnd;
    };
    // The columns are the mode, the total after beginEdit and the total after endEdit. Modes 1 and
    // 3 update at the start only, giving 1 and 1; modes 2 and 4 update at both ends, giving 1 and
    // 2.
    const Case cases[] = {{1, 1, 1}, {2, 1, 2}, {3, 1, 1}, {4, 1, 2}};
    for (const Case& c : cases) {
        CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
        CmRef<UValue> value = CmRef<UValue>::adopt(new UValue());
        value->setTarget(target, 0, false);
        value->setMode(c.mode);
        value->setUsesEditBrackets(true);
        value->beginEdit();
        EXPECT_TRUE(value->isEditing());
        EXPECT_EQ(c.afterBegin, target->updates()) << "mode " << c.mode;
        value->endEdit();
        EXPECT_FALSE(value->isEditing());
        EXPECT_EQ(c.afterEnd, target->updates()) << "mode " << c.mode;
        EXPECT_TRUE(target->messages.empty());  // no edit messages without a component
    }
}

TEST(UValueTest, AComponentTargetHearsEditBracketsAndEachStep)
{
    // Declared before the value, so it is destroyed after it; the value never points at a
    // component that has gone.
    ComponentTarget component(true);
    CmRef<UValue> value = CmRef<UValue>::adopt(new UValue());
    value->setUsesEditBrackets(true);
    value->setMode(2);
    value->setComponentTarget(&component, 7);
    EXPECT_EQ(7, value->getTag());
    EXPECT_TRUE(value->ownsTarget());
    EXPECT_NE(0u, value->getFlags() & UValue::kEditMessages);
    EXPECT_EQ(1, component.refs);  // the probe's reference went back at once

    value->edit(true);
    value->setIntValue(1);
    value->edit(false);
    // With edit messages available, the brackets arrive as begin and end and add no updates of
    // their own, although mode 2 would update at both ends. The single step carries the tag 7 and
    // the new value 1.
    const std::vector<std::string> expected = {"begin", "changed 7 1", "end"};
    EXPECT_EQ(expected, component.events);
    EXPECT_EQ(1, component.refs);

    value->setComponentTarget(nullptr, 4);
    EXPECT_EQ(nullptr, value->getTarget());

    // Without the edit interface the gesture is told through updates.
    ComponentTarget plain(false);
    CmRef<UValue> other = CmRef<UValue>::adopt(new UValue());
    other->setUsesEditBrackets(true);
    other->setMode(2);
    other->setComponentTarget(&plain, 3);
    EXPECT_EQ(0u, other->getFlags() & UValue::kEditMessages);
    other->beginEdit();
    other->endEdit();
    // The value stays 0, so both entries carry tag 3 and value 0: one from beginEdit and one from
    // endEdit, as mode 2 does for an ordinary target.
    const std::vector<std::string> steps = {"changed 3 0", "changed 3 0"};
    EXPECT_EQ(steps, plain.events);
}

TEST(UValueTest, AnOwnedTargetIsReleasedOnceByEachHolder)
{
    bool gone = false;
    RecordingTarget* target = new RecordingTarget(&gone);
    {
        UValue* value = new UValue();
        // Passing true hands over the reference that came with new. The incRef below makes it two,
        // and clearing the target gives one back, which leaves the caller holding exactly one.
        value->setTarget(target, 3, true);
        target->incRef();
        value->setTarget(nullptr, 0, false);
        EXPECT_EQ(1, target->getRefCount());
        value->setTarget(target, 3, true);  // takes the caller's reference
        // The clone shares the target but takes a reference of its own, so the count goes from 1
        // to 2. Releasing the original must leave the target alive for the copy; releasing the
        // copy then ends it.
        UValue* copy = static_cast<UValue*>(value->clone());
        EXPECT_EQ(2, target->getRefCount());
        EXPECT_EQ(target, copy->getTarget());
        value->release();
        EXPECT_FALSE(gone);
        copy->release();
    }
    EXPECT_TRUE(gone);
}

TEST(UValueTest, TextWithoutTheTargetKeepsAnOwnedTargetAlive)
{
    bool gone = false;
    RecordingTarget* target = new RecordingTarget(&gone);
    CmRef<UValue> value = CmRef<UValue>::adopt(new UValue());
    value->setTarget(target, 5, true);
    // The value holds the only reference to the target. Leaving the target out of this call must
    // not release it on the way, or the raw pointer used below would dangle.
    value->setStringEx("On", false);
    EXPECT_FALSE(gone);
    EXPECT_EQ(1, value->getValue());
    EXPECT_EQ(0, target->updates());
    EXPECT_EQ(target, value->getTarget());
    EXPECT_TRUE(value->ownsTarget());
    // The two calls together bring one update: a null text followed by "Off" must not count twice.
    value->setStringEx(nullptr, true);
    value->setStringEx("Off", true);
    EXPECT_EQ(1, target->updates());
}

TEST(UValueTest, ComponentFlagsBeyondTwoAreNeitherSetNorReported)
{
    CmRef<UValue> value = CmRef<UValue>::adopt(new UValue());
    for (int32 which : {3, 4, 8, 16})
        EXPECT_FALSE(value->hasFlag(which)) << which;
    // Flags 4 and 8 are ignored without an error: the flag word must still equal the one a new
    // value starts with.
    value->setFlag(4, true);
    value->setFlag(8, true);
    EXPECT_EQ(0x201u, value->getFlags());
    value->setFlag(2, true);
    EXPECT_TRUE(value->hasFlag(2));
    // Flag 1 is another way to reach the edit bracket setting, so usesEditBrackets has to agree
    // with it.
    value->setFlag(1, true);
    EXPECT_TRUE(value->hasFlag(1));
    EXPECT_TRUE(value->usesEditBrackets());
}

TEST(UValueTest, GetStringNeverWritesPastTheGivenSize)
{
    CmRef<UValue> value = CmRef<UValue>::adopt(new UValue());
    int32 size = 0;
    // A null buffer asks for the room needed: three letters of "Off" and the terminator make 4.
    value->getString(nullptr, &size);
    EXPECT_EQ(4, size);

    char buffer[8];
    // The fill makes a stray write visible. With a size of 2 there is room for "O" and the
    // terminator, so the byte at index 2 must still be an x.
    memset(buffer, 'x', sizeof(buffer));
    size = 2;
    value->getString(buffer, &size);
    EXPECT_STREQ("O", buffer);
    EXPECT_EQ('x', buffer[2]);

    memset(buffer, 'x', sizeof(buffer));
    value->getString(buffer, nullptr);  // no size: nothing is written
    EXPECT_EQ('x', buffer[0]);
    size = 0;
    value->getString(buffer, &size);
    EXPECT_EQ('x', buffer[0]);

    char big[128];
    value->getStringBuffer(big);
    EXPECT_STREQ("Off", big);
}

TEST(UValueTest, RestoringOnlyTheValueLeavesTheRange)
{
    CmRef<UValue> value = CmRef<UValue>::adopt(new UValue());
    CmRef<FAttributes> attributes = CmRef<FAttributes>::adopt(new FAttributes());
    // Only the value is present. If a missing Min or Max were read as 0, the range would collapse;
    // storing afterwards shows that it is still 0 to 1.
    attributes->setInt("Value", 1);
    EXPECT_TRUE(value->restoreAttributes(*attributes));
    EXPECT_EQ(1, value->getValue());

    CmRef<FAttributes> stored = CmRef<FAttributes>::adopt(new FAttributes());
    value->storeAttributes(*stored);
    EXPECT_EQ(1, stored->getInt64Value("Value"));
    EXPECT_EQ(0, stored->getInt64Value("Min"));
    EXPECT_EQ(1, stored->getInt64Value("Max"));
}

TEST(UValueTest, DestructionTellsDependantsAtOnceEvenWithSignalsOff)
{
    UValue* value = new UValue();
    Watcher watcher(value);
    value->setValue(1);  // queued
    // Switching signals off must not silence the destruction notice, since a dependant would
    // otherwise keep a pointer to an object that is gone.
    value->enableSignals(false);
    value->release();
    EXPECT_EQ(1, watcher.destroys);
    EXPECT_EQ(0, watcher.delivered());  // the queued change went with the value
}

TEST(UValueTest, SavedValueReadsBackAndATruncatedReadGivesZero)
{
    CmRef<FMemoryStream> stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
    CmRef<UValue> value = CmRef<UValue>::adopt(new UValue());
    value->setValue(1);
    {
        TestArchive writer(stream, true);
        EXPECT_TRUE(value->save(writer));
    }
    // Writing left the position at the end, so the stream has to be rewound before the reader can
    // find the value.
    stream->rewind();
    CmRef<UValue> loaded = CmRef<UValue>::adopt(new UValue());
    {
        TestArchive reader(stream, false);
        EXPECT_TRUE(loaded->load(reader));
    }
    EXPECT_EQ(1, loaded->getValue());
    {
        TestArchive reader(stream, false);  // at the end: nothing left
        // Load still answers true with nothing left to read. The value held 1 from the read
        // before, so the 0 below shows that it was replaced and not merely left alone.
        EXPECT_TRUE(loaded->load(reader));
    }
    EXPECT_EQ(0, loaded->getValue());
}

TEST(UValueTest, TheInterfaceAnswersItsThreeIdentifiersAndTheObject)
{
    CmRef<UValue> value = CmRef<UValue>::adopt(new UValue());
    const FUID answered[] = {UValueInterface::iid, UValueInterface::iid2, UValueInterface::familyIid};
    for (const FUID& id : answered) {
        void* out = nullptr;
        EXPECT_EQ(kResultOk, value->queryInterface(id.bytes(), &out));
        EXPECT_EQ(static_cast<UValueInterface*>(value.get()), out);
        // A successful query adds a reference, taking the count from 1 to 2, and the caller has to
        // give it back; the release below keeps the next round starting at 1.
        EXPECT_EQ(2, value->getRefCount());
        static_cast<UValueInterface*>(out)->release();
    }
    // Starts as a non-null pointer, so the null check below proves that the refused query cleared
    // it.
    void* out = &out;
    EXPECT_EQ(kNoInterface, value->queryInterface(UValueEditInterface::iid.bytes(), &out));
    EXPECT_EQ(nullptr, out);
    // getInterface hands out a reference that must be released, while fromInterface only converts:
    // one release brings the count back to 1.
    UValueInterface* unknown = UValue::getInterface(value);
    EXPECT_EQ(value.get(), UValue::fromInterface(unknown));
    unknown->release();
    EXPECT_EQ(1, value->getRefCount());
}

TEST(UValueTest, ComponentsCreateTheSixValueKinds)
{
    // Runs the registrations before the lookups by identifier below.
    runHostClassRegistrations();
    struct Case
    {
        FUID id;
        const char* className;
        int32 type;
    };
    // The last column is what getType reports. It does not tell classes apart: list and menu
    // values answer 1 like the integer value, which is why the class name is checked too.
    const Case cases[] = {
        {FUID(0x6F1A9248, 0x4D0548A6, 0x88FCF26A, 0xAF46D307), "UValue", 0},
        {FUID(0x5ABBE926, 0xA52F4F46, 0x93593657, 0x5562669A), "UIntDefValue", 1},
        {FUID(0x20042660, 0x62E44B3C, 0x9384A3AA, 0x1968EF4B), "UFloatDefValue", 2},
        {FUID(0xFDD71653, 0x030545AD, 0x95DBBBB8, 0x46E2BD74), "UStringValue", 3},
        {FUID(0x220D8C5A, 0xF2FE42E9, 0xB8B0EBC0, 0x9CC2DE74), "UStringListValue", 1},
        {FUID(0x1B8853E2, 0xA7C14F2E, 0x9D2B1945, 0x86D0735E), "UFloatTransformValue", 2},
        {FUID(0xEAE9229E, 0x58A740AC, 0xA051C4D7, 0x1B496D5A), "UMenuValue", 1},
    };
    for (const Case& c : cases) {
        FInterface* made = getHostClassInstance(c.id.bytes());
        ASSERT_NE(nullptr, made) << c.className;
        UValue* value = UValue::fromInterface(made);
        ASSERT_NE(nullptr, value) << c.className;
        EXPECT_TRUE(value->isClass(c.className)) << c.className;
        EXPECT_EQ(c.type, static_cast<UValueInterface*>(value)->getType()) << c.className;
        EXPECT_EQ(1, value->getRefCount()) << c.className;
        made->release();
    }
}

TEST(UValueTest, ADestroyedValueKeepsNoDependantThatDidNotLeave)
{
    // A dependant that ignores the destruction notice must not be told about a later object that the
    // allocator places at the same address.
    UValue* value = new UValue();
    // Converted to the base pointer while the object is alive. After the release it serves only as
    // a key for the lookups and must not be dereferenced.
    CmObject* formerAddress = value;
    CmObject stays;
    value->addDependent(&stays);
    value->setValue(1); // queued
    value->release();
    EXPECT_FALSE(FDependencies::instance()->hasDependents(formerAddress));
    EXPECT_FALSE(FDependencies::instance()->isQueued(formerAddress, 1));
}

TEST(UValueTest, AComponentTargetThatFaultsFailsItsCallAndTheValueGoesOn)
{
    struct Case
    {
        const char* faultIn;
        std::vector<std::string> events;
    };
    // The expected calls are the same wherever the fault occurs: a failing begin does not hold
    // back the change or the end, and no call is repeated.
    const Case cases[] = {
        {"changed", {"begin", "changed 7 1", "end"}},
        {"begin", {"begin", "changed 7 1", "end"}},
        {"end", {"begin", "changed 7 1", "end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faultIn);
        ComponentTarget component(true);
        component.faultIn = c.faultIn;
        CmRef<UValue> value = CmRef<UValue>::adopt(new UValue());
        value->setUsesEditBrackets(true);
        value->setMode(2);
        value->setComponentTarget(&component, 7);
        value->edit(true);
        value->setIntValue(1);
        value->edit(false);
        EXPECT_EQ(c.events, component.events) << "each call reached the component once";
        EXPECT_EQ(1, value->getValue());
        EXPECT_FALSE(value->isEditing());
        EXPECT_EQ(1, component.refs) << "the edit interface was given back";
        value->setComponentTarget(nullptr, 0);
    }
}
