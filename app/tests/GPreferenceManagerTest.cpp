// The preference manager: pages made once and matched exactly, items listed in the page tree or shown as
// rows, lookups, configurations of all items or of the marked entries, and loading and saving every item
// through the settings store's start-up and exit callbacks.
#include "app/UApplication.h"
#include "app/UTranslator.h"
#include "app/commands/GAction.h"
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/preferences/GPrefBoolValue.h"
#include "app/preferences/GPreferenceManager.h"
#include "app/preferences/GPreferenceValue.h"
#include "app/tests/CommandTestSupport.h"
#include "app/tests/PreferenceTestSupport.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/containers/CmArray.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "persistence/attributes/FAttributes.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/text/ULabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace {

// The closing null ends the list, as no count is passed with it. The indices run from 0 for
// "First" to 2 for "Third".
const char* kManagerListEntries[] = {"First", "Second", "Third", nullptr};

// A preference with a page of its own, which records what the manager asked of it.
class PageItem : public GPreference
{
    CM_CLASS_UNREGISTERED(PageItem, GPreference)
public:
    // The log is borrowed and must outlive the item. Without one the item records nothing.
    explicit PageItem(const char* name = nullptr, std::vector<std::string>* log = nullptr) : GPreference(name), log(log) {}
    // This answer makes the manager list the item in the page tree like a page, instead of showing
    // it as a row.
    bool isPageRow() override { return false; }
    void loadSettings() override { note("load "); }
    bool saveSettings() override
    {
        note("save ");
        return true;
    }
    bool storeAttributes(FAttributes& attributes) override { return attributes.setInt("Stored", 1); }
    bool restoreAttributes(FAttributes&) override
    {
        note("restore ");
        return true;
    }

private:
    // The name is turned into a std::string first because two character pointers cannot be added.
    // An item with a log therefore needs a name that is not null.
    void note(const char* what)
    {
        if (log)
            log->push_back(what + std::string(getName()));
    }
    std::vector<std::string>* log;
};

// Makes an item whose value runs from 0 to 100. The caller gets the creation reference, which
// addPreference takes over. The location becomes the page path, the name under which a
// configuration stores the item.
GPreferenceValue* numberItem(const char* name, const char* location = nullptr)
{
    auto item = new GPreferenceValue(GPreferenceValue::kValueBox, name, new UIntValue(0, 100));
    if (location)
        item->setPagePath(location);
    return item;
}

// Lists one level only, in tree order. An entry whose data object is a preference is an "item",
// any other a "page". A null page gives an empty list, so a page that was not found shows up as a
// failed comparison and not as a crash.
std::vector<std::string> subEntryNames(GTreeEntry* page)
{
    std::vector<std::string> names;
    for (GTreeEntry* sub = page ? page->getFirstSubEntry() : nullptr; sub; sub = sub->nextSibling()) {
        GPreference* item = cmCast<GPreference>(sub->getDataObject());
        names.push_back(item ? "item " + std::string(item->getName()) : "page " + std::string(sub->getName()));
    }
    return names;
}

} // namespace

TEST(GPreferenceManager, PagesAreMadeOnceAndMatchedExactly)
{
    auto manager = CmRef<GPreferenceManager>::adopt(new GPreferenceManager());
    GTreeEntry* root = manager->getTree()->getRoot();
    EXPECT_STREQ(root->getName(), "Preferences");
    EXPECT_EQ(root->getDataObject(), nullptr);

    // Page paths are arrays of names from the top level down, ended by null; the root's own name
    // is not part of them.
    const char* controls[] = {"Editing", "Controls", nullptr};
    const char* editing[] = {"Editing", nullptr};
    const char* lowerCase[] = {"editing", nullptr};
    // The first call makes "Editing" and "Controls" below it. The second finds both and only adds
    // its item, so neither page appears twice.
    EXPECT_TRUE(manager->addPreference(numberItem("Knob"), controls));
    EXPECT_TRUE(manager->addPreference(numberItem("Slider"), controls));
    EXPECT_TRUE(manager->addPreference(numberItem("Undo"), editing, "b undo"));
    // Page names are compared with their case, so "editing" becomes a second top-level page beside
    // "Editing".
    EXPECT_TRUE(manager->addPreference(numberItem("Other"), lowerCase));
    // A null path puts the item directly under the root.
    EXPECT_TRUE(manager->addPreference(numberItem("Top"), nullptr));

    EXPECT_EQ(subEntryNames(root), (std::vector<std::string>{"page Editing", "page editing", "item Top"}));
    GTreeEntry* editingPage = manager->findPage(editing, false);
    EXPECT_EQ(subEntryNames(editingPage), (std::vector<std::string>{"page Controls", "item Undo"}))
        << "an item after the sub-page made before it";
    EXPECT_EQ(subEntryNames(manager->findPage(controls, false)), (std::vector<std::string>{"item Knob", "item Slider"}));
    EXPECT_EQ(manager->findPage(nullptr, false), root);
    // "Editing" exists but "Colors" does not. With false as second argument the search makes no
    // page and gives null, even though part of the path was found.
    const char* missing[] = {"Editing", "Colors", nullptr};
    EXPECT_EQ(manager->findPage(missing, false), nullptr);

    // The last name in the path is the item's. It is the name "Undo" that is matched here,
    // although the item's title is "b undo".
    const char* undo[] = {"Editing", "Undo", nullptr};
    GPreference* found = manager->findPreference(undo);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->getTitle().text(), "b undo") << "the title argument";
    EXPECT_EQ(manager->findPreference(editing), nullptr) << "a page is no item";

    auto collected = CmRef<CmArray>::adopt(new CmArray());
    // The items belong to the manager, so the array only shares them; emptying it must not release
    // them.
    collected->setOwnership(CmContainer::kSharesElements);
    // Finds Undo alone: Knob and Slider sit on the sub-page "Controls" and are not gathered with
    // their parent page.
    EXPECT_TRUE(manager->collectPreferences(editing, collected));
    ASSERT_EQ(collected->getCount(), 1);
    EXPECT_EQ(collected->at(0), found) << "only the items directly on the page";
    collected->removeAll();
    EXPECT_FALSE(manager->collectPreferences(missing, collected));
    EXPECT_EQ(collected->getCount(), 0);
}

TEST(GPreferenceManager, RowsAreNotListedInThePageTreeAndItemsGoWithTheManager)
{
    auto manager = CmRef<GPreferenceManager>::adopt(new GPreferenceManager());
    const char* general[] = {"General", nullptr};
    GPreferenceValue* row = numberItem("Row");
    PageItem* page = new PageItem("Own Page");
    // The extra references keep both items alive after the manager, so that their counts can be
    // read. Each count goes from 1 to 2 here and must be back at 1 once the manager has released
    // its own.
    row->incRef();
    page->incRef();
    manager->addPreference(row, general);
    manager->addPreference(page, general);
    GTreeEntry* rowEntry = manager->getTree()->findObject(row);
    GTreeEntry* pageEntry = manager->getTree()->findObject(page);
    ASSERT_NE(rowEntry, nullptr);
    ASSERT_NE(pageEntry, nullptr);
    // The folder flag tells the two kinds apart: both items have an entry in the tree, but only
    // the one with its own page carries the flag, as ordinary pages do.
    EXPECT_FALSE(rowEntry->hasFlag(GTreeEntry::kFolder));
    EXPECT_TRUE(pageEntry->hasFlag(GTreeEntry::kFolder));
    EXPECT_TRUE(manager->findPage(general, false)->hasFlag(GTreeEntry::kFolder));

    EXPECT_FALSE(manager->addPreference(nullptr, general));
    // Drops the last reference to the manager. The tree goes with it, so rowEntry and pageEntry
    // must not be used from here on.
    manager = nullptr;
    EXPECT_EQ(row->getRefCount(), 1) << "the manager released its items";
    EXPECT_EQ(page->getRefCount(), 1);
    row->release();
    page->release();
}

TEST(GPreferenceManager, ConfigurationsHoldTheItemsWithAPagePath)
{
    auto manager = CmRef<GPreferenceManager>::adopt(new GPreferenceManager());
    const char* general[] = {"General", nullptr};
    const char* editing[] = {"Editing", nullptr};
    const char* controls[] = {"Editing", "Controls", nullptr};
    GPreferenceValue* located = numberItem("Located");
    // Group and entry are joined without a separator to name the member: "GApplicationTest" and
    // "Delay" give "GApplicationTestDelay".
    located->setLocation("GApplicationTest", "Delay");
    GPreferenceValue* unlocated = numberItem("Unlocated");
    manager->addPreference(located, general);
    manager->addPreference(unlocated, general);
    // The page path alone names the member. It need not agree with the item's place in the tree:
    // this one is stored as "Edit - Undo" but sits on the page "Editing".
    manager->addPreference(numberItem("Undo", "Edit - Undo"), editing);
    manager->addPreference(numberItem("Knob", "Edit - Knob"), controls);
    // This value goes into the configuration. It is changed to 3 before the restore, so finding 17
    // again proves that the stored value was taken.
    located->getValue()->setValue(17);

    auto all = CmRef<FAttributes>::adopt(new FAttributes());
    ASSERT_TRUE(manager->storeAttributes(*all));
    EXPECT_NE(all->getAttributes("GApplicationTestDelay"), nullptr) << "named by group and entry";
    EXPECT_NE(all->getAttributes("Edit - Undo"), nullptr);
    EXPECT_NE(all->getAttributes("Edit - Knob"), nullptr);
    EXPECT_FALSE(all->hasMember("")) << "an item without an entry is left out";

    // Only the marked entries: a marked page gives the items directly on it, not those of its sub-pages.
    manager->findPage(editing, false)->setFlag(GTreeEntry::kMarked, true);
    manager->setStoreMarkedOnly(true);
    // A new, empty set for each store; members left from an earlier one would hide an item that
    // was wrongly left out or let in.
    auto marked = CmRef<FAttributes>::adopt(new FAttributes());
    manager->storeAttributes(*marked);
    EXPECT_TRUE(marked->hasMember("Edit - Undo"));
    EXPECT_FALSE(marked->hasMember("Edit - Knob"));
    EXPECT_FALSE(marked->hasMember("GApplicationTestDelay"));
    // Both pages are marked now. A mark does not reach down by itself, so Knob needs the mark on
    // "Controls".
    manager->findPage(controls, false)->setFlag(GTreeEntry::kMarked, true);
    marked = CmRef<FAttributes>::adopt(new FAttributes());
    manager->storeAttributes(*marked);
    EXPECT_TRUE(marked->hasMember("Edit - Knob")) << "its sub-page marked too";
    // Switched off again so that the restore runs in the same mode in which the full configuration
    // was stored.
    manager->setStoreMarkedOnly(false);

    // Restoring: items whose member is there take it and are touched; the others stay as they are.
    located->getValue()->setValue(3);
    // Takes one member away to show that a missing one is no error: the restore still succeeds and
    // the item stays untouched.
    all->removeMember("Edit - Undo");
    ASSERT_TRUE(manager->restoreAttributes(*all));
    EXPECT_EQ(located->getValue()->getValue(), 17);
    EXPECT_TRUE(located->isTouched());
    const char* undoPath[] = {"Editing", "Undo", nullptr};
    EXPECT_FALSE(manager->findPreference(undoPath)->isTouched()) << "no member, untouched";
    EXPECT_FALSE(unlocated->isTouched());
}

class GPreferenceManagerSettingsTest : public preftest::SettingsStoreFixture
{
};

TEST_F(GPreferenceManagerSettingsTest, TheStoreLoadsAndSavesEveryItemInTreeOrderWhileThereIsAManager)
{
    // Declared outside the inner block because the items write to it, and because it is read again
    // after the manager is gone.
    std::vector<std::string> log;
    {
        preftest::PreferenceManagerScope scope;
        const char* general[] = {"General", nullptr};
        const char* editing[] = {"Editing", nullptr};
        const char* tools[] = {"Editing", "Tools", nullptr};
        // "Tools" is made when C is added, so it stands between B and D under "Editing"; "General"
        // is made last. A walk that enters each sub-page where it stands gives B, C, D, A, which
        // is not the order of the names.
        scope.manager->addPreference(new PageItem("B", &log), editing);
        scope.manager->addPreference(new PageItem("C", &log), tools);
        scope.manager->addPreference(new PageItem("D", &log), editing);
        scope.manager->addPreference(new PageItem("A", &log), general);
        pool()->restoreAutoSavers();
        EXPECT_EQ(log, (std::vector<std::string>{"load B", "load C", "load D", "load A"}));
        // Cleared so that the next comparison sees only what the save adds.
        log.clear();
        ASSERT_TRUE(pool()->save(true));
        EXPECT_EQ(log, (std::vector<std::string>{"save B", "save C", "save D", "save A"}));
    }
    // The store outlives the manager and its callbacks still run. They must cope with there being
    // no manager, and the save must still succeed.
    log.clear();
    pool()->restoreAutoSavers();
    ASSERT_TRUE(pool()->save(true));
    EXPECT_TRUE(log.empty()) << "without a manager the callbacks do nothing";
}

TEST_F(GPreferenceManagerSettingsTest, ASettingChangedInOneRunIsLoadedInTheNext)
{
    // The items work on this variable through its address, so it has to outlive both managers.
    static bool tips = false;
    const char* general[] = {"General", nullptr};
    {
        preftest::PreferenceManagerScope scope;
        tips = false;
        auto item = new GPrefBoolValue("Tips", &tips);
        item->setLocation(group.c_str(), "Tips");
        scope.manager->addPreference(item, general);
        // The variable is changed directly, as program code would do it, and not through the item.
        // The save has to pick up the current value from the address.
        tips = true;
        ASSERT_TRUE(pool()->save(true));
    }
    // Stands for the restart between two runs: the second manager can know the setting only from
    // what the store kept.
    reloadStore();
    {
        preftest::PreferenceManagerScope scope;
        // Set back to false so that true can only come from the store. The check before
        // restoreAutoSavers shows that making and adding the item loads nothing yet.
        tips = false;
        auto item = new GPrefBoolValue("Tips", &tips);
        item->setLocation(group.c_str(), "Tips");
        scope.manager->addPreference(item, general);
        EXPECT_FALSE(tips);
        pool()->restoreAutoSavers();
        EXPECT_TRUE(tips);
    }
}

// Key commands of the category "Preferences": the messages they show come up as popups of the UI
// controller's desktop.
class GPreferenceManagerCommandTest : public ::testing::Test
{
protected:
    // The application comes first, as popups need its controller. Commands are enabled before a
    // test adds items, so that the items get their command names on being added.
    void SetUp() override
    {
        app = new UApplication(UController::kHiddenFrame, uctest::processAppName("GPreferenceManagerApp"), false);
        manager = CmRef<GPreferenceManager>::adopt(new GPreferenceManager());
        manager->setCommandsEnabled(true);
    }
    // The reverse order of SetUp: the popups are closed and the manager is released while the
    // application and its desktop still exist.
    void TearDown() override
    {
        closeMessages();
        manager = nullptr;
        app->destroy(1);
    }

    static UDesktop* desktop() { return UController::getInstance()->getDesktop(); }
    static void closeMessages() { desktop()->closeWindowsOfType("UPopupWindow"); }
    // The text of the message popup in front, or "" when none is up.
    static std::string shownMessage()
    {
        // Expects the label as the popup's first child. No popup, or another kind of child, gives
        // an empty text. The text is returned as a copy, so it stays valid after the popup closes.
        UWindow* popup = desktop()->getPopupPlane()->getFrontWindow();
        ULabel* label = popup ? cmCast<ULabel>(popup->getFirstChild()) : nullptr;
        return label ? label->getTitle().text() : "";
    }
    // Sends "Interpret" or "CanInterpret" with an action to the manager.
    int32 send(const char* message, const char* category, const char* name, const char* description = "")
    {
        auto action = CmRef<GAction>::adopt(new GAction(category, name));
        action->setDescription(description);
        FMessage sent(message);
        sent.setObject("Action", action, false);
        return manager->handleMessage(sent);
    }

    // Declared first among the members, so it is built before SetUp runs and goes only after
    // TearDown, covering the manager's whole life.
    cmdtest::ManagerScope commands;
    UApplication* app = nullptr;
    CmRef<GPreferenceManager> manager;
};

TEST_F(GPreferenceManagerCommandTest, SwitchesAndChoicesGetCommandsNamedByTheirEnglishKeys)
{
    GCommandManager* registry = GCommandManager::getInstance();
    EXPECT_TRUE(registry->hasHandler(manager));
    const char* general[] = {"General", nullptr};
    auto tips = new GPreferenceValue(GPreferenceValue::kCheckBox, "Show Tips", nullptr);
    auto mode = new GPreferenceValue(GPreferenceValue::kOptionMenu, "Mode", new UStringListValue(kManagerListEntries));
    auto delay = numberItem("Delay");
    manager->addPreference(tips, general);
    manager->addPreference(mode, general);
    manager->addPreference(delay, general);
    // The command name joins page and item with " - ". The check box and the option menu get one;
    // the value box has no such single step and stays without a name and a command.
    EXPECT_STREQ(tips->getCommandName().text(), "General - Show Tips");
    EXPECT_STREQ(mode->getCommandName().text(), "General - Mode");
    EXPECT_TRUE(delay->getCommandName().isEmpty());
    GCommand* command = registry->findCommand("Preferences", "General - Show Tips");
    ASSERT_NE(command, nullptr);
    EXPECT_STREQ(command->getTitle().text(), "General - Show Tips");
    EXPECT_NE(registry->findCommand("Preferences", "General - Mode"), nullptr);
    EXPECT_EQ(registry->findCommand("Preferences", "General - Delay"), nullptr);

    // Under a translation the name is built from the English keys, the title from the shown texts.
    UTranslator* translator = UTranslator::getInstance();
    translator->setLanguageCode("de");
    const std::string text = "<StringTable><String Key=\"Editing\"><de>Bearbeiten</de></String>"
                             "<String Key=\"Snap to Grid\"><de>Am Raster ausrichten</de></String></StringTable>";
    // The table has to be loaded before the translate calls below, which would otherwise give the
    // English texts and test nothing.
    ASSERT_TRUE(translator->loadText(text.data(), int32(text.size()), false));
    // The page and the item are handed over in German, as program code does. The manager must find
    // the way back to the English keys, so that a command name stays the same in every language.
    const char* editing[] = {CmTranslation::translate("Editing"), nullptr};
    auto snap = new GPreferenceValue(GPreferenceValue::kCheckBox, CmTranslation::translate("Snap to Grid"), nullptr);
    manager->addPreference(snap, editing);
    EXPECT_STREQ(snap->getCommandName().text(), "Editing - Snap to Grid");
    command = registry->findCommand("Preferences", "Editing - Snap to Grid");
    ASSERT_NE(command, nullptr);
    EXPECT_STREQ(command->getTitle().text(), "Bearbeiten - Am Raster ausrichten");

    // Kept only as an address to ask the registry about; the object is gone after the next line
    // and must not be used through it.
    GPreferenceManager* gone = manager;
    manager = nullptr;
    EXPECT_FALSE(registry->hasHandler(gone)) << "a released manager leaves the command search";
}

TEST_F(GPreferenceManagerCommandTest, AKeyCommandStepsItsItemAndSaysWhatItDid)
{
    preftest::Owner::reset(0);
    const char* general[] = {"General", nullptr};
    // This item's state lives in the test owner behind the callback, so the owner's setting and
    // its recorded calls show what each step did.
    auto tips = new GPreferenceValue(GPreferenceValue::kCheckBox, "Show Tips", &preftest::Owner::callback, 1003, nullptr);
    auto mode = new GPreferenceValue(GPreferenceValue::kOptionMenu, "Mode", new UStringListValue(kManagerListEntries));
    manager->addPreference(tips, general);
    manager->addPreference(mode, general);

    // CanInterpret only asks: it answers 1 without stepping the item or showing a message. Another
    // category, another message name or a missing action each give 0.
    EXPECT_EQ(send("CanInterpret", "Preferences", "General - Show Tips"), 1);
    EXPECT_EQ(send("CanInterpret", "Edit", "General - Show Tips"), 0);
    EXPECT_EQ(send("Execute", "Preferences", "General - Show Tips"), 0);
    FMessage bare("Interpret");
    EXPECT_EQ(manager->handleMessage(bare), 0) << "no action";
    EXPECT_EQ(shownMessage(), "");

    struct Step
    {
        const char* name;
        const char* description;
        int32 answer;
        const char* shown;
    };
    // The rows build on each other and must keep their order. Show Tips goes from 0 to 1 and back
    // to 0, and Mode moves from index 0 to 1, "Second". An unknown name is answered with 0 but
    // still brings up a message, made from the description.
    const Step steps[] = {{"General - Show Tips", "Tips", 1, "Activated: Tips"},
                          {"General - Show Tips", "Tips", 1, "Deactivated: Tips"},
                          {"General - Mode", "Mode", 1, "Mode: Second"},
                          {"General - Gone", "Gone", 0, "Changed: Gone"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.shown);
        EXPECT_EQ(send("Interpret", "Preferences", step.name, step.description), step.answer);
        EXPECT_EQ(shownMessage(), step.shown);
    }
    EXPECT_EQ(preftest::Owner::setting(), 0);
    // One call fills the item and two report its steps. Mode has no callback and adds none.
    EXPECT_EQ(preftest::Owner::calls().size(), 3u) << "filled once, then told of each step";

    // While the editor shows the row the command is taken but changes nothing and says nothing.
    tips->prepareEditValue();
    // The message of the last step is still up and would be read as the answer to the next
    // command.
    closeMessages();
    // The answer is still 1, so the command counts as handled although the value stays 0.
    EXPECT_EQ(send("Interpret", "Preferences", "General - Show Tips", "Tips"), 1);
    EXPECT_EQ(shownMessage(), "");
    EXPECT_EQ(tips->getValue()->getValue(), 0);
}
