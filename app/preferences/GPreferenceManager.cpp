/*
 * Keeps preference items as the data objects of entries in one tree, where an entry without data
 * is a page, and runs loading, saving, configurations and key commands as walks over that tree.
 * The settings store calls in through two static callbacks that are registered at program start
 * and do nothing until setInstance has supplied a manager. Items enter through addPreference,
 * which builds missing pages and, while commands are enabled, also creates the item's key command.
 * A command message later finds its item again by the command name kept in it.
 */
#include "app/preferences/GPreferenceManager.h"

#include "app/commands/GAction.h"
#include "app/commands/GCommandManager.h"
#include "app/preferences/GPreference.h"
#include "app/preferences/GPreferenceEditor.h"
#include "app/preferences/GPreferenceValue.h"
#include "core/CmCString.h"
#include "core/CmClassRecord.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/containers/CmContainer.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeIterator.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "platform/UAlert.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/windows/UPopupWindow.h"

#include <cstring>
#include <vector>

CM_REGISTER_CLASS(GPreferenceManager, 0);

namespace {

GPreferenceManager* gManager = nullptr;

const UTranslatableText kSettingsNotWritten = {
    "Your settings could not be saved. The changes you made to them will be lost when the program ends."};

struct PreferenceCallbacks
{
    PreferenceCallbacks()
    {
        // Registration runs while static objects are constructed, when no manager exists yet, so
        // both callbacks must test gManager themselves.
        FDefaultPool::addRestorer(&GPreferenceManager::preferencesRestorer);
        FDefaultPool::addAutoSaver(&GPreferenceManager::preferencesAutoSaver);
    }
};

PreferenceCallbacks gPreferenceCallbacks;

const char* const kCommandCategory = "Preferences";
const int32 kMessageMilliseconds = 2200;
const int32 kMaxMessageLength = 1023;

// The English key of a shown text, else the text itself.
const char* keyOf(const char* shown)
{
    // A text without a key, or with an empty one, stands for itself, so the answer is usable as a
    // name in either case.
    const char* key = CmTranslation::findKey(shown);
    return key && *key ? key : shown;
}

// The translated text with its first "%s" replaced by the argument; the translation is data and never
// a format.
CmCString fillIn(const char* english, const char* argument)
{
    CmCString text(CmTranslation::translate(english));
    const int32 at = text.find("%s");
    // Only the first "%s" is replaced: "Activated: %s" with "Grid" gives "Activated: Grid". A
    // translation without the mark is shown unchanged, and a null argument leaves an empty place.
    if (at >= 0)
        text.replace(at, 2, argument ? argument : "");
    return text;
}

// The text shown after a key command stepped an item to its new value.
CmCString stepMessage(GPreferenceValue* item, const char* description)
{
    // Reads the item's own value, not its edit value, after the step. A check box reports being
    // switched on or off; another kind gives its description, a colon and the value as text.
    UValue* value = item->getValue();
    if (item->getKind() == GPreferenceValue::kCheckBox)
        return fillIn(value->getValue() != 0 ? "Activated: %s" : "Deactivated: %s", description);
    CmCString text(description);
    text.append(": ");
    CmCString shown;
    value->toString(shown);
    text.append(shown);
    return text;
}

void showBriefly(const CmCString& text)
{
    CmCString shown(text, kMaxMessageLength);
    UPopupWindow::showMessage(shown.text(), kMessageMilliseconds);
}

} // namespace

GPreferenceManager::GPreferenceManager()
    : tree(CmRef<GTree>::adopt(new GTree("Preferences", nullptr, GTree::kAdoptData))), configurationsEnabled(false),
      storeMarkedOnly(false), commandsEnabled(false)
{
}

// The handler is withdrawn in the body because the tree member is released only after it; a
// command arriving later would otherwise reach a manager without items.
GPreferenceManager::~GPreferenceManager() { setCommandsEnabled(false); }

GPreferenceManager* GPreferenceManager::getInstance() { return gManager; }

// Takes no reference, so the holder must set null or another manager before releasing this one, or
// the store's callbacks would follow a dangling pointer.
void GPreferenceManager::setInstance(GPreferenceManager* manager) { gManager = manager; }

void GPreferenceManager::preferencesRestorer()
{
    if (gManager)
        gManager->loadAll();
}

void GPreferenceManager::preferencesAutoSaver()
{
    // An item's own file that cannot be written fails the save that ran it, which tells it once.
    if (gManager && !gManager->saveAll())
        FDefaultPool::autoSaverFailed();
}

GPreference* GPreferenceManager::itemOf(GTreeEntry* entry)
{
    return entry ? cmCast<GPreference>(entry->getDataObject()) : nullptr;
}

const char* GPreferenceManager::nameOf(GTreeEntry* entry)
{
    // An item goes by its own name and an entry without data by the entry's name. Data of another
    // class yields null, which findPage skips. The entry itself must not be null.
    if (GPreference* item = itemOf(entry))
        return item->getName();
    return entry->getDataObject() ? nullptr : entry->getName();
}

GTreeEntry* GPreferenceManager::findPage(const char** names, bool create)
{
    // Descends one level per name, so {"Display", "Grid", null} looks for "Display" under the root
    // and then "Grid" under that. Among siblings of equal name the first wins. Without create a
    // missing level makes current null, which ends the loop and is the answer.
    GTreeEntry* current = tree->getRoot();
    for (int32 level = 0; names && names[level] && current; ++level) {
        const char* wanted = names[level];
        GTreeEntry* match = nullptr;
        for (GTreeEntry* sub = current->getFirstSubEntry(); sub && !match; sub = sub->nextSibling()) {
            const char* name = nameOf(sub);
            if (name && std::strcmp(name, wanted) == 0)
                match = sub;
        }
        if (!match && create)
            match = tree->addNamedEntry(current, wanted, -1);
        current = match;
    }
    return current;
}

bool GPreferenceManager::addPreference(GPreference* item, const char** pagePath, const char* title)
{
    if (!item)
        return false;
    // The caller's reference is used up whether this succeeds or fails, so the item must not be
    // touched after a false answer.
    GTreeEntry* page = findPage(pagePath, true);
    GTreeEntry* entry = page ? tree->addObject(page, item, item->getName(), -1) : nullptr;
    if (!entry) {
        item->release();
        return false;
    }
    // Only items added while the switch is on get a command; enabling commands later adds none for
    // items already in the tree. The names are taken before the title below is set.
    if (commandsEnabled)
        if (GPreferenceValue* value = cmCast<GPreferenceValue>(item))
            addKeyCommand(page, value);
    // Clearing the folder flag also matters to storeAttributes, which passes over entries without
    // it and reaches such rows through their page.
    if (item->isPageRow())
        entry->setFlag(GTreeEntry::kFolder, false);
    if (title)
        item->setTitle(title);
    return true;
}

GPreference* GPreferenceManager::findPreference(const char** path)
{
    return itemOf(findPage(path, false));
}

bool GPreferenceManager::collectPreferences(const char** pagePath, CmContainer* out)
{
    GTreeEntry* page = findPage(pagePath, false);
    if (!out)
        return false;
    for (GTreeEntry* sub = page ? page->getFirstSubEntry() : nullptr; sub; sub = sub->nextSibling())
        if (GPreference* item = itemOf(sub))
            out->add(item);
    return out->getCount() > 0;
}

void GPreferenceManager::loadAll()
{
    for (GTreeIterator it(tree, GTreeIterator::kDescend); !it.isDone();)
        if (GPreference* item = itemOf(it.next()))
            item->loadSettings();
}

bool GPreferenceManager::saveAll()
{
    bool written = true;
    for (GTreeIterator it(tree, GTreeIterator::kDescend); !it.isDone();)
        if (GPreference* item = itemOf(it.next()))
            written = item->saveSettings() && written;
    // saveSettings stands before the && so that it runs for the remaining items even after one has
    // failed.
    return written;
}

bool GPreferenceManager::writeSettingsFile(bool runAutoSavers, bool othersWritten)
{
    // The file is written first and othersWritten looked at afterwards, so an earlier failure of
    // the caller does not keep this file from being saved, and two failures still give one alert.
    if (FDefaultPool::instance()->save(runAutoSavers) && othersWritten)
        return true;
    tellSettingsNotWritten();
    return false;
}

void GPreferenceManager::tellSettingsNotWritten() { UAlert::show(kSettingsNotWritten.getText()); }

void GPreferenceManager::storeItem(FAttributes& attributes, GPreference* item)
{
    CmCString path;
    if (item && item->getPagePath(path))
        attributes.storeObject(path.text(), item);
}

bool GPreferenceManager::storeAttributes(FAttributes& attributes)
{
    for (GTreeIterator it(tree, GTreeIterator::kDescend); !it.isDone();) {
        GTreeEntry* entry = it.next();
        if (!storeMarkedOnly) {
            storeItem(attributes, itemOf(entry));
            continue;
        }
        // A marked page stores the items directly on it, not those of its subpages. With "Display"
        // marked and its subpage "Grid" unmarked, the rows of "Display" are stored and those of
        // "Grid" are left out.
        if (!entry->hasFlag(GTreeEntry::kFolder) || !entry->hasFlag(GTreeEntry::kMarked))
            continue;
        if (GPreference* item = itemOf(entry)) {
            storeItem(attributes, item);
            continue;
        }
        for (GTreeEntry* sub = entry->getFirstSubEntry(); sub; sub = sub->nextSibling())
            storeItem(attributes, itemOf(sub));
    }
    return true;
}

bool GPreferenceManager::restoreAttributes(FAttributes& attributes)
{
    for (GTreeIterator it(tree, GTreeIterator::kDescend); !it.isDone();) {
        GPreference* item = itemOf(it.next());
        CmCString path;
        // An item that has no path or no member in the set is not marked as touched. The answer is
        // true even if nothing was restored.
        if (item && item->getPagePath(path) && attributes.restoreObject(path.text(), item))
            item->setTouched(true);
    }
    return true;
}

void GPreferenceManager::addKeyCommand(GTreeEntry* page, GPreferenceValue* item)
{
    if (item->getKind() != GPreferenceValue::kCheckBox && item->getKind() != GPreferenceValue::kOptionMenu)
        return;
    const char* pageName = nameOf(page);
    const char* itemName = item->getName();
    // The command name is built from the English keys, so it stays the same when the user changes
    // the language, while the title follows the shown names. It is also kept in the item, where
    // findCommandItem looks for it.
    CmCString name(keyOf(pageName));
    name.append(" - ");
    name.append(keyOf(itemName));
    item->setCommandName(name.text());
    CmCString title(pageName);
    title.append(" - ");
    title.append(itemName);
    if (GCommandManager* commands = GCommandManager::getInstance())
        commands->addCommand(kCommandCategory, name.text(), title.text());
}

void GPreferenceManager::setCommandsEnabled(bool state)
{
    // An unchanged state returns early, which keeps the handler from being added twice. The
    // command manager should exist before the switch goes on, since repeating the call with the
    // same state does nothing.
    if (state == commandsEnabled)
        return;
    commandsEnabled = state;
    GCommandManager* commands = GCommandManager::getInstance();
    if (!commands)
        return;
    if (state)
        commands->addHandler(this);
    else
        commands->removeHandler(this);
}

GPreferenceValue* GPreferenceManager::findCommandItem(const CmCString& name)
{
    for (GTreeIterator it(tree, GTreeIterator::kDescend); !it.isDone();) {
        GTreeEntry* entry = it.next();
        GPreferenceValue* item = entry ? cmCast<GPreferenceValue>(entry->getDataObject()) : nullptr;
        // A command name holds only the last page's name, so items of equal name on equally named
        // pages share one; the first in tree order is then the one stepped.
        if (item && item->getCommandName() == name)
            return item;
    }
    return nullptr;
}

int32 GPreferenceManager::handleMessage(FMessage& message)
{
    const bool interpret = message.isNamed("Interpret");
    if (!interpret && !message.isNamed("CanInterpret"))
        return 0;
    GAction* action = cmCast<GAction>(message.getObject("Action"));
    if (!action || action->getCategory() != kCommandCategory)
        return 0;
    // The query is answered from the category alone, without looking for the item, and changes
    // nothing.
    if (!interpret)
        return 1;
    const char* description = action->getDescription().text();
    GPreferenceValue* item = findCommandItem(action->getName());
    if (!item) {
        showBriefly(fillIn("Changed: %s", description));
        return 0;
    }
    // A negative result from stepValue shows no message, but the command still counts as handled.
    if (item->stepValue() >= 0)
        showBriefly(stepMessage(item, description));
    return 1;
}

void GPreferenceManager::openEditor(const char* focus)
{
    // The editor does not own the tree, so this reference keeps the manager, and with it the tree,
    // alive while the modal loop runs other code.
    CmRef<GPreferenceManager> hold(this);
    int32 index = -1;
    if (focus && *focus) {
        std::vector<GTreeEntry*> listed;
        // The index must be a position in this same list, because the editor counts the focus in
        // it. Entries that are skipped below therefore still count.
        GPreferenceEditor::collectListed(tree, listed);
        for (size_t i = 0; i < listed.size() && index < 0; ++i) {
            GTreeEntry* entry = listed[i];
            if (itemOf(entry))
                continue;
            // A page with nothing but subpages is passed over even if its path matches. For focus
            // "Display-Grid" the page "Grid" under "Display" is chosen once it holds at least one
            // item directly.
            bool holdsItems = false;
            for (GTreeEntry* sub = entry->getFirstSubEntry(); sub && !holdsItems; sub = sub->nextSibling())
                holdsItems = itemOf(sub) != nullptr;
            CmCString path;
            if (holdsItems && tree->getPath(entry, path, '-', tree->getRoot()) && path.compare(focus, kCaseDefault) == 0)
                index = int32(i);
        }
    }
    auto editor = CmRef<GPreferenceEditor>::adopt(new GPreferenceEditor(tree, index));
    editor->runModal();
}
