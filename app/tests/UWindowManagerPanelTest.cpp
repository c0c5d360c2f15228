// The organizer panel "Organize Workspaces": opened by the "Organize" commands and menu choices (one panel
// at a time), its buttons and switches, the clicks in its two lists (activate, lock, ID menu), the names
// and IDs edited in place, and a person's workspace stored as preset lasting through the settings file
// "Window Layouts" into the next run.
#include "app/commands/GAction.h"
#include "app/tests/KeyCommandTestSupport.h"
#include "app/tests/NativePopupSupport.h"
#include "app/tests/WindowLayoutTestSupport.h"
#include "app/windows/UWindowLayout.h"
#include "app/windows/UWindowLayoutListDef.h"
#include "app/windows/UWindowManager.h"
#include "app/windows/UWindowManagerPanel.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "persistence/settings/FDefaultPool.h"
#include "platform/UAlert.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixClient.h"
#include "ui/views/tables/UMatrixView.h"
#include "ui/views/text/ULabel.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using layouttest::WindowLayoutFile;

namespace {

// The alert hook is a lambda without captures and can't reach the fixture, so the texts land in
// this function's static list. It outlives each test, which is why SetUp clears it.
std::vector<std::string>& alerts()
{
    static std::vector<std::string> texts;
    return texts;
}

// A manager that answers its commands, a skin with the panel's template, alerts noted.
class OrganizerPanel : public WindowLayoutFile
{
protected:
    // The skin must hold the template before a panel is opened, since a panel built without it has
    // no lists. The previous skin and alert hook are kept for TearDown to put back.
    void SetUp() override
    {
        WindowLayoutFile::SetUp();
        ASSERT_TRUE(skin.loadDescriptionText(UWindowManagerPanel::getBuiltInTemplateText()));
        previousSkin = UIWizard::setCurrent(&skin);
        previousShow = UAlert::setShowHook([](const char* text) { alerts().push_back(text); });
        alerts().clear();
        manager = UWindowManager::getInstance();
        manager->enableWorkspaces();
    }
    void TearDown() override
    {
        // Ends only because close() takes the panel out of the desktop's search at once, unlike
        // the OK button, whose close is posted. The panels go while the fixture's skin is still
        // current.
        while (UWindowManagerPanel* open = shownPanel())
            open->close();
        UAlert::setShowHook(previousShow);
        UIWizard::setCurrent(previousSkin);
        WindowLayoutFile::TearDown();
    }
    static UWindowManagerPanel* shownPanel()
    {
        UDesktop* desktop = UController::getInstance()->getDesktop();
        // The cast rests on the model name, which is the panel's class name. The result is null
        // when no panel is open.
        return static_cast<UWindowManagerPanel*>(desktop->findWindowForModel("UWindowManagerPanel", nullptr));
    }
    // Counts by type across the panel plane. The search in shownPanel() returns a single window
    // and could not reveal a second one.
    static int32 countPanels()
    {
        UWindowPlane* plane = UController::getInstance()->getDesktop()->getPanelPlane();
        int32 count = 0;
        for (int32 i = 0; i < plane->countChildren(); ++i)
            count += plane->getWindowAt(i)->isTypeOf("UWindowManagerPanel") ? 1 : 0;
        return count;
    }
    // Hands the manager a command as an "Interpret" message carrying the action. The result is 1
    // when the manager answered it.
    int32 interpret(const char* category, const char* name)
    {
        auto action = CmRef<GAction>::adopt(new GAction(category, name));
        FMessage message("Interpret");
        message.setObject("Action", action.get(), false);
        // The message is handled before this returns, so the local action lives long enough.
        return manager->handleMessage(message);
    }
    int32 menuSelect(int32 tag)
    {
        FMessage message("MenuSelect");
        message.setInt("Tag", tag);
        return manager->handleMessage(message);
    }
    UWindowManagerPanel* openPanel()
    {
        // An EXPECT, because an ASSERT can't be used in a function that returns a value. Callers
        // check the pointer for null themselves.
        EXPECT_EQ(1, interpret("Workspaces", "Organize"));
        return shownPanel();
    }
    // A push button: pressed, then let go.
    static void press(UWindowManagerPanel* panel, int32 tag)
    {
        UValue* value = panel->getValues().findValue(tag);
        // Two changes, each passed on by updateTarget(): up to the maximum, then back to 0.
        // Without the second the button would stay down.
        value->setValue(value->getMax());
        value->updateTarget();
        value->setValue(0);
        value->updateTarget();
    }
    static void setSwitch(UWindowManagerPanel* panel, int32 tag, bool on)
    {
        UValue* value = panel->getValues().findValue(tag);
        value->setValue(on ? 1 : 0);
        value->updateTarget();
    }
    static void select(UMatrixView* list, std::vector<int32> rows)
    {
        // selectRow() adds to the selection, as the calls with two rows rely on, so the old
        // selection has to be cleared first.
        list->deselectAll();
        for (int32 row : rows)
            list->selectRow(row);
    }
    static UWindowLayoutListDef* defOf(UMatrixView* list) { return static_cast<UWindowLayoutListDef*>(list->getDef()); }
    // Types into the list's open name edit and leaves it, as a person does.
    static void type(UMatrixView* list, const char* text)
    {
        auto edit = cmCast<UTextEdit>(list->getEditControl());
        // A failed ASSERT leaves only this helper. The calling test goes on.
        ASSERT_NE(nullptr, edit) << "naming starts in place";
        edit->setDisplayText(text);
        // Setting the text alone changes nothing in the manager. Losing the focus is what hands
        // the edited text over.
        edit->onFocusLost();
    }
    static URect cellOf(UMatrixView* list, int32 column, int32 row)
    {
        URect cell;
        // The column constants name columns, while getCellRect() wants the place where a column is
        // shown, so the constant is mapped first.
        list->getCellRect(list->getColumnList()->getVisiblePosition(column), row, cell);
        return cell;
    }
    // Reads the names from the manager, not from the list, so the tests see what really reached
    // the entries.
    std::vector<std::string> workspaceNames()
    {
        std::vector<std::string> names;
        for (int32 i = 0; i < manager->getWorkspaceCount(); ++i)
            names.push_back(manager->getWorkspaceName(i));
        return names;
    }
    std::vector<std::string> layoutNames()
    {
        std::vector<std::string> names;
        for (int32 i = 0; i < manager->getLayoutCount(); ++i)
            names.push_back(manager->getLayoutName(i));
        return names;
    }
    // Runs the posted messages. A panel told to close by its buttons, a double click or Return
    // goes only here.
    static void deliverPosted() { FMessenger::instance()->dispatchPosted(); }

    UIWizard skin;
    UIWizard* previousSkin = nullptr;
    UAlert::ShowHook previousShow = nullptr;
    UWindowManager* manager = nullptr;
};

} // namespace

TEST_F(OrganizerPanel, TheOrganizeCommandsAndMenuChoicesOpenOnePanelBuiltFromTheTemplate)
{
    // Set before the panel opens: it gives the workspace list its fourth column and makes "useIDs"
    // start at 1.
    manager->setUseLayoutIds(true);
    // Given null, the manager makes a single workspace by itself, which is the one row expected
    // below.
    manager->setWorkspaces(nullptr);
    UWindowManagerPanel* panel = openPanel();
    ASSERT_NE(nullptr, panel);
    EXPECT_STREQ(CmTranslation::translate("Organize Workspaces"), panel->getTitle().text());
    // With the panel already open, each further way in must find it instead of building another,
    // so the count stays 1.
    for (int32 tag : {2046, 3}) {
        EXPECT_EQ(1, menuSelect(tag));
        EXPECT_EQ(1, countPanels()) << tag;
    }
    EXPECT_EQ(1, interpret("Window Layout", "Organize"));
    EXPECT_EQ(1, countPanels());

    ASSERT_NE(nullptr, panel->getWorkspaceList());
    ASSERT_NE(nullptr, panel->getLayoutList());
    EXPECT_EQ(4, panel->getWorkspaceList()->getColumnList()->getColumnCount()) << "#, Name, Locked, ID";
    EXPECT_EQ(3, panel->getLayoutList()->getColumnList()->getColumnCount()) << "no ID column";
    EXPECT_EQ(1, panel->getWorkspaceList()->getRowCount());
    EXPECT_TRUE(panel->getWorkspaceList()->isRowSelected(0)) << "the active workspace";
    ASSERT_NE(nullptr, panel->getLayoutsTitle());
    EXPECT_STREQ(CmTranslation::translate("Workspace Presets (Global)"), panel->getLayoutsTitle()->getTitle().text());
    const struct {
        const char* name;
        int32 value;
    } initial[] = {{"useIDs", 1}, {"keepOpen", 1}, {"projectLayouts", 0}, {"autoInstantiateLayouts", 1}, {"ok", 0}};
    for (const auto& v : initial)
        EXPECT_EQ(v.value, panel->getValues().getIntValue(v.name)) << v.name;
    URect limits;
    panel->getSizeLimits(limits);
    EXPECT_GT(limits.left, 0) << "a minimum width from the scheme";
    EXPECT_EQ(int32(UWindowManagerPanel::kMaxHeight), limits.bottom);

    // OK closes it (deferred) and "Keep Open" is kept in the settings.
    setSwitch(panel, UWindowManagerPanel::kKeepOpen, false);
    press(panel, UWindowManagerPanel::kOk);
    EXPECT_NE(nullptr, shownPanel()) << "the close waits for the messages";
    // From here on the pointer to the panel is stale. Only shownPanel() may be asked.
    deliverPosted();
    EXPECT_EQ(nullptr, shownPanel());
    // Starts at -1 so that a value that was never read can't pass for the expected 0.
    int32 keepOpen = -1;
    ASSERT_TRUE(FDefaultPool::instance()->getInt("Window Manager", "Keep Open", &keepOpen));
    EXPECT_EQ(0, keepOpen);

    // Without the template the panel is empty, its values still there.
    UIWizard bare;
    // The bare skin is current only while the constructor runs, because the panel takes its
    // template there. The fixture's skin is back right after.
    UIWizard* previous = UIWizard::setCurrent(&bare);
    auto empty = CmRef<UWindowManagerPanel>::adopt(new UWindowManagerPanel());
    UIWizard::setCurrent(previous);
    EXPECT_EQ(nullptr, empty->getWorkspaceList());
    EXPECT_EQ(0, empty->countChildren());
    // The values are made apart from the views, so code that looks one up by name or tag still
    // finds it in an empty panel.
    EXPECT_EQ(13, empty->getValues().getCount());
    empty->close();
}

TEST_F(OrganizerPanel, ButtonsAddNameRemoveActivateAndCopyEntries)
{
    layouttest::KindWindow* window = open("Score", 10, 10);
    manager->setWorkspaces(nullptr);
    UWindowManagerPanel* panel = openPanel();
    ASSERT_NE(nullptr, panel);
    // Both list pointers stay usable to the end of the test, since the panel closes only with the
    // last messages.
    UMatrixView* workspaces = panel->getWorkspaceList();
    UMatrixView* layouts = panel->getLayoutList();

    // A new workspace: active, selected alone and named in place.
    press(panel, UWindowManagerPanel::kNewWorkspace);
    ASSERT_EQ(2, workspaces->getRowCount());
    EXPECT_EQ(1, manager->getActiveWorkspaceIndex());
    EXPECT_FALSE(workspaces->isRowSelected(0));
    EXPECT_TRUE(workspaces->isRowSelected(1));
    UView* edit = workspaces->getEditControl();
    ASSERT_NE(nullptr, edit);
    const URect nameCell = cellOf(workspaces, UWindowLayoutListDef::kNameColumn, 1);
    // Opened by the button, the edit begins exactly at the cell's left edge. Opened by a double
    // click it is set in by kNameEditInset.
    EXPECT_EQ(nameCell.left, edit->getFrame().left) << "over the name cell";
    EXPECT_EQ(nameCell.top, edit->getFrame().top);
    type(workspaces, "Desk");
    // "Main" is the workspace the manager made for the null list above.
    EXPECT_EQ((std::vector<std::string>{"Main", "Desk"}), workspaceNames());

    press(panel, UWindowManagerPanel::kNewLayout);
    type(layouts, "Tracking");
    EXPECT_EQ((std::vector<std::string>{"Tracking"}), layoutNames());
    EXPECT_EQ(1, layouts->getRowCount());

    // Removing the active and another workspace removes the other and tells once.
    select(workspaces, {0, 1});
    press(panel, UWindowManagerPanel::kRemoveWorkspace);
    // Row 1, "Desk", is active and stays, while row 0, "Main", goes. One alert is noted although
    // two rows were chosen, and no row is left selected.
    EXPECT_EQ((std::vector<std::string>{"Desk"}), workspaceNames());
    EXPECT_EQ((std::vector<std::string>{CmTranslation::translate("The active workspace cannot be removed!")}), alerts());
    EXPECT_EQ(1, workspaces->getRowCount());
    EXPECT_EQ(-1, workspaces->getFirstSelectedRow());

    // Copies between the lists.
    select(workspaces, {0});
    press(panel, UWindowManagerPanel::kWorkspaceToLayout);
    // The copy is appended and its source stays, so "Desk" is now in both lists.
    EXPECT_EQ((std::vector<std::string>{"Tracking", "Desk"}), layoutNames());
    EXPECT_EQ(2, layouts->getRowCount());
    select(layouts, {0});
    press(panel, UWindowManagerPanel::kLayoutToWorkspace);
    EXPECT_EQ((std::vector<std::string>{"Desk", "Tracking"}), workspaceNames());
    // The entry copied from the layouts carries the workspace flag.
    EXPECT_TRUE(manager->getWorkspace(1)->hasFlag(UWindowLayout::kWorkspace));

    // Activating keeps the panel while "keepOpen" is on, and closes it when off.
    window->setPosition(UPoint(200, 150));
    select(workspaces, {1});
    press(panel, UWindowManagerPanel::kActivateWorkspace);
    EXPECT_EQ(1, manager->getActiveWorkspaceIndex());
    deliverPosted();
    // "keepOpen" starts at 1, so even after the posted messages the same panel is still there.
    ASSERT_EQ(panel, shownPanel());
    setSwitch(panel, UWindowManagerPanel::kKeepOpen, false);
    select(layouts, {1});
    press(panel, UWindowManagerPanel::kRestoreLayout);
    // Row 1 of the layouts is the "Desk" copied above, which becomes the current layout.
    EXPECT_TRUE(manager->isCurrentLayout(1));
    deliverPosted();
    EXPECT_EQ(nullptr, shownPanel());
}

TEST_F(OrganizerPanel, ClicksInTheListsActivateLockAndChooseIds)
{
    manager->setWorkspaces(nullptr);
    manager->newWorkspace(false);
    manager->newWorkspace(false);
    // Each new workspace becomes active, so the first is activated again to give the later steps a
    // change to show.
    manager->activateWorkspace(0);
    manager->getGlobalLayouts().add(new UWindowLayout("Preset"));
    UWindowManagerPanel* panel = openPanel();
    ASSERT_NE(nullptr, panel);
    UMatrixView* workspaces = panel->getWorkspaceList();
    UMatrixView* layouts = panel->getLayoutList();
    UWindowLayoutListDef* def = defOf(workspaces);

    // A press on a lock box, through the window as a press arrives: the row is selected and locked.
    uctest::ScriptedInput input;
    const URect lockCell = cellOf(workspaces, UWindowLayoutListDef::kLockedColumn, 1);
    UPoint at(lockCell.left + 5, lockCell.top + 5);
    // Converts the point in place from the list to the screen, as the scripted cursor and the
    // pressed button take screen positions. The window gets its own copy, turned back into its
    // coordinates.
    workspaces->getMatrixClient()->localToScreen(at);
    input.cursor = at;
    UController::setMouseDown(at, UController::kPrimaryButton);
    UPoint inWindow(at);
    panel->screenToLocal(inWindow);
    panel->onMouseDown(inWindow);
    EXPECT_EQ(1, workspaces->getFirstSelectedRow());
    EXPECT_TRUE(manager->getWorkspace(1)->isLocked());
    // With more rows selected each of them changes.
    select(workspaces, {1, 2});
    // Each selected row flips its own state instead of taking one common value: row 1, locked by
    // the press, is open again, and row 2 is now locked. Row 0 isn't selected and keeps its state.
    EXPECT_TRUE(def->onCellMouseDown(cellOf(workspaces, UWindowLayoutListDef::kLockedColumn, 2),
                                     UWindowLayoutListDef::kLockedColumn, 2, 0));
    EXPECT_FALSE(manager->getWorkspace(0)->isLocked());
    EXPECT_FALSE(manager->getWorkspace(1)->isLocked());
    EXPECT_TRUE(manager->getWorkspace(2)->isLocked());

    // With IDs in use, the ID menu of the workspace: "5" makes "Workspace 5" reach it.
    setSwitch(panel, UWindowManagerPanel::kUseIds, true);
    {
        // Answers the popup in a person's place by choosing the entry titled "5", and notes the
        // entries it was shown. The block ends its life before the next popup needs another
        // answer.
        popuptest::PopupAnswer answer([](HMENU menu) { return popuptest::commandTitled(menu, "5"); });
        EXPECT_TRUE(def->onCellMouseDown(cellOf(workspaces, UWindowLayoutListDef::kIdColumn, 2),
                                         UWindowLayoutListDef::kIdColumn, 2, 0));
        // A new workspace has no ID, so "Undefined" carries the check mark. The separator is noted
        // as "~-~".
        EXPECT_EQ((std::vector<std::string>{std::string(CmTranslation::translate("Undefined")) + " (checked)", "~-~", "1", "2", "3", "4", "5", "6",
                                            "7", "8", "9"}),
                  answer.texts);
        EXPECT_EQ(1, answer.count);
    }
    EXPECT_EQ(5, manager->getWorkspaceId(2));
    // Only three workspaces exist, so going by position number 5 would reach nothing. The ID leads
    // to index 2.
    EXPECT_EQ(1, interpret("Workspaces", "Workspace 5"));
    EXPECT_EQ(2, manager->getActiveWorkspaceIndex());
    {
        // The menu marks the ID the workspace has; "Undefined" takes it away.
        popuptest::PopupAnswer answer([](HMENU menu) { return popuptest::commandAt(menu, 0); });
        def->onCellMouseDown(cellOf(workspaces, UWindowLayoutListDef::kIdColumn, 2), UWindowLayoutListDef::kIdColumn, 2, 0);
        // Index 6 because "Undefined", the separator and the entries 1 to 4 take the places 0 to
        // 5.
        EXPECT_EQ("5 (checked)", answer.texts.at(6));
    }
    EXPECT_EQ(-1, manager->getWorkspaceId(2));

    // The layout list has no ID column: its lock box offers the ID menu of the row.
    select(layouts, {0});
    {
        popuptest::PopupAnswer answer([](HMENU menu) { return popuptest::commandTitled(menu, "2"); });
        defOf(layouts)->onCellMouseDown(cellOf(layouts, UWindowLayoutListDef::kLockedColumn, 0),
                                        UWindowLayoutListDef::kLockedColumn, 0, 0);
        EXPECT_EQ(1, answer.count);
    }
    // One click does both: it locks the row and then takes the ID chosen in the menu.
    EXPECT_TRUE(manager->getLayout(0)->isLocked());
    EXPECT_EQ(2, manager->getLayoutId(0));

    // A double click on a number activates; Return activates the first selected row. With "keepOpen"
    // on the panel stays, off it closes.
    UController::setDoubleClickState(2);
    def->onCellMouseDown(cellOf(workspaces, UWindowLayoutListDef::kNumberColumn, 0), UWindowLayoutListDef::kNumberColumn, 0, 0);
    // The state is shared by the whole controller. Left at 2, later clicks would count as double
    // clicks too.
    UController::setDoubleClickState(-1);
    // The active index was 2 since the "Workspace 5" command, so this shows a real change.
    EXPECT_EQ(0, manager->getActiveWorkspaceIndex());
    deliverPosted();
    ASSERT_EQ(panel, shownPanel());
    setSwitch(panel, UWindowManagerPanel::kKeepOpen, false);
    select(workspaces, {1});
    EXPECT_TRUE(def->onKeyDown(UKeyCode(0, UKeyCode::kKeyReturn)));
    EXPECT_EQ(1, manager->getActiveWorkspaceIndex());
    deliverPosted();
    EXPECT_EQ(nullptr, shownPanel());
}

TEST_F(OrganizerPanel, NamesAndIdsEditedInPlaceReachTheEntries)
{
    manager->setWorkspaces(nullptr);
    UWindowManagerPanel* panel = openPanel();
    ASSERT_NE(nullptr, panel);
    UMatrixView* workspaces = panel->getWorkspaceList();
    UWindowLayoutListDef* def = defOf(workspaces);

    // A double click on the name opens the edit, a step in from the cell's left edge.
    const URect nameCell = cellOf(workspaces, UWindowLayoutListDef::kNameColumn, 0);
    UController::setDoubleClickState(2);
    def->onCellMouseDown(nameCell, UWindowLayoutListDef::kNameColumn, 0, 0);
    UController::setDoubleClickState(-1);
    ASSERT_NE(nullptr, workspaces->getEditControl());
    // A double click sets the edit in from the cell by kNameEditInset, unlike the edit that opens
    // for a new workspace.
    EXPECT_EQ(nameCell.left + UWindowLayoutListDef::kNameEditInset, workspaces->getEditControl()->getFrame().left);
    type(workspaces, "");
    EXPECT_EQ((std::vector<std::string>{""}), workspaceNames()) << "an empty name is a name";

    // The text is read as a leading number: blanks before it are skipped and text after it is
    // ignored, so "4 and more" gives 4. No digits, or a number too large for int32, gives -1,
    // which means no ID. A negative number is taken as typed.
    const struct {
        const char* typed;
        int32 id;
    } ids[] = {{"7", 7}, {" 12", 12}, {"", -1}, {"x", -1}, {"99999999999", -1}, {"-3", -3}, {"4 and more", 4}};
    for (const auto& c : ids) {
        def->beginIdEdit(cellOf(workspaces, UWindowLayoutListDef::kIdColumn, 0), 0);
        type(workspaces, c.typed);
        // The empty text comes right after 12, so its -1 shows that the old ID is cleared, not
        // kept.
        EXPECT_EQ(c.id, manager->getWorkspaceId(0)) << c.typed;
    }
    // Set behind the panel's back, since the last typed ID was 4: the edit has to read the manager
    // when it opens.
    manager->setWorkspaceId(0, 6);
    def->beginIdEdit(cellOf(workspaces, UWindowLayoutListDef::kIdColumn, 0), 0);
    CmCString shown;
    static_cast<UTextEdit*>(workspaces->getEditControl())->getDisplayText(shown);
    EXPECT_STREQ("6", shown.text()) << "the edit starts from the ID";
}

TEST_F(OrganizerPanel, TheProjectLayoutsSwitchChangesTheListAndItsTitle)
{
    manager->getGlobalLayouts().add(new UWindowLayout("Global"));
    manager->setWorkspaces(nullptr); // the project layouts become the global ones
    // Added only after the project took over the global layouts, so the two sets differ: one
    // global entry, two in the project. The row counts below tell them apart.
    manager->getProjectLayouts().add(new UWindowLayout("Project only"));
    UWindowManagerPanel* panel = openPanel();
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(1, panel->getLayoutList()->getRowCount());
    setSwitch(panel, UWindowManagerPanel::kProjectLayouts, true);
    EXPECT_TRUE(manager->hasFlag(UWindowManager::kUseProjectLayouts));
    EXPECT_EQ(2, panel->getLayoutList()->getRowCount());
    EXPECT_STREQ(CmTranslation::translate("Workspace Presets (in Project)"), panel->getLayoutsTitle()->getTitle().text());
    setSwitch(panel, UWindowManagerPanel::kProjectLayouts, false);
    EXPECT_EQ(1, panel->getLayoutList()->getRowCount());
    EXPECT_STREQ(CmTranslation::translate("Workspace Presets (Global)"), panel->getLayoutsTitle()->getTitle().text());
    setSwitch(panel, UWindowManagerPanel::kAutoInstantiate, false);
    EXPECT_FALSE(manager->hasFlag(UWindowManager::kAutoInstantiate));
}

TEST_F(OrganizerPanel, APersonStoresANamedWorkspaceAsPresetAndFindsItAfterARestart)
{
    // Gives the workspace a window to record. It is the one state counted at the end.
    open("Mixer", 120, 90);
    manager->setWorkspaces(nullptr);
    UWindowManagerPanel* panel = openPanel();
    ASSERT_NE(nullptr, panel);
    press(panel, UWindowManagerPanel::kNewWorkspace);
    // A name is a text inside "Window Layouts", never a file name.
    type(panel->getWorkspaceList(), "..\\Mix/NUL:");
    // Row 0 is the manager's own first workspace, row 1 the one just named.
    select(panel->getWorkspaceList(), {1});
    press(panel, UWindowManagerPanel::kWorkspaceToLayout);
    press(panel, UWindowManagerPanel::kOk);
    deliverPosted();
    EXPECT_EQ(nullptr, shownPanel());
    ASSERT_EQ(FSettingsResult::kDone, UWindowManager::saveLayouts());

    // Compares the whole list of files, so a second file made from the odd name would show up
    // here.
    EXPECT_EQ((std::vector<std::string>{"Window Layouts.xml"}), userFiles());

    // The next run: the preset is in the panel's layout list.
    UWindowManager::destroyInstance();
    // The first manager and its layouts are gone, so the preset found below can only come from the
    // saved file.
    UWindowManager::initialize();
    manager = UWindowManager::getInstance();
    manager->enableWorkspaces();
    // Loading comes before the panel opens, so its list is built with the preset already there.
    ASSERT_EQ(FSettingsResult::kDone, UWindowManager::loadLayouts());
    manager->setAutoInstantiate(false);
    manager->setWorkspaces(nullptr);
    panel = openPanel();
    ASSERT_NE(nullptr, panel);
    ASSERT_EQ(1, panel->getLayoutList()->getRowCount());
    EXPECT_STREQ("..\\Mix/NUL:", defOf(panel->getLayoutList())->getRowText(0));
    EXPECT_EQ(1, manager->getLayout(0)->countStates()) << "the Mixer window";
}
