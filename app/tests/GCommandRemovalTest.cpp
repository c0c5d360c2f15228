// Commands that leave the registry while menus, values and macros still refer to them: menu items and
// command values hold the command, which fires nothing once removed; a removed category takes its
// commands out of every macro, and the macro menus follow.
#include "app/commands/GCommand.h"
#include "app/commands/GCommandCategory.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GMacroCommand.h"
#include "app/menus/UMenu.h"
#include "app/tests/CommandTestSupport.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/values/GCommandValue.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using cmdtest::ManagerScope;

namespace {

// Drives menu items, command values and macros after the command behind them has been removed, and
// reads a shared log to see whether anything was dispatched. A scripted handler in the manager
// scope writes a line for each command message that reaches it, so an empty log means that nothing
// fired. The fixture switches macro support on before a test and off again before the controller
// fixture is torn down.
typedef std::vector<std::string> Log;

class RemovalTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        // The two ones are the answers to Interpret and CanInterpret, so a registered command is
        // both handled and available.
        handler = CmRef<cmdtest::ScriptedHandler>::adopt(new cmdtest::ScriptedHandler(&log, "handler", 1, 1));
        scope.addHandler(handler.get());
        manager()->setMacroSupport(true);
    }
    void TearDown() override
    {
        manager()->setMacroSupport(false);
        uctest::ControllerFixture::TearDown();
    }
    GCommandManager* manager() { return ManagerScope::manager(); }

    ManagerScope scope;
    Log log;
    CmRef<cmdtest::ScriptedHandler> handler;
};

} // namespace

TEST_F(RemovalTest, AMenuItemOfARemovedCommandDoesNothing)
{
    UMenu menu("Tools");
    // The test has not added Tools/Run itself: the item names it by category and name, and the
    // registry then finds the very command the item targets.
    UCommandMenuItem* item = menu.addCommandItem("Tools", "Run");
    GCommand* command = manager()->findCommand("Tools", "Run");
    ASSERT_EQ(command, item->getTarget());
    EXPECT_TRUE(item->canSelect());
    item->select();
    EXPECT_EQ((Log{"handler:CanInterpret Tools/Run", "handler:Interpret Tools/Run"}), log);

    log.clear();
    manager()->removeCommand("Tools", "Run");
    EXPECT_EQ(nullptr, manager()->findCommand("Tools", "Run"));
    EXPECT_EQ(command, item->getTarget()) << "the item still holds the command";
    EXPECT_FALSE(item->canSelect());
    item->select();
    EXPECT_TRUE(log.empty()) << "a removed command fires nothing and is never available";
}

TEST_F(RemovalTest, ACommandValueOfARemovedCommandDoesNothing)
{
    manager()->addCommand("Tools", "Run");
    auto value = CmRef<GCommandValue>::adopt(new GCommandValue("Tools", "Run"));
    auto copy = CmRef<GCommandValue>::adopt(static_cast<GCommandValue*>(value->clone()));
    manager()->removeCommand("Tools", "Run");
    ASSERT_NE(nullptr, value->getCommand());
    EXPECT_TRUE(value->getCommand()->isRetired());
    value->getCommand()->update(value.get(), 1);
    // Update fires a live command only while the value is on, so the call after this line is the
    // one that would show up in the log.
    value->setValue(1);
    value->getCommand()->update(value.get(), 1);
    EXPECT_TRUE(log.empty());
    value = nullptr;
    EXPECT_NE(nullptr, copy->getCommand()) << "the copy holds the command too";
}

TEST_F(RemovalTest, ARemovedCategoryLeavesEveryMacroAndTheMacroMenus)
{
    GMacroCommand* macro = manager()->addMacro("M", nullptr);
    macro->addStep("Tools", "Run");
    macro->addStep("Edit", "Copy");
    macro->addStep("Tools", "Stop");
    GMacroCommand* other = manager()->addMacro("N", nullptr);
    other->appendCommand(macro);
    UMenu* macros = manager()->createMacroMenu();
    ASSERT_EQ(2, macros->getItemCount());

    EXPECT_FALSE(manager()->removeCategory("Tools")) << "the answer is false either way";
    // Steps one and three belonged to Tools and are gone, so Edit/Copy moves from index 1 to 0.
    ASSERT_EQ(1, macro->getStepCount());
    EXPECT_STREQ("Copy", macro->getStepAt(0)->getName().text());
    EXPECT_EQ(2, macros->getItemCount());

    UMenuItem* item = macros->getItemAt(0);
    // The extra count keeps the item alive when the rebuilt menu lets its items go; the decRef
    // below gives it back.
    item->incRef();
    EXPECT_FALSE(manager()->removeCategory("Macro"));
    EXPECT_EQ(0, macros->getItemCount()) << "the macro menu was built again";
    log.clear();
    item->select(); // the item outlived its menu: it holds the removed macro, which runs nothing
    EXPECT_TRUE(log.empty());
    item->decRef();
    EXPECT_FALSE(manager()->removeCategory("Macro"));
    // The manager still lists this menu, so it is taken off the list before the test gives up its
    // own reference.
    manager()->removeMenu(macros);
    macros->decRef();
}
