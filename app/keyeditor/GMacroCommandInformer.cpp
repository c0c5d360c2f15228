/*
 * Answers a tree's questions about its entries: their text, columns, children and renaming. The
 * command manager itself is the data object of the "Macros" root, and the answers depend on
 * whether the object passed is null, the manager, a macro or another command. Children are read
 * from the manager's category or from the macro at each call, so no list is kept here that could
 * go stale. An accepted rename runs through renameMacro first, then reaches the controller, then
 * goes out as the manager's deferred signal.
 */
#include "app/keyeditor/GMacroCommandInformer.h"

#include "app/commands/GCommandCategory.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GMacroCommand.h"
#include "app/keyeditor/GKeyCommandEditing.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/containers/CmContainer.h"
#include "edit/trees/GTreeEntry.h"
#include "ui/views/tables/UColumnList.h"

namespace macro_command_informer {

const char* const kMacroCategory = "Macro";
const int32 kColumnWidth = 150;

// The text of the step named last: each call overwrites it.
CmCString& stepTextBuffer()
{
    static CmCString text;
    return text;
}

} // namespace macro_command_informer

GMacroCommandInformer::GMacroCommandInformer(GCommandManager* manager, GTree* tree, CmObject* controller)
    : GTreeInformer(tree, kNoDrag), manager(manager), controller(controller)
{
}

GMacroCommandInformer::GMacroCommandInformer(const GMacroCommandInformer& other)
    : GTreeInformer(other), manager(other.manager), controller(other.controller)
{
}

GMacroCommandInformer::~GMacroCommandInformer() {}

const char* GMacroCommandInformer::getEntryName(CmObject* object)
{
    if (!object)
        return nullptr;
    if (object == manager)
        return CmTranslation::translate("Macros");
    // Macros are tested before plain commands because a macro is a GCommand too: the later cast
    // would also match it and put the category in front of its title.
    if (GMacroCommand* macro = cmCast<GMacroCommand>(object))
        return macro->getTitle().text();
    GCommand* step = cmCast<GCommand>(object);
    if (!step || !manager)
        return nullptr;
    // The caller gets a bare pointer, so the text must outlive this call; it holds until the next
    // step is named.
    CmCString& text = macro_command_informer::stepTextBuffer();
    text = macroStepText(*manager, *step);
    return text.text();
}

bool GMacroCommandInformer::renameEntry(GTreeEntry* entry, const char* newName)
{
    CmRef<GMacroCommand> macro(entry ? cmCast<GMacroCommand>(entry->getDataObject()) : nullptr);
    GTreeEntry* parent = entry ? entry->getParentEntry() : nullptr;
    // A macro that stands as a step keeps its name there.
    if (!macro || !manager || !parent || parent->getDataObject() != manager)
        return false;
    if (!renameMacro(*manager, *macro, newName))
        return false;
    if (controller) {
        // The reference keeps the controller alive while its own update runs.
        CmRef<CmObject> told(controller);
        told->update(macro.get(), 1);
    }
    manager->deferSignal(1);
    return true;
}

int32 GMacroCommandInformer::getIcon(CmObject*, int32, UBitmap*&) { return kNoIcon; }

bool GMacroCommandInformer::setupColumns(CmObject* object, UColumnList* columns, int32)
{
    if (object || !columns)
        return false;
    columns->removeAllColumns();
    columns->addColumn(macro_command_informer::kColumnWidth, "Macros");
    return true;
}

bool GMacroCommandInformer::hasSubEntries(CmObject* object, GTreeEntry* parent)
{
    if (!object)
        return false;
    if (object == manager)
        return true;
    // A macro opens only right under the manager, or when no parent is given. Macros nested as
    // steps therefore end the tree there.
    return object->isTypeOf("GMacroCommand") && (!parent || parent->getDataObject() == manager);
}

bool GMacroCommandInformer::fillSubEntries(CmObject* object, CmContainer& list, uint8*)
{
    if (!object || !manager)
        return false;
    if (object == manager) {
        GCommandCategory* macros = manager->findCategory(macro_command_informer::kMacroCategory);
        for (int32 i = 0; macros && i < macros->getCommandCount(); ++i)
            if (GCommand* macro = macros->getCommandAt(i)) {
                // The reference is taken on behalf of the list that receives the command.
                macro->incRef();
                list.add(macro);
            }
        // True even when the category does not exist: the root is then simply empty.
        return true;
    }
    if (GMacroCommand* macro = cmCast<GMacroCommand>(object)) {
        for (int32 i = 0; i < macro->getStepCount(); ++i)
            if (GCommand* step = macro->getStepAt(i)) {
                step->incRef();
                list.add(step);
            }
        return true;
    }
    return false;
}

// Looks at the object alone, so a macro standing as a step passes here; renameEntry, which knows
// the parent, turns it down.
bool GMacroCommandInformer::canRename(CmObject* object) { return object && object->isTypeOf("GMacroCommand"); }
