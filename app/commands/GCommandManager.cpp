/*
 * Registers commands by category, binds keys to them, shows those keys in menus and passes command
 * messages to whoever may answer. A key press finds its binding, the binding names a command, and
 * the command's action travels the dispatch chain of windows, handlers and application. Bindings
 * stand in a sorted array with a map by packed key beside it; categories and pending bindings have
 * a name index as well, so changes have to go through the helpers that keep both sides equal. A
 * binding knows its command by category and name, not by pointer.
 */
#include "app/commands/GCommandManager.h"

#include "app/UApplication.h"
#include "app/commands/GAction.h"
#include "app/commands/GAlternateKeySets.h"
#include "app/commands/GCommand.h"
#include "app/commands/GCommandCategory.h"
#include "app/commands/GMacroCommand.h"
#include "app/keyeditor/GCommandEditController.h"
#include "app/keyeditor/GCommandEditor.h"
#include "core/CmClassRecord.h"
#include "core/CmHeldCopy.h"
#include "core/CmRef.h"
#include "core/CmCString.h"
#include "core/CmTextBuilder.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuBar.h"
#include "core/CmTranslation.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmIterator.h"
#include "core/containers/CmNodeSteps.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"

#include <algorithm>
#include <string>
#include <vector>

CM_REGISTER_CLASS(GCommandManager, 1);

namespace {

GCommandManager* gSingleton = nullptr;
// Stays true after the process-wide manager is gone, so a manager made later does not take its
// place.
bool gSingletonMade = false;
// While null, the toggle command falls back to `GAlternateKeySets::loadNext`.
GCommandManager::AlternateKeySetLoader gAlternateKeySetLoader = nullptr;

// The process-wide manager, made once. The messenger and the dependency manager are made first, so that
// they outlive it at exit.
GCommandManager& processManager()
{
    static GCommandManager* const made = [] {
        FMessenger::instance();
        FDependencies::instance();
        static GCommandManager manager;
        return &manager;
    }();
    return *made;
}

// The start-up instance.
const bool gManagerMadeAtStartup = (processManager(), true);

const char* textOr(const char* text) { return text ? text : ""; }

// The name a pending binding is filed under: its category and command name, apart by a line break.
std::string commandKey(const char* category, const char* name) { return std::string(textOr(category)) + '\n' + textOr(name); }

// Every item of the menus of the controller's menu bar and of the menu bars of the desktop's windows,
// breadth first (a submenu's items after those of the menus before it).
template <class F> void forEachMenuItem(F visit)
{
    // A bar that belongs to both the controller and a window is listed once, so its items are not
    // visited twice.
    std::vector<UMenuBar*> bars;
    if (UController* controller = UController::getInstance())
        if (UMenuBar* bar = controller->getMenuBar())
            bars.push_back(bar);
    if (UDesktop* desktop = UDesktop::getInstance()) {
        CmArray windows;
        desktop->collectWindows("UWindow", windows);
        for (int32 i = 0; i < windows.getCount(); ++i)
            if (UMenuBar* bar = static_cast<UWindow*>(windows.at(i))->getMenuBar())
                if (std::find(bars.begin(), bars.end(), bar) == bars.end())
                    bars.push_back(bar);
        windows.removeAll();
    }
    std::vector<UMenu*> queue;
    for (UMenuBar* bar : bars)
        for (int32 i = 0; i < bar->getMenuCount(); ++i)
            if (UMenu* menu = bar->getMenuAt(i))
                queue.push_back(menu);
    // The queue grows during the walk, hence an index instead of an iterator, which a reallocation
    // would invalidate. With menus A (item a1, submenu S holding s1) and B (item b1) the visits
    // are a1, b1, s1; the item that opens S is not visited itself.
    for (size_t next = 0; next < queue.size(); ++next) {
        UMenu* menu = queue[next];
        for (int32 i = 0; i < menu->getItemCount(); ++i) {
            UMenuItem* item = menu->getItemAt(i);
            cmCountElementVisits(1);
            if (UMenu* submenu = item->getSubMenu())
                queue.push_back(submenu);
            else
                visit(item);
        }
    }
}

} // namespace

GCommandManager::GCommandManager()
    : hostPart(this), keyCommands(0, 10), flags(kStoreKeyCommands), registrationLocked(false)
{
    categories.setOwnership(CmContainer::kOwnsElements);
    keyCommands.setOwnership(CmContainer::kOwnsElements);
    pendingKeyCommands.setOwnership(CmContainer::kOwnsElements);
    if (!gSingletonMade) {
        gSingletonMade = true;
        gSingleton = this;
        // The first manager is a handler in its own list, so `askHandlers` also reaches its
        // `handleMessage`, where the toggle command is answered.
        handlers.append(this);
    }
}

GCommandManager::~GCommandManager()
{
    // Cleared first, so that code running during the teardown gets null from `getInstance` instead
    // of a half-destroyed manager.
    if (gSingleton == this)
        gSingleton = nullptr;
    // Actions posted by `GCommand::execute` and signals deferred by this manager may still be
    // waiting; they would otherwise arrive at a destroyed object.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->cancelDeferred(this);
    handlers.removeAll();
    macroMenus.removeAll();
    removeAllKeyCommands();
    pendingKeyCommands.removeAll();
    categories.removeAll();
}

GCommandManager* GCommandManager::getInstance()
{
    (void)gManagerMadeAtStartup;
    // Makes the manager when another unit's static initialiser asks before the start-up constant
    // here has been initialised.
    processManager();
    // The pointer rather than the reference, because it is null once the manager has been
    // destroyed at exit.
    return gSingleton;
}

void GCommandManager::setAlternateKeySetLoader(AlternateKeySetLoader loader) { gAlternateKeySetLoader = loader; }

//------------------------------------------------------------------------------------------------------------
// Registry
//------------------------------------------------------------------------------------------------------------

GCommandCategory* GCommandManager::findCategory(const char* name) const
{
    // A null name is looked up as the empty one. The comparison with the category's own name
    // decides, and the first match in index order wins.
    if (const CmNameIndex::Entries* named = categoriesByName.find(textOr(name)))
        for (CmObject* object : *named) {
            GCommandCategory* category = static_cast<GCommandCategory*>(object);
            if (category->getName() == textOr(name))
                return category;
        }
    return nullptr;
}

GCommand* GCommandManager::findCommand(const char* category, const char* name) const
{
    GCommandCategory* group = findCategory(category);
    return group ? group->findCommand(name) : nullptr;
}

// Does not look for a category of the same name; `insertCommand` does that before it calls here.
// The index takes the category only when the array has accepted it.
bool GCommandManager::addCategory(const char* name)
{
    GCommandCategory* category = new GCommandCategory(textOr(name));
    if (categories.add(category))
        categoriesByName.append(category->getName().text(), category);
    return true;
}

bool GCommandManager::removeCategory(const char* name)
{
    GCommandCategory* category = findCategory(name);
    if (!category)
        return false;
    // The commands are retired while the category still keeps them alive, since removing the
    // category may release them.
    for (int32 i = 0; i < category->getCommandCount(); ++i)
        retireCommand(category->getCommandAt(i));
    // Read now, because the category may be gone after its removal.
    const bool macros = category->getName().compare("Macro", kCaseSensitive) == 0;
    categoriesByName.remove(category->getName().text(), category);
    categories.remove(category);
    deferSignal(1);
    if (macros)
        refreshMacroMenus();
    return false;
}

// Has each macro in the "Macro" category remove the command, then marks it retired. The macros are
// given the pointer, so this has to happen before the category lets the command go. Plain commands
// listed under "Macro" are passed over by the cast.
void GCommandManager::retireCommand(GCommand* command)
{
    if (GCommandCategory* macros = findCategory("Macro"))
        for (int32 i = 0; i < macros->getCommandCount(); ++i)
            if (GMacroCommand* macro = cmCast<GMacroCommand>(macros->getCommandAt(i)))
                macro->removeCommand(command);
    command->retire();
}

GCommand* GCommandManager::addCommand(const char* category, const char* name, const char* title)
{
    // The lock is checked before the lookup: while registration is locked, even an existing
    // command comes back as null.
    if (registrationLocked)
        return nullptr;
    if (GCommand* command = findCommand(category, name))
        return command;
    return insertCommand(new GCommand(textOr(category), textOr(name), title));
}

// Unlike `addCommand`, this inserts without asking whether the name is taken. When a key is given,
// the title is ignored and the translated name is used.
GCommand* GCommandManager::newCommand(const char* category, const char* name, const UKeyCode* key, const char* title)
{
    if (registrationLocked)
        return nullptr;
    GCommand* command = key ? new GCommand(textOr(category), textOr(name), *key)
                            : new GCommand(textOr(category), textOr(name), title);
    return insertCommand(command);
}

GCommand* GCommandManager::insertCommand(GCommand* command)
{
    if (!command)
        return nullptr;
    // Both pointers lead into the command's own texts, so they hold as long as the command does
    // and must not be used across a rename.
    const char* category = command->getCategory().text();
    const char* name = command->getName().text();
    GCommandCategory* group = findCategory(category);
    if (!group) {
        addCategory(category);
        group = findCategory(category);
    }
    group->addCommand(command);
    // Bindings may be filed before their command exists; they take effect here. Each becomes a new
    // binding through `addKeyCommand`, which skips a key that is already bound. The pending
    // entries themselves stay filed, and the walk over them is undisturbed because only the active
    // bindings change.
    if (const CmNameIndex::Entries* pending = pendingByCommand.find(commandKey(category, name).c_str()))
        for (CmObject* object : *pending) {
            GKeyCommand* binding = static_cast<GKeyCommand*>(object);
            if (binding->isCommand(category, name))
                addKeyCommand(category, name, binding->getKey());
        }
    deferSignal(1);
    return command;
}

GCommand* GCommandManager::addCommandWithKey(const char* category, const char* name, const UKeyCode& key)
{
    if (registrationLocked)
        return nullptr;
    GCommand* command = findCommand(category, name);
    if (command) {
        // The key is remembered as a default even if `addKeyCommand` below finds it bound to
        // another command. That binding stays, and `resetKeys` gives this command another chance
        // at the key.
        command->addDefaultKey(key);
    } else {
        command = newCommand(category, name, &key, nullptr);
        if (!command)
            return nullptr;
    }
    addKeyCommand(category, name, key);
    return command;
}

void GCommandManager::addDefaultKeyCommands(const GDefaultKeyCommand* table, int32 count)
{
    // Rows are taken in order, so when two rows share a key the earlier one gets it.
    for (int32 i = 0; table && i < count; ++i)
        addCommandWithKey(table[i].category, table[i].name, table[i].key);
}

void GCommandManager::removeCommand(const char* category, const char* name)
{
    GCommandCategory* group = findCategory(category);
    if (!group)
        return;
    if (GCommand* command = group->findCommand(name)) {
        // Bindings hold names only and would outlast the command, so they are removed explicitly.
        // The command is retired next and released last, as `retireCommand` needs it alive.
        removeKeyCommandsOf(category, name);
        retireCommand(command);
        group->removeCommand(command);
        deferSignal(1);
    }
    if (CmCString(textOr(category)).compare("Macro", kCaseSensitive) == 0)
        refreshMacroMenus();
}

void GCommandManager::renameCommand(const char* category, const char* oldName, const char* newName)
{
    GCommand* command = findCommand(category, oldName);
    if (!command)
        return;
    // From here on the command has its new name while its bindings are still filed under the old
    // one. `oldName` is read again below, so it has to be a text of the caller's, not the
    // command's own name buffer.
    findCategory(category)->renameCommand(command, textOr(newName));
    command->setTitle(textOr(newName));
    // The keys are copied out because a binding's place in the sorted array depends on its name:
    // the old bindings are removed and new ones inserted rather than renamed in place.
    std::vector<UKeyCode> keys;
    for (int32 i = firstBindingIndexOf(category, oldName); i >= 0 && i < keyCommands.getCount(); ++i) {
        GKeyCommand* binding = getKeyCommandAt(i);
        if (!binding->isCommand(category, oldName))
            break;
        keys.push_back(binding->getKey());
    }
    removeKeyCommandsOf(category, oldName);
    // Inserted directly, because `addKeyCommand` would refuse a key that another binding shares.
    for (const UKeyCode& key : keys)
        insertKeyCommand(new GKeyCommand(textOr(category), textOr(newName), key));
    // Menus show the first key only. Without bindings there is nothing to update.
    if (!keys.empty())
        updateMenuKeys(command, keys.front());
}

CmIterator* GCommandManager::newCategoryIterator() const { return categories.newIterator(); }

GCommandCategory* GCommandManager::getCategoryAt(int32 index) const
{
    return static_cast<GCommandCategory*>(categories.at(index));
}

void GCommandManager::removeAll()
{
    // Bindings go first, then the commands and categories. The outer loop ends when the list is
    // empty and index -1 gives no category.
    removeAllKeyCommands();
    removeAllPendingKeyCommands();
    // From the last: an array gives its last element away without moving the others.
    while (GCommandCategory* category = getCategoryAt(getCategoryCount() - 1)) {
        while (category->getCommandCount() > 0) {
            GCommand* command = category->getCommandAt(category->getCommandCount() - 1);
            // Retired while the category still holds it, as in `removeCommand`.
            retireCommand(command);
            category->removeCommand(command);
            deferSignal(1);
        }
        // Rebuilt while the "Macro" category is listed but already empty, so the macro menus drop
        // their items, and the targets those refer to, before the category goes.
        if (category->getName().compare("Macro", kCaseSensitive) == 0)
            refreshMacroMenus();
        categoriesByName.remove(category->getName().text(), category);
        categories.remove(category);
    }
}

//------------------------------------------------------------------------------------------------------------
// Menus
//------------------------------------------------------------------------------------------------------------

GKeyCommand* GCommandManager::firstKeyCommandOf(const char* category, const char* name) const
{
    const int32 first = firstBindingIndexOf(category, name);
    return first >= 0 ? getKeyCommandAt(first) : nullptr;
}

int32 GCommandManager::firstBindingIndexOf(const char* category, const char* name) const
{
    // The bindings stand sorted by category and name.
    GKeyCommand probe(textOr(category), textOr(name), UKeyCode());
    // Gives the first binding of the command, or a negative index when it has none. Callers walk
    // on from there until `isCommand` fails, which works only because the bindings of one command
    // stand next to each other.
    return keyCommands.findIndex(&probe);
}

void GCommandManager::updateMenuKeys(GCommand* command, const UKeyCode& key)
{
    const UKeyCode shown = menuKeyOf(key);
    forEachMenuItem([command, &shown](UMenuItem* item) {
        // Without the check for null, a null command would match the items that have no target.
        if (command && item->getTarget() == command)
            item->setKey(shown);
    });
}

void GCommandManager::updateMenuKeys(const std::unordered_map<GCommand*, UKeyCode>& keys)
{
    if (keys.empty())
        return;
    // One walk over the menus serves the whole map, instead of one walk for each command. An item
    // whose target is not a command is looked up as null, so the map should hold no null key.
    forEachMenuItem([&keys](UMenuItem* item) {
        auto found = keys.find(cmCast<GCommand>(item->getTarget()));
        if (found != keys.end())
            item->setKey(menuKeyOf(found->second));
    });
}

void GCommandManager::refreshMenuKeys()
{
    forEachMenuItem([this](UMenuItem* item) {
        if (GCommand* command = cmCast<GCommand>(item->getTarget())) {
            GKeyCommand* first = firstKeyCommandOf(command->getCategory().text(), command->getName().text());
            // Unlike the two `updateMenuKeys`, this also clears the key of an item whose command
            // has no binding left.
            item->setKey(first ? menuKeyOf(first->getKey()) : UKeyCode());
        }
    });
}

UMenu* GCommandManager::createMacroMenu()
{
    if (!hasMacroSupport())
        return nullptr;
    UMenu* menu = new UMenu(CmTranslation::translate("Macros"), UMenuItem::kFixedMnemonic);
    // Listed so that `refreshMacroMenus` can rebuild it later; it stays listed until `removeMenu`
    // or the end of the manager.
    macroMenus.append(menu);
    buildMacroMenu(menu);
    return menu;
}

void GCommandManager::buildMacroMenu(UMenu* menu)
{
    if (!menu)
        return;
    // Emptied before the support flag is looked at, so with macros switched off the menu ends up
    // empty.
    menu->removeAllItems();
    GCommandCategory* macros = hasMacroSupport() ? findCategory("Macro") : nullptr;
    for (int32 i = 0; macros && i < macros->getCommandCount(); ++i) {
        GCommand* macro = macros->getCommandAt(i);
        UCommandMenuItem* item = menu->addItem(macro->getTitle().text(), 0, nullptr);
        if (!item)
            continue;
        // The category keeps its own reference; this one is taken for the menu item that gets the
        // macro as its target.
        macro->incRef();
        item->setTarget(macro, true);
        GKeyCommand* first = firstKeyCommandOf("Macro", macro->getName().text());
        if (first)
            item->setKey(menuKeyOf(first->getKey()));
    }
}

void GCommandManager::refreshMacroMenus()
{
    // With the support switched off nothing is rebuilt, so menus made earlier keep the items they
    // have.
    if (!hasMacroSupport())
        return;
    for (CmLinkedListIterator it(&macroMenus); !it.done(); it.next())
        buildMacroMenu(static_cast<UMenu*>(it.current()));
}

bool GCommandManager::removeMenu(UMenu* menu) { return menu && macroMenus.removeObject(menu); }

//------------------------------------------------------------------------------------------------------------
// Macros
//------------------------------------------------------------------------------------------------------------

int32 GCommandManager::showEditor(bool quiet)
{
    // A quiet call opens no editor and still answers 0.
    if (quiet)
        return 0;
    // The skin lays the editor out when it has a template for it.
    if (GCommandEditController::hasSkinTemplate()) {
        auto controller = CmRef<GCommandEditController>::adopt(new GCommandEditController(this));
        controller->run();
        return 0;
    }
    auto editor = CmRef<GCommandEditor>::adopt(new GCommandEditor(this));
    editor->runModal();
    return 0;
}

void GCommandManager::setMacroSupport(bool state)
{
    // Changes the flag only; the macro menus are not rebuilt here.
    flags = state ? (flags | kMacroSupport) : (flags & ~uint32(kMacroSupport));
}

GMacroCommand* GCommandManager::addMacro(const char* name, const char* title)
{
    if (!hasMacroSupport() || registrationLocked)
        return nullptr;
    // An existing macro is returned with its title unchanged. The result is null when the name
    // belongs to a command under "Macro" that is not a macro.
    if (GCommand* existing = findCommand("Macro", name))
        return cmCast<GMacroCommand>(existing);
    GMacroCommand* macro = new GMacroCommand(textOr(name), title);
    insertCommand(macro);
    refreshMacroMenus();
    return macro;
}

GMacroCommand* GCommandManager::addMacroWithKey(const char* name, const UKeyCode& key)
{
    if (!hasMacroSupport() || registrationLocked)
        return nullptr;
    GMacroCommand* macro = nullptr;
    if (GCommand* existing = findCommand("Macro", name)) {
        macro = cmCast<GMacroCommand>(existing);
        if (!macro)
            return nullptr;
        macro->addDefaultKey(key);
    } else {
        macro = new GMacroCommand(textOr(name), key);
        insertCommand(macro);
    }
    // The key is bound before the menus are rebuilt, since `buildMacroMenu` reads each macro's
    // first binding.
    addKeyCommand("Macro", name, key);
    refreshMacroMenus();
    return macro;
}

//------------------------------------------------------------------------------------------------------------
// Key bindings
//------------------------------------------------------------------------------------------------------------

void GCommandManager::insertKeyCommand(GKeyCommand* binding)
{
    // A binding the array did not take must not be counted in the map.
    if (!keyCommands.add(binding))
        return;
    // The array's first binding of a key is the one that sorts first; among equal ones the earlier.
    BoundKey& bound = bindingsByKey[binding->getPackedKey()];
    // A count of 0 means that the map has just made the entry. The strict comparison leaves the
    // earlier binding in front when both sort equal.
    if (bound.count == 0 || binding->compare(bound.first) < 0)
        bound.first = binding;
    ++bound.count;
}

void GCommandManager::removeKeyCommandAt(int32 index)
{
    GKeyCommand* binding = getKeyCommandAt(index);
    // Read before the removal, which may destroy the binding. After that the pointer serves only
    // for comparing addresses and must not be followed.
    const uint32 packed = binding->getPackedKey();
    keyCommands.removeAt(index);
    auto bound = bindingsByKey.find(packed);
    if (bound == bindingsByKey.end())
        return;
    // With two bindings on one key the count falls from 2 to 1 and the entry stays; if the removed
    // one was in front, the next in array order takes over. At 0 the entry goes, so that
    // `findKeyCommand` finds nothing.
    if (--bound->second.count == 0) {
        bindingsByKey.erase(bound);
    } else if (bound->second.first == binding) {
        // Only where two bindings share a key.
        for (int32 i = 0; i < keyCommands.getCount(); ++i)
            if (getKeyCommandAt(i)->getPackedKey() == packed) {
                bound->second.first = getKeyCommandAt(i);
                break;
            }
    }
}

void GCommandManager::removeAllKeyCommands()
{
    // The map points at bindings that the array is about to release, so it is emptied first.
    bindingsByKey.clear();
    keyCommands.removeAll();
}

GKeyCommand* GCommandManager::getKeyCommandAt(int32 index) const
{
    return static_cast<GKeyCommand*>(keyCommands.at(index));
}

bool GCommandManager::addKeyCommand(const char* category, const char* name, const UKeyCode& key)
{
    // An empty key counts as success although nothing is bound. False means that the key is
    // already in use, even if by this same command.
    if (key.isEmpty())
        return true;
    if (findKeyCommand(key))
        return false;
    insertKeyCommand(new GKeyCommand(textOr(category), textOr(name), key));
    return true;
}

GKeyCommand* GCommandManager::findKeyCommand(const UKeyCode& key) const
{
    // The map is filled with the bindings' packed keys, so the key asked for is brought into
    // normalized form before the lookup.
    auto bound = bindingsByKey.find(GKeyCommand::packNormalized(key));
    return bound != bindingsByKey.end() ? bound->second.first : nullptr;
}

bool GCommandManager::removeKeyCommand(const UKeyCode& key)
{
    // Where several bindings share the key, only the one in front is removed; the next call takes
    // the next one.
    GKeyCommand* binding = findKeyCommand(key);
    if (!binding)
        return false;
    // The first of the bindings equal to it that is that very one.
    for (int32 i = keyCommands.findIndex(binding); i >= 0 && i < keyCommands.getCount(); ++i)
        if (getKeyCommandAt(i) == binding) {
            removeKeyCommandAt(i);
            return true;
        }
    return false;
}

// Adds the manager's own bindings without taking a reference for the container, so `out` has to be
// one that only refers to its elements. It is not emptied first.
bool GCommandManager::getKeyCommands(const char* category, const char* name, CmContainer& out) const
{
    bool found = false;
    for (int32 i = firstBindingIndexOf(category, name); i >= 0 && i < keyCommands.getCount(); ++i) {
        GKeyCommand* binding = getKeyCommandAt(i);
        if (!binding->isCommand(category, name))
            break;
        out.add(binding);
        found = true;
    }
    return found;
}

bool GCommandManager::removeKeyCommandsOf(const char* category, const char* name)
{
    const int32 first = firstBindingIndexOf(category, name);
    if (first < 0)
        return false;
    // The run to remove is from `first` up to, but not including, `end`. Going backwards keeps the
    // remaining indices valid: with 4 and 7 the places 6, 5 and 4 are removed.
    int32 end = first;
    while (end < keyCommands.getCount() && getKeyCommandAt(end)->isCommand(category, name))
        ++end;
    while (end > first)
        removeKeyCommandAt(--end);
    return true;
}

bool GCommandManager::getKeyText(const char* category, const char* name, CmCString& out) const
{
    CmTextBuilder keys;
    bool found = false;
    for (int32 i = firstBindingIndexOf(category, name); i >= 0 && i < keyCommands.getCount(); ++i) {
        GKeyCommand* binding = getKeyCommandAt(i);
        if (!binding->isCommand(category, name))
            break;
        CmCString text;
        binding->getKey().toString(text, true);
        // The separator goes before each key but the first, so two keys read as one text with a
        // single ", " between them.
        if (found)
            keys.add(", ");
        keys.add(text);
        found = true;
    }
    // With nothing to move, `out` is emptied rather than left with the caller's former text.
    if (!keys.moveTo(out))
        out = "";
    return found;
}

bool GCommandManager::clearKeyCommands()
{
    removeAllKeyCommands();
    // Pending bindings go too; otherwise a command registered later would bring one back. Menu
    // items keep showing their keys until they are updated separately.
    removeAllPendingKeyCommands();
    return true;
}

bool GCommandManager::resetKeys()
{
    clearKeyCommands();
    // Keys are handed out in the order of categories, commands and default keys. When two commands
    // name the same default key the earlier one gets it, because `addKeyCommand` refuses the
    // second.
    for (CmArrayIterator groups(&categories); !groups.done(); groups.next()) {
        GCommandCategory* category = static_cast<GCommandCategory*>(groups.current());
        for (int32 c = 0; c < category->getCommandCount(); ++c) {
            GCommand* command = category->getCommandAt(c);
            for (int32 k = 0; k < command->getDefaultKeyCount(); ++k)
                addKeyCommand(category->getName().text(), command->getName().text(), command->getDefaultKey(k));
        }
    }
    return true;
}

bool GCommandManager::executeKeyCommand(const UKeyCode& key)
{
    // A modifier pressed on its own is not looked up.
    if (key.keyCode == kShiftKeyCode || key.keyCode == kCtrlKeyCode || key.keyCode == kAltKeyCode)
        return false;
    GKeyCommand* binding = findKeyCommand(key);
    if (!binding)
        return false;
    GCommand* command = findCommand(binding->getCategory().text(), binding->getName().text());
    // A binding may outlast its command or name one that was never registered; its key still
    // counts as used.
    if (!command)
        return true;
    const int32 result = command->execute(int32(key.pack()));
    // A failure (-1) uses up the key just as success does. With a result of 0 the key counts as
    // used only if Alt is held; without Alt the caller hears false and may pass it on.
    return result != 0 || (key.modifiers & UKeyCode::kAlt) != 0;
}

void GCommandManager::addPendingKeyCommand(GKeyCommand* binding)
{
    if (binding)
        appendPendingKeyCommand(binding);
}

void GCommandManager::appendPendingKeyCommand(GKeyCommand* binding)
{
    pendingKeyCommands.append(binding);
    // The line break keeps the pairs apart: "A" with "BC" and "AB" with "C" would otherwise be
    // filed under the same text. `insertCommand` builds its lookup key in the same way.
    pendingByCommand.append(commandKey(binding->getCategory().text(), binding->getName().text()).c_str(), binding);
}

void GCommandManager::removeAllPendingKeyCommands()
{
    // The index refers to bindings that the list is about to release, so it is cleared first.
    pendingByCommand.clear();
    pendingKeyCommands.removeAll();
}

//------------------------------------------------------------------------------------------------------------
// Handlers and dispatch
//------------------------------------------------------------------------------------------------------------

void GCommandManager::addHandler(CmObject* handler)
{
    // A handler is listed once, so that it is not asked twice about one message.
    if (handler && !handlers.contains(handler))
        handlers.append(handler);
}

void GCommandManager::removeHandler(CmObject* handler) { handlers.removeObject(handler); }

CmObject* GCommandManager::askEachHandler(FMessage& message, int32& answer, bool positiveOnly)
{
    // A handler may add or remove handlers while it answers: the walk goes over the list as it was, and
    // skips a handler that has left it meanwhile.
    CmObject* answered = nullptr;
    CmStillListed<CmObject>(handlers).until([&](CmObject* handler) {
        answer = handler->handleMessage(message);
        // With answers 0, -1, 1 from three handlers, the plain walk stops at the second with -1,
        // while the walk for positive answers goes on to the third.
        if (!(positiveOnly ? answer > 0 : answer != 0))
            return false;
        answered = handler;
        return true;
    });
    // In a positive-only walk the last refusal, such as -1, may still stand in `answer`; it is
    // reset so that no claim reads as 0.
    if (!answered)
        answer = 0;
    return answered;
}

int32 GCommandManager::askHandlers(FMessage& message)
{
    int32 answer = 0;
    askEachHandler(message, answer, false);
    return answer;
}

bool GCommandManager::editorInterpret(UWindow*, FMessage& message)
{
    CmObject* action = message.getObject("Action");
    if (!action)
        return false;
    // The handlers are first asked who wants the action, and only the claimer is given the message
    // to carry out. The question merely lends the action, which still belongs to the message.
    FMessage question("EditorCanInterpret");
    question.setObject("Action", action, false);
    // The first handler that claims the action (> 0) gets the message.
    int32 claim = 0;
    CmObject* claimer = askEachHandler(question, claim, true);
    // A handler that left the list while it answered is not asked again.
    if (!claimer || !handlers.containsIdentical(claimer))
        return false;
    // Carrying out the message may remove the handler from the list, so it is held until it has
    // answered.
    CmRef<CmObject> held(claimer);
    return claimer->handleMessage(message) > 0;
}

int32 GCommandManager::handleMessage(FMessage& message)
{
    // Arrives from `GCommand::execute` when a command fired during idle dispatch. The answer is 1
    // whatever the action's own result, since the sender has long returned.
    if (message.isNamed("PerformAction")) {
        if (GAction* action = cmCast<GAction>(message.getObject("Action")))
            action->interpret();
        return 1;
    }
    if (message.isNamed(kPostedCommandMessage)) {
        // The message carries names rather than a pointer, so a command removed between posting
        // and delivery is simply not found, and the message still counts as handled.
        if (GCommand* command = findCommand(message.getString("Category"), message.getString("Name"))) {
            CmRef<GCommand> held(command);
            command->execute(0);
        }
        return 1;
    }
    const bool asking = message.isNamed("CanInterpret");
    if (asking || message.isNamed("Interpret")) {
        GAction* action = cmCast<GAction>(message.getObject("Action"));
        // Only this one action is the manager's own, recognised by name alone. Any other gets 0,
        // which lets the walk go on to the next handler.
        if (!action || !(action->getName() == "Toggle Alternate Key Commands"))
            return 0;
        // The question is answered before the loader is reached, so asking changes no keys.
        if (asking)
            return 1;
        const bool loaded =
            gAlternateKeySetLoader ? gAlternateKeySetLoader(*this) : GAlternateKeySets::loadNext(*this);
        // A failed load gives -1 rather than 0: the command was taken here, and the search for a
        // handler ends.
        return loaded ? 1 : -1;
    }
    return 0;
}

int32 dispatchCommandMessage(FMessage& message)
{
    if (UDesktop* desktop = UDesktop::getInstance()) {
        // A modal window has the only say: even its 0 is returned as it is, and neither other
        // windows nor handlers nor the application are asked.
        if (UWindow* modal = desktop->getTopModalWindow())
            return modal->handleMessage(message);
        // Without a modal window the first non-zero answer ends the chain, a negative one
        // included. If the panel gives 0 and the document window -1, the result is -1 and the
        // handlers are not asked.
        if (UWindow* panel = desktop->getTopPanel())
            if (int32 answer = panel->handleMessage(message))
                return answer;
        if (UWindow* document = desktop->getTopDocumentWindow())
            if (int32 answer = document->handleMessage(message))
                return answer;
    }
    if (GCommandManager* manager = GCommandManager::getInstance())
        if (int32 answer = manager->askHandlers(message))
            return answer;
    // The application comes last, so windows and handlers can take a command before it does.
    if (UApplication* application = UApplication::getInstance())
        return application->handleMessage(message);
    return 0;
}
