// The skin-built key-command editor: what it stores and reads: key-command files, alternate key sets and
// key-command presets.
#include "app/keyeditor/GCommandEditController.h"

#include "app/commands/GAlternateKeySets.h"
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GKeyCommandFiles.h"
#include "app/keyeditor/GCommandInformer.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/containers/CmArray.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeIterator.h"
#include "persistence/attributes/FAttributes.h"
#include "platform/UAlert.h"
#include "ui/platform/dialogs/UCommonDialog.h"
#include "ui/views/tables/UStringList.h"

//------------------------------------------------------------------------------------------------------------
// Import and what is stored

bool GCommandEditController::importKeyFile()
{
    if (!manager || !importKeyCommands(*manager))
        return false;
    // The import changed the manager directly, so what the editor shows has to be read again.
    refresh(true);
    return true;
}

bool GCommandEditController::collectKeyCommands(FAttributes& attributes)
{
    if (!manager)
        return false;
    GTree* tree = commandInformer ? commandInformer->getTree() : nullptr;
    // Null is passed when there is no store column to mark commands in, so no choice of commands
    // limits the collection.
    if (!tree || commandInformer->hasOption(GCommandInformer::kNoStoreColumn))
        return GAlternateKeySets::collectKeyCommands(*manager, attributes, nullptr);
    CmArray marked(0, 16);
    // The loop has no step of its own because next() both returns the entry and moves on.
    for (GTreeIterator it(tree, GTreeIterator::kAll); !it.isDone();) {
        GTreeEntry* entry = it.next();
        // The cast drops marked entries that are not commands, such as categories. If nothing is
        // marked, an empty array is passed on, which is not the same as the null above.
        if (entry->hasFlag(GTreeEntry::kMarked))
            if (GCommand* command = cmCast<GCommand>(entry->getDataObject()))
                marked.add(command);
    }
    return GAlternateKeySets::collectKeyCommands(*manager, attributes, &marked);
}

//------------------------------------------------------------------------------------------------------------
// Alternate key sets

void GCommandEditController::refreshAlternateSetList()
{
    // Rows are appended in the order of the sets, so row i of the list is set i. Deleting and
    // loading rely on this and pass the selected row on as the set's index.
    if (!setList)
        return;
    sets->refresh();
    setList->removeAll();
    for (int32 i = 0; i < sets->getCount(); ++i)
        setList->appendString(sets->getName(i).text());
}

namespace key_command_sets {
// Each text is used as a format with the set's name as its one argument, so a changed text must
// keep exactly one %s.
const UTranslatableText kNotStored = {"The key command set \"%s\" could not be stored."};
const UTranslatableText kNotLoaded = {"The key command set \"%s\" could not be loaded."};
} // namespace key_command_sets

bool GCommandEditController::storeAlternateSet()
{
    CmCString name;
    // When no name is given the method ends without a message, because nothing has failed.
    if (!UCommonDialog::askText(CmTranslation::translate("Name"), CmTranslation::translate("Name"), "", name, nullptr,
                                getWizard()))
        return false;
    auto attributes = CmRef<FAttributes>::adopt(new FAttributes());
    // If collecting fails, storeSet is not called. Both failures lead to the same message.
    if (!collectKeyCommands(*attributes) || !sets->storeSet(name.text(), *attributes)) {
        CmCString text;
        text.format(key_command_sets::kNotStored.getText(), name.text());
        UAlert::show(text.text());
        return false;
    }
    refreshAlternateSetList();
    return true;
}

bool GCommandEditController::deleteAlternateSet()
{
    // A missing list counts as no selection, so one test covers both cases.
    const int32 row = setList ? setList->getSelectedIndex() : -1;
    if (row < 0)
        return false;
    // The row means the set file it showed, even when the folder changed since.
    const bool removed = sets->removeSet(row);
    // The list is filled again even when the removal failed, so that it shows the sets as they are
    // now.
    refreshAlternateSetList();
    return removed;
}

bool GCommandEditController::loadAlternateSet()
{
    const int32 row = setList ? setList->getSelectedIndex() : -1;
    if (row < 0 || !manager)
        return false;
    // On failure the editor is not refreshed, and the name for the message is read by the same row
    // that was to be loaded.
    if (!sets->loadSet(row, *manager)) {
        CmCString text;
        text.format(key_command_sets::kNotLoaded.getText(), sets->getName(row).text());
        UAlert::show(text.text());
        return false;
    }
    refresh(true);
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Presets

CmObject* CM_COMCALL GCommandEditController::KeyCommandPresets::createPresetObject(uint32)
{
    // The reference from new belongs to attributes, which releases the object if collecting fails.
    // On success detach() hands that reference to the caller.
    auto attributes = CmRef<FAttributes>::adopt(new FAttributes());
    if (!owner->collectKeyCommands(*attributes))
        return nullptr;
    return attributes.detach();
}

void CM_COMCALL GCommandEditController::KeyCommandPresets::applyPresetObject(uint32, CmObject* object)
{
    // The cast gives null for an object of another class, and such a preset is ignored.
    FAttributes* attributes = cmCast<FAttributes>(object);
    if (!attributes || !owner->manager)
        return;
    // Restoring can set off notices that drop other references to the controller. This one keeps
    // it alive until the refresh is done.
    CmRef<GCommandEditController> alive(owner);
    owner->manager->restoreAttributes(*attributes);
    owner->refresh(true);
}
