// The skin-built key-command editor: the macros: new, delete, steps added, and the trees after a change.
#include "app/keyeditor/GCommandEditController.h"

#include "app/commands/GCommand.h"
#include "app/commands/GCommandCategory.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GMacroCommand.h"
#include "app/keyeditor/GCommandInformer.h"
#include "app/keyeditor/GKeyCommandEditing.h"
#include "app/keyeditor/GMacroCommandInformer.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/treeview/GTreeViewer.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowUpdateLock.h"

namespace key_commands_dialog {

// Used both to look up the category for the tree refresh and to remove a macro, so the two must
// keep the same name.
const char* const kMacroCategory = "Macro";

} // namespace key_commands_dialog

//------------------------------------------------------------------------------------------------------------
// Macros

void GCommandEditController::refreshMacroTrees()
{
    UWindow* window = commandViewer ? commandViewer->getWindow() : nullptr;
    UWindowUpdateLock lock(window);
    // The command tree keeps its selection when the command is still there.
    CmRef<GCommand> selected(getSelectedCommand());
    // This stands before the early return below, so the macro tree is brought up to date even when
    // there is no command tree.
    if (macroInformer && macroInformer->getTree())
        macroInformer->entryChanged(macroInformer->getTree()->getRoot(), true, true);
    GTree* tree = commandInformer ? commandInformer->getTree() : nullptr;
    if (!tree || !manager)
        return;
    GCommandCategory* macros = manager->findCategory(key_commands_dialog::kMacroCategory);
    // Without a category or an entry for it, as when the tree does not know the category yet, the
    // refresh below starts at the root instead.
    GTreeEntry* entry = macros ? tree->getRoot()->findSubEntry(macros) : nullptr;
    commandInformer->entryChanged(entry ? entry : tree->getRoot(), true, true);
    // The reference taken above keeps the command alive through the refresh. It is selected again
    // only when the selection really moved.
    if (selected && getSelectedCommand() != selected.get())
        selectCommand(selected);
}

bool GCommandEditController::selectMacroEntry(GTreeEntry* entry)
{
    // Null is accepted so that callers can pass the result of a search straight in and take false
    // as "nothing selected".
    if (!entry || !macroViewer)
        return false;
    macroViewer->showEntryRow(entry, false, true);
    return true;
}

bool GCommandEditController::newMacro()
{
    GMacroCommand* macro = manager ? makeNewMacro(*manager) : nullptr;
    if (!macro)
        return false;
    changed = true;
    refreshMacroTrees();
    GTree* tree = macroInformer ? macroInformer->getTree() : nullptr;
    // The entry can be looked up only after the refresh, which tells the tree about the new macro.
    GTreeEntry* entry = tree ? subEntryOf(tree, tree->getRoot(), macro) : nullptr;
    // Renaming needs a selected row. Without a macro view the macro still exists, so the method
    // returns true either way.
    if (selectMacroEntry(entry))
        macroViewer->startEntryRename(entry);
    return true;
}

bool GCommandEditController::deleteMacro()
{
    GTreeEntry* entry = macroViewer ? macroViewer->getCurrentEntry() : nullptr;
    GTreeEntry* parent = entry ? entry->getParentEntry() : nullptr;
    if (!entry || !parent || !manager)
        return false;
    // Both references keep the entry and its object valid while the removal below takes them out
    // of the tree and the manager.
    CmRef<GTreeEntry> held(entry);
    CmRef<CmObject> data(entry->getDataObject());
    // The selection goes to the next sibling, else the previous one, else the parent, and it moves
    // before the entry disappears.
    GTreeEntry* neighbour = entry->nextSibling() ? entry->nextSibling() : entry->previousSibling();
    selectMacroEntry(neighbour ? neighbour : parent);
    // The parent decides what is deleted: under a macro the entry is one of its steps, otherwise
    // it should be a macro itself.
    if (GMacroCommand* macro = cmCast<GMacroCommand>(parent->getDataObject())) {
        // A step: the one at the entry's place goes, others of the same command stay.
        int32 index = 0;
        // Counts the siblings in front of the entry: for the third step the loop passes two
        // entries and index becomes 2.
        for (GTreeEntry* e = parent->getFirstSubEntry(); e && e != entry; e = e->nextSibling())
            ++index;
        if (!macro->removeCommandAt(index))
            return false;
        changed = true;
        macroInformer->entryChanged(parent, true, true);
        return true;
    }
    GMacroCommand* macro = cmCast<GMacroCommand>(data.get());
    if (!macro)
        return false;
    const CmCString name(macro->getName());
    manager->removeCommand(key_commands_dialog::kMacroCategory, name.text());
    changed = true;
    refreshMacroTrees();
    // The trees were rebuilt, so the first macro is selected rather than the neighbour from
    // before. With no macros left the null entry is ignored.
    if (GTree* tree = macroInformer->getTree())
        selectMacroEntry(tree->getRoot()->getFirstSubEntry());
    return true;
}

bool GCommandEditController::addToMacro()
{
    GTreeEntry* entry = macroViewer ? macroViewer->getCurrentEntry() : nullptr;
    GTreeEntry* parent = entry ? entry->getParentEntry() : nullptr;
    if (!entry || !parent || !manager)
        return false;
    GTreeEntry* macroEntry = entry;
    // -1 stands for appending, which applies when a macro itself is selected and not one of its
    // steps.
    int32 insertAt = -1;
    if (cmCast<GMacroCommand>(parent->getDataObject())) {
        // A step: the new one goes right behind it.
        macroEntry = parent;
        // Starting at 1 gives the place behind the selected step: with the step at index 2
        // selected, two entries are passed and insertAt becomes 3.
        insertAt = 1;
        for (GTreeEntry* e = parent->getFirstSubEntry(); e && e != entry; e = e->nextSibling())
            ++insertAt;
    }
    CmRef<GMacroCommand> macro(cmCast<GMacroCommand>(macroEntry->getDataObject()));
    CmRef<GCommand> step(getSelectedCommand());
    // The macro itself is refused with the message too.
    if (!macro || !step || !acceptsMacroStep(macro, step))
        return false;
    const bool added = insertAt < 0 ? macro->appendCommand(step) : macro->insertCommandAt(insertAt, step);
    if (!added)
        return false;
    changed = true;
    // Read before the change notice, so that it tells how the entry stood before the step was
    // added.
    const bool wasExpanded = macroEntry->isExpanded();
    macroInformer->entryChanged(macroEntry, true, true);
    GTree* tree = macroInformer->getTree();
    // Only an append can meet a closed macro; for an insertion a step inside it was the current
    // entry.
    if (insertAt < 0 && !wasExpanded && tree)
        tree->setExpanded(macroEntry, true);
    tree->fillSubEntries(macroEntry);
    // The step count already includes the new step, so an append that makes four steps selects
    // index 3.
    selectMacroEntry(macroEntry->getSubEntryAt(insertAt < 0 ? macro->getStepCount() - 1 : insertAt));
    return true;
}
