// The window manager's "Workspaces" commands and menu: the commands and their default keys, the menu's
// items (lock, new, organize, at most nine workspaces, then "More..."), the items bound to the commands
// in an application of the model, the menu in the window menu, and the window menu's title.
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuBar.h"
#include "app/menus/UWindowMenu.h"
#include "app/tests/CommandTestSupport.h"
#include "app/tests/KeyCommandTestSupport.h"
#include "app/tests/ModelTestSupport.h"
#include "app/windows/UWindowLayout.h"
#include "app/windows/UWindowManager.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/containers/CmLinkedList.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowPlane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Lines;

// "title|tag|enabled|checked|binding" per item; the binding is the command's name, "-" for the manager and
// "?" for another target.
Lines describe(UMenu* menu)
{
    Lines lines;
    // Separators count as items here, so positions in the returned lines equal the menu's own
    // indexes. With the usual three commands and one separator, the first workspace sits at index
    // 4.
    for (int32 i = 0; i < menu->getItemCount(); ++i) {
        UMenuItem* item = menu->getItemAt(i);
        if (item->isSeparator()) {
            lines.push_back("---");
            continue;
        }
        std::string binding = "?";
        // The manager is compared by address before the cast is tried. An item whose target is
        // neither the manager nor a GCommand keeps the "?" set above.
        if (item->getTarget() == UWindowManager::peekInstance())
            binding = "-";
        else if (GCommand* command = cmCast<GCommand>(item->getTarget()))
            binding = std::string(command->getCategory().text()) + "/" + command->getName().text();
        // The first of several unlocked workspaces, active and bound to its command, reads "(1) -
        // A|1026|on|x|Workspaces/Workspace 1".
        lines.push_back(std::string(item->getTitle().text()) + "|" + std::to_string(item->getTag()) + "|" +
                        (item->isEnabled() ? "on" : "off") + "|" + (item->isChecked() ? "x" : " ") + "|" + binding);
    }
    return lines;
}

// Workspaces named A, B, ... with the IDs given; the first is active.
void makeWorkspaces(UWindowManager* manager, const std::vector<int32>& ids)
{
    CmLinkedList layouts;
    for (size_t i = 0; i < ids.size(); ++i) {
        // The name is one letter counted up from 'A', so index 11 gives "L". The string behind
        // c_str() lives only until the end of this statement.
        auto layout = new UWindowLayout(std::string(1, char('A' + i)).c_str());
        layout->setFlag(UWindowLayout::kWorkspace, true);
        layout->setId(ids[i]);
        layouts.append(layout);
    }
    manager->setWorkspaces(&layouts);
}

// An application of the model with a fresh window manager, initialized and with workspaces enabled.
class WorkspacesMenu : public modeltest::ModelFixture
{
protected:
    // The base fixture and the command scope must stand before the manager is initialized.
    // Destroying the instance first drops whatever an earlier test left, so the pointer is fetched
    // only after initialize().
    void SetUp() override
    {
        modeltest::ModelFixture::SetUp();
        scope.reset(new cmdtest::ManagerScope());
        UWindowManager::destroyInstance();
        make();
        UWindowManager::initialize();
        manager = UWindowManager::getInstance();
        manager->enableWorkspaces();
    }
    // Undoes SetUp in reverse. The menu goes first, while the manager that counts it still exists.
    void TearDown() override
    {
        menu = nullptr;
        UWindowManager::destroyInstance();
        scope.reset();
        modeltest::ModelFixture::TearDown();
    }
    GCommandManager* commands() { return GCommandManager::getInstance(); }

    // Held by pointer so that it begins after the base SetUp and ends before the base TearDown,
    // instead of living as long as the fixture object.
    std::unique_ptr<cmdtest::ManagerScope> scope;
    // Not owned. It dangles after destroyInstance(), so a test that restarts the manager has to
    // fetch it again.
    UWindowManager* manager = nullptr;
    // A member rather than a local, so TearDown can drop it before the manager is destroyed, even
    // when an assertion ends a test early.
    CmRef<UMenu> menu;
};

} // namespace

TEST_F(WorkspacesMenu, TheCommandsAndTheirDefaultKeysAreRegisteredOnce)
{
    // Listed in sorted order, because the bindings read below are sorted before they are compared.
    const Lines expected = {"Workspaces/Lock/Unlock Active Workspace=Alt+Pad0",
                            "Workspaces/New=Ctrl+Pad0",
                            "Workspaces/Organize=W",
                            "Workspaces/Workspace 1=Alt+Pad1",
                            "Workspaces/Workspace 2=Alt+Pad2",
                            "Workspaces/Workspace 3=Alt+Pad3",
                            "Workspaces/Workspace 4=Alt+Pad4",
                            "Workspaces/Workspace 5=Alt+Pad5",
                            "Workspaces/Workspace 6=Alt+Pad6",
                            "Workspaces/Workspace 7=Alt+Pad7",
                            "Workspaces/Workspace 8=Alt+Pad8",
                            "Workspaces/Workspace 9=Alt+Pad9"};
    auto workspaceBindings = [this] {
        Lines lines;
        // Keeps only this category: 11 is the length of "Workspaces/" with its slash.
        for (const std::string& line : keytest::bindingsOf(*commands()))
            if (line.compare(0, 11, "Workspaces/") == 0)
                lines.push_back(line);
        // Sorting makes the order of registration irrelevant. Duplicates are kept, so a repeated
        // line would make the lists differ.
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    EXPECT_EQ(expected, workspaceBindings());
    // A second start of the manager in the same process adds no key twice.
    UWindowManager::destroyInstance();
    // Only the window manager was replaced. The command manager is the same one the first start
    // registered its commands with.
    UWindowManager::initialize();
    EXPECT_EQ(expected, workspaceBindings());
    for (const char* name : {"New", "Organize", "Workspace 9"}) {
        GCommand* command = commands()->findCommand("Workspaces", name);
        ASSERT_NE(nullptr, command) << name;
        EXPECT_EQ(1, command->getDefaultKeyCount()) << name;
    }
}

TEST_F(WorkspacesMenu, TheItemsFollowTheWorkspacesAndBindOnlyTheNumbersOneToNine)
{
    struct Case
    {
        const char* what;
        std::vector<int32> ids; // none: no workspace at all
        // Index from 0. Only a value above 0 is activated explicitly, since makeWorkspaces leaves
        // the first one active. The case without workspaces uses -1.
        int32 active;
        bool locked;
        // When set, a numbered command belongs to the workspace with that ID instead of the one at
        // that position.
        bool useIds;
        Lines items;
    };
    // Without a workspace there is nothing to lock, so the first item is off. The separator stays
    // although nothing follows it.
    const Lines none = {"Lock Active Workspace|2048|off| |Workspaces/Lock/Unlock Active Workspace",
                        "New Workspace|1025|on| |Workspaces/New", "Organize...|2046|on| |Workspaces/Organize", "---"};
    Lines twelve = {"Lock Active Workspace|2048|on| |Workspaces/Lock/Unlock Active Workspace",
                    "New Workspace|1025|on| |Workspaces/New", "Organize...|2046|on| |Workspaces/Organize", "---"};
    // Tags are 1025 plus the number: n = 1 gives "(1) - A" with tag 1026 and the check mark, n = 9
    // gives "(9) - I" with tag 1034.
    for (int32 n = 1; n <= 9; ++n)
        twelve.push_back("(" + std::to_string(n) + ") - " + std::string(1, char('A' + n - 1)) + "|" +
                         std::to_string(1025 + n) + "|on|" + (n == 1 ? "x" : " ") + "|Workspaces/Workspace " +
                         std::to_string(n));
    // Stands in for workspaces 10 to 12. It shares tag 2046 with "Organize..." but targets the
    // manager itself, hence "-" as its binding.
    twelve.push_back("More...|2046|on| |-");
    // A locked workspace gets a dot after its number and turns the first title into "Unlock". In
    // the ID case the tags still follow the position, but of 12, -1 and 3 only 3 lies within 1 to
    // 9. So C is bound to "Workspace 3", while A and B target the manager.
    const Case cases[] = {
        {"no workspace", {}, -1, false, false, none},
        {"unlocked, the second active",
         {0, 0},
         1,
         false,
         false,
         {"Lock Active Workspace|2048|on| |Workspaces/Lock/Unlock Active Workspace",
          "New Workspace|1025|on| |Workspaces/New", "Organize...|2046|on| |Workspaces/Organize", "---",
          "(1) - A|1026|on| |Workspaces/Workspace 1", "(2) - B|1027|on|x|Workspaces/Workspace 2"}},
        {"locked active",
         {0},
         0,
         true,
         false,
         {"Unlock Active Workspace|2048|on| |Workspaces/Lock/Unlock Active Workspace",
          "New Workspace|1025|on| |Workspaces/New", "Organize...|2046|on| |Workspaces/Organize", "---",
          "(1.) - A|1026|on|x|Workspaces/Workspace 1"}},
        {"twelve workspaces", std::vector<int32>(12, 0), 0, false, false, twelve},
        {"layout IDs",
         {12, -1, 3},
         0,
         false,
         true,
         {"Lock Active Workspace|2048|on| |Workspaces/Lock/Unlock Active Workspace",
          "New Workspace|1025|on| |Workspaces/New", "Organize...|2046|on| |Workspaces/Organize", "---",
          "(1) - A|1026|on|x|-", "(2) - B|1027|on| |-", "(3) - C|1028|on| |Workspaces/Workspace 3"}},
    };
    // Each case starts from a new manager, so locks, workspaces and the ID switch of one case
    // can't reach the next.
    for (const Case& c : cases) {
        UWindowManager::destroyInstance();
        UWindowManager::initialize();
        manager = UWindowManager::getInstance();
        manager->enableWorkspaces();
        manager->setUseLayoutIds(c.useIds);
        if (!c.ids.empty())
            makeWorkspaces(manager, c.ids);
        if (c.active > 0)
            manager->activateWorkspace(c.active);
        if (c.locked)
            manager->toggleWorkspaceLock(c.active);
        // The returned reference is adopted, so clearing the member below lets the menu go and the
        // manager's count can fall to 0.
        menu = CmRef<UMenu>::adopt(manager->createWorkspacesMenu());
        EXPECT_STREQ("Workspaces", menu->getTitle().text()) << c.what;
        EXPECT_EQ(c.items, describe(menu.get())) << c.what;
        menu = nullptr;
        EXPECT_EQ(0, manager->countMenus()) << c.what << ": a menu that goes is no longer kept";
    }
}

TEST_F(WorkspacesMenu, TheKeptMenuFollowsChangesAndIsEmptyWhileWorkspacesAreDisabled)
{
    menu = CmRef<UMenu>::adopt(manager->createWorkspacesMenu());
    EXPECT_EQ(1, manager->countMenus());
    // The menu was made before these workspaces existed. The checks below read that same object,
    // so they show it being refilled in place.
    makeWorkspaces(manager, {0});
    // The result is the index of the new workspace, which also becomes the active one: A loses its
    // check mark and the item at index 5 has it.
    ASSERT_EQ(1, manager->newWorkspace(false));
    Lines items = describe(menu.get());
    // Lock, new, organize, separator and two workspaces.
    ASSERT_EQ(6u, items.size());
    EXPECT_EQ("(1) - A|1026|on| |Workspaces/Workspace 1", items[4]);
    EXPECT_EQ(1027, menu->getItemAt(5)->getTag());
    EXPECT_TRUE(menu->getItemAt(5)->isChecked());
    // Disabling empties the menu but keeps the workspaces, so enabling again brings back the same
    // six items.
    manager->disableWorkspaces();
    EXPECT_EQ(0, menu->getItemCount());
    EXPECT_FALSE(menu->isEnabled());
    manager->enableWorkspaces();
    EXPECT_EQ(6, menu->getItemCount());
    EXPECT_TRUE(menu->isEnabled());
}

TEST_F(WorkspacesMenu, ChoosingTheItemsRunsTheOperations)
{
    makeWorkspaces(manager, std::vector<int32>(12, 0));
    menu = CmRef<UMenu>::adopt(manager->createWorkspacesMenu());
    // A workspace item fires its command; the manager answers it.
    ASSERT_TRUE(menu->findItemByTag(1028)->select());
    // Tag 1028 is 1025 + 3, the third workspace, which has index 2.
    EXPECT_EQ(2, manager->getActiveWorkspaceIndex());
    // The lock item acts on the active workspace, so it depends on the selection just made.
    ASSERT_TRUE(menu->findItemByTag(2048)->select());
    EXPECT_TRUE(manager->getWorkspace(2)->isLocked());
    EXPECT_STREQ("Unlock Active Workspace", menu->getItemAt(0)->getTitle().text());
    EXPECT_STREQ("(3.) - C", menu->findItemByTag(1028)->getTitle().text());
    // Workspaces past the ninth are reached through the organizer only.
    EXPECT_EQ(nullptr, menu->findItemByTag(1035));
    // Looked up by position, because its tag 2046 also belongs to "Organize...".
    EXPECT_STREQ("More...", menu->getItemAt(menu->getItemCount() - 1)->getTitle().text());
}

TEST_F(WorkspacesMenu, TheWindowMenuHoldsTheMenuAndShowsTheActiveWorkspaceInItsTitle)
{
    auto bar = CmRef<UMenuBar>::adopt(new UMenuBar());
    ASSERT_TRUE(bar->createWindowMenu());
    UWindowMenu* windows = bar->getWindowMenu();
    const int32 fixed = windows->getFixedCount();
    // Guards the two indexes below: the last two fixed items are the workspaces submenu and the
    // browser item.
    ASSERT_GE(fixed, 2);
    UMenuItem* sub = windows->getItemAt(fixed - 2);
    ASSERT_NE(nullptr, sub->getSubMenu());
    EXPECT_STREQ("Workspaces", sub->getTitle().text());
    EXPECT_EQ(UWindowMenu::kBrowser, windows->getItemAt(fixed - 1)->getTag());
    EXPECT_EQ(1, manager->countMenus());

    // The title goes to the main menu bar if there is one, so this part needs the controller to
    // start without a bar and then get this one.
    ASSERT_EQ(nullptr, controller()->getMenuBar());
    controller()->setMenuBar(bar.get());
    bar->incRef(); // the controller's reference
    makeWorkspaces(manager, {0, 0});
    manager->activateWorkspace(1);
    // The title shows the index plus one, and a dot for a locked workspace, as the menu items do.
    EXPECT_STREQ("Window (2)", windows->getTitle().text());
    manager->toggleWorkspaceLock(1);
    EXPECT_STREQ("Window (2.)", windows->getTitle().text());
    manager->disableWorkspaces();
    EXPECT_STREQ("Window", windows->getTitle().text());
    // Both references have to go, the controller's here and the local one next, before the submenu
    // disappears and the count reaches 0.
    controller()->setMenuBar(nullptr);
    bar = nullptr;
    EXPECT_EQ(0, manager->countMenus());

    // Without a main menu bar the document windows' own bars get the title.
    auto own = CmRef<UMenuBar>::adopt(new UMenuBar());
    ASSERT_TRUE(own->createWindowMenu());
    UWindow* window = new UWindow(URect(0, 0, 100, 80), UWindow::kSizable, "Score");
    UWindowPlane* plane = controller()->getDesktop()->getDocumentPlane();
    plane->addView(window);
    window->setMenuBar(own.get());
    manager->enableWorkspaces();
    // Disabling kept the state: the second workspace is still active and still locked from above.
    EXPECT_STREQ("Window (2.)", own->getWindowMenu()->getTitle().text());
    manager->toggleWorkspaceLock(1);
    EXPECT_STREQ("Window (2)", own->getWindowMenu()->getTitle().text());
    // The bar is detached before the window leaves the plane. The reference from creating the
    // window is given up last.
    window->setMenuBar(nullptr);
    plane->removeView(window);
    window->release();
}

TEST(WorkspacesMenuUninitialized, TheWindowMenuHasNoWorkspacesMenuBeforeTheManagerStarts)
{
    // A plain TEST is used because the fixture would start the manager. The application is ended
    // by destroy() below, not by delete.
    uctest::TestApplication* app = new uctest::TestApplication(UController::kHiddenFrame);
    UWindowManager::destroyInstance();
    auto bar = CmRef<UMenuBar>::adopt(new UMenuBar());
    ASSERT_TRUE(bar->createWindowMenu());
    UWindowMenu* windows = bar->getWindowMenu();
    // No item may have a submenu at all, which is stricter than looking for the title
    // "Workspaces".
    for (int32 i = 0; i < windows->getItemCount(); ++i)
        EXPECT_EQ(nullptr, windows->getItemAt(i)->getSubMenu()) << i;
    bar = nullptr;
    app->destroy(1);
}
