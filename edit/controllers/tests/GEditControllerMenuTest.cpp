// The editor's commands in context menus: the available commands of the window's menus, one as
// "<menu> - <item>" and more in a submenu, one separator before the first group, nothing of "File" or
// hidden, empty submenus kept below the top level, the categories when the window has no menu bar, and
// the request going on to the active unit.
#include "app/UContextMenu.h"
#include "app/commands/GAction.h"
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuBar.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "edit/controllers/GEditController.h"
#include "edit/controllers/GEditUnitController.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Titles;

// Available: the commands named in its set; it logs the context-menu requests that reach it.
class AnsweringUnit : public GEditUnitController
{
    CM_CLASS_UNREGISTERED(AnsweringUnit, GEditUnitController)
public:
    int32 handleMessage(FMessage& message) override
    {
        if (message.isNamed("ContextMenu")) {
            ++contextRequests;
            return 0;
        }
        GAction* action = cmCast<GAction>(message.getObject("Action"));
        // Only the name counts, not the category, so "Cut" is available in "Arrange" as well as in
        // "Edit".
        return message.isNamed("CanInterpret") && action && available.count(action->getName().text()) ? 1 : 0;
    }
    std::set<std::string> available;
    int32 contextRequests = 0;
};

// Sets up an editor with one answering unit in a document window; each test gives the window its
// menu bar, or none, and then sends the request.
class EditorMenus : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        // The command manager is shared by the whole process, so it is emptied before and after
        // each test to keep commands from leaking between them.
        GCommandManager::getInstance()->removeAll();
        unit = new AnsweringUnit();
        // "Save" is available on purpose: its absence from the results then shows the rule about
        // "File" and not a refusal by the unit. "Paste" is left out and serves as the unavailable
        // command.
        unit->available = {"Cut", "Front", "Back", "Save"};
        controller->addUnitController(unit);
        window = new UDocWindow(URect(0, 0, 300, 200), UWindow::kSizable, "Editor");
        window->setController(controller.get());
    }
    void TearDown() override
    {
        window->setMenuBar(nullptr);
        window->setController(nullptr);
        // The close override is process-wide, so its former value is put back after the window is
        // closed.
        const bool override = UWindow::setCloseOverride(true);
        window->close();
        UWindow::setCloseOverride(override);
        GCommandManager::getInstance()->removeAll();
        uctest::ControllerFixture::TearDown();
    }
    // Each name serves as both the command's name and the item's title. The category is passed
    // separately, since the filter for "File" goes by the command's category and not by the menu's
    // title.
    UMenu* menu(UMenuBar* bar, const char* title, std::vector<std::string> names, const char* category = "Edit")
    {
        UMenu* made = new UMenu(title);
        for (const std::string& name : names)
            made->addCommandItem(category, name.c_str(), name.c_str());
        bar->addMenu(made);
        return made;
    }
    // The context menu's titles, a submenu's items indented.
    static Titles titles(UMenu* menu, const std::string& indent = "")
    {
        Titles out;
        for (int32 i = 0; i < menu->getItemCount(); ++i) {
            UMenuItem* item = menu->getItemAt(i);
            out.push_back(indent + item->getTitle().text());
            if (UMenu* sub = item->getSubMenu()) {
                // Each level adds two spaces, and a submenu's title stands before its items, so a
                // flat list of strings shows both order and nesting.
                Titles inner = titles(sub, indent + "  ");
                out.insert(out.end(), inner.begin(), inner.end());
            }
        }
        return out;
    }
    // Sends the request with both objects the editor looks up: the menu to fill and the window,
    // whose menu bar is used when frames are hidden.
    int32 request(UContextMenu& contextMenu)
    {
        FMessage message("ContextMenu");
        message.setObject("ContextMenu", &contextMenu, false);
        message.setObject("Window", window, false);
        return controller->handleMessage(message);
    }

    CmRef<GEditController> controller = CmRef<GEditController>::adopt(new GEditController());
    AnsweringUnit* unit = nullptr;
    UDocWindow* window = nullptr;
};

} // namespace

TEST_F(EditorMenus, TheAvailableCommandsOfTheWindowsMenusAreOffered)
{
    auto bar = CmRef<UMenuBar>::adopt(new UMenuBar());
    UMenu* file = menu(bar.get(), "File", {"Save"}, "File");
    (void)file;
    UMenu* edit = menu(bar.get(), "Edit", {"Cut", "Paste"});
    edit->getItemAt(0)->setChecked(true);
    UCommandMenuItem* hidden = edit->addCommandItem("Edit", "Front", "Hidden Front");
    // "Front" is available, so only the flag keeps this item out. If it were offered, "Edit" would
    // have two commands and turn into a submenu.
    hidden->setFlag(UMenuItem::kHidden, true);
    UMenu* arrange = menu(bar.get(), "Arrange", {"Front", "Back"}, "Arrange");
    UMenu* nested = new UMenu("Nested");
    // "Paste" is unavailable, which leaves "Nested" without commands of its own; it must still
    // appear, to hold the entry of "Deeper".
    nested->addCommandItem("Arrange", "Paste", "Nothing here");
    UMenu* deeper = new UMenu("Deeper");
    deeper->addCommandItem("Arrange", "Cut", "Deep Cut");
    nested->addItemObject(deeper);
    arrange->addItemObject(nested);
    // A top-level menu with nothing available must leave no trace.
    menu(bar.get(), "Empty", {"Paste"});
    window->setMenuBar(bar.get());

    UContextMenu contextMenu("Popup Menu", nullptr);
    // An entry already in the menu makes the separator due.
    contextMenu.addItem("Own", 0, nullptr);
    EXPECT_EQ(1, request(contextMenu));
    // "Edit" has one command left and becomes a single entry, "Arrange" has two and becomes a
    // submenu. "Nested" stands beside "Arrange" because a top-level menu does not take in its
    // submenus, while "Deeper" with its one command goes into "Nested".
    EXPECT_EQ((Titles{"Own", "~-~", "Edit - Cut", "Arrange", "  Front", "  Back", "Nested", "  Deeper - Deep Cut"}),
              titles(contextMenu.getMenu()));
    // Index 2 comes after "Own" and the separator.
    UMenuItem* cut = contextMenu.getItem(2);
    EXPECT_TRUE(cut->isChecked());
    EXPECT_EQ(edit->getItemAt(0)->getTarget(), cut->getTarget());
    EXPECT_EQ(1, unit->contextRequests) << "the active unit hears the request after";
}

TEST_F(EditorMenus, WithTheFlagNothingIsAddedButTheUnitStillHearsTheRequest)
{
    auto bar = CmRef<UMenuBar>::adopt(new UMenuBar());
    menu(bar.get(), "Edit", {"Cut"});
    window->setMenuBar(bar.get());
    controller->setFlags(GEditController::kNoContextMenuCommands);
    UContextMenu contextMenu("Popup Menu", nullptr);
    // The answer is 1 although the unit itself returns 0, as the editor passes on only a -1.
    EXPECT_EQ(1, request(contextMenu));
    EXPECT_EQ(0, contextMenu.getItemCount());
    EXPECT_EQ(1, unit->contextRequests);
}

TEST_F(EditorMenus, WithoutAMenuBarTheCategoriesAreOffered)
{
    // The window gets no menu bar here, so the editor falls back on the manager's categories.
    GCommandManager* manager = GCommandManager::getInstance();
    manager->addCommand("File", "Save", "Save It");
    manager->addCommand("Edit", "Cut", "Cut It");
    manager->addCommand("Edit", "Paste", "Paste It");
    UContextMenu contextMenu("Popup Menu", nullptr);
    EXPECT_EQ(1, request(contextMenu));
    // "Save" falls to the rule about "File" and "Paste" is unavailable, so "Edit" is a group of
    // one and shows the command's title, "Cut It", not its name.
    EXPECT_EQ((Titles{"Edit - Cut It"}), titles(contextMenu.getMenu())) << "no separator before the first entry";
}
