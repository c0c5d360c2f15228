// The application model's standard menus: every File and Edit item bound to its command, fixed or hidden
// as the command allows, with the command's key; the Preferences and Key Commands items; the default keys
// of the standard commands; choosing an item fires its command up to the model.
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GKeyCommand.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuBar.h"
#include "app/model/GApplication.h"
#include "app/tests/CommandTestSupport.h"
#include "app/tests/ModelTestSupport.h"
#include "core/CmRef.h"
#include "core/containers/CmArray.h"
#include "ui/platform/input/UKeyCode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gapplicationmenustest {

// The menus are built by the model from the base fixture, while commands.manager() gives access to
// the commands they are bound to. What a test changes there before createMenuBar shows in the
// finished items.
class GApplicationMenusTest : public modeltest::ModelFixture
{
protected:
    // An item without a key gives an empty string, so a row with "" as its key demands that there
    // is none.
    static std::string keyText(UMenuItem* item)
    {
        UKeyCode key;
        CmCString text;
        if (item->getKey(key))
            key.toString(text);
        return text.text();
    }
};

TEST_F(GApplicationMenusTest, TheStandardItemsFireTheStandardCommands)
{
    modeltest::ModelApp& model = make();
    CmRef<UMenuBar> bar = CmRef<UMenuBar>::adopt(model.createMenuBar());
    // A row describes the item at the same position in the menu, so the order of the tables is
    // part of what is tested. The command is written as category, slash and name.
    struct Row
    {
        const char* title;
        const char* command; // "" for a separator
        const char* key;
    };
    const Row fileRows[] = {
        {"New", "File/New", "Ctrl+N"},          {"Open...", "File/Open", "Ctrl+O"},
        {"Close", "File/Close", "Ctrl+W"},      {"~-~", "", ""},
        {"Save", "File/Save", "Ctrl+S"},        {"Save As...", "File/Save As", "Ctrl+Shift+S"},
        {"Revert", "File/Revert", ""},          {"~-~", "", ""},
        {"Preferences...", "File/Preferences", ""}, {"Key Commands...", "File/Key Commands", ""},
        {"~-~", "", ""},                        {"Quit", "File/Quit", "Ctrl+Q"},
    };
    const Row editRows[] = {
        {"Undo", "Edit/Undo", "Ctrl+Z"},      {"Redo", "Edit/Redo", "Ctrl+Shift+Z"},
        {"~-~", "", ""},                      {"Cut", "Edit/Cut", "Ctrl+X"},
        {"Copy", "Edit/Copy", "Ctrl+C"},      {"Paste", "Edit/Paste", "Ctrl+V"},
        {"Delete", "Edit/Delete", "Del"},     {"~-~", "", ""},
        {"Select All", "Edit/Select All", "Ctrl+A"}, {"Select None", "Edit/Select None", "Ctrl+Shift+A"},
    };
    struct Table
    {
        UMenu* menu;
        const Row* rows;
        int32 count;
    };
    // The counts 12 and 10 are the lengths of the two tables and must change along with them. The
    // ASSERT on the item count keeps the loop from reading past a menu that is too short.
    for (const Table& table : {Table{model.getFileMenu(), fileRows, 12}, Table{model.getEditMenu(), editRows, 10}}) {
        ASSERT_EQ(table.count, table.menu->getItemCount());
        for (int32 i = 0; i < table.count; ++i) {
            const Row& row = table.rows[i];
            SCOPED_TRACE(row.title);
            UMenuItem* item = table.menu->getItemAt(i);
            EXPECT_STREQ(row.title, item->getTitle().text());
            // A separator has no command behind it, so only its title is compared.
            if (!*row.command)
                continue;
            // The item's target is the command itself, which is how choosing the item fires it.
            GCommand* command = cmCast<GCommand>(item->getTarget());
            ASSERT_NE(nullptr, command);
            EXPECT_EQ(std::string(row.command), std::string(command->getCategory().text()) + "/" + command->getName().text());
            EXPECT_EQ(row.key, keyText(item));
            // A command that cannot be deactivated marks its item as never hidden; for the others
            // the flag must be absent, so the comparison works in both directions.
            const bool fixed = !command->canDeactivate();
            EXPECT_EQ(fixed, (item->getFlags() & UMenuItem::kNeverHidden) != 0);
            EXPECT_FALSE(item->isHidden());
        }
    }
    EXPECT_STREQ("quit item", model.getFileMenu()->getItemAt(11)->getName().text());
    EXPECT_STREQ("preferences item", model.getFileMenu()->getItemAt(8)->getName().text());

    // Choosing "New" fires File/New, which reaches the model.
    model.getFileMenu()->getItemAt(0)->select();
    // One entry in the record means that building the menu bar made no call of its own and that
    // the command arrived once.
    EXPECT_EQ((std::vector<std::string>{"new"}), model.calls);
}

TEST_F(GApplicationMenusTest, AnItemOfADeactivatedCommandIsHiddenAndKeysShowInUpperCase)
{
    modeltest::ModelApp& model = make();
    GCommand* selectAll = commands.manager()->addCommand("Edit", "Select All");
    // The commands are switched off before the menu bar is made, so that binding the items already
    // finds that state.
    selectAll->setActive(false);
    GCommand* undo = commands.manager()->addCommand("Edit", "Undo");
    undo->setActive(false);
    // Undo ignores setActive(false) while Select All obeys it. This difference is why one item is
    // hidden below and the other is not.
    ASSERT_TRUE(undo->isActive()) << "a standard command stays on";
    CmRef<UMenuBar> bar = CmRef<UMenuBar>::adopt(model.createMenuBar());
    EXPECT_TRUE(model.getEditMenu()->findItemByTag(GApplication::kSelectAllTag)->isHidden());
    EXPECT_FALSE(model.getEditMenu()->findItemByTag(GApplication::kUndoTag)->isHidden());

    UMenu menu("Test");
    UMenuItem* item = menu.addItem("Lower", 1, nullptr);
    ASSERT_TRUE(commands.manager()->addCommandWithKey("Test", "Lower", UKeyCode('k', 0, UKeyCode::kCtrl)));
    // Binding works on an item of any menu, not just the model's own, and passes the command's key
    // on to the item.
    model.bindMenuItemToCommand(item, "Test", "Lower", nullptr);
    UKeyCode key;
    ASSERT_TRUE(item->getKey(key));
    CmCString shown;
    EXPECT_STREQ("Ctrl+K", key.toString(shown).text());
    // The key was registered with 'k'. The item holds another character, so the upper case is in
    // the key itself and not merely in its text.
    EXPECT_NE('k', key.character) << "no lower-case letter";
    // The menu's one item has the tag 1, so looking for 99 finds nothing and gives null.
    EXPECT_EQ(nullptr, model.bindMenuItem(&menu, 99, "Test", "Lower")) << "no item of that tag";
    // A null item must be accepted; the check is that the call returns.
    model.bindMenuItemToCommand(nullptr, "Test", "Lower", nullptr);
}

TEST_F(GApplicationMenusTest, TheStandardCommandsGetTheirDefaultKeys)
{
    GApplication::registerStandardKeyCommands();
    struct Case
    {
        const char* category;
        const char* name;
        std::vector<std::string> keys;
    };
    // The cases cover a command with one key, with none and with two. A command without a key must
    // still be registered, which is why findCommand is checked as well as the bindings.
    const Case cases[] = {
        {"File", "Save New Version", {"Ctrl+Alt+S"}},
        {"File", "Revert", {}},
        {"Edit", "Delete", {"Del", "Backspace"}},
        {"Edit", "History", {}},
        {"Navigate", "Add Left", {"Shift+Left Arrow"}},
        {"Navigate", "Bottom", {"End"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(nullptr, commands.manager()->findCommand(c.category, c.name)) << "registered";
        CmArray bindings(0, 4);
        commands.manager()->getKeyCommands(c.category, c.name, bindings);
        std::vector<std::string> keys;
        for (int32 i = 0; i < bindings.getCount(); ++i) {
            CmCString text;
            static_cast<GKeyCommand*>(bindings.at(i))->getKey().toString(text);
            keys.push_back(text.text());
        }
        // The order of the bindings counts too: "Del" comes before "Backspace", and "Del" is the
        // key that the Edit menu shows for Delete.
        EXPECT_EQ(c.keys, keys);
    }
    commands.manager()->setRegistrationLocked(true);
    // The commands from the first registration have to go, or "File/New" would still be found and
    // the locked second registration would prove nothing.
    commands.manager()->removeAll();
    GApplication::registerStandardKeyCommands();
    EXPECT_EQ(nullptr, commands.manager()->findCommand("File", "New")) << "registration locked";
}

} // namespace gapplicationmenustest
