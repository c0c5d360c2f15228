/*
 * Exercises UPresetListValue, which maps one integer index onto the presets of a list and its
 * sub-lists, and recalls, stores, renames or removes the preset at that index. Presets reach their
 * owner on two routes: through a handler that makes and takes objects, or through a target object
 * that the value replaces or restores itself. Alerts and name questions are diverted to plain
 * functions that read a scripted Person through a global pointer, so an AnsweringPerson has to
 * exist while a test runs. The tests set up the script, drive the value, then compare the list,
 * the index, the signals and what the person was shown. The last tests repeat storing against a
 * folder list that writes real files.
 */
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "edit/presets/FFilePresetList.h"
#include "edit/presets/FPresetList.h"
#include "edit/presets/FPresetPointer.h"
#include "edit/presets/UPresetListValue.h"
#include "edit/tests/PresetTempFolder.h"
#include "edit/tests/PresetTestSupport.h"
#include "persistence/attributes/FAttributes.h"
#include "platform/UAlert.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/components/UHostList.h"

#include "ui/controls/tests/ValueTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// What the person answers: scripted alert buttons and typed names, and what was shown to them.
struct Person
{
    std::deque<int32> buttons;           // 1 for the first button
    std::deque<const char*> names;       // null cancels the name question
    std::vector<std::string> alerts;     // the alert texts in order
    std::vector<std::string> offered;    // the initial texts of the name questions
    std::vector<std::string> titles;     // the titles of the name questions
};
// The hooks are plain functions without a context argument, so they find the current script here.
// AnsweringPerson sets it and puts it back to null, and the hooks dereference it unchecked.
Person* person = nullptr;

// Gives -1 when the object is not a PresetTestValue, a number that no test stores, so a wrong
// class shows up as a failed comparison. The reference count is left alone, which suits pointers
// that are only borrowed from a list or a value.
int32 numberOf(CmObject* object)
{
    auto value = cmCast<PresetTestValue>(object);
    return value ? value->value : -1;
}

int32 answerAlert(const char* message, const char*, const char*, const char*, bool*)
{
    person->alerts.push_back(message ? message : "");
    // With the script used up the answer is the second button, which the tests use as Cancel, so
    // an unexpected alert ends the operation and does not loop.
    if (person->buttons.empty())
        return 2;
    int32 button = person->buttons.front();
    person->buttons.pop_front();
    return button;
}

// The text works both ways: it arrives holding the offered name and leaves holding the typed one.
// On a cancel it keeps the offered name, and only the false result tells the caller to stop.
bool answerName(const char* title, const char*, CmCString& text)
{
    person->titles.push_back(title ? title : "");
    // Recorded before the typed name overwrites it further down.
    person->offered.push_back(text.text());
    if (person->names.empty())
        return false;
    // A null entry is taken off the queue like a name, so one question uses up one entry,
    // whichever way it is answered.
    const char* typed = person->names.front();
    person->names.pop_front();
    if (!typed)
        return false;
    text = typed;
    return true;
}

// An owner that makes and takes the preset objects itself.
class RecordingHandler : public UPresetHandler
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // The count is fixed because the handler is a member of the test fixture and must not be
    // deleted by whoever releases it.
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
    CmObject* CM_COMCALL createPresetObject(uint32 context) override
    {
        contexts.push_back(context);
        // detach passes the only reference on to the caller, so a list that stores the object ends
        // up as its single owner. A `next` of 0 stands for an owner that has nothing to store.
        return next ? newTestValue(next).detach() : nullptr;
    }
    void CM_COMCALL applyPresetObject(uint32 context, CmObject* object) override
    {
        // Both directions append to the same vector, so its length also shows whether a store
        // caused an unwanted recall, or the reverse.
        contexts.push_back(context);
        auto value = cmCast<PresetTestValue>(object);
        applied.push_back(value ? value->value : -1);
    }

    // The number given to the next object made; 0 makes createPresetObject return null.
    int32 next = 0;
    std::vector<uint32> contexts;
    std::vector<int32> applied;
};

// A provider of named commands that records what it runs.
class CommandProvider : public CmObject, public UPresetCommandInterface
{
    CM_CLASS_UNREGISTERED(CommandProvider, CmObject)
public:
    // Keeps the bare pointers, not copies of the texts, so the strings must outlive the provider.
    // The tests pass literals.
    explicit CommandProvider(std::vector<const char*> titles) : titles(titles) {}
    ~CommandProvider() {}

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        CM_QUERY_INTERFACE(iid, obj, UPresetCommandInterface, this)
        return CmObject::queryInterface(iid, obj);
    }
    // Both counting calls go to CmObject, so references taken through the interface and through
    // the object share one count, the one that getRefCount reports in the tests.
    uint32 CM_COMCALL addRef() override { return CmObject::addRef(); }
    uint32 CM_COMCALL release() override { return CmObject::release(); }
    void CM_COMCALL destroy() override { delete this; }
    int32 CM_COMCALL countCommands() override { return int32(titles.size()); }
    const char* CM_COMCALL getCommandTitle(int32 index) override
    {
        return index >= 0 && index < countCommands() ? titles[size_t(index)] : nullptr;
    }
    bool CM_COMCALL executeCommand(int32 index, uint32 context, UPresetHandler* handler) override
    {
        // The index is recorded unchecked, because a chosen separator arrives as -1 and the test
        // wants to see exactly that.
        runs.push_back({index, context, handler});
        return true;
    }

    struct Run
    {
        int32 index;
        uint32 context;
        UPresetHandler* handler;
    };
    std::vector<const char*> titles;
    std::vector<Run> runs;
};

// A folder list whose disk refuses new files while `full` is set.
class FullFolderList : public FFilePresetList
{
    CM_CLASS_UNREGISTERED(FullFolderList, FFilePresetList)
public:
    explicit FullFolderList(FPath* folder) : FFilePresetList(folder, nullptr) {}
    // The copy must carry the flag over as well, or a copied full list would accept presets again.
    FullFolderList(const FullFolderList& other) : FFilePresetList(other), full(other.full) {}
    ~FullFolderList() {}

    int32 addPreset(CmObject* object, const char* name, bool modifiable, int32 index) override
    {
        if (!full)
            return FFilePresetList::addPreset(object, name, modifiable, index);
        // The caller's reference is used up even when the preset is refused; without this release
        // the object would leak on the failing path.
        if (object)
            object->release();
        return -1;
    }

    bool full = false;
};

// The person answers the alerts and name questions while it exists.
class AnsweringPerson
{
public:
    explicit AnsweringPerson(Person& answers)
    {
        // The registrations come first, so the classes are known before a test creates one by
        // name, and the script is set before the hooks that read it are installed.
        runHostClassRegistrations();
        person = &answers;
        previousAlert = UAlert::setAskHook(&answerAlert);
        previousName = UPresetListValue::setNameAskHook(&answerName);
    }
    ~AnsweringPerson()
    {
        // Deferred notifications are delivered while the hooks and the script are still in place,
        // so a question raised by a late one is answered here and does not reach a real dialog or
        // a null script. For the same reason the pointer is cleared last.
        FDependencies::instance()->deliverDeferred();
        UAlert::setAskHook(previousAlert);
        UPresetListValue::setNameAskHook(previousName);
        person = nullptr;
    }

private:
    UAlert::AskHook previousAlert = nullptr;
    UPresetListValue::NameAskHook previousName = nullptr;
};

// Supplies a scripted person and a recording handler to each test. A test that needs a target
// object instead of a handler creates its own.
class PresetValueTest : public ::testing::Test
{
protected:

    static std::string shown(UPresetListValue& value)
    {
        CmCString text;
        value.toString(text);
        return text.text();
    }
    // A: 1, "": 2, read-only R: 3; sub-list Sub with C: 4.
    CmRef<FPresetList> newMixedList()
    {
        // The flat indexes run one below the object numbers: A is 0, the unnamed preset 1, R 2 and
        // Sub - C 3. Recalling index 1 therefore applies object 2.
        auto list = CmRef<FPresetList>::adopt(new FPresetList("Root"));
        addTestPreset(*list, "A", 1);
        addTestPreset(*list, "", 2);
        addTestPreset(*list, "R", 3, false);
        addTestPreset(*list->addSubList("Sub"), "C", 4);
        return list;
    }

    // The order of these members matters: `answering` keeps the address of `answers`, so it must
    // be built after it and destroyed before it.
    Person answers;
    AnsweringPerson answering{answers};
    RecordingHandler handler;
};

} // namespace

TEST_F(PresetValueTest, TextAndRangeFollowTheFlatIndex)
{
    auto list = CmRef<FPresetList>::adopt(new FPresetList("Root"));
    addTestPreset(*list, "A", 1);
    addTestPreset(*list, "", 2);
    addTestPreset(*list->addSubList("Sub"), "C", 3);
    // Three presets give the range 0 to 2, and the minimum lies one lower because -1 means that
    // nothing is selected.
    UPresetListValue value(7, list, &handler);
    EXPECT_EQ(value.getMin(), -1);
    EXPECT_EQ(value.getMax(), 2);
    struct Case
    {
        int32 index;
        const char* text;
    };
    // An unnamed preset is shown by its position counted from one, so index 1 reads "Preset 2". A
    // preset in a sub-list gets the name of that list in front.
    const Case cases[] = {{-1, "-"}, {0, "A"}, {1, "Preset 2"}, {2, "Sub - C"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        value.setValue(c.index);
        EXPECT_EQ(value.getValue(), c.index);
        EXPECT_EQ(shown(value), c.text);
    }
    // With signals off the range loses its "nothing selected" entry, and a new index is neither
    // clamped nor recalled: 9 stays 9 although the last preset is 2.
    value.enableSignals(false);
    EXPECT_EQ(value.getMin(), 0);
    value.setValue(9); // only stored while the signals are off
    EXPECT_EQ(value.getValue(), 9);
    value.enableSignals(true);
}

TEST_F(PresetValueTest, FlatIndexesGoBreadthFirstThroughTheSubLists)
{
    // Root: r0 r1; S1: s0, S1 holds S1a: a0 a1; S2: t0. Breadth first: r0 r1 s0 t0 a0 a1.
    auto root = CmRef<FPresetList>::adopt(new FPresetList("Root"));
    addTestPreset(*root, "r0", 0);
    addTestPreset(*root, "r1", 1);
    FPresetList* s1 = root->addSubList("S1");
    FPresetList* s2 = root->addSubList("S2");
    addTestPreset(*s1, "s0", 2);
    FPresetList* s1a = s1->addSubList("S1a");
    addTestPreset(*s2, "t0", 3);
    addTestPreset(*s1a, "a0", 4);
    addTestPreset(*s1a, "a1", 5);
    UPresetListValue value(0, root, &handler);
    EXPECT_EQ(value.countListPresets(), 6);

    struct Case
    {
        int32 flat;
        bool resolves;
        FPresetList* holder;
        int32 local;
    };
    // Each list takes up as many indexes as it has presets of its own. For flat index 5, the root
    // takes 2, S1 takes 1 and S2 takes 1, which leaves 5 - 4 = 1, the second preset of S1a. Index
    // 6 lies one past the end and does not resolve.
    const Case cases[] = {{-1, false, nullptr, 0}, {0, true, root, 0}, {1, true, root, 1}, {2, true, s1, 0},
                          {3, true, s2, 0},        {4, true, s1a, 0},  {5, true, s1a, 1}, {6, false, nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flat);
        // resolveIndex rewrites both arguments, the index to a local one and the list to the
        // holder, so each round needs fresh variables that start at the root.
        int32 index = c.flat;
        FPresetList* holder = root;
        ASSERT_EQ(UPresetListValue::resolveIndex(index, holder), c.resolves);
        if (c.resolves) {
            EXPECT_EQ(holder, c.holder);
            EXPECT_EQ(index, c.local);
        }
    }
    // Without sub-lists the pair stays as given, even beyond the list.
    int32 beyond = 5;
    FPresetList* flat = s2;
    EXPECT_TRUE(UPresetListValue::resolveIndex(beyond, flat));
    EXPECT_EQ(flat, s2);
    EXPECT_EQ(beyond, 5);
    FPresetList* none = nullptr;
    EXPECT_FALSE(UPresetListValue::resolveIndex(beyond, none));

    // The reverse direction: the flat index of a list's first preset. S1a gives 4, after two
    // presets in the root and one each in S1 and S2. A list outside the tree gives -1.
    EXPECT_EQ(value.indexOfList(root), 0);
    EXPECT_EQ(value.indexOfList(s1), 2);
    EXPECT_EQ(value.indexOfList(s2), 3);
    EXPECT_EQ(value.indexOfList(s1a), 4);
    FPresetList stranger("X");
    EXPECT_EQ(value.indexOfList(&stranger), -1);

    value.setValue(4);
    // Only the list that directly holds the preset is named, not the whole path through S1.
    EXPECT_EQ(shown(value), "S1a - a0");
    EXPECT_EQ(handler.applied, (std::vector<int32>{4}));
}

TEST_F(PresetValueTest, SettingRecallsThroughTheHandlerAndSignalsOnlyANewIndex)
{
    auto list = newMixedList();
    UPresetListValue value(42, list, &handler);
    valuetest::Watcher counter(&value);
    // The value starts at -1, so this is a change and signals once.
    value.setValue(1);
    EXPECT_EQ(counter.delivered(), 1);
    value.setValue(1); // recalled again, no signal
    EXPECT_EQ(counter.delivered(), 1);
    value.setValue(99); // clamped to the last preset
    EXPECT_EQ(value.getValue(), 3);
    EXPECT_EQ(counter.delivered(), 2);
    // Objects 2, 2 and 4 belong to indexes 1, 1 and 3. The second entry shows that choosing the
    // same preset again still recalls it, which lets a person go back to the stored state after
    // editing.
    EXPECT_EQ(handler.applied, (std::vector<int32>{2, 2, 4}));
    // The tag given to the constructor comes back as the context, so one handler can tell several
    // values apart.
    EXPECT_EQ(handler.contexts, (std::vector<uint32>{42, 42, 42}));

    // A menu choice carries the new index in its Tag; here it moves the value from 3 to 0.
    FMessage select("MenuSelect");
    select.setInt("Tag", 0);
    EXPECT_NE(value.handleMessage(select), 0);
    EXPECT_EQ(value.getValue(), 0);
    FMessage other("Anything");
    // An unrelated message gives a non-zero result too, so that result does not tell whether a
    // message selected something.
    EXPECT_NE(value.handleMessage(other), 0);
}

TEST_F(PresetValueTest, APresetWithoutObjectIsReportedAndDeselected)
{
    auto list = CmRef<FPresetList>::adopt(new FPresetList("Root"));
    addTestPreset(*list, "A", 1);
    // A preset may exist without an object; it has a name and an index, but there is nothing to
    // recall. The index -1 appends it.
    list->addPreset(nullptr, "Empty", true, -1);
    UPresetListValue value(0, list, &handler);
    value.setValue(0);
    valuetest::Watcher counter(&value);
    value.setValue(1);
    EXPECT_EQ(answers.alerts, (std::vector<std::string>{"Preset is invalid!"}));
    EXPECT_EQ(value.getValue(), -1);
    // Only a lower bound, since the way from 0 over the failed 1 to -1 may signal more than once.
    EXPECT_GE(counter.delivered(), 1);
    // The single entry comes from the earlier recall of A. The handler is not called with a null
    // object.
    EXPECT_EQ(handler.applied, (std::vector<int32>{1}));
}

TEST_F(PresetValueTest, ObjectModeRecallReplacesTheTargetForEveryHolder)
{
    auto list = CmRef<FPresetList>::adopt(new FPresetList("Root"));
    addTestPreset(*list, "One", 1);
    addTestPreset(*list, "Two", 2);
    auto target = newTestValue(2);
    // In object mode the value owns no handler route: recalling puts a copy of the stored object
    // in the target's place. The target holds 2 like "Two", so the index starts at 1.
    UPresetListValue value(target, list, UPresetListValue::kObjectMode);
    EXPECT_EQ(value.getValue(), 1); // starts at the preset equal to the target

    PresetTestClient other;
    // A second, independent holder of the same target. It has to follow the replacement, or two
    // parts of a program would go on working with different objects.
    FPresetPointer holder(target, &other);
    value.setValue(0);
    CmObject* recalled = holder.getTarget();
    ASSERT_NE(recalled, target.get());
    EXPECT_EQ(value.getPresetTarget(), recalled);
    EXPECT_EQ(numberOf(recalled), 1);
    EXPECT_NE(recalled, list->getPresetObject(0)); // a copy, not the stored object
    ASSERT_EQ(other.heard.size(), 1u);
    EXPECT_EQ(other.heard[0].subject, recalled);
    EXPECT_EQ(value.getValue(), 0);

    // A later change of the new object moves the value to the preset it now equals.
    static_cast<PresetTestValue*>(recalled)->value = 2;
    // Writing the field tells nobody; the signal is what makes the value compare its target with
    // the presets again. Number 2 matches "Two" at index 1, and 5 further down matches nothing and
    // gives -1. The same pointer serves both changes, which relies on the index moving without a
    // recall that would swap the target.
    recalled->signal(1);
    EXPECT_EQ(value.getValue(), 1);
    static_cast<PresetTestValue*>(recalled)->value = 5;
    recalled->signal(1);
    EXPECT_EQ(value.getValue(), -1);
}

TEST_F(PresetValueTest, AttributeModeStoresAndRestoresTheTargetsAttributes)
{
    auto list = CmRef<FPresetList>::adopt(new FPresetList("Root"));
    auto target = newTestValue(11);
    // In attribute mode a preset holds the target's saved attributes and not a copy of the object,
    // so a recall can write them back into the existing target.
    UPresetListValue value(target, list, UPresetListValue::kAttributeMode);
    answers.names = {"Eleven"};
    ASSERT_TRUE(value.storePreset(nullptr));
    EXPECT_EQ(value.getValue(), 0);
    ASSERT_NE(cmCast<FAttributes>(list->getPresetObject(0)), nullptr);

    // Changed without a signal, so the index stays 0 and the next call is a recall of the current
    // preset.
    target->value = 3;
    value.setValue(0); // the current index: recalled again
    EXPECT_EQ(target->value, 11);
    EXPECT_EQ(value.getPresetTarget(), target.get()); // restored in place, not replaced
}

TEST_F(PresetValueTest, StoreAddsANewPresetAndSelectsIt)
{
    auto list = newMixedList();
    auto target = newTestValue(9);
    UPresetListValue value(target, list, UPresetListValue::kObjectMode);
    value.setValue(0); // recalls A: the target is now a copy of A's object
    // The recall has replaced the target, so `target` no longer is the value's object and the edit
    // must go through getPresetTarget. No signal is sent, which keeps index 0 current and its name
    // "A" on offer.
    static_cast<PresetTestValue*>(value.getPresetTarget())->value = 9;
    valuetest::Watcher counter(&value);
    answers.names = {"New"};
    ASSERT_TRUE(value.storePreset("Store As"));
    EXPECT_EQ(answers.titles, (std::vector<std::string>{"Store As"}));
    EXPECT_EQ(answers.offered, (std::vector<std::string>{"A"})); // the modifiable current preset's name
    EXPECT_EQ(presetNamesOf(*list), (std::vector<std::string>{"A", "", "R", "New"}));
    // New presets go to the end of the list that holds the current one. The root had three, so
    // "New" gets index 3 and Sub - C moves from 3 to 4.
    EXPECT_EQ(value.getValue(), 3);
    EXPECT_EQ(numberOf(list->getPresetObject(3)), 9);
    EXPECT_NE(list->getPresetObject(3), value.getPresetTarget()); // a copy of the target
    EXPECT_EQ(counter.delivered(), 1);

    // Into the current preset's sub-list; a read-only current preset offers no name.
    value.setValue(2);
    answers.names = {"D"};
    ASSERT_TRUE(value.storePreset(nullptr));
    EXPECT_EQ(answers.titles.back(), "Type In Preset Name");
    EXPECT_EQ(answers.offered.back(), "");
    EXPECT_EQ(presetNamesOf(*list->getSubList(0)), (std::vector<std::string>{"C"}));
    EXPECT_EQ(presetNamesOf(*list), (std::vector<std::string>{"A", "", "R", "New", "D"}));

    // The root now holds five presets, 0 to 4, so flat index 5 is Sub - C. "E" goes into Sub
    // behind it and becomes 6.
    value.setValue(5);
    answers.names = {"E"};
    ASSERT_TRUE(value.storePreset(nullptr));
    EXPECT_EQ(presetNamesOf(*list->getSubList(0)), (std::vector<std::string>{"C", "E"}));
    EXPECT_EQ(value.getValue(), 6);
    EXPECT_EQ(shown(value), "Sub - E");

    answers.names = {nullptr};
    EXPECT_FALSE(value.storePreset(nullptr));
    EXPECT_EQ(value.getValue(), 6);
}

TEST_F(PresetValueTest, StoringUnderATakenNameAsksWhatToDo)
{
    struct Case
    {
        const char* name;
        std::vector<int32> buttons;
        std::vector<const char*> names;
        bool stored;
        std::vector<std::string> alerts;
        std::vector<std::string> presets;
        int32 valueOfA; // the object of preset "A" afterwards
    };
    const std::string overwrite = "There already is a preset named\n\"A\"!\nDo you want to overwrite it?";
    const std::string readOnly = "There already is a preset named\n\"R\"!\nIt is read only. You can not overwrite it!";
    // The buttons and names are used up in order. In the read-only case "R" raises the alert,
    // button 1 brings the name question back, and "Other" is then stored. An empty name asks again
    // without an alert, so that case needs no button.
    const Case cases[] = {
        {"overwrite replaces in place", {1}, {"A"}, true, {overwrite}, {"A", "", "R"}, 9},
        {"cancel stores nothing", {2}, {"A"}, false, {overwrite}, {"A", "", "R"}, 1},
        {"read-only, OK asks again", {1}, {"R", "Other"}, true, {readOnly}, {"A", "", "R", "Other"}, 1},
        {"read-only, Cancel ends", {2}, {"R"}, false, {readOnly}, {"A", "", "R"}, 1},
        {"an empty name asks again", {}, {"", "Z"}, true, {}, {"A", "", "R", "Z"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = newMixedList();
        auto target = newTestValue(9);
        UPresetListValue value(target, list, UPresetListValue::kObjectMode);
        // Assigning a fresh Person clears the records of the previous case while the object keeps
        // its address, so the global pointer stays valid.
        answers = Person();
        answers.buttons.assign(c.buttons.begin(), c.buttons.end());
        answers.names.assign(c.names.begin(), c.names.end());
        EXPECT_EQ(value.storePreset(nullptr), c.stored);
        EXPECT_EQ(answers.alerts, c.alerts);
        EXPECT_EQ(presetNamesOf(*list), c.presets);
        EXPECT_EQ(numberOf(list->getPresetObject(0)), c.valueOfA);
        if (c.stored) {
            // A successful store selects what it stored: index 0 after overwriting A, otherwise 3.
            // The flat index can be used directly on the root because the root's own presets come
            // first.
            EXPECT_EQ(numberOf(list->getPresetObject(value.getValue())), 9);
        }
    }
}

// A namer stands in for the name question. Asking it again could bring the same name for ever, so
// a taken, empty or refused name ends the store at once, without an alert and without falling back
// to the person.
TEST_F(PresetValueTest, ANamersTakenNameEndsTheStoreWithoutAsking)
{
    class FixedNamer : public UPresetNamer
    {
    public:
        tresult CM_COMCALL queryInterface(const FUIDBytes, void** obj) override
        {
            *obj = nullptr;
            return kNoInterface;
        }
        uint32 CM_COMCALL addRef() override { return 1; }
        uint32 CM_COMCALL release() override { return 1; }
        bool CM_COMCALL getPresetName(CmObject* target, CmCString& name) override
        {
            seen = target;
            // Set before the result is known; with a null text the false result marks the refusal.
            name = text;
            return text != nullptr;
        }
        const char* text = nullptr;
        CmObject* seen = nullptr;
    };
    auto list = newMixedList();
    auto target = newTestValue(9);
    UPresetListValue value(target, list, UPresetListValue::kObjectMode);
    FixedNamer namer;
    value.setNamer(&namer);
    struct Case
    {
        const char* name;
        bool stored;
    };
    const Case cases[] = {{"A", false}, {"R", false}, {"", false}, {nullptr, false}, {"Fresh", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(refused)");
        namer.text = c.name;
        EXPECT_EQ(value.storePreset(nullptr), c.stored);
        EXPECT_TRUE(answers.alerts.empty());
        EXPECT_TRUE(answers.offered.empty());
    }
    // The namer is given the value's own target, not the copy that goes into the list, so it can
    // derive a name from the live object.
    EXPECT_EQ(namer.seen, target.get());
    EXPECT_EQ(presetNamesOf(*list), (std::vector<std::string>{"A", "", "R", "Fresh"}));
}

TEST_F(PresetValueTest, TheHandlerSuppliesTheStoredObject)
{
    auto list = newMixedList();
    UPresetListValue value(5, list, &handler);
    handler.next = 0; // no object: nothing to store, nothing asked
    EXPECT_FALSE(value.storePreset(nullptr));
    EXPECT_TRUE(answers.offered.empty());
    handler.next = 77;
    answers.names = {"Made"};
    ASSERT_TRUE(value.storePreset(nullptr));
    // The root held three presets, so the new one is at 3.
    CmObject* stored = list->getPresetObject(3);
    EXPECT_EQ(numberOf(stored), 77);
    EXPECT_EQ(stored->getRefCount(), 1); // the list's own reference only
    // One entry per store, the failed one included. There is no third, so storing did not also
    // apply the object.
    EXPECT_EQ(handler.contexts, (std::vector<uint32>{5, 5}));
}

TEST_F(PresetValueTest, RenamingToATakenNameSaysSoAndAsksAgain)
{
    const std::string takenB = "There already is a preset named\n\"B\"!\nPlease choose another name.";
    const std::string takenR = "There already is a preset named\n\"R\"!\nPlease choose another name.";
    struct Case
    {
        const char* name;
        std::vector<int32> buttons;
        std::vector<const char*> names;
        bool renamed;
        std::vector<std::string> alerts;
        const char* nameAfter;
    };
    const Case cases[] = {
        {"a modifiable preset's name, OK asks again", {1}, {"B", "Free"}, true, {takenB}, "Free"},
        {"a read-only preset's name", {1}, {"R", "Free"}, true, {takenR}, "Free"},
        {"Cancel ends", {2}, {"B"}, false, {takenB}, "A"},
        {"the same name changes nothing", {}, {"A"}, true, {}, "A"},
        {"cancelling the question", {}, {nullptr}, false, {}, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = newMixedList();
        // Gives the unnamed preset a name, so there is a modifiable preset "B" to collide with
        // beside the read-only R.
        list->renamePreset(1, "B");
        UPresetListValue value(0, list, &handler);
        value.setValue(0);
        valuetest::Watcher counter(&value);
        answers = Person();
        answers.buttons.assign(c.buttons.begin(), c.buttons.end());
        answers.names.assign(c.names.begin(), c.names.end());
        EXPECT_EQ(value.renameCurrentPreset(), c.renamed);
        EXPECT_EQ(answers.alerts, c.alerts);
        EXPECT_STREQ(list->getPresetName(0), c.nameAfter);
        EXPECT_STREQ(list->getPresetName(1), "B");
        for (const std::string& offered : answers.offered)
            EXPECT_EQ(offered, "A"); // every question starts from the old name
        // Only a real change of name signals. Keeping the old name counts as success but leaves
        // the count at 0, just as a cancel does.
        EXPECT_EQ(counter.delivered(), std::string(c.nameAfter) == "A" ? 0 : 1);
    }
}

TEST_F(PresetValueTest, ReadOnlyOrUnresolvedPresetsAreNeitherRenamedNorRemoved)
{
    auto list = newMixedList();
    UPresetListValue value(0, list, &handler);
    // Nothing has been selected yet, so the index is -1 and no preset can be found for it.
    EXPECT_FALSE(value.renameCurrentPreset());
    EXPECT_FALSE(value.removeCurrentPreset());
    EXPECT_FALSE(value.isCurrentPresetModifiable());

    value.setValue(2); // R, read-only
    EXPECT_FALSE(value.isCurrentPresetModifiable());
    EXPECT_FALSE(value.renameCurrentPreset());
    EXPECT_TRUE(answers.offered.empty());
    // The result says that the index led to a preset, not that one was removed: it is false for -1
    // above and true here, although R stays in the list.
    EXPECT_TRUE(value.removeCurrentPreset()); // refused silently, deselected
    EXPECT_EQ(presetNamesOf(*list), (std::vector<std::string>{"A", "", "R"}));
    EXPECT_EQ(value.getValue(), -1);

    value.setValue(3); // Sub - C
    EXPECT_TRUE(value.isCurrentPresetModifiable());
    EXPECT_TRUE(value.removeCurrentPreset());
    // Removing its last preset leaves the sub-list itself in place, empty.
    EXPECT_EQ(list->getSubList(0)->countPresets(), 0);
    EXPECT_EQ(value.getValue(), -1);
}

TEST_F(PresetValueTest, TypedTextRenamesTheCurrentPresetWithoutASignal)
{
    auto list = newMixedList();
    UPresetListValue value(0, list, &handler);
    value.setValue(3);
    valuetest::Watcher counter(&value);
    // Text typed into the value goes to the name of the current preset and does not search for a
    // preset of that name. Unlike renameCurrentPreset, this way sends no signal.
    value.setString("Renamed");
    EXPECT_STREQ(list->getSubList(0)->getPresetName(0), "Renamed");
    EXPECT_EQ(counter.delivered(), 0);
    EXPECT_TRUE(answers.alerts.empty());
}

TEST_F(PresetValueTest, CommandProvidersFollowThePresets)
{
    auto list = newMixedList();
    UPresetListValue value(3, list, &handler);
    auto first = CmRef<CommandProvider>::adopt(new CommandProvider({"Store Preset", "Remove Preset"}));
    auto second = CmRef<CommandProvider>::adopt(new CommandProvider({"Other"}));
    auto plain = CmRef<UHostList>::adopt(new UHostList()); // offers no command interface: skipped
    // CommandProvider has two base classes, so the cast picks the interface base explicitly.
    value.addCommandProvider(static_cast<UPresetCommandInterface*>(first.get()));
    value.addCommandProvider(plain->getListInterface());
    value.addCommandProvider(static_cast<UPresetCommandInterface*>(second.get()));
    // One reference is the test's own and the other the value's, so a provider lives on as long as
    // a value lists it.
    EXPECT_EQ(first->getRefCount(), 2);
    // Four presets (0-3), then: 4 separator, 5-6 first's commands, 7 separator, 8 second's command.
    EXPECT_EQ(value.getMax(), 8);

    value.setValue(1);
    struct Case
    {
        int32 set;
        CommandProvider* provider;
        int32 local;
        const char* text;
    };
    // Behind the four presets each provider takes one index for its separator and one per command.
    // Index 6 is 6 - 4 = 2 within the first block, less the separator is command 1. Index 8 is 8 -
    // 4 - 3 = 1 within the second block, which is command 0. A separator itself arrives as -1.
    const Case cases[] = {{4, first, -1, "~-~"}, {5, first, 0, "Store Preset"}, {6, first, 1, "Remove Preset"},
                          {7, second, -1, "~-~"}, {8, second, 0, "Other"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        c.provider->runs.clear();
        value.setValue(c.set);
        EXPECT_EQ(value.getValue(), 1); // commands leave the index
        ASSERT_EQ(c.provider->runs.size(), 1u);
        EXPECT_EQ(c.provider->runs[0].index, c.local);
        EXPECT_EQ(c.provider->runs[0].context, 3u);
        EXPECT_EQ(c.provider->runs[0].handler, &handler);
    }

    // The copy holds the providers with references of its own and the same selection.
    {
        // The clone is adopted so that it is released at the end of the block, which has to bring
        // the count from 3 back to 2. The handler is shared by pointer.
        auto copy = CmRef<UPresetListValue>::adopt(static_cast<UPresetListValue*>(value.clone()));
        EXPECT_EQ(first->getRefCount(), 3);
        EXPECT_EQ(copy->getMax(), 8);
        EXPECT_EQ(copy->getValue(), 1);
        EXPECT_EQ(copy->getHandler(), &handler);
    }
    EXPECT_EQ(first->getRefCount(), 2);
}

TEST_F(PresetValueTest, TheFactoryMakesAValueThatSelectsNothing)
{
    // A value made by name has been given no presets, so its maximum equals its minimum of -1, and
    // setting 0 is clamped back to -1.
    auto made = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject("UPresetListValue"));
    auto fresh = cmCast<UPresetListValue>(made.get());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getValue(), -1);
    EXPECT_EQ(fresh->getMax(), -1);
    EXPECT_TRUE(fresh->isTypeOf("UValue"));
    fresh->setValue(0);
    EXPECT_EQ(fresh->getValue(), -1);
}

namespace {

// Adds a real folder and a file-backed list to the scripted person, for the cases where storing
// has to end up on disk.
class PresetValueFolder : public PresetTempFolder
{
protected:
    void SetUp() override
    {
        // The base class has to run first, because the new folder is placed inside its `outer`.
        PresetTempFolder::SetUp();
        folder = CmRef<FNPath>::adopt(new FNPath("Leads", *outer, FPath::kFolder));
        ASSERT_TRUE(FNFileSystem::instance()->createFolder(folder));
        // The list gets a path of its own, so the fixture can go on using `folder` to look up
        // files.
        list = CmRef<FFilePresetList>::adopt(new FFilePresetList(static_cast<FPath*>(folder->clone()), nullptr));
    }
    void TearDown() override
    {
        // The list is let go before the base class tears its folder down.
        list = nullptr;
        PresetTempFolder::TearDown();
    }
    int32 numberIn(int32 index)
    {
        // A file list hands out an object that the caller must release, hence the adopt. The
        // in-memory lists above lend theirs, and numberOf takes those pointers as they are.
        auto object = CmRef<CmObject>::adopt(list->getPresetObject(index));
        auto value = cmCast<PresetTestValue>(object.get());
        return value ? value->value : -1;
    }

    Person answers;
    AnsweringPerson answering{answers};
    CmRef<FNPath> folder;
    CmRef<FFilePresetList> list;
};

} // namespace

TEST_F(PresetValueFolder, StoringWritesFilesAndOverwritingKeepsOneFile)
{
    auto target = newTestValue(1);
    auto value = CmRef<UPresetListValue>::adopt(new UPresetListValue(target, list, UPresetListValue::kObjectMode));
    EXPECT_EQ(list->getRefCount(), 2); // the value holds the list for itself
    answers.names = {"Lead"};
    ASSERT_TRUE(value->storePreset(nullptr));
    EXPECT_TRUE(exists(fileIn(*folder, "Lead.xml")));

    target->value = 2;
    answers.names = {"Lead"};
    answers.buttons = {1};
    ASSERT_TRUE(value->storePreset(nullptr));
    EXPECT_EQ(presetNamesOf(*list), (std::vector<std::string>{"Lead"}));
    EXPECT_EQ(numberIn(0), 2);
    EXPECT_EQ(value->getValue(), 0);
    // A second list on the same folder shows what is really on disk: one "Lead", with no leftover
    // of the overwritten preset.
    auto again = CmRef<FFilePresetList>::adopt(new FFilePresetList(static_cast<FPath*>(folder->clone()), nullptr));
    EXPECT_EQ(presetNamesOf(*again), (std::vector<std::string>{"Lead"}));

    // Recall reads a fresh object from the file and makes it the target.
    target->value = 5;
    value->setValue(0);
    EXPECT_EQ(numberOf(value->getPresetTarget()), 2);
    // Dropping the value must give back its reference, which leaves only the fixture's.
    value = nullptr;
    EXPECT_EQ(list->getRefCount(), 1);
}

TEST_F(PresetValueFolder, AFailedOverwriteKeepsTheOldPreset)
{
    auto full = CmRef<FullFolderList>::adopt(new FullFolderList(static_cast<FPath*>(folder->clone())));
    auto target = newTestValue(1);
    UPresetListValue value(target, full, UPresetListValue::kObjectMode);
    answers.names = {"Lead"};
    ASSERT_TRUE(value.storePreset(nullptr));

    target->value = 2;
    // Set only after the first store, so "Lead" exists and it is the overwrite that fails.
    full->full = true;
    valuetest::Watcher counter(&value);
    answers.names = {"Lead"};
    answers.buttons = {1};
    EXPECT_FALSE(value.storePreset(nullptr));
    EXPECT_EQ(answers.alerts.size(), 1u); // the overwrite question
    EXPECT_EQ(counter.delivered(), 1);    // the store still signals
    EXPECT_EQ(presetNamesOf(*full), (std::vector<std::string>{"Lead"}));
    // A failed overwrite must leave the old preset under its own name, object and file; the checks
    // from here on cover each of these.
    EXPECT_FALSE(full->isPresetRenamed(0));
    auto kept = CmRef<CmObject>::adopt(full->getPresetObject(0));
    EXPECT_EQ(numberOf(kept), 1);
    EXPECT_TRUE(exists(fileIn(*folder, "Lead.xml")));
    EXPECT_EQ(presetNamesOf(*list), (std::vector<std::string>{"Lead"})); // as a new reader sees the folder
}

TEST_F(PresetValueFolder, NamesThatAreNoSinglePathComponentStoreNothing)
{
    auto target = newTestValue(1);
    UPresetListValue value(target, list, UPresetListValue::kObjectMode);
    // Each entry would leave the folder or fail to name a plain file in it: separators of both
    // kinds, a reserved Windows device name, a colon, and the parent folder.
    const char* names[] = {"..\\Out", "a/b", "CON", "x:y", ".."};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        answers.names = {name};
        EXPECT_FALSE(value.storePreset(nullptr));
        EXPECT_EQ(value.getValue(), -1);
    }
    EXPECT_EQ(list->countPresets(), 0);
    // "..\Out" would have landed one level up if the name had been used as a path.
    EXPECT_FALSE(exists(fileIn(*outer, "Out.xml")));
}
