// The command manager keeps the menus in step with the key bindings: the keys of command items in the
// controller's menu bar and in window menu bars, submenus included, and the macro menus that list the
// macros with their keys.
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GMacroCommand.h"
#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuBar.h"
#include "app/tests/CommandTestSupport.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using cmdtest::ManagerScope;

namespace {

// The item's key as text, "" without one.
std::string keyTextOf(UMenuItem* item)
{
    UKeyCode key;
    if (!item->getKey(key))
        return "";
    CmCString text;
    key.toString(text);
    return text.text();
}

} // namespace

class CommandMenuTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        copy = manager()->addCommand("Edit", "Copy");
        cut = manager()->addCommand("Edit", "Cut");
        // The controller's bar: Edit with Copy, Cut, a plain item and a submenu with Copy again.
        UMenuBar* bar = new UMenuBar();
        UMenu* edit = new UMenu("Edit");
        copyItem = edit->addItem("Copy", 0, copy);
        cutItem = edit->addItem("Cut", 0, cut);
        plainItem = edit->addItem("Plain", 7, &plainTarget);
        UMenu* more = new UMenu("More");
        nestedCopyItem = more->addItem("Copy Again", 0, copy);
        edit->addItemObject(more);
        bar->addMenu(edit);
        controller()->setMenuBar(bar);
        // A window on the desktop with a bar of its own.
        window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 100, 100), 0, "Doc"));
        auto windowBar = CmRef<UMenuBar>::adopt(new UMenuBar());
        UMenu* tools = new UMenu("Tools");
        windowCopyItem = tools->addItem("Copy", 0, copy);
        windowBar->addMenu(tools);
        window->setMenuBar(windowBar);
        controller()->getDesktop()->getDocumentPlane()->addView(window);
    }
    void TearDown() override
    {
        controller()->getDesktop()->getDocumentPlane()->removeView(window);
        window->setMenuBar(nullptr);
        window = nullptr;
        controller()->setMenuBar(nullptr);
        manager()->setMacroSupport(false);
        ControllerFixture::TearDown();
    }
    GCommandManager* manager() { return ManagerScope::manager(); }
    std::vector<std::string> keys()
    {
        return {keyTextOf(copyItem), keyTextOf(cutItem), keyTextOf(plainItem), keyTextOf(nestedCopyItem),
                keyTextOf(windowCopyItem)};
    }

    ManagerScope scope;
    CmString plainTarget{"plain"};
    GCommand* copy = nullptr;
    GCommand* cut = nullptr;
    UMenuItem* copyItem = nullptr;
    UMenuItem* cutItem = nullptr;
    UMenuItem* plainItem = nullptr;
    UMenuItem* nestedCopyItem = nullptr;
    UMenuItem* windowCopyItem = nullptr;
    CmRef<UWindow> window;
};

TEST_F(CommandMenuTest, UpdateShowsTheKeyInEveryItemOfTheCommand)
{
    manager()->updateMenuKeys(copy, UKeyCode('c', 0, UKeyCode::kCtrl));
    EXPECT_EQ(keys(), (std::vector<std::string>{"Ctrl+C", "", "", "Ctrl+C", "Ctrl+C"}));
    plainItem->setKey(UKeyCode(0, UKeyCode::kKeyF1, 0));
    manager()->updateMenuKeys(cut, UKeyCode('x', 0, UKeyCode::kCtrl));
    EXPECT_EQ(keys(), (std::vector<std::string>{"Ctrl+C", "Ctrl+X", "F1", "Ctrl+C", "Ctrl+C"}));
}

TEST_F(CommandMenuTest, RefreshShowsEachCommandsFirstKeyOrNone)
{
    manager()->updateMenuKeys(cut, UKeyCode('x', 0, UKeyCode::kCtrl));
    plainItem->setKey(UKeyCode(0, UKeyCode::kKeyF1, 0));
    manager()->addKeyCommand("Edit", "Copy", UKeyCode('c', 0, UKeyCode::kCtrl));
    manager()->addKeyCommand("Edit", "Copy", UKeyCode(0, UKeyCode::kKeyInsert, UKeyCode::kCtrl));
    manager()->refreshMenuKeys();
    // Cut has no binding, so its key goes; the plain item's target is no command.
    EXPECT_EQ(keys(), (std::vector<std::string>{"Ctrl+C", "", "F1", "Ctrl+C", "Ctrl+C"}));
}

TEST_F(CommandMenuTest, RenamingShowsTheFirstKeyOfTheRenamedCommand)
{
    manager()->addKeyCommand("Edit", "Cut", UKeyCode(0, UKeyCode::kKeyDelete, UKeyCode::kShift));
    manager()->renameCommand("Edit", "Cut", "Snip");
    EXPECT_EQ(keyTextOf(cutItem), "Shift+Del");
}

TEST_F(CommandMenuTest, MacroMenusListTheMacrosWithTheirKeys)
{
    EXPECT_EQ(manager()->createMacroMenu(), nullptr); // without macro support
    manager()->setMacroSupport(true);
    manager()->addMacroWithKey("First", UKeyCode('1', 0, UKeyCode::kAlt));
    auto menu = CmRef<UMenu>::adopt(manager()->createMacroMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(menu->getTitle().text(), "Macros");
    EXPECT_TRUE(menu->getFlags() & UMenuItem::kFixedMnemonic);
    ASSERT_EQ(menu->getItemCount(), 1);
    EXPECT_EQ(menu->getItemAt(0)->getTarget(), manager()->findCommand("Macro", "First"));
    EXPECT_EQ(keyTextOf(menu->getItemAt(0)), "Alt+1");
    // New and removed macros show at once.
    manager()->addMacro("Second", "Second Macro");
    ASSERT_EQ(menu->getItemCount(), 2);
    EXPECT_STREQ(menu->getItemAt(1)->getTitle().text(), "Second Macro");
    EXPECT_EQ(keyTextOf(menu->getItemAt(1)), "");
    manager()->removeCommand("Macro", "First");
    ASSERT_EQ(menu->getItemCount(), 1);
    EXPECT_STREQ(menu->getItemAt(0)->getTitle().text(), "Second Macro");
    // A menu that goes leaves the list through the application.
    UMenu* raw = menu.get();
    menu = nullptr;
    EXPECT_FALSE(manager()->removeMenu(raw));
    manager()->addMacro("Third", nullptr); // refreshing touches no freed menu
    EXPECT_NE(manager()->findCommand("Macro", "Third"), nullptr);
}
