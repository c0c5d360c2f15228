/*
 * Tests how values are held, found, stored and tied together. A list answers by tag, index or name
 * and writes its values to settings and attributes; a controller hands values of such a list to
 * components; a handler table resolves names and passes messages on; a linker scales a master's
 * position onto other values; a group disables values and puts them back. The two small handler
 * classes supply subjects whose answers and counters the tests read. Objects are reference
 * counted, so each test either adopts what it makes or releases it at a chosen moment, and
 * dependents are looked up in the shared FDependencies instance.
 */
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaults.h"
#include "ui/controls/handlers/FController.h"
#include "ui/controls/values/UFloatValue.h"
#include "ui/controls/handlers/UHandlerTable.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/URationalValue.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/values/UValueGroup.h"
#include "ui/controls/values/UValueLinker.h"
#include "ui/controls/values/UValueList.h"
#include "ui/controls/values/UValueProxy.h"
#include "ui/controls/tests/ValueTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace valuetest;

namespace {

// A controller that keeps its values in a list.
class ListController : public FController
{
    CM_CLASS_UNREGISTERED (ListController, FController)
public:
    // The base class knows nothing of the list, so this override is the way by which a lookup by
    // name on the controller reaches the values in it.
    CmObject* getObjectByName(const char* name) override { return list.getObjectByName(name); }
    // Answers 1 to "Ping" alone, which lets the test see that calls through either base class land
    // here.
    int32 handleMessage(FMessage& message) override { return message.isNamed("Ping") ? 1 : 0; }
    UValueList list;
};

// A handler with sub-handlers by name, counting references and messages.
class NamedHandler : public UHandler
{
public:
    CmObject* getObjectByName(const char*) override { return nullptr; }
    // Knows a single sub-handler, and only under its exact name. Changing childName is therefore
    // enough to make one part of a dotted path fail to resolve.
    UHandler* getSubHandler(const char* name) override { return (child && childName == name) ? child : nullptr; }
    int32 handleMessage(FMessage& message) override
    {
        // Counted before the echo, so a message that came round again through echo would show as a
        // second count.
        ++messages;
        if (echo)
            echo->handleMessage(message);
        // To the handler table, 0 means go on, 1 means stop here, and 2 is remembered while the
        // remaining handlers are still asked.
        return answer;
    }
    // References are counted but never delete the object: it lives on a test's stack or in a
    // unique_ptr, which ends it.
    void retain() override { ++refs; }
    void releaseRef() override { --refs; }

    std::string childName;
    // child and echo are plain pointers without a reference, so what they point to has to live as
    // long as lookups and messages can reach this handler.
    UHandler* child = nullptr;
    UHandler* echo = nullptr;
    int32 answer = 0;
    int32 refs = 0;
    int32 messages = 0;
};

} // namespace

TEST(UValueListTest, NamesFindTheFirstValueAndEmptyNamesNone)
{
    UValueList list;
    // Names need not be unique. A lookup by name gives the value added first, while the second
    // stays reachable by its tag.
    UIntValue* first = list.addIntValue(0, 10, nullptr, 1, "level");
    list.addIntValue(0, 10, nullptr, 2, "level");
    UValue* unnamed = list.addBoolValue(nullptr, 3, "");
    EXPECT_EQ(first, list.getObjectByName("level"));
    EXPECT_EQ(nullptr, list.getObjectByName("Level"));
    EXPECT_EQ(nullptr, list.getObjectByName(""));
    // The 2 is an index, not a tag: tag 2 is named "level", but index 2 is the value added with an
    // empty name. getName answers null for it, getNameOf an empty string.
    EXPECT_EQ(nullptr, list.getName(2));
    EXPECT_STREQ("", list.getNameOf(unnamed));
    EXPECT_STREQ("level", list.getNameOfTag(2));
    EXPECT_EQ(nullptr, list.getNameOfTag(9));
    EXPECT_EQ(unnamed, list.findValue(3));
    EXPECT_EQ(2, list.indexOf(unnamed));
    // Three values fill the indexes 0 to 2, so 3 is one past the end and gives null.
    EXPECT_EQ(nullptr, list.getValueAt(3));
    EXPECT_EQ(3, list.getCount());
}

TEST(UValueListTest, TypedAccessByTagAndByName)
{
    CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    UValueList list;
    list.addIntValue(0, 10, target, 1, "count");
    list.addFloatValue(0.0f, 1.0f, target, 2, "gain");
    list.addStringValue(target, 3, "title");
    UValueProxy* proxy = list.addValueProxy(nullptr, 4, "proxy");
    list.addBoolValue(target, 5, "switch");

    // The count is an integer still at 0. Asked for it as a float, the list answers -1 by tag but
    // 0 by name.
    EXPECT_EQ(-1.0f, list.getFloatValue(1));
    EXPECT_EQ(0.0f, list.getFloatValue("count"));
    list.setFloatValue("gain", 0.5f);
    EXPECT_EQ(0.5f, list.getFloatValue(2));
    // The plain setters change the value silently; the target first hears of a change from the
    // call that names it, two steps further down.
    list.setIntValue(1, 4);
    EXPECT_EQ(4, list.getIntValue("count"));
    EXPECT_EQ(0, target->updates());
    list.setIntValueAndUpdateTarget("count", 6);
    EXPECT_EQ(1, target->updates());
    // Normalized positions run over the value's range: 6 in 0..10 is 0.6, and setting 0.3 gives 3.
    EXPECT_FLOAT_EQ(0.6f, list.getNormalizedValue(1));
    list.setNormalizedValue(1, 0.3f);
    EXPECT_EQ(3, list.getIntValue(1));
    list.setStringValue("title", "hello");
    // Tag 1 is not a string value, so this text changes nothing and the count stays at 3, on which
    // the relative entry below builds.
    list.setStringValue(1, "ignored");
    CmCString text;
    list.getValueString(3, text);
    EXPECT_STREQ("hello", text.text());
    // A trailing plus makes the entry relative: 2 is added to the present 3, giving 5 rather than
    // 2.
    list.setValueString("count", "2+");
    EXPECT_EQ(5, list.getIntValue(1));
    EXPECT_EQ(2, target->updates());
    // With false as the last argument the value takes the 9 but the target is not told, so its
    // count stays at 2.
    list.setValueStringEx(1, "9", false);
    EXPECT_EQ(9, list.getIntValue(1));
    EXPECT_EQ(2, target->updates());

    // A switch set to 5 counts as on, so the first toggle leads to 0 and the second to 1.
    list.setIntValue(5, 5);
    list.toggleValue("switch");
    EXPECT_EQ(0, list.getIntValue(5));
    list.toggleValue(5);
    EXPECT_EQ(1, list.getIntValue(5));
    EXPECT_EQ(proxy, list.getValueProxy(4));
    // The typed getter checks the kind: tag 1 exists but is no proxy, so the answer is null.
    EXPECT_EQ(nullptr, list.getValueProxy(1));
    list.setEnabled("count", false);
    EXPECT_FALSE(list.findValue(1)->isEnabled());
    list.setAllEnabled(true);
    EXPECT_TRUE(list.findValue(1)->isEnabled());
    // An unknown tag reads as 0, which a caller cannot tell from a value that is 0.
    EXPECT_EQ(0, list.getIntValue(99));
}

TEST(UValueListTest, SettingsRestoreInOrderUntilTheFirstMissingKey)
{
    UValueList list;
    list.addIntValue(0, 10, nullptr, 1, "a");
    list.addFloatValue(0.0f, 1.0f, nullptr, 2, "b");
    list.addStringValue(nullptr, 3, "c");
    CmRef<FDefaults> group = CmRef<FDefaults>::adopt(new FDefaults("test"));
    // There is no key for "b". Restoring goes in list order and ends there, so "a" is already 7
    // and stays so, while "c" is not reached although its key is present. A failed restore is not
    // rolled back.
    group->setInt("a", 7);
    group->setString("c", "kept");
    EXPECT_FALSE(list.restoreFromDefaults(*group));
    EXPECT_EQ(7, list.getIntValue("a"));
    CmCString text;
    list.getValueString("c", text);
    EXPECT_STREQ("", text.text());

    group->setFloat("b", 0.25);
    EXPECT_TRUE(list.restoreFromDefaults(*group));
    EXPECT_EQ(0.25f, list.getFloatValue("b"));
    list.getValueString("c", text);
    EXPECT_STREQ("kept", text.text());

    // An unknown name fails, and so does an empty key, even though the value "a" exists.
    EXPECT_FALSE(list.restoreValue("missing", *group, nullptr));
    EXPECT_FALSE(list.restoreValue("a", *group, ""));
    EXPECT_TRUE(list.restoreValue("a", *group, "a"));

    CmRef<FDefaults> out = CmRef<FDefaults>::adopt(new FDefaults("out"));
    EXPECT_TRUE(list.storeToDefaults(*out));
    EXPECT_EQ(7, out->getIntValue("a"));
    EXPECT_EQ(0.25, out->getFloatValue("b"));
    EXPECT_STREQ("kept", out->getString("c"));
    // A key passed in the call replaces the value's name, so the 7 of "a" is also stored under
    // "other".
    EXPECT_TRUE(list.storeValue("a", *out, "other"));
    EXPECT_EQ(7, out->getIntValue("other"));
    EXPECT_FALSE(list.storeValue("nobody", *out, nullptr));

    CmRef<FAttributes> attributes = CmRef<FAttributes>::adopt(new FAttributes());
    EXPECT_TRUE(list.storeToAttributes(*attributes));
    // The copy owns separate values. Clearing them leaves the original as it was, and what comes
    // back afterwards can only stem from the attributes.
    UValueList copy(list);
    copy.setIntValue("a", 0);
    copy.setStringValue("c", "");
    EXPECT_TRUE(copy.restoreFromAttributes(*attributes));
    EXPECT_EQ(7, copy.getIntValue("a"));
    copy.getValueString("c", text);
    EXPECT_STREQ("kept", text.text());
    EXPECT_NE(list.findValue(1), copy.findValue(1));  // the copy holds copies
}

TEST(UValueListTest, WhatTheListStoresReadsBackAndStoredNumbersOutsideARangeAreKeptWithinIt)
{
    // A list with a value of each kind, among them a fraction whose integer form lies outside min..max.
    const auto makeList = [](UValueList& list) {
        list.addIntValue(0, 10, nullptr, 1, "count");
        list.addFloatValue(0.0f, 1.0f, nullptr, 2, "level");
        URationalValue* signature = new URationalValue();
        signature->setPositiveOnly(true);
        list.add(signature, nullptr, 3, "signature");
        list.addStringValue(nullptr, 4, "title");
    };
    UValueList written;
    makeList(written);
    written.setIntValue("count", 10);
    written.setFloatValue("level", 1.0f);
    // The list hands out a plain UValue. The cast is valid because makeList puts a URationalValue
    // under tag 3; changing the tags there means changing the casts here.
    static_cast<URationalValue*>(written.findValue(3))->set(7, 8);
    written.setStringValue("title", "seven eighths");
    CmRef<FDefaults> group = CmRef<FDefaults>::adopt(new FDefaults("list"));
    ASSERT_TRUE(written.storeToDefaults(*group));

    UValueList read;
    makeList(read);
    EXPECT_TRUE(read.restoreFromDefaults(*group));
    EXPECT_EQ(10, read.getIntValue("count"));
    EXPECT_EQ(1.0f, read.getFloatValue("level"));
    EXPECT_EQ(7, static_cast<URationalValue*>(read.findValue(3))->getNumerator());
    EXPECT_EQ(8, static_cast<URationalValue*>(read.findValue(3))->getDenominator());
    CmCString text;
    read.getValueString("title", text);
    EXPECT_STREQ("seven eighths", text.text());
    EXPECT_NE(nullptr, group->getValues().find("signature")) << "the stored value stays";

    // Numbers outside a value's range are set through the value, which keeps them within it, and the
    // restore goes on.
    struct Case
    {
        const char* what;
        // Both stored numbers are wider than the int32 and float that receive them. -1e308 lies
        // beyond any float and has to end at the minimum 0, while 1e-300 is inside 0..1 but too
        // small for a float and reads back as 0.
        int64 count;
        double level;
        int32 readCount;
        float readLevel;
    } cases[] = {
        {"above", 99, 5.0, 10, 1.0f},
        {"below", -3, -1e308, 0, 0.0f},
        {"the 32-bit ends", INT32_MIN, 1e-300, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        group->setInt64("count", c.count);
        group->setFloat("level", c.level);
        // The title comes last in the list, so it changes to this case's text only if the restore
        // went on past the numbers that were out of range.
        group->setString("title", c.what);
        EXPECT_TRUE(read.restoreFromDefaults(*group));
        EXPECT_EQ(c.readCount, read.getIntValue("count"));
        EXPECT_EQ(c.readLevel, read.getFloatValue("level"));
        read.getValueString("title", text);
        EXPECT_STREQ(c.what, text.text());
    }
}

TEST(FControllerTest, ComponentsGetValueInterfacesByName)
{
    // Held by a plain pointer because its life ends in the middle of the test, with the releaseRef
    // below, while one of its values is still in use.
    ListController* controller = new ListController();
    UIntValue* level = controller->list.addIntValue(0, 10, controller, 1, "level");
    FControllerInterface* api = nullptr;
    ASSERT_EQ(kResultOk,
              controller->queryInterface(FControllerInterface::iid.bytes(), reinterpret_cast<void**>(&api)));
    // The interface comes with a reference for the caller. It keeps the value alive once the
    // controller and its list are gone, and the release at the end gives it back.
    UValueInterface* value = api->getValueInterface("level");
    ASSERT_NE(nullptr, value);
    EXPECT_EQ(static_cast<UValueInterface*>(level), value);
    EXPECT_EQ(nullptr, api->getValueInterface("nothing"));
    api->release();

    // The controller is reached through two base classes. Both have to lead to the same object and
    // the same message override.
    UHandler* handler = controller;
    EXPECT_EQ(static_cast<CmObject*>(controller), handler->asObject());
    FMessage ping("Ping");
    EXPECT_EQ(1, handler->handleMessage(ping));
    EXPECT_EQ(1, static_cast<CmObject*>(controller)->handleMessage(ping));
    EXPECT_TRUE(controller->isTypeOf("FController"));

    // A value that a component still holds outlives the controller.
    handler->releaseRef();
    // The maximum is 10, so 10 / 10 gives 1. The read shows that the value still works after its
    // list has gone.
    EXPECT_EQ(1, value->getIntMax() / 10);
    value->release();
}

TEST(UHandlerTableTest, DottedPathsResolvePartByPart)
{
    NamedHandler b;
    NamedHandler a;
    a.childName = "b";
    a.child = &b;
    NamedHandler whole;
    // Declared after the handlers and so destroyed before them: the table holds references to
    // handlers and must not outlast them.
    UHandlerTable table;
    table.addEntry("a", &a);
    // This name can also be read as the path "a", then "b". Which handler answers depends on the
    // dotted-path switch.
    table.addEntry("a.b", &whole);
    EXPECT_EQ(1, a.refs);
    EXPECT_EQ(&whole, table.getSubHandler("a.b"));  // without dotted paths: the whole name
    table.setResolveDottedPaths(true);
    // With the switch on, the entry "a" is found first and asked for "b", so the path wins over
    // the entry of the same whole name.
    EXPECT_EQ(&b, table.getSubHandler("a.b"));
    // Blanks around each part are ignored.
    EXPECT_EQ(&b, table.getSubHandler(" a . b "));
    a.childName = "other";
    EXPECT_EQ(&whole, table.getSubHandler("a.b"));  // a part that does not resolve: the whole name
    table.removeEntry(&whole);
    // Both roads are closed: "a" now knows only "other", and the entry with the whole name has
    // been removed.
    EXPECT_EQ(nullptr, table.getSubHandler("a.b"));
    // Blank parts are skipped, and a path of nothing else leads to the table itself. An empty or
    // null name is not such a path and gives null.
    EXPECT_EQ(&table, table.getSubHandler(" . . "));
    EXPECT_EQ(nullptr, table.getSubHandler(""));
    EXPECT_EQ(nullptr, table.getSubHandler(nullptr));
    EXPECT_EQ(&a, table.getHandlerAt(0));
    EXPECT_EQ(nullptr, table.getHandlerAt(1));
    EXPECT_EQ(0, whole.refs);
}

TEST(UHandlerTableTest, MessagesStopAtOneRememberTwoAndRefuseReentry)
{
    NamedHandler first;
    NamedHandler second;
    NamedHandler third;
    UHandlerTable table;
    table.addEntry("1", &first);
    table.addEntry("2", &second);
    table.addEntry("3", &third);
    // An answer of 2 does not end the round: the third handler is still asked, and the 2 is
    // returned because no later handler answers 1.
    first.answer = 2;
    first.echo = &table;  // sends the message back while the table asks
    FMessage message("Anything");
    EXPECT_EQ(2, table.handleMessage(message));
    // Were the echoed message accepted, the table would ask this handler again, which would echo
    // again without end. A count of 1 shows that it was refused.
    EXPECT_EQ(1, first.messages);
    EXPECT_EQ(1, third.messages);
    // A 1 stops the round and outranks the 2 remembered from the first handler. The third
    // handler's count therefore stays at the 1 it got in the first round.
    second.answer = 1;
    EXPECT_EQ(1, table.handleMessage(message));
    EXPECT_EQ(1, third.messages);
}

TEST(UValueLinkerTest, LinkedValuesTakeTheMastersPositionUntilItGoes)
{
    CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    // A plain pointer, since the test destroys the master itself to see the linker forget it.
    UIntValue* master = new UIntValue(0, 10);
    // Without this the change would wait for a deferred delivery, and the linked values could not
    // be read directly after setValue.
    master->setImmediateSignal(true);
    CmRef<UIntValue> a = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
    CmRef<UFloatValue> b = CmRef<UFloatValue>::adopt(new UFloatValue(0.0f, 2.0f));
    a->setTarget(target, 0, false);
    master->setValue(5);
    UValueLinker linker;
    linker.addLinkedValue(a);
    linker.addLinkedValue(b);
    // Setting the master moves the linked values at once, without a new change: 5 in 0..10 is
    // half, hence 50 in 0..100 and 1.0 in 0..2, and the target of a is told once.
    linker.setMaster(master);
    EXPECT_EQ(50, a->getValue());
    EXPECT_EQ(1.0f, b->getFloat());
    EXPECT_EQ(1, target->updates());
    master->setValue(2);
    EXPECT_EQ(20, a->getValue());
    linker.removeLinkedValue(b);
    master->setValue(10);
    EXPECT_EQ(100, a->getValue());
    // Stays where the master's earlier 2 had put it, 0.2 of 2.0, because b was taken out before
    // the master went to 10.
    EXPECT_FLOAT_EQ(0.4f, b->getFloat());
    master->release();
    EXPECT_EQ(nullptr, linker.getMaster());
    // Moves a away from its last position, so that the 25 below can only come from the new master,
    // which stands at 1 in 0..4.
    a->setValue(0);
    CmRef<UIntValue> next = CmRef<UIntValue>::adopt(new UIntValue(0, 4));
    next->setValue(1);
    linker.setMaster(next);
    EXPECT_EQ(25, a->getValue());
}

TEST(UValueLinkerTest, AValueLinkedTwiceStandsInBothPlacesAndIsWatchedUntilItsLastPlaceGoes)
{
    // Counts the dependents registered for one object. The linker registers once per value,
    // however many places that value has in its list.
    const auto watchers = [](CmObject* value) { return FDependencies::instance()->countDependents(value); };
    CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    CmRef<UIntValue> a = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
    CmRef<UIntValue> b = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
    UIntValue* c = new UIntValue(0, 100);
    a->setTarget(target, 1, false);
    b->setTarget(target, 2, false);
    // Held by pointer so that the linker can end before the values do and its registrations can be
    // checked afterwards.
    auto linker = std::make_unique<UValueLinker>();
    linker->addLinkedValue(a);
    linker->addLinkedValue(b);
    linker->addLinkedValue(a);
    linker->addLinkedValue(c);
    EXPECT_EQ(4, linker->countLinkedValues());
    EXPECT_EQ(1, watchers(a)) << "watched once for both places";

    CmRef<UIntValue> master = CmRef<UIntValue>::adopt(new UIntValue(0, 10));
    master->setImmediateSignal(true);
    master->setValue(3);
    linker->setMaster(master);
    // Only the first two updates matter for the order; a stands in the list twice and may be told
    // again.
    ASSERT_GE(target->subjects.size(), 2u);
    EXPECT_EQ(a.get(), target->subjects[0]) << "told in list order";
    EXPECT_EQ(b.get(), target->subjects[1]);
    EXPECT_EQ(30, c->getValue());

    {
        // The copy lives in a block of its own, so that its registration is seen to come with it,
        // from 1 to 2, and to go with it.
        UValueLinker copy(*linker);
        EXPECT_EQ(4, copy.countLinkedValues());
        EXPECT_EQ(2, watchers(a)) << "the copy watches the values too";
    }
    EXPECT_EQ(1, watchers(a));

    c->release(); // leaves while the linker watches it
    EXPECT_EQ(3, linker->countLinkedValues());
    // Each call takes out one place, not every place of the value: 3 becomes 2, and the
    // registration remains until the second call.
    linker->removeLinkedValue(a);
    EXPECT_EQ(2, linker->countLinkedValues());
    EXPECT_EQ(1, watchers(a)) << "its second place stands";
    linker->removeLinkedValue(a);
    EXPECT_EQ(1, linker->countLinkedValues());
    EXPECT_EQ(0, watchers(a));
    linker->removeLinkedValue(a);
    EXPECT_EQ(1, linker->countLinkedValues()) << "a value not linked changes nothing";

    // The master at 0.7 moves b to 70, while a keeps the 30 from the time it was still linked.
    master->setValue(7);
    EXPECT_EQ(30, a->getValue()) << "no longer linked";
    EXPECT_EQ(70, b->getValue());
    linker.reset();
    EXPECT_EQ(0, watchers(b)) << "the linker's end lets its values go";
    EXPECT_EQ(0, watchers(master));
}

// Linking n values and letting them go by each road: the work of finding a value's places may not grow
// with the square of n.
TEST(UValueLinkerTest, LinkingAndLettingGoOfNValuesFindsEachInBoundedWork)
{
    enum Road { kRemoved, kLeaving, kLinkerEnds };
    const struct
    {
        const char* name;
        Road road;
    } roads[] = {
        {"taken out one by one, last first", kRemoved},
        {"leaving while the linker watches them", kLeaving},
        {"let go by the linker's end", kLinkerEnds},
    };
    const auto work = [](Road road, int32 n) {
        std::vector<UIntValue*> values;
        for (int32 i = 0; i < n; ++i)
            values.push_back(new UIntValue(0, 100));
        // Read after the values are made and again after the inner block, so the difference covers
        // linking, letting go and the linker's own end, but not the making of the values.
        const int64 before = cmElementVisits() + cmNodeSteps();
        {
            UValueLinker linker;
            for (UIntValue* value : values)
                linker.addLinkedValue(value);
            if (road == kRemoved)
                for (int32 i = n - 1; i >= 0; --i)
                    linker.removeLinkedValue(values[size_t(i)]);
            if (road == kLeaving) {
                for (UIntValue* value : values)
                    value->release();
                // These values are destroyed already; emptying the vector keeps the loop below
                // from touching them again.
                values.clear();
            }
            EXPECT_EQ(road == kLinkerEnds ? n : 0, linker.countLinkedValues());
        }
        const int64 spent = cmElementVisits() + cmNodeSteps() - before;
        for (UIntValue* value : values) {
            // Whatever the road, no registration may be left behind for a value that lives on.
            EXPECT_EQ(0, FDependencies::instance()->countDependents(value));
            value->release();
        }
        return spent;
    };
    // Eight times as many values, 250 to 2000, cost about 11 times the work by n log n but 64
    // times by the square, which keeps the two well apart.
    const int32 n = 250;
    const int32 factor = 8;
    for (const auto& road : roads) {
        std::string shown;
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN([&](int32 size) { return work(road.road, size); }, n, factor, shown))
            << road.name << ": " << shown;
    }
}

// Each walk of the kind calls n members whose callouts change nothing; the work of asking whether each
// still stands in its list may not grow with the square of n.
TEST(UListenerWalkTest, AWalkOverNMembersSearchesItsListNoMoreThanNLogNTimes)
{
    struct Walk
    {
        const char* name;
        std::function<int64(int32 n)> run; // the search steps of one walk over n members
    };
    // Only element visits during the walk itself are counted; filling the lists beforehand stays
    // outside the reading.
    const auto searchedDuring = [](const std::function<void()>& walk) {
        const int64 before = cmElementVisits();
        walk();
        return cmElementVisits() - before;
    };
    const Walk walks[] = {
        {"the handler list asking each handler",
         [&](int32 n) {
             std::vector<std::unique_ptr<NamedHandler>> handlers;
             UHandlerList* list = new UHandlerList(nullptr, true);
             for (int32 i = 0; i < n; ++i) {
                 handlers.emplace_back(new NamedHandler());
                 list->addHandler(handlers.back().get());
             }
             FMessage message("Anything");
             const int64 steps = searchedDuring([&] { list->handleMessage(message); });
             // Shows that the walk got as far as the last member. One that broke off early would
             // look cheap for the wrong reason.
             EXPECT_EQ(1, handlers.back()->messages);
             // Let go while the handlers still exist, since the vector that owns them ends only
             // when the lambda returns.
             list->releaseRef();
             return steps;
         }},
        {"the handler table asking each entry",
         [&](int32 n) {
             std::vector<std::unique_ptr<NamedHandler>> handlers;
             UHandlerTable table;
             for (int32 i = 0; i < n; ++i) {
                 handlers.emplace_back(new NamedHandler());
                 table.addEntry(("h" + std::to_string(i)).c_str(), handlers.back().get());
             }
             FMessage message("Anything");
             const int64 steps = searchedDuring([&] { table.handleMessage(message); });
             EXPECT_EQ(1, handlers.back()->messages);
             return steps;
         }},
        {"the value linker telling each linked value",
         [&](int32 n) {
             std::vector<CmRef<UIntValue>> linked;
             UValueLinker linker;
             for (int32 i = 0; i < n; ++i) {
                 linked.push_back(CmRef<UIntValue>::adopt(new UIntValue(0, 100)));
                 linker.addLinkedValue(linked.back());
             }
             CmRef<UIntValue> master = CmRef<UIntValue>::adopt(new UIntValue(0, 10));
             // Set before the master is linked, so that the one measured call moves every linked
             // value, to 50 each.
             master->setValue(5);
             const int64 steps = searchedDuring([&] { linker.setMaster(master); });
             EXPECT_EQ(50, linked.back()->getValue());
             // Unlinks the master before it is destroyed, which happens ahead of the linker's end
             // because it was declared later.
             linker.setMaster(nullptr);
             return steps;
         }},
    };
    const int32 n = 200;
    for (const Walk& walk : walks) {
        const int64 small = walk.run(n);
        // Ten times the members may cost about 14 times the searching by n log n; a search of the
        // whole list for each member would cost 100 times.
        const int64 large = walk.run(10 * n);
        EXPECT_TRUE(cmWorkGrowsAtMostNLogN(small, large, n, 10)) << walk.name << ": " << small << " -> " << large;
    }
}

TEST(UValueGroupTest, RestoringGivesBackOnlyWhatWasChanged)
{
    CmRef<UValue> on = CmRef<UValue>::adopt(new UValue());
    CmRef<UValue> off = CmRef<UValue>::adopt(new UValue());
    // Disabled before it joins the group, so disabling all changes nothing here and the restore
    // must not enable it.
    off->setEnabled(false);
    UValueGroup group;
    group.add(on);
    UValueGroup more;
    more.add(off);
    group.addAll(more);
    EXPECT_EQ(2, group.getCount());
    group.setEnabledAll(false);
    EXPECT_FALSE(on->isEnabled());
    group.restoreEnabled();
    EXPECT_TRUE(on->isEnabled());
    EXPECT_FALSE(off->isEnabled());
    // The same in the other direction: now only off is changed, and restoring disables it again
    // while on stays enabled.
    group.setEnabledAll(true);
    EXPECT_TRUE(off->isEnabled());
    group.restoreEnabled();
    EXPECT_FALSE(off->isEnabled());
    EXPECT_TRUE(on->isEnabled());
}
