// The preference editor over a small page tree: the entries it lists and the one it remembers, pages
// built once with their rows sorted by title, the header path, Cancel, Apply, OK and Defaults, the
// "Store" column with its marks, and the command that closes it.
#include "app/commands/GAction.h"
#include "app/preferences/GPreference.h"
#include "app/preferences/GPreferenceEditor.h"
#include "app/preferences/GPreferenceManager.h"
#include "app/preferences/GPreferenceTreeInformer.h"
#include "app/tests/PreferenceEditorTestSupport.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "persistence/settings/FDefaults.h"
#include "edit/treeview/GTreeView.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/trees/GTreeEntry.h"
#include "persistence/settings/FDefaultPool.h"
#include "ui/controls/buttons/UCheckBox.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/layout/UFrame.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace preditortest;

namespace {

// Pages by their names, items by theirs.
std::vector<std::string> namesOf(const std::vector<GTreeEntry*>& entries)
{
    std::vector<std::string> names;
    for (GTreeEntry* entry : entries) {
        auto item = cmCast<GPreference>(entry->getDataObject());
        const char* name = item ? item->getName() : entry->getName();
        names.push_back(name ? name : "");
    }
    return names;
}

} // namespace

class GPreferenceEditorTest : public preditortest::EditorFixture
{
};

TEST_F(GPreferenceEditorTest, ListsPagesAndOwnPagesAndRemembersTheSelectedEntry)
{
    std::vector<GTreeEntry*> listed;
    GPreferenceEditor::collectListed(tree(), listed);
    EXPECT_EQ((std::vector<std::string>{"General", "Sub", "Audio", "Extras", "Own"}), namesOf(listed));

    // The first opening selects the first page and shows its rows in title order.
    open();
    EXPECT_EQ(page("General"), currentEntry());
    EXPECT_EQ("General", headerText());
    UView* general = editor->getCurrentPage();
    ASSERT_NE(nullptr, general);
    ASSERT_NE(nullptr, row("Alpha"));
    ASSERT_NE(nullptr, row("Beta"));
    EXPECT_LT(row("Alpha")->getFrame().top, row("Beta")->getFrame().top);

    // A click in the page tree selects the third listed entry; its path is in the header.
    ASSERT_TRUE(clickEntry(page("Audio")));
    EXPECT_EQ(page("Audio"), currentEntry());
    EXPECT_EQ("Audio", headerText());
    ASSERT_TRUE(clickEntry(page("General/Sub")));
    EXPECT_EQ("General-Sub", headerText());
    ASSERT_TRUE(clickEntry(page("Audio")));
    editor = nullptr;
    int32 stored = -1;
    EXPECT_TRUE(pool()->getInt("PreferenceEditor", "FocusEntry", &stored));
    EXPECT_EQ(2, stored);
    open();
    EXPECT_EQ(page("Audio"), currentEntry());
    editor = nullptr;

    // A given position, and one past the entries.
    open(4);
    EXPECT_EQ(page("Extras/Own"), currentEntry());
    EXPECT_EQ(1, own->built);
    editor = nullptr;
    EXPECT_GE(own->closed, 1);
    open(40);
    EXPECT_EQ(page("General"), currentEntry());
}

TEST_F(GPreferenceEditorTest, EveryStoredFocusPositionIsTakenAndOneBeyondTheEntriesSelectsTheFirst)
{
    // 5 is what the editor writes for a current entry outside its order (the number of entries).
    const struct
    {
        int64 stored;
        const char* selected;
    } cases[] = {{3, "Extras"}, {5, "General"}, {40, "General"}, {-3, "General"}, {INT32_MAX, "General"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        pool()->getDefaults("PreferenceEditor")->setInt64("FocusEntry", c.stored);
        open();
        EXPECT_EQ(page(c.selected), currentEntry());
        FDefaults* group = pool()->getDefaults("PreferenceEditor");
        EXPECT_NE(nullptr, group->getValues().find("FocusEntry")) << "taken, not refused";
        editor = nullptr;
    }
}

TEST_F(GPreferenceEditorTest, APageIsBuiltOnceAndKeepsTheUnsavedEdits)
{
    open();
    UView* general = editor->getCurrentPage();
    row("Beta")->getValueObject()->setValue(1);
    ASSERT_TRUE(clickEntry(page("Audio")));
    EXPECT_NE(general, editor->getCurrentPage());
    EXPECT_EQ(nullptr, general->getParent());
    ASSERT_TRUE(clickEntry(page("General")));
    EXPECT_EQ(general, editor->getCurrentPage());
    EXPECT_EQ(1, row("Beta")->getValueObject()->getValue());
    EXPECT_EQ(0, preftest::Owner::setting());
}

TEST_F(GPreferenceEditorTest, CancelApplyAndOkTakeTheEditsAsAsked)
{
    preftest::Owner::reset(0);
    open();
    row("Beta")->getValueObject()->setValue(1);
    press(GPreferenceEditor::kCancelTag);
    editor = nullptr;
    EXPECT_EQ(0, preftest::Owner::setting());

    open();
    row("Beta")->getValueObject()->setValue(1);
    preftest::Owner::calls().clear();
    press(GPreferenceEditor::kApplyTag);
    EXPECT_EQ(1, preftest::Owner::setting());
    ASSERT_FALSE(preftest::Owner::calls().empty());
    EXPECT_EQ(1, preftest::Owner::calls().back().code);
    editor = nullptr;

    // OK also writes the settings file: a value set before it comes back from the file.
    open();
    pool()->setInt("PreferenceEditor", "Probe", 5);
    row("Beta")->getValueObject()->setValue(0);
    press(GPreferenceEditor::kOkTag);
    EXPECT_EQ(0, preftest::Owner::setting());
    pool()->removeDefaults("PreferenceEditor", 0);
    ASSERT_TRUE(pool()->load());
    int32 probe = 0;
    EXPECT_TRUE(pool()->getInt("PreferenceEditor", "Probe", &probe));
    EXPECT_EQ(5, probe);
}

TEST_F(GPreferenceEditorTest, OkTellsSettingsThatCannotBeWrittenAndStaysOpen)
{
    preftest::Owner::reset(0);
    preftest::AlertsSeen alerts;
    UController* controller = UController::getInstance();
    open();
    row("Beta")->getValueObject()->setValue(1);
    controller->setModalRunning(true);
    {
        preftest::SettingsFolderBlocked blocked(userFolder);
        ASSERT_TRUE(blocked.blocked);
        press(GPreferenceEditor::kOkTag);
        EXPECT_EQ(1, preftest::Owner::setting()) << "the edits apply";
        EXPECT_EQ(1u, alerts.seen().size());
        EXPECT_TRUE(controller->isModalRunning()) << "the editor stays open";
    }
    // Once the file can be written, OK closes without a word.
    press(GPreferenceEditor::kOkTag);
    EXPECT_EQ(1u, alerts.seen().size());
    EXPECT_FALSE(controller->isModalRunning());
    controller->setModalRunning(false);
}

// An item whose own file cannot be written is told like the settings file, once also when both fail.
TEST_F(GPreferenceEditorTest, OkTellsAnItemsOwnFileThatCannotBeWrittenOnceAndStaysOpen)
{
    for (bool settingsBlocked : {false, true}) {
        SCOPED_TRACE(settingsBlocked ? "the settings file fails too" : "only the item's own file fails");
        preftest::AlertsSeen alerts;
        UController* controller = UController::getInstance();
        open();
        own->saveFails = true;
        controller->setModalRunning(true);
        {
            std::unique_ptr<preftest::SettingsFolderBlocked> blocked;
            if (settingsBlocked) {
                blocked.reset(new preftest::SettingsFolderBlocked(userFolder));
                ASSERT_TRUE(blocked->blocked);
            }
            press(GPreferenceEditor::kOkTag);
            EXPECT_EQ(1u, alerts.seen().size());
            EXPECT_TRUE(controller->isModalRunning()) << "the editor stays open";
        }
        own->saveFails = false;
        press(GPreferenceEditor::kOkTag);
        EXPECT_EQ(1u, alerts.seen().size());
        EXPECT_FALSE(controller->isModalRunning());
        controller->setModalRunning(false);
    }
}

// The settings save at the end of a run writes the items too: an item's own file that cannot be written
// fails it, told once.
TEST_F(GPreferenceEditorTest, AnItemsOwnFileThatCannotBeWrittenFailsTheSaveAtTheEndOnce)
{
    preftest::AlertsSeen alerts;
    own->saveFails = true;
    EXPECT_FALSE(GPreferenceManager::writeSettingsFile(true));
    EXPECT_EQ(1u, alerts.seen().size());
    own->saveFails = false;
    EXPECT_TRUE(GPreferenceManager::writeSettingsFile(true));
    EXPECT_EQ(1u, alerts.seen().size());
}

TEST_F(GPreferenceEditorTest, DefaultsResetTheRowsOfThePageOrTheOwnPageItemOnly)
{
    open();
    row("Beta")->getValueObject()->setValue(1);
    row("Alpha")->getValueObject()->setValue(1);
    press(GPreferenceEditor::kDefaultsTag);
    EXPECT_EQ(0, row("Beta")->getValueObject()->getValue());
    EXPECT_EQ(0, row("Alpha")->getValueObject()->getValue());
    EXPECT_EQ(0, own->defaults);
    ASSERT_TRUE(clickEntry(page("Extras/Own")));
    press(GPreferenceEditor::kDefaultsTag);
    EXPECT_EQ(1, own->defaults);
    // The own page is attached to every side: it fills the page frame.
    EXPECT_EQ(editor->getPageFrame()->getSize().getWidth(), editor->getCurrentPage()->getFrame().getWidth());
}

TEST_F(GPreferenceEditorTest, TheStoreColumnMarksAPageWithItsBranchOrTheWholeTree)
{
    open();
    GTreeView* view = editor->getTreeView();
    const int32 width = view->getFrame().getWidth();
    editor->showStoreColumn(true);
    EXPECT_EQ(width + GPreferenceEditor::kStoreColumnWidth, view->getFrame().getWidth());
    ASSERT_NE(nullptr, editor->getViewer()->getColumns());
    EXPECT_EQ(2, editor->getViewer()->getColumns()->getColumnCount());
    EXPECT_TRUE(scope.manager->isStoreMarkedOnly());
    GTreeInformer* informer = editor->getViewer()->getInformer();
    EXPECT_FALSE(informer->hasOption(GTreeInformer::kNoClicks));

    URect cell;
    informer->entryClicked(page("General"), cell, GPreferenceTreeInformer::kStoreColumn, editor->getViewer(), 0);
    EXPECT_TRUE(page("General")->hasFlag(GTreeEntry::kMarked));
    EXPECT_TRUE(page("General/Sub")->hasFlag(GTreeEntry::kMarked));
    EXPECT_FALSE(page("Audio")->hasFlag(GTreeEntry::kMarked));
    // With Ctrl held: every listed entry follows.
    setKeys(4);
    informer->entryClicked(page("Audio"), cell, GPreferenceTreeInformer::kStoreColumn, editor->getViewer(), 0);
    setKeys(0);
    for (const char* path : {"General", "General/Sub", "Audio", "Extras", "Extras/Own"})
        EXPECT_TRUE(page(path)->hasFlag(GTreeEntry::kMarked)) << path;
    // Other columns are not the informer's.
    EXPECT_FALSE(informer->entryClicked(page("Audio"), cell, 0, editor->getViewer(), 0));

    editor->showStoreColumn(false);
    EXPECT_EQ(width, view->getFrame().getWidth());
    EXPECT_TRUE(informer->hasOption(GTreeInformer::kNoClicks));
    EXPECT_FALSE(scope.manager->isStoreMarkedOnly());
}

TEST_F(GPreferenceEditorTest, ThePreferencesCommandClosesTheOpenEditor)
{
    open();
    auto action = CmRef<GAction>::adopt(new GAction("File", "Preferences"));
    auto message = CmRef<FMessage>::adopt(new FMessage("Interpret"));
    message->setObject("Action", action, false);
    EXPECT_EQ(1, editor->handleMessage(*message));
    auto other = CmRef<GAction>::adopt(new GAction("File", "Save"));
    message->setObject("Action", other, false);
    EXPECT_EQ(0, editor->handleMessage(*message));
}

TEST_F(GPreferenceEditorTest, OpenEditorSelectsTheFocusPageAndTheCommandClosesTheRunningEditor)
{
    struct Case
    {
        const char* focus;
        const char* selected;
    };
    // Without a focus (or with one that names no page holding items) the remembered entry: none yet, so
    // the first. A page path leaves out the root.
    const Case cases[] = {{"General-Sub", "General/Sub"}, {"Audio", "Audio"}, {"Extras", "Extras"},
                          {"Extras-Own", "General"}, {"Nowhere", "General"}, {nullptr, "General"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus ? c.focus : "(none)");
        pool()->removeDefaults("PreferenceEditor", 0);
        GTreeEntry* shown = nullptr;
        int32 rounds = 0;
        UController::ModalResponder previous = UController::setModalResponder([&](UWindow* window, int32) {
            auto running = cmCast<GPreferenceEditor>(window);
            if (running && !shown) {
                shown = running->getViewer()->getCurrentEntry();
                // The command that opened the editor closes it.
                auto action = CmRef<GAction>::adopt(new GAction("File", "Preferences"));
                auto message = CmRef<FMessage>::adopt(new FMessage("Interpret"));
                message->setObject("Action", action, false);
                running->handleMessage(*message);
            }
            return ++rounds < 50;
        });
        scope.manager->openEditor(c.focus);
        UController::setModalResponder(previous);
        EXPECT_EQ(page(c.selected), shown);
        EXPECT_LT(rounds, 50);
    }
}
