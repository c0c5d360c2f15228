// The skin-built key-command editor: the selected command, its keys, the key list, the search and the
// "Store" column.
#include "app/keyeditor/GCommandEditController.h"

#include "app/commands/GCommand.h"
#include "app/commands/GCommandCategory.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GKeyCommand.h"
#include "app/keyeditor/GCommandInformer.h"
#include "app/keyeditor/GKeyCommandEditing.h"
#include "app/keyeditor/UCommandSearchDialog.h"
#include "app/keyeditor/UKeyCodeEdit.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/CmStringBuffer.h"
#include "core/containers/CmArray.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeIterator.h"
#include "edit/treeview/GTreeView.h"
#include "edit/treeview/GTreeViewer.h"
#include "platform/text/CmRegularExpression.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowUpdateLock.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UStringList.h"

//------------------------------------------------------------------------------------------------------------
// The command tree's entries

GTreeEntry* GCommandEditController::subEntryOf(GTree* tree, GTreeEntry* parent, const CmObject* object)
{
    // A null parent gives null, which lets selectCommand() chain two calls: an unknown category
    // makes the second call return null as well.
    if (!tree || !parent || !object)
        return nullptr;
    // Sub-entries are filled on demand, so the lookup below would miss an object whose parent was
    // not filled yet.
    tree->fillSubEntries(parent);
    return parent->findSubEntry(object);
}

//------------------------------------------------------------------------------------------------------------
// Selection, the key list and the assigned command

GCommand* GCommandEditController::getSelectedCommand() const
{
    GTreeEntry* entry = commandViewer ? commandViewer->getCurrentEntry() : nullptr;
    return entry ? cmCast<GCommand>(entry->getDataObject()) : nullptr;
}

bool GCommandEditController::selectCommand(GCommand* command)
{
    GTree* tree = commandInformer ? commandInformer->getTree() : nullptr;
    if (!command || !tree || !commandViewer || !manager)
        return false;
    // Two levels are walked, root to category to command; nothing is expanded or shown until the
    // entry is found.
    GTreeEntry* category = subEntryOf(tree, tree->getRoot(), manager->findCategory(command->getCategory().text()));
    GTreeEntry* entry = subEntryOf(tree, category, command);
    if (!entry)
        return false;
    tree->setExpanded(category, true);
    commandViewer->showEntryRow(entry, false, true);
    refillKeyList();
    return true;
}

void GCommandEditController::refillKeyList()
{
    if (!keyList)
        return;
    // The list is emptied before the checks, so a selection without a command or without keys
    // shows no leftover rows.
    keyList->removeAll();
    GCommand* command = getSelectedCommand();
    CmArray bindings(0, 4);
    if (!command || !manager ||
        !manager->getKeyCommands(command->getCategory().text(), command->getName().text(), bindings))
        return;
    for (int32 i = 0; i < bindings.getCount(); ++i)
        keyList->appendString(editorKeyText(static_cast<GKeyCommand*>(bindings.at(i))->getKey()).text());
    keyList->selectRow(0);
}

void GCommandEditController::showAssignedCommand()
{
    auto assigned = static_cast<UStringValue*>(getValue(kAssignedCommandTag));
    if (assigned && keyInput && manager)
        assigned->setText(keyOwnerText(*manager, keyInput->key).text());
}

//------------------------------------------------------------------------------------------------------------
// Keys

void GCommandEditController::assignKey()
{
    // The order counts: a key the command already has ends the call before
    // takeKeyFromOtherCommand(), and a refusal there ends it before anything is added. The command
    // and the key are held in locals meanwhile.
    CmRef<GCommand> command(getSelectedCommand());
    if (!keyList || !keyInput || !command || !manager)
        return;
    const UKeyCode key = keyInput->key;
    const CmCString text = editorKeyText(key);
    if (text.isEmpty())
        return;
    for (int32 i = 0; i < keyList->getStringCount(); ++i)
        if (keyList->getString(i).compare(text.text()) == 0)
            return;
    if (!takeKeyFromOtherCommand(*manager, key))
        return;
    manager->addKeyCommand(command->getCategory().text(), command->getName().text(), key);
    // Worked out after the new key is in, since the menu is given the command's first key, which
    // the addition may have changed.
    manager->updateMenuKeys(command.get(), firstKeyOf(*manager, command.get()));
    changed = true;
    if (commandViewer)
        commandViewer->invalidate();
    refillKeyList();
    showAssignedCommand();
}

void GCommandEditController::removeKey()
{
    // Without a list the row is -1, and the test for row < 0 then returns before keyList is used.
    const int32 row = keyList ? keyList->getSelectedIndex() : -1;
    if (!manager || row < 0 || row >= keyList->getStringCount())
        return;
    // Copied, as the row it comes from is removed below while the text is still needed to compare
    // with the entry field.
    const CmCString text = keyList->getString(row);
    if (!askToRemoveKey(text.text()) || !removeShownKey(*manager, text.text()))
        return;
    keyList->removeString(row);
    changed = true;
    if (GCommand* command = getSelectedCommand())
        manager->updateMenuKeys(command, firstKeyOf(*manager, command));
    if (commandViewer)
        commandViewer->invalidate();
    // An entry field still showing the removed key is cleared, and its signal brings update() to
    // showAssignedCommand(), so the owner text follows. A different key in the field is left as it
    // is.
    if (keyInput && keyInput->getText().compare(text.text()) == 0) {
        keyInput->key = UKeyCode();
        keyInput->setText("");
        keyInput->signal(UKeyCodeEdit::kKeyTaken);
    }
}

void GCommandEditController::resetCurrent()
{
    GCommand* command = getSelectedCommand();
    if (!command || !manager)
        return;
    resetKeysOf(*manager, *command, false);
    refresh(false);
}

void GCommandEditController::resetAll()
{
    if (manager && askToResetAllKeys(*manager))
        refresh(true);
}

void GCommandEditController::findCommandFromKey()
{
    if (!keyInput || !manager || editorKeyText(keyInput->key).isEmpty())
        return;
    // A binding names its command by category and name, so the command is looked up from these;
    // selectCommand() accepts null if there is none.
    GKeyCommand* binding = manager->findKeyCommand(keyInput->key);
    if (binding)
        selectCommand(manager->findCommand(binding->getCategory().text(), binding->getName().text()));
}

void GCommandEditController::refresh(bool withMacroTree)
{
    if (withMacroTree)
        refreshMacroTrees();
    changed = true;
    if (commandViewer)
        commandViewer->invalidate();
    refillKeyList();
    showAssignedCommand();
}

//------------------------------------------------------------------------------------------------------------
// Search and the "Store" column

void GCommandEditController::search()
{
    auto text = static_cast<UStringValue*>(getValue(kSearchTextTag));
    GTree* tree = commandInformer ? commandInformer->getTree() : nullptr;
    if (!text || text->getText().isEmpty() || !tree || !commandViewer)
        return;
    // This default is shared state outside the controller and is put back after the loop; a return
    // added in between would leave it changed for other code.
    const bool wasSensitive = CmStringBuffer::isCaseSensitiveDefault();
    CmStringBuffer::setCaseSensitiveDefault(false);
    CmRegularExpression matcher(UCommandSearchDialog::searchPattern(text->getText().text()).text(), false);
    // The iterator meets only entries that exist, so categories not yet filled would be left out
    // of the search.
    tree->fillAll();
    // With a category as the current entry there is no selected command, and the search starts at
    // the top in a single pass.
    GTreeEntry* selected = getSelectedCommand() ? commandViewer->getCurrentEntry() : nullptr;
    GTreeEntry* found = nullptr;
    // Example: commands A, B, C with B selected and only A matching. The first pass skips A and B
    // and tests C; the second starts at the top and finds A. If B alone matches, the second pass
    // comes back to it.
    for (int32 pass = 0; pass < 2 && !found; ++pass) {
        bool skipping = pass == 0 && selected;
        CmCString previousCategory;
        bool first = true;
        for (GTreeIterator it(tree, GTreeIterator::kAll); !it.isDone() && !found;) {
            GTreeEntry* entry = it.next();
            GCommand* command = cmCast<GCommand>(entry->getDataObject());
            if (!command)
                continue;
            // Worked out before the skipping test, so the category is tracked through skipped
            // entries too. With the first command of a category selected, the next one is not
            // mistaken for a start, and a matching category title cannot hold the search there.
            const bool newCategory = first || !(command->getCategory() == previousCategory);
            first = false;
            previousCategory = command->getCategory();
            if (skipping) {
                skipping = entry != selected;
                continue;
            }
            GCommandCategory* category = newCategory ? manager->findCategory(command->getCategory().text()) : nullptr;
            if (matcher.match(command->getTitle().text()) || (category && matcher.match(category->getTitle().text())))
                found = entry;
        }
        // Without a selection the first pass has already covered the whole tree.
        if (!selected)
            break;
    }
    CmStringBuffer::setCaseSensitiveDefault(wasSensitive);
    if (found) {
        commandViewer->showEntryRow(found, false, true);
        refillKeyList();
    }
}

void GCommandEditController::setStorageFilter(bool shown)
{
    if (!commandInformer || !commandViewer)
        return;
    UWindow* window = commandViewer->getWindow();
    UWindowUpdateLock lock(window);
    uint32 options = commandInformer->getOptions();
    // The option is a negative one: showing the column clears the bit, hiding it sets it. It has
    // to reach the informer before setupColumns() fills the new list.
    options = shown ? (options & ~uint32(GCommandInformer::kNoStoreColumn)) : (options | GCommandInformer::kNoStoreColumn);
    commandInformer->setOptions(options);
    auto columns = CmRef<UColumnList>::adopt(new UColumnList(3));
    commandInformer->setupColumns(nullptr, columns, 0);
    if (commandTree)
        commandTree->setColumns(columns); // the header too
    else
        commandViewer->setColumnList(columns);
    const uint32 lines = GTreeViewerBase::kColumnLines | GTreeViewerBase::kRowLines;
    const uint32 viewerOptions = commandViewer->getViewerOptions();
    // Only the two line bits follow the column; the viewer's other options are kept.
    commandViewer->setViewerOptions(shown ? (viewerOptions | lines) : (viewerOptions & ~lines));
    commandViewer->invalidate();
}
