// The host menu bar that components ask for: its interfaces, and the command items it adds to the
// application's menus and takes out again by tag.
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UHostMenuBar.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuBar.h"
#include "app/model/GApplication.h"
#include "app/tests/CommandTestSupport.h"
#include "core/CmRef.h"
#include "platform/components/FHostClassRegistry.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hostmenubartest {

// The application model that the host menu bar asks for.
class ModelApplication : public GApplication
{
    CM_CLASS_UNREGISTERED(ModelApplication, GApplication)
public:
    ModelApplication() : GApplication(UController::kHiddenFrame, uctest::testAppName(), false) {}
};

// The controller's bar: "Tools" (named) with [A, separator, B, separator, C], and "Help" (named) with
// [About].
struct ToolsBar
{
    // Leaves the bar with two references: one held by the member and one handed to the controller.
    ToolsBar()
    {
        tools = new UMenu("Tools");
        tools->setName("Tools");
        // The title "~-~" makes a separator, so the items sit at 0, 2 and 4 and the separators at
        // 1 and 3. The positions expected in the tests follow from this.
        for (const char* title : {"A", "~-~", "B", "~-~", "C"})
            tools->addItem(title, 0, nullptr);
        help = new UMenu("Help");
        help->setName("Help");
        help->addItem("About", 0, nullptr);
        bar->addMenu(tools);
        bar->addMenu(help);
        // setMenuBar takes over a reference. Without this extra one the controller would use up
        // the member's own, and the bar would be released once too often.
        bar->incRef();
        UController::getInstance()->setMenuBar(bar);
    }
    // Needs the controller to be alive still, so a test must declare its application before this
    // fixture; locals are destroyed in reverse order.
    ~ToolsBar() { UController::getInstance()->setMenuBar(nullptr); }

    std::vector<std::string> titles(const UMenu* menu) const
    {
        std::vector<std::string> out;
        for (int32 i = 0; i < menu->getItemCount(); ++i)
            out.push_back(menu->getItemAt(i)->getTitle().text());
        return out;
    }

    CmRef<UMenuBar> bar = CmRef<UMenuBar>::adopt(new UMenuBar());
    UMenu* tools;
    UMenu* help;
};

} // namespace hostmenubartest

using namespace hostmenubartest;

TEST(UHostMenuBar, ComponentsGetANewOneThatPassesTheBarIdentifierOnToTheApplicationsBar)
{
    runHostClassRegistrations(); // as the application's start does
    void* got = nullptr;
    ASSERT_EQ(0, hostCreateInstance(UHostMenuBar::iid.bytes(), &got));
    UHostMenuBarInterface* hostBar = static_cast<UHostMenuBarInterface*>(got);
    UHostMenuBar* object = cmCastInterface<UHostMenuBar>(hostBar);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(hostBar, object->getHostBarInterface());
    // The new object comes with a single reference, which belongs to the caller and is given back
    // by the last release of the test.
    EXPECT_EQ(1, object->getRefCount());
    EXPECT_STREQ("UHostMenuBar", object->getClassName());

    void* part = nullptr;
    EXPECT_EQ(kResultOk, hostBar->queryInterface(UHostMenuBar::iid.bytes(), &part));
    EXPECT_EQ(static_cast<void*>(hostBar), part);
    EXPECT_EQ(2, object->getRefCount());
    // Gives back the reference that the query added. Both pointers lead to the same object, so it
    // does not matter which one is released.
    hostBar->release();
    const FUID other(1, 2, 3, 4);
    // A non-null start value proves that a refused query writes null itself and does not merely
    // leave the variable alone.
    part = reinterpret_cast<void*>(1);
    EXPECT_EQ(kNoInterface, hostBar->queryInterface(other.bytes(), &part));
    EXPECT_EQ(nullptr, part);

    // The bar identifier: no controller, a controller without a bar, a controller with one.
    part = reinterpret_cast<void*>(1);
    EXPECT_EQ(kNoInterface, hostBar->queryInterface(UMenuBar::barIid.bytes(), &part));
    EXPECT_EQ(nullptr, part);
    {
        ModelApplication app;
        part = reinterpret_cast<void*>(1);
        EXPECT_EQ(kNoInterface, hostBar->queryInterface(UMenuBar::barIid.bytes(), &part));
        EXPECT_EQ(nullptr, part);
        ToolsBar f;
        ASSERT_EQ(kResultOk, hostBar->queryInterface(UMenuBar::barIid.bytes(), &part));
        EXPECT_EQ(static_cast<void*>(f.bar->getBarInterface()), part);
        // Three holders: the fixture, the controller and the pointer just answered.
        EXPECT_EQ(3, f.bar->getRefCount());
        EXPECT_EQ(2, static_cast<UMenuBarInterface*>(part)->getMenuCount());
        static_cast<UMenuBarInterface*>(part)->release();
        // The query was passed on to the bar, so the added reference counts on the bar and the
        // host object keeps its one.
        EXPECT_EQ(1, object->getRefCount());
    }
    hostBar->release();
}

TEST(UHostMenuBar, InsertedCommandItemsGoToTheNumberedSeparatorMarkedWithTheirTag)
{
    cmdtest::ManagerScope scope;
    GCommandManager* manager = cmdtest::ManagerScope::manager();
    GCommand* existing = manager->addCommand("Tools", "Existing", "Existing Title");
    // Sets the switchable flag on purpose: the last case inserts this command and must find that
    // flag cleared and kActive kept.
    existing->setFlags(GCommand::kActive | GCommand::kUserSwitchable);
    ModelApplication app;
    ToolsBar f;
    UHostMenuBar host;
    // With [A, separator, B, separator, C], separator 0 is at position 1 and separator 1 at
    // position 3. Index 2 names no separator and -1 is negative, so both append at 5. A null title
    // falls back to the title of the command.
    struct Case
    {
        int32 separatorIndex;
        const char* title;
        const char* name;
        int32 position; // of the new item, in the menu as it was
    } cases[] = {
        {0, "First", "Cmd1", 1}, {1, "Second", "Cmd2", 3}, {2, "Past", "Cmd3", 5}, {-1, "Negative", "Cmd4", 5},
        {0, nullptr, "Existing", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> expected = f.titles(f.tools);
        // The menu is named "Tools" but asked for as "tools": the lookup ignores case.
        ASSERT_EQ(kResultOk, host.insertCommandItem(-1, "tools", c.title, c.separatorIndex, "Tools", c.name));
        expected.insert(expected.begin() + c.position, c.title ? c.title : "Existing Title");
        EXPECT_EQ(expected, f.titles(f.tools));
        UMenuItem* item = f.tools->getItemAt(c.position);
        // The item's name is the tag as an unsigned 64-bit decimal. -1 becomes 2^64 - 1, the
        // number expected here.
        EXPECT_STREQ("18446744073709551615", item->getName().text()) << "the tag widened with its sign";
        GCommand* command = manager->findCommand("Tools", c.name);
        ASSERT_NE(nullptr, command) << "registered";
        EXPECT_EQ(command, item->getTarget());
        EXPECT_EQ(0u, command->getFlags() & GCommand::kUserSwitchable);
        // Restores the five original entries, so the positions in the table hold for the next case
        // too.
        f.tools->removeItem(item);
    }
    EXPECT_EQ(uint32(GCommand::kActive), existing->getFlags());

    EXPECT_EQ(kInvalidArgument, host.insertCommandItem(1, "Nothing", "X", 0, "Tools", "Cmd1"));
    EXPECT_EQ(kResultOk, host.insertCommandItem(300, "HELP", "Y", 0, "Tools", "Cmd1"));
    // Help has no separator, so index 0 finds none and the item lands behind "About", at 1.
    EXPECT_STREQ("300", f.help->getItemAt(1)->getName().text());
}

TEST(UHostMenuBar, RemovingByTagTakesOutEveryItemOfTheTagInEveryMenu)
{
    cmdtest::ManagerScope scope;
    ModelApplication app;
    ToolsBar f;
    UHostMenuBar host;
    ASSERT_EQ(kResultOk, host.insertCommandItem(5, "Tools", "Five", 0, "Tools", "Five"));
    // There is no separator 9, so this item goes to the end, while "Five" sits before the first
    // separator. The removal thus has to find matches that are not neighbours.
    ASSERT_EQ(kResultOk, host.insertCommandItem(5, "Tools", "Five Again", 9, "Tools", "FiveAgain"));
    ASSERT_EQ(kResultOk, host.insertCommandItem(5, "Help", "Five In Help", 0, "Help", "Five"));
    // Separator 0 has moved to position 2 by now, so the order becomes A, Five, Six, separator;
    // once the fives are gone, "Six" follows "A".
    ASSERT_EQ(kResultOk, host.insertCommandItem(6, "Tools", "Six", 0, "Tools", "Six"));
    UMenu* sub = new UMenu("Sub");
    // The name "5" is what an inserted item with tag 5 would carry, so it is the nesting alone
    // that keeps this item.
    sub->addItem("Nested", 0, nullptr)->setName("5");
    f.tools->addItemObject(sub);

    EXPECT_EQ(kResultOk, host.removeCommandItems(5));
    EXPECT_EQ((std::vector<std::string>{"A", "Six", "~-~", "B", "~-~", "C", "Sub"}), f.titles(f.tools));
    EXPECT_EQ((std::vector<std::string>{"About"}), f.titles(f.help));
    EXPECT_EQ(1, sub->getItemCount()) << "items of submenus stay";

    // While the program quits nothing is removed.
    UController::getInstance()->quit();
    // The call still reports success while quitting, so a caller cannot tell from the result that
    // the item stayed.
    EXPECT_EQ(kResultOk, host.removeCommandItems(6));
    EXPECT_EQ(7, f.tools->getItemCount());
}

TEST(UHostMenuBar, WithoutTheApplicationModelOrABarTheMenusAreOutOfReach)
{
    UHostMenuBar host;
    EXPECT_EQ(kResultFailed, host.insertCommandItem(1, "Tools", "X", 0, "Tools", "X")) << "no application";
    EXPECT_EQ(kResultFailed, host.removeCommandItems(1));
    {
        // A running controller with a menu bar, but not a GApplication: the bar alone is not
        // enough for the host to reach the menus.
        uctest::TestApplication plain(UController::kHiddenFrame);
        ToolsBar f;
        EXPECT_EQ(kResultFailed, host.insertCommandItem(1, "Tools", "X", 0, "Tools", "X")) << "no application model";
        EXPECT_EQ(kResultFailed, host.removeCommandItems(1));
        EXPECT_EQ(5, f.tools->getItemCount());
    }
    // The block above has ended, so its controller is gone before this one is made. This one is
    // the application model but has no bar.
    ModelApplication app;
    EXPECT_EQ(kResultFailed, host.insertCommandItem(1, "Tools", "X", 0, "Tools", "X")) << "no bar";
    EXPECT_EQ(kResultFailed, host.removeCommandItems(1));
}
