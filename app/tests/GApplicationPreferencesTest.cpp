// The application preferences: which items each flag registers, on which page and under which settings
// key or page path; the callback that moves each between its item and its setting; the undo depth value
// with its "oo"; the link row.
#include "app/commands/GActionProcessor.h"
#include "app/links/GHTMLBrowser.h"
#include "app/links/ULinkView.h"
#include "app/model/GApplication.h"
#include "app/preferences/GMaxUndoValue.h"
#include "app/preferences/GPrefLink.h"
#include "app/preferences/GPreferenceManager.h"
#include "app/preferences/GPreferenceValue.h"
#include "app/tests/ModelTestSupport.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "platform/UAlert.h"
#include "platform/files/FFolderLocations.h"
#include "ui/controls/values/UFloatValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/sliders/UKnob.h"
#include "ui/controls/sliders/USlider.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace gapplicationpreferencestest {

// The model that hears knob mode changes.
class KnobApp : public modeltest::ModelApp
{
    CM_CLASS_UNREGISTERED(KnobApp, modeltest::ModelApp)
public:
    explicit KnobApp(int32 mode) : modeltest::ModelApp(mode) {}
    // Keeps the modes in the order they are reported, so a test can tell one report from two as
    // well as check the value.
    void knobModeChanged(int32 mode) override { knobModes.push_back(mode); }
    std::vector<int32> knobModes;
};

class GApplicationPreferencesTest : public modeltest::ModelFixture
{
protected:
    // Swaps the current model for a KnobApp. The reference it returns is valid only until app is
    // destroyed or replaced.
    KnobApp& makeKnob(int32 mode = UController::kMdiFrame)
    {
        // The old model goes before the new one is built, because the preference manager is a
        // single shared instance tied to the life of the model that made it.
        if (app)
            app->destroy(1);
        app = new KnobApp(mode);
        // Set after the constructor has run, so the test's own folder name is in force whatever
        // the constructor does.
        FFolderLocations::setApplicationFolderName(settingsFolderName.text());
        return static_cast<KnobApp&>(*app);
    }
    // "name|title|group|entry|unit" of every item on the page.
    static std::vector<std::string> itemsOn(std::vector<const char*> page)
    {
        // collectPreferences reads a raw array up to a null pointer. The terminator goes onto the
        // by-value copy, so callers list just the page names.
        page.push_back(nullptr);
        CmLinkedList items;
        // The result is ignored on purpose: a page without items leaves the list empty, and the
        // caller gets an empty vector.
        GPreferenceManager::getInstance()->collectPreferences(page.data(), &items);
        std::vector<std::string> out;
        for (int32 i = 0; i < items.getCount(); ++i) {
            GPreference* item = static_cast<GPreference*>(items.at(i));
            std::string text = std::string(item->getName()) + "|" + item->getTitle().text() + "|" +
                               item->getGroup().text() + "|" + item->getEntry().text();
            // Only value items have a unit. A link row therefore ends after its entry with one bar
            // fewer, which is how "Usage Profiling Info|usage profile||" differs from the send row
            // above it.
            if (GPreferenceValue* value = cmCast<GPreferenceValue>(item))
                text += "|" + std::string(value->getUnitText().text());
            out.push_back(text);
        }
        return out;
    }
    // The last element of the path names the item, the ones before it the pages. An item that is
    // not a GPreferenceValue, such as a link row, does not come back from here.
    static GPreferenceValue* item(std::vector<const char*> path)
    {
        path.push_back(nullptr);
        return cmCast<GPreferenceValue>(GPreferenceManager::getInstance()->findPreference(path.data()));
    }
};

TEST_F(GApplicationPreferencesTest, EachFlagRegistersItsItemsOnTheirPages)
{
    make(UController::kMdiFrame);
    app->addPreferences(GApplication::kAllPreferences);
    // Comparing whole vectors checks the order as well, so a missing, additional or moved item
    // fails. Note the two ways of naming a setting: "Show Tips" has a group and an entry, while
    // the auto save items leave the group empty and put "GApplication - ..." in the entry. The
    // send row has neither.
    EXPECT_EQ((std::vector<std::string>{
                  "Show Tips|edit|GApplication|Show Tips|",
                  "Maximum Undo|edit|GApplication|Maximum Undo|",
                  "Auto Save|autoSave||GApplication - AutosaveOnOff|",
                  "Auto Save Interval|autoSave||GApplication - AutosaveInterval|min",
                  "Maximum Backup Files|autoSave||GApplication - AutosaveVersions|",
                  "On Startup|startup||GApplication - StartupAction|",
                  "Usage Profile|usage profile|GApplication|Usage Profile|",
                  "Send Usage Profile to Ravelmont|usage profile|||",
                  "Usage Profiling Info|usage profile||",
              }),
              itemsOn({"General"}));
    EXPECT_EQ((std::vector<std::string>{"Drag Delay|edit|GApplication|Drag Delay|ms"}), itemsOn({"Editing"}));
    EXPECT_EQ((std::vector<std::string>{"Knob Mode|z Controls|GApplication|Knob Mode|",
                                        "Slider Mode|z Controls|GApplication|Slider Mode|"}),
              itemsOn({"Editing", "Controls"}));
    EXPECT_EQ(200, UController::getDragDelay()) << "the delay a registered item starts with";
    // List values count from 0, so the largest value plus one is the number of entries: a maximum
    // of 5 means six entries in frame mode.
    EXPECT_EQ(6, item({"General", "On Startup"})->getValue()->getMax() + 1) << "with \"Do Nothing\"";
    UStringListValue* knob = cmCast<UStringListValue>(item({"Editing", "Controls", "Knob Mode"})->getValue());
    ASSERT_NE(nullptr, knob);
    EXPECT_EQ(2, knob->getMax());
    // Registering alone must put the value into the group; nothing has been saved explicitly at
    // this point.
    EXPECT_NE(nullptr, pool()->getDefaults(GApplication::kSettingsGroup)->getValues().find("Show Tips"))
        << "a first run stores the setting";
    // The drag delay is static in UController and outlives the model, so the 200 from the
    // registration is taken back here.
    UController::setDragDelay(0);
}

TEST_F(GApplicationPreferencesTest, BackupFilesNeedAutoSaveAndNothingComesWithoutAManager)
{
    make();
    app->addPreferences(GApplication::kBackupFilesPreference);
    CmLinkedList items;
    const char* general[] = {"General", nullptr};
    // The backup files flag was given without the auto save flag, so the page must not have
    // received anything and the collection reports false.
    EXPECT_FALSE(GPreferenceManager::getInstance()->collectPreferences(general, &items));
    app->addPreferences(GApplication::kAutoSavePreferences);
    EXPECT_EQ(2u, itemsOn({"General"}).size()) << "auto save and its interval, no backup files";

    app->destroy(1);
    app = nullptr;
    EXPECT_EQ(nullptr, GPreferenceManager::getInstance());
    make();
    // The manager is kept in a local pointer while the instance is null. It can then be put back
    // and inspected, to show that the call made in between added nothing to it.
    GPreferenceManager* manager = GPreferenceManager::getInstance();
    GPreferenceManager::setInstance(nullptr);
    app->addPreferences(GApplication::kAllPreferences);
    GPreferenceManager::setInstance(manager);
    EXPECT_TRUE(itemsOn({"General"}).empty());
}

TEST_F(GApplicationPreferencesTest, TheStartUpRegistersTheFlagsTheProgramChose)
{
    make();
    // registerDefaults is static and takes no flags, so the choice has to be stored in the model
    // before it is called.
    app->setPreferenceFlags(GApplication::kShowTipsPreference);
    EXPECT_TRUE(GApplication::registerDefaults());
    EXPECT_EQ((std::vector<std::string>{"Show Tips|edit|GApplication|Show Tips|"}), itemsOn({"General"}));
}

TEST_F(GApplicationPreferencesTest, InSeparateWindowsTheStartupListBeginsWithTheLastProject)
{
    make(UController::kHiddenFrame);
    app->addPreferences(GApplication::kStartupPreference);
    GPreferenceValue* startup = item({"General", "On Startup"});
    ASSERT_NE(nullptr, startup);
    CmCString first;
    UValue* list = startup->getValue();
    list->setValue(0);
    list->toString(first);
    EXPECT_STREQ("Open Last Project", first.text());
    // One entry fewer than in frame mode, where the list also has "Do Nothing". The same number
    // therefore means a different action in the two modes.
    EXPECT_EQ(4, list->getMax()) << "five entries";
    // Moving the model to 3 first makes the step to 0 visible; otherwise a callback that did
    // nothing could pass.
    app->setStartupAction(3);
    list->setIntValue(0);
    EXPECT_EQ(0, app->getStartupAction());
}

TEST_F(GApplicationPreferencesTest, TheCallbackMovesEachSettingBetweenItemAndProgram)
{
    KnobApp& model = makeKnob();
    // Tool tips, knob mode and slider mode are static settings shared by all tests of the process,
    // so their values are remembered here and put back at the end.
    const bool tips = UController::getToolTipsEnabled();
    const int16 knobMode = UKnob::getKnobMode();
    const int16 sliderMode = USlider::getSliderMode();
    struct Case
    {
        int32 tag;
        int32 taken;
        std::function<int32()> setting;
    };
    // Each row gives the tag, the number handed in and a way to read the setting behind it. Yes/no
    // settings are read as 0 or 1, so a single loop can compare them all.
    const Case cases[] = {
        {GApplication::kShowTipsTag, 0, [] { return UController::getToolTipsEnabled() ? 1 : 0; }},
        {GApplication::kAutoSaveTag, 1, [&] { return model.isAutoSave() ? 1 : 0; }},
        {GApplication::kBackupFilesTag, 7, [&] { return model.getAutoSaveFiles(); }},
        {GApplication::kStartupActionTag, 3, [&] { return model.getStartupAction(); }},
        {GApplication::kKnobModeTag, 2, [] { return int32(UKnob::getKnobMode()); }},
        {GApplication::kDragDelayTag, 120, [] { return UController::getDragDelay(); }},
        {GApplication::kSliderModeTag, 3, [] { return int32(USlider::getSliderMode()); }},
        {GApplication::kUsageProfileTag, 1, [&] { return model.isUsageProfiling() ? 1 : 0; }},
        {GApplication::kMaxUndoTag, 50, [] { return GActionProcessor::getHistoryLimit(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        UIntValue value(0, 1000);
        // The tag alone tells the callback which setting is meant; the value object is of the same
        // type for every row.
        value.setTag(c.tag);
        value.setValue(c.taken);
        // The second argument gives the direction: 1 carries the item's value to the setting, 0
        // fills the item from the setting.
        GApplication::preferenceChanged(&value, 1);
        EXPECT_EQ(c.taken, c.setting());
        // 999 is none of the numbers in the table and lies within 0 to 1000, so finding c.taken
        // afterwards proves that the callback overwrote it.
        value.setValue(999);
        GApplication::preferenceChanged(&value, 0);
        EXPECT_EQ(c.taken, value.getValue()) << "filled from the setting";
    }
    // Exactly one report: taking the knob mode tells the model, filling the item from the setting
    // does not.
    EXPECT_EQ((std::vector<int32>{2}), model.knobModes);

    UFloatValue minutes(0.5f, 60.0f);
    minutes.setTag(GApplication::kAutoSaveIntervalTag);
    // The item holds minutes and the model milliseconds: 0.5 * 60000 = 30000 on the way in, and
    // 90000 / 60000 = 1.5 on the way back.
    minutes.setFloat(0.5f);
    GApplication::preferenceChanged(&minutes, 1);
    EXPECT_EQ(30000, model.getAutoSaveInterval());
    model.setAutoSaveInterval(90000);
    GApplication::preferenceChanged(&minutes, 0);
    EXPECT_FLOAT_EQ(1.5f, minutes.getFloat());
    UIntValue notFloat(0, 1000);
    notFloat.setTag(GApplication::kAutoSaveIntervalTag);
    // Had the integer been taken as minutes, the interval would be 5 * 60000 = 300000 instead of
    // the 90000 set above.
    notFloat.setValue(5);
    GApplication::preferenceChanged(&notFloat, 1);
    EXPECT_EQ(90000, model.getAutoSaveInterval()) << "only a float value carries minutes";

    UController::setToolTipsEnabled(tips);
    GActionProcessor::setHistoryLimit(-1);
    UKnob::setKnobMode(knobMode);
    USlider::setSliderMode(sliderMode);
    UController::setDragDelay(0);
    model.setAutoSave(false);
    model.setUsageProfiling(false);
}

TEST_F(GApplicationPreferencesTest, TheUndoDepthIsUnlimitedAtItsLargestValueAndReadsBackAtTheNextStart)
{
    make();
    // Has to come before the registration, because the first run stores the limit in force at that
    // moment: -1 in the program becomes 100000 in the settings.
    GActionProcessor::setHistoryLimit(-1);
    app->addPreferences(GApplication::kMaxUndoPreference);
    GPreferenceValue* depth = item({"General", "Maximum Undo"});
    ASSERT_NE(nullptr, depth);
    FDefaults* settings = pool()->getDefaults(GApplication::kSettingsGroup);
    ASSERT_NE(nullptr, settings);
    EXPECT_EQ(100000, settings->getIntValue("Maximum Undo")) << "a first run stores unlimited as the largest depth";
    UValue* value = depth->getValue();
    auto shown = [value] {
        CmCString text;
        value->toString(text);
        return std::string(text.text());
    };
    EXPECT_EQ("oo", shown());

    struct Case
    {
        const char* typed;
        int32 limit;
        const char* shown;
    };
    // Neighbouring rows expect different limits, so a text that is ignored shows up. Empty text
    // means unlimited, while "0" is a number below the range and is raised to the smallest depth,
    // 1.
    const Case cases[] = {{"25", 25, "25"}, {"oo", -1, "oo"}, {"3", 3, "3"}, {"", -1, "oo"}, {"0", 1, "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        value->setString(c.typed);
        EXPECT_EQ(c.limit, GActionProcessor::getHistoryLimit());
        EXPECT_EQ(c.shown, shown());
    }

    // Stored depths reach the history limit when the settings are read; one outside the range is kept
    // within it (the largest meaning unlimited), without a word.
    const struct
    {
        int32 stored;
        int32 limit;
    } stored[] = {{40, 40}, {100000, -1}, {-7, 1}, {40, 40}, {2000000, -1}, {0, 1}, {INT32_MIN, 1}};
    for (const auto& c : stored) {
        SCOPED_TRACE(c.stored);
        settings->setInt("Maximum Undo", c.stored);
        // Writing into the group does not touch the program; only loadSettings carries the stored
        // number on to the history limit. For example, -7 is raised to 1, and 2000000 is lowered
        // to 100000, which means -1.
        depth->loadSettings();
        EXPECT_EQ(c.limit, GActionProcessor::getHistoryLimit());
    }
    // The limit is changed without going through the item, which last loaded a depth of 1. Storing
    // 12 shows that saveSettings fetches the current limit first.
    GActionProcessor::setHistoryLimit(12);
    EXPECT_TRUE(depth->saveSettings());
    EXPECT_EQ(12, settings->getIntValue("Maximum Undo"));
    GActionProcessor::setHistoryLimit(-1);
}

TEST_F(GApplicationPreferencesTest, TheSendButtonSendsAndComesBackToZero)
{
    // The alert hook is a plain function pointer, so the lambda cannot capture anything and can
    // only reach a static list. The list survives the test, hence the clear.
    static std::vector<std::string> alerts;
    alerts.clear();
    UAlert::ShowHook previous = UAlert::setShowHook([](const char* text) { alerts.push_back(text); });
    GHTMLBrowser::setInstance(new GHTMLBrowser(GHTMLBrowser::kSystemBrowser));
    make();
    app->addPreferences(GApplication::kUsageProfilePreferences);
    GPreferenceValue* send = item({"General", "Send Usage Profile to Ravelmont"});
    ASSERT_NE(nullptr, send);
    CmRef<UView> row = CmRef<UView>::adopt(send->createView(URect(0, 0, 300, 20)));
    UValue* edit = send->getEditValue();
    // Going to the largest value stands for pressing the button. The edit value exists for the
    // open row, so createView comes first.
    edit->setIntValue(edit->getMax());
    EXPECT_EQ(1u, alerts.size()) << "too few actions";
    // The item falls back to 0 even though nothing was sent, so the button can be pressed again.
    EXPECT_EQ(0, send->getValue()->getValue());
    // The row is closed before the browser instance and the alert hook are taken away.
    send->viewClosed();
    GHTMLBrowser::destroyInstance();
    UAlert::setShowHook(previous);
}

TEST(GMaxUndoValue, TheLargestDepthIsUnlimited)
{
    struct Case
    {
        const char* typed;
        int32 value;
        const char* shown;
    };
    // Text that does not begin with a number gives the largest depth, whereas "7x" keeps its
    // leading digits and gives 7.
    const Case cases[] = {
        {"50", 50, "50"}, {"oo", 100000, "oo"}, {"", 100000, "oo"}, {"many", 100000, "oo"}, {"7x", 7, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        GMaxUndoValue value(1, 100000);
        // Starting from 10, which no row expects, shows that every text really changes the value.
        value.setValue(10);
        value.setString(c.typed);
        EXPECT_EQ(c.value, value.getValue());
        CmCString shown;
        value.toString(shown);
        EXPECT_STREQ(c.shown, shown.text());
    }
    GMaxUndoValue value(1, 100000);
    EXPECT_TRUE(value.isTypeOf("UValue"));
    EXPECT_STREQ("GMaxUndoValue", value.getClassName());
}

TEST(GPrefLink, ALinkRowNeedsANameAndAnAddress)
{
    struct Case
    {
        const char* name;
        const char* address;
        bool row;
    };
    for (const Case& c : {Case{"Info", "https://www.example.org/info", true}, Case{"Info", nullptr, false},
                          Case{"Info", "", false}, Case{"", "https://www.example.org", false}}) {
        SCOPED_TRACE(std::string(c.name) + " " + (c.address ? c.address : "null"));
        auto link = CmRef<GPrefLink>::adopt(new GPrefLink(c.name, c.address));
        // True even for a link that cannot make a view, so whoever builds a page from such rows
        // has to cope with a null view.
        EXPECT_TRUE(link->isPageRow());
        CmRef<UView> row = CmRef<UView>::adopt(link->createView(URect(0, 0, 300, 20)));
        EXPECT_EQ(c.row, row != nullptr);
        if (row) {
            ULinkView* view = cmCast<ULinkView>(row);
            ASSERT_NE(nullptr, view);
            // The address has to reach the view unchanged.
            EXPECT_STREQ(c.address, view->getURL().text());
        }
    }
}

} // namespace gapplicationpreferencestest
