// The command manager's stored form: the object "KeyCommands" of the settings file "Key Commands", of
// key-command files and of alternate key sets ("Categories" with each command's key texts, then
// "Macros"), and the older binary form of "Key Commands.bin" beside the program, read once when the
// settings file is missing.
#include "app/commands/GCommand.h"
#include "app/commands/GCommandCategory.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GKeyCommand.h"
#include "app/commands/GMacroCommand.h"
#include "app/commands/GMacroRunBound.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmIterator.h"
#include "core/containers/CmNameIndex.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FBinaryArchive.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FSettingsFile.h"
#include "persistence/streams/FStream.h"
#include "platform/UAlert.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "platform/startup/FInitializer.h"
#include "ui/platform/input/UController.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace gcommandstorage {

// Saving and restoring both use this file name and the root name below. Changing either one alone
// means that key commands stored earlier are no longer found.
const char* const kStoredFile = "Key Commands";
const char* const kStoredRoot = "KeyCommands";
const char* const kOlderFile = "Key Commands.bin";
const UTranslatableText kUnreadableRecord = {"Could not read keycommands"};
const UTranslatableText kTooManyFired = {
    "A macro in these key commands would fire more than %d commands: they were not read."};

// The settings callbacks are registered once, when the initializers run.
bool installCallbacks() { return GCommandManager::installSettingsCallbacks(); }
FInitializer gSettingsHook(&installCallbacks, "GCommandManager");

// A text member of the entry, or null.
bool textOf(FAttributes& entry, const char* name, CmCString& out) { return entry.getString(name, out); }

// The key texts of a command entry: "Key" as one text, or each text of the "Key" list (bounded).
std::vector<std::string> keyTextsOf(FAttributes& entry)
{
    std::vector<std::string> texts;
    CmCString text;
    // storeEntry writes a single key as plain text and several as a list, so the plain form is
    // tried first and ends the search.
    if (entry.getString("Key", text)) {
        texts.push_back(text.text());
        return texts;
    }
    // The list keeps its own reading position. It is set back before the walk so that the first
    // key is not missed, and afterwards so that the next reader starts at the front again. Texts
    // beyond kMaxStoredKeys are not read.
    entry.resetList("Key");
    while (int32(texts.size()) < GCommandManager::kMaxStoredKeys && entry.getStringListItem("Key", text))
        texts.push_back(text.text());
    entry.resetList("Key");
    return texts;
}

// The program's folder path of the older file; null without a program folder.
std::unique_ptr<FNPath> legacyPath()
{
    // The path is built anew for each call and belongs to the caller; the module folder is only
    // borrowed.
    const FNPath* folder = UController::getModuleFolder();
    if (!folder)
        return nullptr;
    return std::unique_ptr<FNPath>(new FNPath(kOlderFile, *folder, FPath::kFile));
}

// The entries of a sub-attribute list, each with a reference for the caller, at most `limit`.
std::vector<CmRef<FAttributes>> entriesOf(FAttributes& attributes, const char* name, int32 limit)
{
    // The entries are gathered before the caller works on them, so the list's reading position is
    // not left in the middle while other code reads the same attributes. The restore depends on
    // this, as "Macros" is read once for the run bound and again for the macros themselves.
    std::vector<CmRef<FAttributes>> entries;
    attributes.resetList(name);
    // Stops at the limit or at the end of the list, whichever comes first; further entries are
    // dropped without a word, which is why storedFormFits tests the counts on the way out.
    while (int32(entries.size()) < limit)
        if (FAttributes* entry = attributes.getNextSubAttributes(name))
            entries.push_back(CmRef<FAttributes>::adopt(entry));
        else
            break;
    attributes.resetList(name);
    return entries;
}

} // namespace gcommandstorage

using namespace gcommandstorage;

//------------------------------------------------------------------------------------------------------------
// Attribute form
//------------------------------------------------------------------------------------------------------------

void GCommand::storeEntry(GCommandManager& manager, FAttributes& attributes) const
{
    // The name is written even for a command without keys. Such an entry has a meaning on reading:
    // restoreKeyBindings takes away the command's keys and finds none to put in their place.
    attributes.setString("Name", name, true);
    CmArray bindings(0, 4);
    if (!manager.getKeyCommands(category.text(), name.text(), bindings))
        return;
    for (int32 i = 0; i < bindings.getCount(); ++i) {
        CmCString text;
        // The second argument matches the one given to fromString in restoreKeyBindings; the two
        // must agree for a stored text to be read back as the same key.
        static_cast<GKeyCommand*>(bindings.at(i))->getKey().toString(text, false);
        // One binding gives a plain "Key" text, two or more a "Key" list and no plain text.
        // keyTextsOf reads both forms.
        if (bindings.getCount() == 1)
            attributes.setString("Key", text, true);
        else
            attributes.addToStringList("Key", text.text(), true);
    }
}

// Fills in the whole stored form and then answers whether reading it back would take all of it.
// The attributes are filled even when the answer is false, so the answer must be looked at before
// they are used.
bool GCommandManager::storeAttributes(FAttributes& attributes)
{
    for (CmArrayIterator groups(&categories); !groups.done(); groups.next()) {
        GCommandCategory* category = static_cast<GCommandCategory*>(groups.current());
        FAttributes* entry = new FAttributes();
        entry->setString("Name", category->getName(), true);
        for (int32 i = 0; i < category->getCommandCount(); ++i) {
            FAttributes* command = new FAttributes();
            category->getCommandAt(i)->storeEntry(*this, *command);
            entry->addSubAttributes("Commands", command);
        }
        attributes.addSubAttributes("Categories", entry);
    }
    // With macros to store, storeMacroList has already tested the form; the second test counts
    // where storeMacros answers true without writing anything, as it does without macro support.
    return storeMacros(attributes) && storedFormFits(attributes);
}

// Holds the form against the same limits the reading side uses. Reading stops at a limit without
// complaint, so a form with one entry too many would lose that entry at the next start.
bool GCommandManager::storedFormFits(FAttributes& attributes)
{
    // The counts are tested before entriesOf is used with the same limit, as its result never
    // exceeds the limit and so could not show that there were more.
    if (attributes.getListCount("Categories") > kMaxStoredEntries || attributes.getListCount("Macros") > kMaxStoredEntries)
        return false;
    for (CmRef<FAttributes>& group : entriesOf(attributes, "Categories", kMaxStoredEntries)) {
        if (group->getListCount("Commands") > kMaxStoredEntries)
            return false;
        for (CmRef<FAttributes>& entry : entriesOf(*group, "Commands", kMaxStoredEntries))
            if (entry->getListCount("Key") > kMaxStoredKeys)
                return false;
    }
    for (CmRef<FAttributes>& entry : entriesOf(attributes, "Macros", kMaxStoredEntries))
        if (entry->getListCount("Commands") > kMaxStoredSteps)
            return false;
    return true;
}

bool GCommandManager::storeMacros(FAttributes& attributes)
{
    // No macro support or no "Macro" category means that there is nothing to write, which counts
    // as success.
    GCommandCategory* macros = hasMacroSupport() ? findCategory("Macro") : nullptr;
    if (!macros)
        return true;
    CmArray list(0, 10);
    for (int32 i = 0; i < macros->getCommandCount(); ++i)
        list.add(macros->getCommandAt(i));
    const bool fits = storeMacroList(attributes, list);
    list.removeAll();
    return fits;
}

// Takes any container, so a chosen set of macros can be stored as well as the whole category.
// Objects that are no macros and macros without a name are left out, since a macro is found again
// by its name alone.
bool GCommandManager::storeMacroList(FAttributes& attributes, const CmContainer& macros)
{
    if (!hasMacroSupport())
        return true;
    // The iterator is made for this call and owned here.
    std::unique_ptr<CmIterator> it(macros.newIterator());
    for (; !it->done(); it->next()) {
        GMacroCommand* macro = cmCast<GMacroCommand>(it->current());
        if (!macro || macro->getName().isEmpty())
            continue;
        FAttributes* entry = new FAttributes();
        entry->setString("Name", macro->getName(), true);
        for (int32 i = 0; i < macro->getStepCount(); ++i) {
            // A step is stored as its category and name, not by content. A macro inside a macro is
            // therefore just the pair "Macro" and its name, and is resolved against the registered
            // commands on reading.
            GCommand* step = macro->getStepAt(i);
            FAttributes* stepEntry = new FAttributes();
            stepEntry->setString("Category", step->getCategory(), true);
            stepEntry->setString("Name", step->getName(), true);
            entry->addSubAttributes("Commands", stepEntry);
        }
        attributes.addSubAttributes("Macros", entry);
    }
    return storedFormFits(attributes);
}

// The order matters. The run bound is tested before anything is changed, so a refusal leaves
// macros and keys as they were. Macros come before key bindings, because a binding to a macro
// needs the macro registered. The menus are refreshed once both are in place.
bool GCommandManager::restoreAttributes(FAttributes& attributes)
{
    if (hasMacroSupport() && !storedMacrosKeepRunBound(attributes)) {
        CmCString message;
        // The cast gives the variable argument the type that %d expects.
        message.format(kTooManyFired.getText(), int(GMacroRunBound::kMaxFiredCommands));
        UAlert::show(message.text());
        return false;
    }
    if (hasMacroSupport())
        restoreMacros(attributes);
    restoreKeyBindings(attributes);
    refreshMacroMenus();
    refreshMenuKeys();
    deferSignal(1);
    return true;
}

// Works in three passes: pick or make a macro for each name, bring them all into the category,
// then resolve the steps. Steps come last so that a macro can list one that stands later in the
// file: if A lists B and B follows A, B is already registered when A's step is looked up.
// Registered macros that the file does not name keep their steps.
void GCommandManager::restoreMacros(FAttributes& attributes)
{
    // The macro for each named entry, beside its entry: a registered macro of that name takes the stored
    // steps in place, so that the macros listing it, its menu items and its command values keep it.
    struct Restored
    {
        CmRef<GMacroCommand> macro;
        CmRef<FAttributes> entry;
        bool registered;
    };
    // Kept in the order of first appearance, which is also the order in which new macros are added
    // to the category.
    std::vector<Restored> made;
    // The places in `made` by name, ASCII letters folded; the names are compared in the default mode.
    std::unordered_map<std::string, std::vector<size_t>> madeByName;
    GCommandCategory* category = findCategory("Macro");
    for (CmRef<FAttributes>& entry : entriesOf(attributes, "Macros", kMaxStoredEntries)) {
        CmCString name;
        if (!textOf(*entry, "Name", name))
            continue;
        // A name the file repeats stands for one macro: the last entry gives its steps.
        bool repeated = false;
        // The folded key only narrows the search: "Open" and "open" share one list of places, and
        // the comparison below decides whether they are the same macro.
        std::vector<size_t>& sameKey = madeByName[CmNameIndex::keyOf(name.text())];
        for (size_t at : sameKey)
            if (made[at].macro->getName() == name.text()) {
                // Only the entry is exchanged; the macro picked at the first appearance stays, so
                // no second one is made under that name.
                made[at].entry = entry;
                repeated = true;
            }
        if (repeated)
            continue;
        sameKey.push_back(made.size());
        // Null both when the name is free and when it belongs to a command that is no macro; the
        // second case is cleared up in the next pass.
        GMacroCommand* existing = category ? cmCast<GMacroCommand>(category->findCommand(name.text())) : nullptr;
        if (existing)
            made.push_back({CmRef<GMacroCommand>(existing), entry, true});
        else
            made.push_back({CmRef<GMacroCommand>::adopt(
                                new GMacroCommand(name.text(), static_cast<const char*>(nullptr))),
                            entry, false});
    }
    // Without a named macro in the file, no category is created and registered macros stay as they
    // are.
    if (made.empty())
        return;

    if (!category) {
        addCategory("Macro");
        category = findCategory("Macro");
    }
    for (Restored& restored : made) {
        if (restored.registered) {
            // Emptied before steps are read, so the stored steps replace the old ones rather than
            // following them. A stored macro without steps ends up empty.
            restored.macro->removeAllSteps();
            continue;
        }
        // A command of that name that is no macro is replaced; its bindings (by name) stay for the macro.
        while (GCommand* old = category->findCommand(restored.macro->getName().text())) {
            retireCommand(old);
            category->removeCommand(old);
        }
        // The category needs a reference of its own, as the one held in `made` is given back when
        // this method ends.
        restored.macro->incRef();
        category->addCommand(restored.macro.get());
    }
    // Unregistered steps are left out here, steps that would close a circle of macros when appended.
    std::vector<GMacroCommand::RestoredStep> steps;
    for (Restored& restored : made) {
        GMacroCommand* macro = restored.macro.get();
        for (CmRef<FAttributes>& step : entriesOf(*restored.entry, "Commands", kMaxStoredSteps)) {
            CmCString stepCategory;
            CmCString stepName;
            if (!textOf(*step, "Category", stepCategory) || !textOf(*step, "Name", stepName))
                continue;
            // The same test as in storedMacrosKeepRunBound; if the two differed, the bound would
            // be worked out for other steps than those restored.
            if (!GCommand::canBeMacroStep(stepCategory.text(), stepName.text()))
                continue;
            // The lookup sees the macros added above as well as plain commands. A pair that is not
            // registered now adds no step.
            if (GCommand* command = findCommand(stepCategory.text(), stepName.text()))
                steps.push_back({macro, command});
        }
    }
    // All steps go in with one call, grouped by macro and in stored order within each, once every
    // macro stands ready.
    GMacroCommand::appendRestoredSteps(steps);
}

// Works out the macros as they would stand after the restore, without changing any: stored ones
// with their stored steps, the remaining registered ones with their present steps. Each macro
// becomes a node of the bound, and each step either a link to another node or one plain step.
bool GCommandManager::storedMacrosKeepRunBound(FAttributes& attributes) const
{
    // The stored macros (the last entry of a name) in place of the registered ones of their names.
    std::map<std::string, CmRef<FAttributes>> stored;
    for (CmRef<FAttributes>& entry : entriesOf(attributes, "Macros", kMaxStoredEntries)) {
        CmCString name;
        if (textOf(*entry, "Name", name))
            stored[name.text()] = entry;
    }
    // With nothing stored, the restore leaves the registered macros alone, so there is nothing new
    // to test.
    if (stored.empty())
        return true;
    GMacroRunBound bound;
    std::map<std::string, int32> nodes;
    auto nodeOf = [&bound, &nodes](const std::string& name) {
        // A name gets its node the first time it is asked for and the same node afterwards, so the
        // steps of one macro are not spread over several nodes.
        auto found = nodes.find(name);
        return found != nodes.end() ? found->second : (nodes[name] = bound.addNode());
    };
    std::vector<GMacroCommand*> registered;
    if (GCommandCategory* category = findCategory("Macro"))
        for (int32 i = 0; i < category->getCommandCount(); ++i)
            if (GMacroCommand* macro = cmCast<GMacroCommand>(category->getCommandAt(i)))
                if (!stored.count(macro->getName().text())) {
                    // Macros the file does not replace are counted too, since one of them may list
                    // a macro whose stored steps are longer than its present ones.
                    registered.push_back(macro);
                    nodeOf(macro->getName().text());
                }
    // Every stored macro needs its node before steps are read, as the steps below are sorted by
    // whether their name has one. Otherwise A listing a new macro B would be read while B was
    // still unknown, and the step would be left out.
    for (auto& entry : stored)
        nodeOf(entry.first);
    for (auto& entry : stored) {
        const int32 node = nodeOf(entry.first);
        for (CmRef<FAttributes>& step : entriesOf(*entry.second, "Commands", kMaxStoredSteps)) {
            CmCString stepCategory;
            CmCString stepName;
            if (!textOf(*step, "Category", stepCategory) || !textOf(*step, "Name", stepName) ||
                !GCommand::canBeMacroStep(stepCategory.text(), stepName.text()))
                continue;
            // If B lists A twice and one plain command, its node gets two inner steps to A and one
            // plain step. A pair that is neither a known macro nor a registered command adds
            // nothing, as restoreMacros drops it too.
            if (stepCategory == "Macro" && nodes.count(stepName.text()))
                bound.addInnerStep(node, nodeOf(stepName.text()));
            else if (findCommand(stepCategory.text(), stepName.text()))
                bound.addPlainSteps(node, 1);
        }
    }
    for (GMacroCommand* macro : registered) {
        const int32 node = nodeOf(macro->getName().text());
        for (int32 i = 0; i < macro->getStepCount(); ++i) {
            GMacroCommand* inner = cmCast<GMacroCommand>(macro->getStepAt(i));
            // An inner macro without a node here is counted as a single plain step.
            if (inner && nodes.count(inner->getName().text()))
                bound.addInnerStep(node, nodeOf(inner->getName().text()));
            else
                bound.addPlainSteps(node, 1);
        }
    }
    return bound.holds();
}

// The stored keys replace the present ones command by command. A command the file does not mention
// keeps its keys, except those the file gives to another command.
void GCommandManager::restoreKeyBindings(FAttributes& attributes)
{
    // Read once, before the loop, because the loop itself appends pending key commands. Asked anew
    // for each key, the answer would turn false after the first one and the rest would be lost.
    const bool noPending = pendingKeyCommands.isEmpty();
    for (CmRef<FAttributes>& group : entriesOf(attributes, "Categories", kMaxStoredEntries)) {
        CmCString category;
        if (!textOf(*group, "Name", category))
            return;
        // Without macro support the macros are not restored, so their keys are passed over instead
        // of being treated as those of unknown commands.
        if (!hasMacroSupport() && category == "Macro")
            continue;
        for (CmRef<FAttributes>& entry : entriesOf(*group, "Commands", kMaxStoredEntries)) {
            CmCString name;
            if (!textOf(*entry, "Name", name))
                return;
            GCommand* command = findCommand(category.text(), name.text());
            // All old keys go before the stored ones are put in, so an entry without keys leaves
            // the command unbound.
            if (command)
                removeKeyCommandsOf(category.text(), name.text());
            for (const std::string& text : keyTextsOf(*entry)) {
                UKeyCode key;
                key.fromString(text.c_str(), false);
                // A text that yields no key is skipped; the other keys of the entry are still
                // read.
                if (key.isEmpty())
                    continue;
                // Frees the key first, so that it does not stay with another command. When two
                // entries name the same key, the later one in the file therefore gets it.
                removeKeyCommand(key);
                // A key whose command is not registered is kept aside by its names, but only if no
                // key commands were pending before this restore began.
                if (command)
                    insertKeyCommand(new GKeyCommand(category.text(), name.text(), key));
                else if (noPending)
                    appendPendingKeyCommand(new GKeyCommand(category.text(), name.text(), key));
            }
        }
    }
}

//------------------------------------------------------------------------------------------------------------
// Binary form
//------------------------------------------------------------------------------------------------------------

bool GCommandManager::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    int32 count = 0;
    if (!stream->readInt32(&count)) {
        UAlert::show(kUnreadableRecord.getText());
        return false;
    }
    // Every record is read before any is applied: a file that does not read whole changes nothing. Each
    // record takes bytes of the stream, so the count is bounded by what the file holds.
    std::vector<CmRef<GKeyCommand>> records;
    // A count of zero or below reads no records, and the present bindings stay.
    for (int32 i = 0; i < count; ++i) {
        auto record = CmRef<GKeyCommand>::adopt(new GKeyCommand());
        if (!record->load(archive)) {
            UAlert::show(kUnreadableRecord.getText());
            return false;
        }
        records.push_back(std::move(record));
    }
    for (CmRef<GKeyCommand>& record : records) {
        const char* category = record->getCategory().text();
        const char* name = record->getName().text();
        // A record without a key is how save marks a command that has none; here it clears the
        // command's keys. For a command that is not registered, such a record has no effect.
        const bool withKey = !record->getKey().isEmpty();
        if (findCommand(category, name)) {
            if (withKey) {
                // Only this key is taken from its present holder; the command's other keys stay.
                // Several records of one command thus add up to several keys.
                removeKeyCommand(record->getKey());
                // detach hands the record's reference over, so the vector does not release a
                // binding that is now in use.
                insertKeyCommand(record.detach());
            } else {
                removeKeyCommandsOf(category, name);
            }
        } else if (withKey) {
            appendPendingKeyCommand(record.detach());
        }
    }
    // The first key of each command, shown in its menu items in one walk.
    std::unordered_map<GCommand*, UKeyCode> shownKeys;
    for (int32 i = 0; i < keyCommands.getCount(); ++i) {
        GKeyCommand* binding = getKeyCommandAt(i);
        // Bindings that compare equal stand side by side, and only the first of such a run is
        // taken: with keys K1 and K2 for one command, K1 is shown. Without the skip, K2 would
        // overwrite it in the map.
        if (i > 0 && getKeyCommandAt(i - 1)->isEqual(binding))
            continue;
        if (GCommand* command = findCommand(binding->getCategory().text(), binding->getName().text()))
            shownKeys[command] = binding->getKey();
    }
    updateMenuKeys(shownKeys);
    return archive.getStatus() == 0;
}

// Writes a count followed by that many records, the form load reads. Bindings of registered
// commands come first, then a record with an empty key for each command without one.
bool GCommandManager::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    std::vector<GKeyCommand*> bound;
    // A binding whose command is not registered is left out here.
    for (int32 i = 0; i < keyCommands.getCount(); ++i)
        if (findCommand(getKeyCommandAt(i)->getCategory().text(), getKeyCommandAt(i)->getName().text()))
            bound.push_back(getKeyCommandAt(i));
    std::vector<CmRef<GKeyCommand>> unbound;
    for (CmArrayIterator groups(&categories); !groups.done(); groups.next()) {
        GCommandCategory* category = static_cast<GCommandCategory*>(groups.current());
        for (int32 i = 0; i < category->getCommandCount(); ++i) {
            const char* name = category->getCommandAt(i)->getName().text();
            // These records exist only for the writing and are released with the vector. They let
            // load tell a command without keys from one that the file does not mention.
            if (!firstKeyCommandOf(category->getName().text(), name))
                unbound.push_back(
                    CmRef<GKeyCommand>::adopt(new GKeyCommand(category->getName().text(), name, UKeyCode())));
        }
    }
    // The count stands ahead of the records, which is why both lists are gathered before anything
    // is written. Three bindings and two commands without keys give a count of 5.
    stream->writeInt32(int32(bound.size() + unbound.size()));
    for (GKeyCommand* binding : bound)
        binding->save(archive);
    for (CmRef<GKeyCommand>& record : unbound)
        record->save(archive);
    return archive.getStatus() == 0;
}

//------------------------------------------------------------------------------------------------------------
// The settings file
//------------------------------------------------------------------------------------------------------------

bool GCommandManager::saveKeyCommands() { return saveObjectToFile(kStoredFile, kStoredRoot, this, false); }

// Called by the settings pool. The older binary file is tried only when the settings file does not
// load; a settings file that loads but is refused by the manager does not lead on to it.
void GCommandManager::restoreKeyCommands()
{
    GCommandManager* manager = getInstance();
    // A manager without this flag neither reads nor writes the key commands; storeKeyCommands
    // tests the same flag.
    if (!manager || !(manager->flags & kStoreKeyCommands))
        return;
    auto stored = cmNew<FAttributes>();
    if (loadAttributesFromFile(kStoredFile, kStoredRoot, stored)) {
        // Key commands the manager refuses whole are kept aside: no save of this run writes over them.
        CmCString keptName;
        if (!manager->restoreAttributes(*stored))
            keepSettingsFileAside(kStoredFile, keptName);
        return;
    }
    std::unique_ptr<FNPath> path = legacyPath();
    FNFileSystem* files = FNFileSystem::instance();
    // No program folder or no older file is the plain case of a first start: the manager keeps the
    // bindings it has.
    if (!path || !files->exists(path.get()))
        return;
    FStream* stream = files->openStream(path.get(), kStreamRead, nullptr);
    if (!stream)
        return;
    // A file that does not read changes nothing and is left as it is, the person's bytes (the load told
    // the person): once this run has saved the key commands, the settings file is read instead of it.
    {
        // The block ends the archive before the stream it reads from is closed.
        FBinaryArchive archive(stream, false);
        (void)manager->load(archive);
    }
    files->closeStream(stream);
}

// Called by the settings pool for saving. The conditions run from left to right, so nothing is
// saved without a manager or its flag, and a failure is reported only when a save was really
// tried.
void GCommandManager::storeKeyCommands()
{
    GCommandManager* manager = getInstance();
    if (manager && (manager->flags & kStoreKeyCommands) && !manager->saveKeyCommands())
        FDefaultPool::autoSaverFailed();
}

bool GCommandManager::installSettingsCallbacks()
{
    // Both callbacks are static and look the manager up when they are called, so they can be
    // registered before there is one.
    FDefaultPool::addRestorer(&GCommandManager::restoreKeyCommands);
    FDefaultPool::addAutoSaver(&GCommandManager::storeKeyCommands);
    return true;
}
