// The editor's commands in context menus: the commands of the window's menus (else of the command
// manager's categories) that the editor can perform now.
#include "app/UContextMenu.h"
#include "app/UApplication.h"
#include "app/commands/GAction.h"
#include "app/commands/GCommand.h"
#include "app/commands/GCommandCategory.h"
#include "app/commands/GCommandManager.h"
#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuBar.h"
#include "app/model/GApplication.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/containers/CmLinkedList.h"
#include "edit/controllers/GEditController.h"
#include "edit/controllers/GEditUnitController.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UWindow.h"

#include <string>
#include <vector>

namespace geditcontrollermenus {

const char* const kSeparator = UCommandMenuItem::kSeparatorTitle;

bool isFileCategory(const CmCString& category) { return category.compare("File", kCaseDefault) == 0; }

// The flag belongs to the caller and is cleared with the first separator, so the menus or
// categories that share the pointer get one separator between them, in front of the first group
// that has something to show.
void addSeparatorIfPending(UContextMenu* menu, bool* separatorPending)
{
    if (separatorPending && *separatorPending) {
        menu->addItem(kSeparator, 0, nullptr);
        *separatorPending = false;
    }
}

// Counts the menus above this one: a menu of the bar has depth 0, a submenu in it 1, and a submenu
// in that 2.
int32 depthOf(UMenu* menu)
{
    int32 depth = 0;
    for (UMenu* up = menu->getParentMenu(); up; up = up->getParentMenu())
        ++depth;
    return depth;
}

// A copy of the collected item with its title, tag, target and checked state.
void copyItem(UMenu* into, const char* title, UMenuItem* item)
{
    if (UCommandMenuItem* made = into->addItem(title, item->getTag(), item->getTarget()))
        made->setChecked(item->isChecked());
}

} // namespace geditcontrollermenus

namespace gecm = geditcontrollermenus;

// The editor is asked first and the command manager second, with the editor's window. Only a
// positive answer from the editor settles it; 0 or a negative one still leaves the manager to
// decide.
bool GEditController::canInterpretHere(GEditController* editor, FMessage& query)
{
    if (!editor)
        return false;
    if (editor->handleMessage(query) > 0)
        return true;
    GCommandManager* manager = GCommandManager::getInstance();
    UWindow* window = editor->getWindow();
    return manager && window && manager->editorInterpret(window, query);
}

// Works in three steps: sorts the menu's items into available commands and submenus, adds an entry
// for the commands, then calls itself for the submenus. An "Edit" menu in which only "Cut" is
// available becomes the single entry "Edit - Cut"; with two available it becomes a submenu "Edit".
void GEditController::addAvailableCommands(UContextMenu* contextMenu, UMenu* menu, GEditController* editor,
                                           bool* separatorPending, UMenu* parent)
{
    if (!contextMenu || !menu)
        return;
    // One action and one query serve the whole loop. The query refers to this action, so changing
    // its category and name is enough to ask about the next command.
    auto action = CmRef<GAction>::adopt(new GAction("", ""));
    FMessage query("CanInterpret");
    query.setObject("Action", action.get(), false);
    std::vector<UMenuItem*> collected;
    std::vector<UMenu*> submenus;
    for (int32 i = 0; i < menu->getItemCount(); ++i) {
        UMenuItem* item = menu->getItemAt(i);
        if (UMenu* sub = item->getSubMenu()) {
            // Submenus are set aside until the menu's own commands are placed, so their entries
            // follow those commands even where the submenu stands between them in the source menu.
            submenus.push_back(sub);
            continue;
        }
        GCommand* command = cmCast<GCommand>(item->getTarget());
        if (!command || item->isHidden() || gecm::isFileCategory(command->getCategory()))
            continue;
        action->setCategory(command->getCategory().text());
        action->setName(command->getName().text());
        if (canInterpretHere(editor, query))
            collected.push_back(item);
    }
    // A menu with no available command leaves the separator pending for a later one.
    if (!collected.empty())
        gecm::addSeparatorIfPending(contextMenu, separatorPending);
    const int32 depth = gecm::depthOf(menu);
    UMenu* made = nullptr;
    if (collected.size() == 1) {
        // A std::string must not be built from a null pointer, so a missing title counts as empty.
        std::string title = std::string(menu->getTitle().text() ? menu->getTitle().text() : "") + " - " +
                            (collected[0]->getTitle().text() ? collected[0]->getTitle().text() : "");
        UCommandMenuItem* item = parent ? parent->addItem(title.c_str(), collected[0]->getTag(), collected[0]->getTarget())
                                        : contextMenu->addItem(title.c_str(), collected[0]->getTag(),
                                                               collected[0]->getTarget());
        if (item)
            item->setChecked(collected[0]->isChecked());
    } else if (collected.size() > 1 || depth >= 1) {
        // Below the top level a submenu is made even without commands, because entries of its own
        // submenus may have to go into it. At depth 0 a menu with none adds nothing itself.
        made = new UMenu(menu->getTitle().text(), UMenuItem::kFixedMnemonic, nullptr);
        for (UMenuItem* item : collected)
            gecm::copyItem(made, item->getTitle().text(), item);
        if (parent)
            parent->addItemObject(made);
        else
            contextMenu->addItemObject(made);
    }
    // Only a submenu built below the top level becomes the parent of what follows. With a
    // top-level menu the parent stays null, so its submenus land beside it in the context menu,
    // not inside it. A nested menu with exactly one command made no submenu either, and its
    // submenus go to its own parent.
    for (UMenu* sub : submenus)
        addAvailableCommands(contextMenu, sub, editor, separatorPending, depth >= 1 && made ? made : parent);
}

int32 GEditController::addContextMenuCommands(FMessage& message)
{
    // A right click tries the context menu before the tool box: it ends here, unshown.
    if (toolboxPopupActive)
        return -1;
    UContextMenu* contextMenu = cmCast<UContextMenu>(message.getObject("ContextMenu"));
    if (!(flags & kNoContextMenuCommands) && contextMenu) {
        // In a context menu that is still empty there is nothing to set the commands apart from,
        // so no separator is due.
        bool separatorPending = contextMenu->getItemCount() > 0;
        UController* ui = UController::getInstance();
        UMenuBar* bar = nullptr;
        // With hidden frames the menu bar is that of the window named in the message; in the other
        // modes it is the controller's. If neither gives one, the command manager's categories are
        // used instead.
        if (ui && ui->getFrameMode() == UController::kHiddenFrame) {
            UWindow* window = cmCast<UWindow>(message.getObject("Window"));
            bar = window ? window->getMenuBar() : nullptr;
        } else if (ui) {
            bar = ui->getMenuBar();
        }
        if (bar) {
            for (int32 i = 0; i < bar->getMenuCount(); ++i)
                addAvailableCommands(contextMenu, bar->getMenuAt(i), this, &separatorPending, nullptr);
        } else if (GCommandManager* manager = GCommandManager::getInstance()) {
            addCategoryCommands(contextMenu, manager, &separatorPending);
        }
    }
    // The unit hears the request even when the flag kept the commands out. Only its -1 is passed
    // on; any other answer becomes 1, including the 0 that GEditUnitController gives to
    // "ContextMenu".
    const int32 answer = activeUnit ? activeUnit->handleMessage(message) : 1;
    return answer == -1 ? -1 : 1;
}

// The flat counterpart of addAvailableCommands, with one group for each category. It asks this
// editor alone and does not go on to the manager as canInterpretHere does.
void GEditController::addCategoryCommands(UContextMenu* contextMenu, GCommandManager* manager, bool* separatorPending)
{
    auto action = CmRef<GAction>::adopt(new GAction("", ""));
    FMessage query("CanInterpret");
    query.setObject("Action", action.get(), false);
    for (int32 c = 0; c < manager->getCategoryCount(); ++c) {
        GCommandCategory* category = manager->getCategoryAt(c);
        if (!category || gecm::isFileCategory(category->getName()))
            continue;
        std::vector<GCommand*> collected;
        for (int32 i = 0; i < category->getCommandCount(); ++i) {
            GCommand* command = category->getCommandAt(i);
            action->setCategory(command->getCategory().text());
            action->setName(command->getName().text());
            if (handleMessage(query) > 0)
                collected.push_back(command);
        }
        if (collected.empty())
            continue;
        gecm::addSeparatorIfPending(contextMenu, separatorPending);
        if (collected.size() == 1) {
            GCommand* command = collected[0];
            // A command without a title of its own is shown by its name: "Cut" in "Edit" gives
            // "Edit - Cut", and with the title "Cut It" it gives "Edit - Cut It".
            const CmCString& own = command->getTitle().isEmpty() ? command->getName() : command->getTitle();
            std::string title = std::string(command->getCategory().text()) + " - " + (own.text() ? own.text() : "");
            contextMenu->addCommandItem(command->getCategory().text(), command->getName().text(), title.c_str(), -1, -1);
            continue;
        }
        // The application makes the items of a group of two or more; without a GApplication such a
        // group is left out and the loop goes on.
        GApplication* application = cmCast<GApplication>(UApplication::getInstance());
        if (!application)
            continue;
        UMenu* sub = new UMenu(CmTranslation::translate(category->getName().text()), 0, nullptr);
        for (GCommand* command : collected)
            application->addCommandMenuItem(sub, command->getCategory().text(), command->getName().text(), nullptr, -1);
        contextMenu->addItemObject(sub);
    }
}
