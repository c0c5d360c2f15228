// Preference items: the values an item makes and keeps, the owner's callback, the editor's steps (edit
// value, defaults, apply, push buttons), key-command steps, page paths, configurations, and the setting of
// every value kind written to the settings store's file and read back at the next start.
#include "app/preferences/GPathPreference.h"
#include "app/preferences/GPrefBoolValue.h"
#include "app/preferences/GPreferenceValue.h"
#include "app/tests/PreferenceTestSupport.h"
#include "core/CmRef.h"
#include "persistence/attributes/FAttributeSet.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FAttributes.h"
#include "ui/controls/values/UFloatValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/menus/UPathSelectorView.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UStringValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <string>

using preftest::CallbackCall;
using preftest::Owner;

namespace {

// Gives a value as the text it shows. For a list value that is the chosen entry and not its index,
// so index 2 of kListEntries reads "Third".
std::string preferenceText(const UValue* value)
{
    CmCString text;
    value->toString(text);
    return text.text();
}

// The null ends the list, since no count is passed with it. The indexes 0 to 2 are what other
// tests build on: stepping wraps from 2 to 0, and a stored 99 reads as "Third".
const char* kListEntries[] = {"First", "Second", "Third", nullptr};

} // namespace

TEST(GPreferenceValue, AnItemWithoutAValueMakesOneByItsKind)
{
    struct Case
    {
        int32 kind;
        const char* className;
        const char* text; // a text value holds the item's name
        int32 maximum;
    };
    // The value made depends on the kind: kinds 0 and 6 get a plain value up to 1, kinds 1 and 7 a
    // text, and the other kinds listed an integer value up to 1000.
    const Case cases[] = {{0, "UValue", nullptr, 1},         {1, "UStringValue", "Volume", 1},
                          {2, "UIntValue", nullptr, 1000},   {3, "UIntValue", nullptr, 1000},
                          {4, "UIntValue", nullptr, 1000},   {5, "UIntValue", nullptr, 1000},
                          {6, "UValue", nullptr, 1},         {7, "UStringValue", "Volume", 1},
                          {12, "UIntValue", nullptr, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto item = CmRef<GPreferenceValue>::adopt(new GPreferenceValue(c.kind, "Volume", nullptr));
        UValue* live = item->getValue();
        UValue* defaults = item->getDefaultValue();
        EXPECT_TRUE(live->isClass(c.className)) << live->getClassName();
        EXPECT_EQ(live->getMax(), c.maximum);
        if (c.text) {
            EXPECT_EQ(preferenceText(live), c.text);
        }
        ASSERT_NE(defaults, nullptr);
        EXPECT_NE(defaults, live) << "the default is a copy";
        EXPECT_TRUE(defaults->isClass(c.className));
        // The default reports to the item as the live value does, but under a tag of its own, by
        // which the item can tell the two apart.
        EXPECT_EQ(defaults->getTarget(), item.get());
        EXPECT_EQ(defaults->getTag(), GPreferenceValue::kDefaultTag);
        EXPECT_EQ(item->appliesAtOnce(), c.kind == GPreferenceValue::kPushButton);
        EXPECT_EQ(item->getEditValue(), nullptr);
        EXPECT_TRUE(item->isPageRow());
        EXPECT_FALSE(item->isTouched());
    }
}

TEST(GPreferenceValue, TheOwnerFillsTheValueBeforeTheDefaultIsCopiedAndHearsEveryChange)
{
    // The owner's setting must be in place before the item is made, because the constructor
    // already asks for it.
    Owner::reset(7);
    auto item = CmRef<GPreferenceValue>::adopt(
        new GPreferenceValue(GPreferenceValue::kValueBox, "Delay", &Owner::callback, 1005, new UIntValue(0, 100)));
    // A call reads as tag, then 0 for a request to fill the value or 1 for a change to take over,
    // then the value. Registration makes a single request. The new UIntValue was given only its
    // range, so the 7 can only come from the owner.
    EXPECT_EQ(Owner::calls(), (std::vector<CallbackCall>{{1005, 0, 7}}));
    EXPECT_EQ(item->getValue()->getValue(), 7);
    EXPECT_EQ(item->getDefaultValue()->getValue(), 7) << "the default is the owner's setting at registration";
    EXPECT_EQ(item->getValue()->getTarget(), item.get());

    // The value reports to its target, the item, which passes the change on to the owner as {1005,
    // 1, 9}.
    item->getValue()->setIntValue(9);
    EXPECT_EQ(Owner::setting(), 9);
    EXPECT_EQ(Owner::calls().back(), (CallbackCall{1005, 1, 9}));

    // The default value reporting a change puts the default into the live value without the owner
    // hearing of that copy; the item listens under the old tag again afterwards.
    Owner::calls().clear();
    // The live value is at 9 and the default at 7. updateTarget makes the default report without
    // being changed itself, and the item answers by copying it to the live value.
    item->getDefaultValue()->updateTarget();
    EXPECT_EQ(item->getValue()->getValue(), 7);
    EXPECT_TRUE(Owner::calls().empty());
    EXPECT_EQ(item->getValue()->getTarget(), item.get());
    EXPECT_EQ(item->getValue()->getTag(), 1005);
    // One more change shows that the connection is whole again. With the target or the tag left
    // altered by the copy, this call would be missing or carry another tag.
    item->getValue()->setIntValue(3);
    EXPECT_EQ(Owner::calls(), (std::vector<CallbackCall>{{1005, 1, 3}}));
}

TEST(GPreferenceValue, TheEditorEditsACopyThatApplyTakesOver)
{
    Owner::reset(7);
    auto item = CmRef<GPreferenceValue>::adopt(
        new GPreferenceValue(GPreferenceValue::kValueBox, "Delay", &Owner::callback, 1005, new UIntValue(0, 100)));
    // The owner's setting changes without the item being told, so the live value still holds the 7
    // from registration until something asks the owner again.
    Owner::setting() = 20;
    Owner::calls().clear();

    // The order inside is what counts: the owner fills the live value with 20 first, and only then
    // is the edit value copied from it. The other way round the row would open with the old 7.
    UValue* edit = item->prepareEditValue();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit, item->getEditValue());
    EXPECT_NE(edit, item->getValue());
    EXPECT_EQ(edit->getTarget(), item.get());
    EXPECT_EQ(edit->getTag(), GPreferenceValue::kEditTag);
    EXPECT_EQ(edit->getValue(), 20) << "the owner filled the live value first";
    EXPECT_EQ(Owner::calls(), (std::vector<CallbackCall>{{1005, 0, 20}}));
    EXPECT_EQ(item->prepareEditValue(), edit) << "a row built again keeps the edit value";

    Owner::calls().clear();
    edit->setIntValue(50);
    EXPECT_EQ(item->getValue()->getValue(), 20) << "editing does not reach the setting";
    // Here the default goes to the edit value only. This differs from the default reporting by
    // itself, which writes to the live value.
    item->updateValues();
    EXPECT_EQ(edit->getValue(), 7) << "Defaults";
    EXPECT_EQ(item->getValue()->getValue(), 20) << "Defaults alone leave the setting";
    EXPECT_EQ(item->stepValue(), -1) << "no key-command step while the row is shown";
    EXPECT_TRUE(Owner::calls().empty());

    edit->setIntValue(42);
    // Apply runs the other way: the edit value's 42 goes to the live value, whose change then
    // reaches the owner in a single call.
    item->applyValues();
    EXPECT_EQ(item->getValue()->getValue(), 42);
    EXPECT_EQ(Owner::setting(), 42);
    EXPECT_EQ(Owner::calls(), (std::vector<CallbackCall>{{1005, 1, 42}}));

    item->viewClosed();
    EXPECT_EQ(item->getEditValue(), nullptr);
}

TEST(GPreferenceValue, APushButtonActsAtOnceAndBuildingItsRowDoesNotPressIt)
{
    Owner::reset(1);
    auto item = CmRef<GPreferenceValue>::adopt(
        new GPreferenceValue(GPreferenceValue::kPushButton, "Send", &Owner::callback, 1010, nullptr));
    Owner::setting() = 1;
    Owner::calls().clear();
    // A change to this kind's edit value acts at once, so filling it with 1 must not be reported
    // as one. The single call expected is the request that filled the live value.
    UValue* edit = item->prepareEditValue();
    EXPECT_EQ(edit->getValue(), 1);
    EXPECT_EQ(Owner::calls(), (std::vector<CallbackCall>{{1010, 0, 1}})) << "filling only, no press";
    EXPECT_EQ(edit->getTarget(), item.get());

    Owner::calls().clear();
    // With the value box of the test before, an edit of 50 left the live value at 20. Here the
    // same kind of change goes straight through to the live value and the owner.
    edit->setIntValue(0);
    EXPECT_EQ(item->getValue()->getValue(), 0) << "at once, while the editor is open";
    EXPECT_EQ(Owner::calls(), (std::vector<CallbackCall>{{1010, 1, 0}}));
    // Defaults would bring back the 1 from registration, and Apply would send the value again.
    // Both pass this kind over, so the edit value stays 0 and the only call is the one from the
    // press.
    item->updateValues();
    item->applyValues();
    EXPECT_EQ(edit->getValue(), 0) << "Defaults leave a push button";
    EXPECT_EQ(Owner::calls().size(), 1u) << "Apply does not press it again";
}

TEST(GPreferenceValue, KeyCommandsToggleSwitchesAndStepChoices)
{
    struct Case
    {
        int32 kind;
        // A function and not a value, because the item takes over the reference it is given and so
        // each item needs a new value. Null leaves the choice to the item.
        UValue* (*make)();
        std::vector<int32> steps;
    };
    // The steps are the results of calling stepValue in a row. A switch starts at 0 and gives 1,
    // 0, 1; a list of three entries gives 1, 2, 0, 1, wrapping after the last. A result of -1
    // means that the kind has no steps.
    const Case cases[] = {
        {GPreferenceValue::kCheckBox, []() -> UValue* { return nullptr; }, {1, 0, 1}},
        {GPreferenceValue::kOptionMenu, []() -> UValue* { return new UStringListValue(kListEntries); }, {1, 2, 0, 1}},
        {GPreferenceValue::kValueBox, []() -> UValue* { return nullptr; }, {-1, -1}},
        {GPreferenceValue::kText, []() -> UValue* { return nullptr; }, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Owner::reset(0);
        auto item = CmRef<GPreferenceValue>::adopt(new GPreferenceValue(c.kind, "Show Tips", &Owner::callback, 1003, c.make()));
        // Registration has already made a request to fill the value, which is not part of what the
        // steps cause.
        Owner::calls().clear();
        std::vector<CallbackCall> heard;
        for (int32 expected : c.steps) {
            EXPECT_EQ(item->stepValue(), expected);
            // A kind without steps tells the owner nothing, so -1 adds no expected call. As the
            // whole list is compared, a request to fill the value during a step would fail as
            // well.
            if (expected >= 0)
                heard.push_back(CallbackCall{1003, 1, expected});
        }
        EXPECT_EQ(Owner::calls(), heard) << "the owner hears each step";
    }
}

TEST(GPreferenceValue, PagePathsJoinGroupAndEntry)
{
    struct Case
    {
        const char* group;
        const char* entry;
        bool pagePathOnly;
        bool hasPath;
        const char* path;
    };
    // Group and entry are joined with nothing between them. An empty entry means that there is no
    // path, even when the group is set.
    const Case cases[] = {{"GApplication", "Knob Mode", false, true, "GApplicationKnob Mode"},
                          {nullptr, "GApplication - AutosaveOnOff", true, true, "GApplication - AutosaveOnOff"},
                          {"GApplication", "", false, false, ""},
                          {"", "", true, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto item = CmRef<GPreference>::adopt(new GPreference("Item"));
        // setPagePath takes the whole path as it is and leaves the group empty, which gives the
        // item a place among the pages but none in the settings store. setLocation sets both
        // parts.
        if (c.pagePathOnly)
            item->setPagePath(c.entry);
        else
            item->setLocation(c.group, c.entry);
        // The marker shows that getPagePath leaves its argument alone when it returns false.
        CmCString path("unchanged");
        EXPECT_EQ(item->getPagePath(path), c.hasPath);
        EXPECT_STREQ(path.text(), c.hasPath ? c.path : "unchanged");
        if (c.pagePathOnly) {
            EXPECT_TRUE(item->getGroup().isEmpty());
        }
    }
}

TEST(GPreferenceValue, AValueThatOutlivesItsItemNoLongerCallsIt)
{
    Owner::reset(4);
    auto kept = CmRef<UIntValue>::adopt(new UIntValue(0, 10));
    auto item = CmRef<GPreferenceValue>::adopt(
        new GPreferenceValue(GPreferenceValue::kValueBox, "Kept", &Owner::callback, 1001, kept.get()));
    // Without this the item's release would be the last one, and `kept` would point to a deleted
    // value.
    kept->incRef(); // the item took over the reference the constructor was given; the test keeps one too
    // The item is destroyed with an edit value still open, so it has to let go of that one as
    // well.
    item->prepareEditValue();
    // The item has to clear the target of its live value as it goes. Otherwise the setIntValue
    // below would report to an object that no longer exists.
    item = nullptr;
    EXPECT_EQ(kept->getTarget(), nullptr);
    Owner::calls().clear();
    kept->setIntValue(2);
    EXPECT_TRUE(Owner::calls().empty());
}

TEST(GPreferenceValue, ACopyHasValuesOfItsOwn)
{
    Owner::reset(3);
    auto item = CmRef<GPreferenceValue>::adopt(
        new GPreferenceValue(GPreferenceValue::kValueBox, "Copied", &Owner::callback, 1002, new UIntValue(0, 10)));
    // clone hands over its reference. The values of the copy must point to the copy: if they still
    // had the first item as target, they would be left without a valid one when it is dropped
    // below.
    auto copy = CmRef<GPreferenceValue>::adopt(static_cast<GPreferenceValue*>(item->clone()));
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_NE(copy->getValue(), item->getValue());
    EXPECT_EQ(copy->getValue()->getTarget(), copy.get());
    EXPECT_EQ(copy->getDefaultValue()->getTarget(), copy.get());
    item = nullptr;
    // The callback was copied too, so with the first item gone a change in the copy still reaches
    // the owner.
    copy->getValue()->setIntValue(6);
    EXPECT_EQ(Owner::setting(), 6);
    // A value box has no steps, and the copy has kept that kind.
    EXPECT_EQ(copy->stepValue(), -1);
}

TEST(GPreferenceValue, ConfigurationsGoToTheEditValueWhileTheRowIsShown)
{
    Owner::reset(5);
    auto item = CmRef<GPreferenceValue>::adopt(
        new GPreferenceValue(GPreferenceValue::kValueBox, "Depth", &Owner::callback, 1006, new UIntValue(0, 100)));
    auto stored = CmRef<FAttributes>::adopt(new FAttributes());
    // The live value still holds the 5 from registration, so a stored 8 can only have been fetched
    // from the owner while storing.
    Owner::setting() = 8;
    ASSERT_TRUE(item->storeAttributes(*stored));
    int64 number = 0;
    EXPECT_TRUE(stored->getInt64("Value", number));
    EXPECT_EQ(number, 8) << "the owner filled the value before it was stored";
    EXPECT_TRUE(stored->getInt64("Max", number));
    EXPECT_EQ(number, 100);

    // Only "Value" is replaced. "Max" keeps the 100 stored above, so 30 lies within the range.
    stored->setInt("Value", 30);
    // Whether an edit value exists decides where a configuration goes, so the row is prepared
    // before restoring. The calls are cleared afterwards because preparing asks the owner for the
    // value.
    UValue* edit = item->prepareEditValue();
    Owner::calls().clear();
    ASSERT_TRUE(item->restoreAttributes(*stored));
    EXPECT_EQ(edit->getValue(), 30);
    EXPECT_EQ(item->getValue()->getValue(), 8);
    EXPECT_TRUE(Owner::calls().empty());
    auto shown = CmRef<FAttributes>::adopt(new FAttributes());
    // The edit value is at 30 and the live value at 8, so the stored number tells which of them
    // was taken.
    item->storeAttributes(*shown);
    EXPECT_TRUE(shown->getInt64("Value", number));
    EXPECT_EQ(number, 30) << "what the page shows is stored";
    item->applyValues();
    EXPECT_EQ(Owner::setting(), 30);

    // With the edit value gone, the same restoring call reaches the live value instead, and the
    // owner hears it as a change to 12.
    item->viewClosed();
    stored->setInt("Value", 12);
    Owner::calls().clear();
    item->restoreAttributes(*stored);
    EXPECT_EQ(item->getValue()->getValue(), 12);
    EXPECT_EQ(Owner::calls(), (std::vector<CallbackCall>{{1006, 1, 12}}));
}

TEST(GPrefBoolValue, TheVariableFollowsTheItemWithoutACallback)
{
    // Static, so that the address kept by the item stays valid. The initializer runs only once,
    // hence the assignment after it for a test repeated in the same process.
    static bool showTips = true;
    showTips = true;
    // The item works on the variable's address in place of a callback and a tag, which is why the
    // live value's tag is 0.
    auto item = CmRef<GPrefBoolValue>::adopt(new GPrefBoolValue("Show Tips", &showTips));
    EXPECT_EQ(item->getValue()->getValue(), 1);
    EXPECT_EQ(item->getDefaultValue()->getValue(), 1);
    EXPECT_EQ(item->getValue()->getTarget(), item.get());
    EXPECT_EQ(item->getValue()->getTag(), 0);

    EXPECT_EQ(item->stepValue(), 0);
    EXPECT_FALSE(showTips);
    // Set past the item, whose live value is still 0 from the step. An edit value of 1 therefore
    // shows that preparing the row reads the variable.
    showTips = true;
    UValue* edit = item->prepareEditValue();
    EXPECT_EQ(edit->getValue(), 1) << "the row shows the variable";
    edit->setIntValue(0);
    EXPECT_TRUE(showTips);
    item->applyValues();
    EXPECT_FALSE(showTips);

    auto state = CmRef<FAttributes>::adopt(new FAttributes());
    item->storeAttributes(*state);
    // Starting at -1 keeps the expected 0 from being there by chance.
    int64 stored = -1;
    EXPECT_TRUE(state->getInt64("State", stored));
    EXPECT_EQ(stored, 0);
    // The variable is false and the edit value now 1, so the next "State" stored shows which of
    // them counts.
    edit->setValue(1);
    item->storeAttributes(*state);
    EXPECT_TRUE(state->getInt64("State", stored));
    EXPECT_EQ(stored, 1) << "the edit value while the row is shown";

    item->viewClosed();
    auto empty = CmRef<FAttributes>::adopt(new FAttributes());
    item->restoreAttributes(*empty);
    EXPECT_FALSE(showTips) << "no \"State\", no change";
    // `state` still holds the 1 taken from the edit value. With the row closed it goes to the
    // variable and the live value at once.
    item->restoreAttributes(*state);
    EXPECT_TRUE(showTips);
    EXPECT_EQ(item->getValue()->getValue(), 1);
}

// Path items need the row's path selector.
class GPathPreferenceTest : public ::testing::Test
{
protected:
    // Tests get a plain pointer, while the fixture keeps the reference. The selector therefore
    // lives until the test ends, even after the item has let go of it in viewClosed.
    UPathSelectorView* makeSelector()
    {
        auto view = new UPathSelectorView(URect(0, 0, 300, 40), 33, nullptr, "Folder", "Browse...", nullptr);
        selectors.push_back(CmRef<UPathSelectorView>::adopt(view));
        return view;
    }
    std::vector<CmRef<UPathSelectorView>> selectors;
};

TEST_F(GPathPreferenceTest, DefaultsChangeTheLivePathAtOnceApplyTakesTheSelectorsPath)
{
    auto live = CmRef<FNPath>::adopt(new FNPath("C:\\Samples\\", FPath::kFolder));
    auto item = CmRef<GPathPreference>::adopt(new GPathPreference("Samples", live));
    // One reference is the test's and one the item's, so the item works on the owner's path object
    // itself. The count of 1 at the end shows that it gives its reference back.
    EXPECT_EQ(live->getRefCount(), 2) << "the item holds the owner's path";
    // The contents are equal but the objects are not: the default has to stay at the path of
    // registration when the live path changes.
    EXPECT_TRUE(*item->getDefaultPath() == *live);
    EXPECT_NE(item->getDefaultPath(), live.get());

    *live = FNPath("C:\\Elsewhere\\", FPath::kFolder);
    UPathSelectorView* selector = makeSelector();
    // The live path was changed after registration, so the selector has to start with
    // "C:\\Elsewhere\\" and not with the default.
    item->attachSelector(selector);
    ASSERT_NE(cmCast<FNPath>(selector->getPath()), nullptr);
    EXPECT_NE(selector->getPath(), static_cast<FPath*>(live.get())) << "the selector edits a copy";
    EXPECT_STREQ(selector->getPath()->getFullPathText().text(), live->getFullPathText().text());

    *cmCast<FNPath>(selector->getPath()) = FNPath("C:\\Chosen\\", FPath::kFolder);
    auto shown = CmRef<FAttributes>::adopt(new FAttributes());
    // The live path is still "C:\\Elsewhere\\" here, so the name "Chosen" can only come from the
    // selector.
    item->storeAttributes(*shown);
    EXPECT_STREQ(shown->getCString("Name"), "Chosen") << "the selector's path is stored";
    item->applyValues();
    EXPECT_TRUE(*live == FNPath("C:\\Chosen\\", FPath::kFolder));

    // A value item's Defaults change only its edit value. A path item writes its default,
    // "C:\\Samples\\", into the live path and into the selector's copy together.
    item->updateValues();
    EXPECT_TRUE(*live == *item->getDefaultPath()) << "Defaults reach the live path before Apply";
    EXPECT_TRUE(*cmCast<FNPath>(selector->getPath()) == *item->getDefaultPath());

    // A configuration restored while the row is shown changes only the selector.
    auto elsewhere = CmRef<FAttributes>::adopt(new FAttributes());
    // A temporary path writes the attributes that the item reads back, so the test does not depend
    // on their names.
    FNPath("C:\\Restored\\", FPath::kFolder).storeAttributes(*elsewhere);
    item->restoreAttributes(*elsewhere);
    EXPECT_TRUE(*cmCast<FNPath>(selector->getPath()) == FNPath("C:\\Restored\\", FPath::kFolder));
    EXPECT_TRUE(*live == *item->getDefaultPath());
    // Once the selector is gone, the same attributes go to the live path.
    item->viewClosed();
    EXPECT_EQ(item->getSelector(), nullptr);
    item->restoreAttributes(*elsewhere);
    EXPECT_TRUE(*live == FNPath("C:\\Restored\\", FPath::kFolder));

    item = nullptr;
    EXPECT_EQ(live->getRefCount(), 1);
}

TEST(GPathPreference, AnItemWithoutPathIgnoresConfigurations)
{
    // Without a path there is nothing to store or restore. Both calls still return true, so one
    // such item does not make a whole configuration fail.
    auto item = CmRef<GPathPreference>::adopt(new GPathPreference("Nothing", nullptr));
    auto attributes = CmRef<FAttributes>::adopt(new FAttributes());
    EXPECT_TRUE(item->storeAttributes(*attributes));
    EXPECT_FALSE(attributes->hasMember("Name"));
    EXPECT_TRUE(item->restoreAttributes(*attributes));
    // Nothing is compared after these two calls; they only have to return although there is no
    // path to copy from or to.
    item->updateValues();
    item->applyValues();
}

namespace {

// One kind of setting as it travels through the store: how an item of it is made with its compiled-in
// value, how the user changes it, how it reads, and the form it is stored in.
struct SettingKind
{
    // Serves as the key in the store and as the trace text, and the range test finds its kind by
    // it, so it has to be unique in the list.
    const char* name;
    // Returns a new item with the compiled-in value at each call; a test makes one item per
    // program run and adopts it.
    std::function<GPreference*()> make;
    // Changes the live value, variable or path directly, without an editor.
    std::function<void(GPreference*)> change;
    std::function<std::string(GPreference*)> read;
    // The type expected under the key after saving. It is compared with storedType(), which gives
    // 0 for a missing key.
    uint16 storedType;
    // Something under the key that this kind cannot read.
    std::function<void(FDefaults&, const char*)> spoil;
};

// A deque, because push_back leaves references to its elements valid and the items keep the
// address of their variable. A vector could move its elements, and std::vector<bool> has no bool
// objects to point to.
std::deque<bool> gBoolVariables;

// The cast is not checked, so it is for kinds whose maker returns a GPreferenceValue; the path
// kind casts to GPathPreference itself.
GPreferenceValue* valueItem(GPreference* item) { return static_cast<GPreferenceValue*>(item); }
// A path object can be read neither as a text nor as a number, which makes it the wrong content
// for several kinds. The float and path kinds use a text instead.
void spoilWithPath(FDefaults& defaults, const char* key) { defaults.setObject(key, new FNPath("C:\\x.txt", FPath::kFile)); }

// The stored form is not always what read() shows: a list reads as the text of its entry and a
// switch as "on" or "off", but both are stored as integers.
std::vector<SettingKind> settingKinds()
{
    return {
        {"text", [] { return new GPreferenceValue(GPreferenceValue::kText, "User Name", new UStringValue("Anna")); },
         [](GPreference* item) { static_cast<UStringValue*>(valueItem(item)->getValue())->setText("Bert"); },
         [](GPreference* item) { return preferenceText(valueItem(item)->getValue()); }, kAttrString, spoilWithPath},
        {"float",
         [] {
             // The range test relies on these limits: a stored 1e308 reads as 10 and -3 as 0. Both
             // 2.5 and the later 7.25 are exact in binary, so comparing them as text after the
             // file is read back is not upset by rounding.
             auto value = new UFloatValue(0.0f, 10.0f);
             value->setFloat(2.5f);
             return new GPreferenceValue(GPreferenceValue::kValueBox, "Gain", value);
         },
         [](GPreference* item) { static_cast<UFloatValue*>(valueItem(item)->getValue())->setFloat(7.25f); },
         [](GPreference* item) { return std::to_string(static_cast<UFloatValue*>(valueItem(item)->getValue())->getFloat()); },
         kAttrFloat, [](FDefaults& defaults, const char* key) { defaults.setString(key, "loud"); }},
        {"integer",
         [] {
             // The limits matter to the range test, where -5 reads as 0 and INT32_MAX as 500. The
             // changed value, 333, lies inside them and so comes back as it was.
             auto value = new UIntValue(0, 500);
             value->setValue(120);
             return new GPreferenceValue(GPreferenceValue::kValueBox, "Delay", value);
         },
         [](GPreference* item) { valueItem(item)->getValue()->setValue(333); },
         [](GPreference* item) { return std::to_string(valueItem(item)->getValue()->getValue()); }, kAttrInt,
         spoilWithPath},
        {"list", [] { return new GPreferenceValue(GPreferenceValue::kOptionMenu, "Mode", new UStringListValue(kListEntries)); },
         [](GPreference* item) { valueItem(item)->getValue()->setValue(2); },
         [](GPreference* item) { return preferenceText(valueItem(item)->getValue()); }, kAttrInt, spoilWithPath},
        {"switch",
         [] {
             // A variable for each item made: the one standing for the next start begins at false
             // although the first item's was switched on, so only loading can turn it on.
             gBoolVariables.push_back(false);
             return new GPrefBoolValue("Tips", &gBoolVariables.back());
         },
         [](GPreference* item) { *static_cast<GPrefBoolValue*>(item)->getVariable() = true; },
         [](GPreference* item) { return std::string(*static_cast<GPrefBoolValue*>(item)->getVariable() ? "on" : "off"); },
         kAttrInt, spoilWithPath},
        {"path", [] { return new GPathPreference("Folder", CmRef<FNPath>::adopt(new FNPath("C:\\Start\\", FPath::kFolder))); },
         [](GPreference* item) { *static_cast<GPathPreference*>(item)->getPath() = FNPath("C:\\Changed\\", FPath::kFolder); },
         [](GPreference* item) { return std::string(static_cast<GPathPreference*>(item)->getPath()->getFullPathText().text()); },
         kAttrObject, [](FDefaults& defaults, const char* key) { defaults.setString(key, "C:\\NotAPath"); }},
    };
}

} // namespace

class GPreferenceSettingsTest : public preftest::SettingsStoreFixture
{
protected:
    // Looks at the attribute itself and not at a value read from it, so a test can tell a missing
    // key, 0, from one that is stored in another form.
    uint16 storedType(const char* key)
    {
        FStringIDAttribute* stored = settings()->getValues().find(key);
        return stored ? stored->getType() : 0;
    }
};

TEST_F(GPreferenceSettingsTest, EveryKindOfSettingReadsBackAtTheNextStart)
{
    for (const SettingKind& kind : settingKinds()) {
        SCOPED_TRACE(kind.name);
        // First run: locating the item writes its compiled-in value under the missing key.
        auto first = CmRef<GPreference>::adopt(kind.make());
        // Read before the item is located, so it is the maker's value and nothing from the store.
        const std::string compiledIn = kind.read(first);
        first->setLocation(group.c_str(), kind.name);
        EXPECT_EQ(storedType(kind.name), kind.storedType);
        kind.change(first);
        const std::string changed = kind.read(first);
        // If the two were equal, the last comparison could not tell a loaded value from the
        // compiled-in one.
        ASSERT_NE(changed, compiledIn);
        EXPECT_TRUE(first->saveSettings());
        // The settings have to pass through the file here; reading them back from memory would
        // prove nothing about the next start.
        reloadStore();

        // Next run: the key is there, so locating leaves it, and loading replaces the compiled-in value.
        auto next = CmRef<GPreference>::adopt(kind.make());
        // Locating only ties the item to its key. The value arrives with loadSettings, which
        // therefore has to come after it.
        next->setLocation(group.c_str(), kind.name);
        EXPECT_EQ(kind.read(next), compiledIn);
        EXPECT_EQ(storedType(kind.name), kind.storedType);
        next->loadSettings();
        EXPECT_EQ(kind.read(next), changed);
    }
}

// A stored setting of another kind than its item writes is refused: the item keeps its value, the person
// is told once for the file it was read from (which is kept aside), and only the item's value is written.
TEST_F(GPreferenceSettingsTest, AStoredSettingThatDoesNotReadIsRefusedToldOnceAndNotWrittenBack)
{
    // Made outside the loop so that it counts over all kinds: six refused settings, but one alert
    // expected in total.
    preftest::AlertsSeen alerts;
    reloadStore();
    for (const SettingKind& kind : settingKinds()) {
        SCOPED_TRACE(kind.name);
        // Has to come before setLocation. With the key already there, locating does not write the
        // compiled-in value over it, and loading then meets the content of the wrong kind.
        kind.spoil(*settings(), kind.name);
        auto item = CmRef<GPreference>::adopt(kind.make());
        const std::string compiledIn = kind.read(item);
        item->setLocation(group.c_str(), kind.name);
        item->loadSettings();
        EXPECT_EQ(kind.read(item), compiledIn) << "the item keeps its value";
        EXPECT_EQ(storedType(kind.name), 0) << "the refused value left the store";
        // The refused content is gone, so saving writes the item's own value and the key has the
        // kind's type again.
        EXPECT_TRUE(item->saveSettings());
        EXPECT_EQ(storedType(kind.name), kind.storedType);
    }
    EXPECT_EQ(alerts.seen().size(), 1u) << "told once for the file";
}

// A stored number outside an item's range is set through the item's value, which keeps it within the
// range, without a word; only NaN is refused among numbers.
TEST_F(GPreferenceSettingsTest, NumbersOutsideAnItemsRangeAreKeptWithinItWithoutAWord)
{
    struct Case
    {
        const char* kind;
        std::function<void(FDefaults&, const char*)> store;
        std::string read; // "" when refused: the item keeps its compiled-in value
    };
    // The expected texts follow from the ranges in settingKinds(). An integer is accepted for the
    // float item, so 7 reads as 7.0. Besides NaN, the integer 1 << 40 is refused and not brought
    // down to 500, as it does not fit 32 bits. For a switch, 2 and -1 both read as "on", since
    // neither is zero.
    const Case cases[] = {
        {"float", [](FDefaults& d, const char* k) { d.setFloat(k, 1e308); }, std::to_string(10.0f)},
        {"float", [](FDefaults& d, const char* k) { d.setFloat(k, -3.0); }, std::to_string(0.0f)},
        {"float", [](FDefaults& d, const char* k) { d.setInt(k, 7); }, std::to_string(7.0f)},
        {"float", [](FDefaults& d, const char* k) { d.setFloat(k, std::nan("")); }, ""},
        {"integer", [](FDefaults& d, const char* k) { d.setInt(k, -5); }, "0"},
        {"integer", [](FDefaults& d, const char* k) { d.setInt(k, INT32_MAX); }, "500"},
        {"integer", [](FDefaults& d, const char* k) { d.setInt64(k, int64(1) << 40); }, ""},
        {"list", [](FDefaults& d, const char* k) { d.setInt(k, 99); }, "Third"},
        {"list", [](FDefaults& d, const char* k) { d.setInt(k, -1); }, "First"},
        {"switch", [](FDefaults& d, const char* k) { d.setInt(k, 2); }, "on"},
        {"switch", [](FDefaults& d, const char* k) { d.setInt(k, -1); }, "on"},
    };
    reloadStore();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        for (const SettingKind& kind : settingKinds()) {
            // A case names its kind, so the other kinds are passed over and the item is made with
            // the same range as in the tests above.
            if (std::string(kind.name) != c.kind)
                continue;
            preftest::AlertsSeen alerts;
            // Stored before the item is located, so that locating finds the key and leaves this
            // number in place.
            c.store(*settings(), kind.name);
            auto item = CmRef<GPreference>::adopt(kind.make());
            const std::string compiledIn = kind.read(item);
            item->setLocation(group.c_str(), kind.name);
            item->loadSettings();
            EXPECT_EQ(kind.read(item), c.read.empty() ? compiledIn : c.read);
            // A number brought into range leaves its entry in the store, while a refused one is
            // taken out at the load.
            EXPECT_EQ(storedType(kind.name) != 0, !c.read.empty()) << "only a refused value leaves the store";
            EXPECT_TRUE(item->saveSettings());
            // Saving brings back the kind's own type in both cases: the integer 7 read by the
            // float item is now stored as a float.
            EXPECT_EQ(storedType(kind.name), kind.storedType);
        }
    }
}

TEST_F(GPreferenceSettingsTest, ASettingTheUserChangesReplacesOneThatDidNotRead)
{
    // The text goes in before the item is located; otherwise locating would write the switch's own
    // 0 under the missing key.
    settings()->setString("Tips", "unreadable");
    static bool tips = false;
    tips = false;
    auto item = CmRef<GPrefBoolValue>::adopt(new GPrefBoolValue("Tips", &tips));
    item->setLocation(group.c_str(), "Tips");
    preftest::AlertsSeen alerts;
    item->loadSettings();
    EXPECT_EQ(storedType("Tips"), 0) << "the text is refused at the load";
    EXPECT_TRUE(item->saveSettings());
    EXPECT_EQ(settings()->getIntValue("Tips"), 0);
    // The step takes the switch from 0 to 1, and the save after it has to replace the 0 written
    // just before.
    EXPECT_EQ(item->stepValue(), 1);
    EXPECT_TRUE(item->saveSettings());
    EXPECT_EQ(settings()->getIntValue("Tips"), 1);
}

TEST_F(GPreferenceSettingsTest, AMissingKeyReadsAsEmptyTextOrZero)
{
    auto text = CmRef<GPreferenceValue>::adopt(new GPreferenceValue(GPreferenceValue::kText, "Name", new UStringValue("Anna")));
    auto number = CmRef<GPreferenceValue>::adopt(new GPreferenceValue(GPreferenceValue::kValueBox, "Delay", nullptr));
    // Both 40 and "Anna" differ from what a missing key gives, so a value that was merely kept
    // would be noticed.
    number->getValue()->setValue(40);
    text->setLocation(group.c_str(), "Name");
    number->setLocation(group.c_str(), "Delay");
    // Locating has just written both keys, so they can only be removed after it.
    settings()->remove("Name");
    settings()->remove("Delay");
    // Loading does not fall back on the compiled-in value: "Anna" turns into an empty text and 40
    // into 0.
    text->loadSettings();
    number->loadSettings();
    EXPECT_EQ(preferenceText(text->getValue()), "");
    EXPECT_EQ(number->getValue()->getValue(), 0);
}

TEST_F(GPreferenceSettingsTest, TheOwnerTakesTheStoredSettingThroughACopyThenFillsTheLiveValue)
{
    // The store holds 64 and the owner 10, so the source of the final value can be told. The key
    // is set first because locating would write to a missing one.
    settings()->setInt("Depth", 64);
    Owner::reset(10);
    auto item = CmRef<GPreferenceValue>::adopt(
        new GPreferenceValue(GPreferenceValue::kValueBox, "Depth", &Owner::callback, 1007, new UIntValue(0, 100)));
    item->setLocation(group.c_str(), "Depth");
    EXPECT_EQ(settings()->getIntValue("Depth"), 64) << "an existing key is not written by locating";
    Owner::calls().clear();
    item->loadSettings();
    // The owner first hears the stored 64 as a change, then is asked to fill the live value. That
    // value thus ends up with what the owner holds after taking the setting.
    EXPECT_EQ(Owner::calls(), (std::vector<CallbackCall>{{1007, 1, 64}, {1007, 0, 64}}));
    EXPECT_EQ(item->getValue()->getValue(), 64);

    // The live value is still 64, so a saved 99 shows that saving asks the owner first.
    Owner::setting() = 99;
    EXPECT_TRUE(item->saveSettings());
    EXPECT_EQ(settings()->getIntValue("Depth"), 99) << "the owner fills the value before it is saved";
}

TEST_F(GPreferenceSettingsTest, AnItemWithAPagePathOnlyIsNeitherLoadedNorSaved)
{
    Owner::reset(1);
    auto item = CmRef<GPreferenceValue>::adopt(
        new GPreferenceValue(GPreferenceValue::kCheckBox, "Autosave", &Owner::callback, 1008, nullptr));
    // With no group, the item has no place in the store. Saving and loading pass it over without
    // asking the owner, and saving still reports success.
    item->setPagePath("GApplication - AutosaveOnOff");
    Owner::calls().clear();
    EXPECT_TRUE(item->saveSettings());
    item->loadSettings();
    EXPECT_TRUE(Owner::calls().empty());
    // Neither call may have opened a group in the store under the page path.
    EXPECT_EQ(pool()->getDefaults("GApplication - AutosaveOnOff", 0, false), nullptr);
    CmCString path;
    EXPECT_TRUE(item->getPagePath(path));
    EXPECT_STREQ(path.text(), "GApplication - AutosaveOnOff");
}
