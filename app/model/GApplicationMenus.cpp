// The application model's standard menus: the File and Edit items of the application object bound to the
// standard commands, the Preferences and Key Commands items, and the default keys of the standard
// commands.
#include "app/model/GApplication.h"

#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GKeyCommand.h"
#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuBar.h"
#include "core/CmTranslation.h"
#include "core/containers/CmArray.h"
#include "ui/platform/input/UKeyCode.h"

namespace gapplication_menus {

// Connects the menu items that the base class builds to named commands and supplies the default
// keys of those commands. createMenuBar registers the keys, lets the base class build the bar,
// then finds each item by its tag and binds it to the command of the given category and name.
// Category and name are the link between the item tables, the command manager and the key table,
// so a name has to be spelled alike in all of them.
struct BoundItem
{
    int32 tag;
    const char* name;
};

// These names look up commands and are not shown to the user, so they stay untranslated. A tag
// without an item in the menu is skipped.
const BoundItem kFileItems[] = {{GApplication::kNewTag, "New"},       {GApplication::kOpenTag, "Open"},
                                {GApplication::kCloseTag, "Close"},   {GApplication::kSaveTag, "Save"},
                                {GApplication::kSaveAsTag, "Save As"}, {GApplication::kRevertTag, "Revert"},
                                {GApplication::kQuitTag, "Quit"}};
const BoundItem kEditItems[] = {{GApplication::kUndoTag, "Undo"},       {GApplication::kRedoTag, "Redo"},
                                {GApplication::kCutTag, "Cut"},         {GApplication::kCopyTag, "Copy"},
                                {GApplication::kPasteTag, "Paste"},     {GApplication::kDeleteTag, "Delete"},
                                {GApplication::kSelectAllTag, "Select All"}, {GApplication::kSelectNoneTag, "Select None"}};

const uint8 kShift = UKeyCode::kShift;
const uint8 kAlt = UKeyCode::kAlt;
const uint8 kCtrl = UKeyCode::kCtrl;

// A letter key with modifiers, in the form typed keys take.
UKeyCode letter(char upper, uint8 modifiers)
{
    // The key code is cut to eight bits, so upper plus kCharacterBase must stay below 256.
    // Normalizing gives the table's keys the same form as typed ones, so that the two can be
    // compared.
    UKeyCode key(upper, uint8(upper + UKeyCode::kCharacterBase), modifiers);
    key.normalize();
    return key;
}

// For keys that produce no letter: the character is 0 and the key code alone identifies the key.
UKeyCode named(uint8 keyCode, uint8 modifiers = 0) { return UKeyCode(0, keyCode, modifiers); }

} // namespace gapplication_menus

using namespace gapplication_menus;

UMenuBar* GApplication::createMenuBar()
{
    // Comes before any binding, because bindMenuItemToCommand asks the manager for a command's
    // keys at once; registered later, the defaults would be missing from the items.
    registerStandardKeyCommands();
    UMenuBar* bar = UApplication::createMenuBar();
    UMenu* file = getFileMenu();
    UMenu* edit = getEditMenu();
    for (const BoundItem& row : kFileItems)
        if (UMenuItem* item = bindMenuItem(file, row.tag, "File", row.name))
            if (row.tag == kQuitTag)
                item->setName("quit item");
    for (const BoundItem& row : kEditItems)
        bindMenuItem(edit, row.tag, "Edit", row.name);
    UMenuItem* revert = file ? file->findItemByTag(kRevertTag) : nullptr;
    const int32 r = revert ? file->indexOf(revert) : -1;
    // Each insert uses r + 1, so the items are added in reverse order. With Revert at 5, Key
    // Commands goes to 6, Preferences to 6 and the separator to 6, which leaves separator 6,
    // Preferences 7 and Key Commands 8. Without a Revert item none of the three is added.
    if (r >= 0) {
        addCommandMenuItem(file, "File", "Key Commands", CmTranslation::translate("Key Commands..."), r + 1);
        if (UMenuItem* preferences =
                addCommandMenuItem(file, "File", "Preferences", CmTranslation::translate("Preferences..."), r + 1))
            preferences->setName("preferences item");
        file->insertNewItem(r + 1, "~-~", 0, nullptr);
    }
    return bar;
}

// Returns the item found, or null when the menu or the tag is missing, so the caller can go on to
// work with the item.
UMenuItem* GApplication::bindMenuItem(UMenu* menu, int32 tag, const char* category, const char* name)
{
    UMenuItem* item = menu ? menu->findItemByTag(tag) : nullptr;
    if (item)
        bindMenuItemToCommand(item, category, name, nullptr);
    return item;
}

void GApplication::bindMenuItemToCommand(UMenuItem* item, const char* category, const char* name, const char* title)
{
    GCommandManager* manager = GCommandManager::getInstance();
    if (!item || !manager)
        return;
    GCommand* command = manager->addCommand(category, name, title);
    if (!command)
        return;
    item->setTarget(command, false);
    // A command that cannot be deactivated marks its item as never hidden, while the item of an
    // inactive command is hidden right away.
    item->setFlag(UMenuItem::kNeverHidden, !command->canDeactivate());
    if (!command->isActive())
        item->setHidden(true);
    CmArray bindings(0, 4);
    // A command can have several keys, but an item shows one, the first in the list. Edit/Delete,
    // for example, has both the Delete and the Backspace key by default.
    if (manager->getKeyCommands(category, name, bindings)) {
        item->setKey(menuKeyOf(static_cast<GKeyCommand*>(bindings.at(0))->getKey()));
    }
}

UMenuItem* GApplication::addCommandMenuItem(UMenu* menu, const char* category, const char* name, const char* title,
                                            int32 index)
{
    return menu ? menu->addCommandItem(category, name, title, index) : nullptr;
}

void GApplication::registerStandardKeyCommands()
{
    // A row with an empty key names a command that has no default key, such as Revert. Two rows
    // with the same names, as for Delete, give one command two keys. The array exists only during
    // this call.
    const GDefaultKeyCommand table[] = {
        {"File", "New", letter('N', kCtrl)},
        {"File", "Open", letter('O', kCtrl)},
        {"File", "Close", letter('W', kCtrl)},
        {"File", "Save", letter('S', kCtrl)},
        {"File", "Save New Version", letter('S', kCtrl | kAlt)},
        {"File", "Save As", letter('S', kCtrl | kShift)},
        {"File", "Revert", UKeyCode()},
        {"File", "Quit", letter('Q', kCtrl)},
        {"File", "Preferences", UKeyCode()},
        {"File", "Key Commands", UKeyCode()},
        {"Edit", "Undo", letter('Z', kCtrl)},
        {"Edit", "Redo", letter('Z', kCtrl | kShift)},
        {"Edit", "History", UKeyCode()},
        {"Edit", "Cut", letter('X', kCtrl)},
        {"Edit", "Copy", letter('C', kCtrl)},
        {"Edit", "Paste", letter('V', kCtrl)},
        {"Edit", "Delete", named(UKeyCode::kKeyDelete)},
        {"Edit", "Delete", named(UKeyCode::kKeyBackspace)},
        {"Edit", "Select All", letter('A', kCtrl)},
        {"Edit", "Select None", letter('A', kCtrl | kShift)},
        {"Navigate", "Left", named(UKeyCode::kKeyLeft)},
        {"Navigate", "Right", named(UKeyCode::kKeyRight)},
        {"Navigate", "Up", named(UKeyCode::kKeyUp)},
        {"Navigate", "Down", named(UKeyCode::kKeyDown)},
        {"Navigate", "Add Left", named(UKeyCode::kKeyLeft, kShift)},
        {"Navigate", "Add Right", named(UKeyCode::kKeyRight, kShift)},
        {"Navigate", "Add Up", named(UKeyCode::kKeyUp, kShift)},
        {"Navigate", "Add Down", named(UKeyCode::kKeyDown, kShift)},
        {"Navigate", "Top", named(UKeyCode::kKeyHome)},
        {"Navigate", "Bottom", named(UKeyCode::kKeyEnd)},
    };
    // The count comes from the array itself, so rows can be added or removed without touching this
    // line.
    if (GCommandManager* manager = GCommandManager::getInstance())
        manager->addDefaultKeyCommands(table, int32(sizeof table / sizeof table[0]));
}
