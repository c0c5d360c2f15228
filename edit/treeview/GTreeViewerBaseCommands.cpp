// The tree viewers' messages and "Edit" commands: the context-menu press, the end of an edit, "Delete",
// "Select All", "Select None", "Copy", "Paste" and "Open"; tree commands as undoable steps.
#include "edit/treeview/GTreeViewerBase.h"

#include "app/commands/GAction.h"
#include "app/commands/GActionProcessorBase.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmIterator.h"
#include "core/containers/CmNodeSteps.h"
#include "edit/controllers/GEditController.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeCommand.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"
#include "edit/trees/GTreeIterator.h"
#include "edit/treeview/GTreeSelection.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/input/UClipboard.h"
#include "ui/platform/input/UController.h"

#include <algorithm>
#include <memory>
#include <vector>

// Turns messages into viewer actions and runs the tree's edits. A context-menu press may change
// the selection, the end of an edit drops the edit control, and the "Edit" commands are either
// queried or performed through one branch each. Deleting and inserting depend on whether the
// parent entry is filled: a filled one is changed directly through the tree with a change notice
// for later, any other through a macro command handed to performTreeCommand. The branches share
// the selection, the current entry and the informer, and test them for null before use.
int32 GTreeViewerBase::handleMessage(FMessage& message)
{
    // A right click selects the unselected entry under it before the menu is built by the next handlers.
    if (message.isNamed("ContextMenu") && (UController::getMouseDownButtons() & 4)) {
        if (UPoint* where = cmCast<UPoint>(message.getObject("Where"))) {
            CmRef<GTreeViewerBase> hold(this);
            if (UController* controller = UController::getInstance())
                controller->setFocusView(this);
            GTreeRow row;
            URect rect;
            // A press outside the entry's own rectangle, or on an entry that is already selected,
            // leaves the selection alone, so a multiple selection survives the press.
            if (getRowAtPoint(*where, row) && row.entry && getEntryRect(row, rect) && rect.pointInside(*where) &&
                !isEntrySelected(row.entry)) {
                trackSelection(*where);
                return 0;
            }
        }
    }
    if (message.isNamed("ResetEditControl")) {
        UValue* value = editControl ? editControl->getValueObject() : nullptr;
        // Only the control whose tag the message carries is dropped. A message for another control
        // leaves the present edit running, though both are answered with 1.
        if (value && value->getTag() == int32(message.getInt("Tag"))) {
            if (message.getInt("Canceled") > 0)
                value->setEnabled(false);
            setEditControl(nullptr);
            // While a button is still down the pressed row is kept, because that press is not over
            // yet.
            if (getMouseButtons() == 0)
                clickRow = -1;
        }
        return 1;
    }
    // Both messages run through the same branches below. Each branch tests interpret before it
    // changes anything, so a query leaves the tree, the selection and the clipboard as they were.
    const bool interpret = message.isNamed("Interpret");
    if (!interpret && !message.isNamed("CanInterpret"))
        return GViewer::handleMessage(message);
    GAction* action = cmCast<GAction>(message.getObject("Action"));
    if (!action || !(action->getCategory() == "Edit"))
        return GViewer::handleMessage(message);
    CmRef<GTreeViewerBase> hold(this);
    const CmCString& name = action->getName();
    GTreeSelection* selection = getTreeSelection();
    const bool hasEntries = selection && selection->getCount() > 0;
    if (name == "Delete") {
        if (!hasEntries)
            return 0;
        if (interpret)
            deleteSelection();
        return 1;
    }
    if (name == "Select All") {
        if (!hasViewerOption(kMultiSelect))
            return 0;
        if (!interpret)
            return 1;
        syncSelection(true);
        return 2;
    }
    if (name == "Select None") {
        if (!hasEntries)
            return 0;
        if (interpret)
            syncSelection(false);
        return 1;
    }
    if (name == "Copy") {
        // Here -1 means that copying is not offered at all, while 0 below means that nothing is
        // selected to copy.
        if (!selection || !informer || !informer->hasOption(GTreeInformer::kCopyPaste))
            return -1;
        if (!hasEntries)
            return 0;
        std::unique_ptr<CmIterator> it(selection->newIterator());
        // The query only asks whether the iterator yields a first object, so a selection that
        // counts entries but iterates over nothing still answers 0.
        if (!interpret) {
            for (CmObject* o = it->next(); o; o = it->next())
                return 1;
            return 0;
        }
        // The clipboard is emptied first, so the copy replaces its contents instead of adding to
        // them.
        if (UClipboard* clipboard = UClipboard::getInstance()) {
            clipboard->removeAll();
            for (CmObject* o = it->next(); o; o = it->next())
                clipboard->addItem(o);
        }
        return 1;
    }
    if (name == "Paste") {
        GTree* tree = getTree();
        if (!selection || !informer || !informer->hasOption(GTreeInformer::kCopyPaste) || !current || !tree)
            return -1;
        CmArray acceptable(0, 10);
        // Walks the clipboard from last to first: of the items a, b, c, all acceptable, the list
        // becomes c, b, a. Items that the tree refuses on the current entry are left out.
        if (UClipboard* clipboard = UClipboard::getInstance())
            for (int32 i = clipboard->getCount() - 1; i >= 0; --i)
                if (CmObject* o = clipboard->getItem(i))
                    if (tree->canDropOn(current, o))
                        acceptable.add(o);
        if (!interpret)
            return acceptable.getCount() > 0 ? 1 : 0;
        CmArray inserted(0, 10);
        // The informer turns the acceptable objects into those that are really inserted. If it
        // yields none, the command still answers 1 when the informer said true and there was
        // something acceptable to give it.
        const bool answer = informer->getInsertObjects(acceptable, inserted);
        if (inserted.getCount() == 0)
            return acceptable.getCount() > 0 && answer ? 1 : 0;
        insertObjects(current, inserted);
        return 1;
    }
    if (name == "Open") {
        if (!current || !informer || informer->hasOption(GTreeInformer::kNoClicks))
            return 0;
        if (!interpret)
            return 1;
        URect rect;
        getCellRect(current, informer->getTreeColumn(), rect);
        // Opening goes the way of a click on the entry's tree column, which is why kNoClicks rules
        // it out above.
        clickEntry(current, rect, informer->getTreeColumn(), GTreeInformer::kOpenCommand);
        return 1;
    }
    // An "Edit" command not known here reaches the base viewer only when it is performed; a query
    // for it is answered with 0.
    return interpret ? GViewer::handleMessage(message) : 0;
}

// Asks the informer first and acts on its answer: 0 leaves the removal to the viewer, 1 skips it
// but still tidies up, and any other value returns with the selection untouched. Tidying up
// empties the selection and shows a row near the first deleted one.
void GTreeViewerBase::deleteSelection()
{
    GTreeSelection* selection = getTreeSelection();
    GTree* tree = getTree();
    if (!selection || !tree || !informer)
        return;
    // The first shown row that is selected, found in one walk.
    int32 firstRow = -1;
    // The row number has to be taken before anything is removed, since it tells where to go
    // afterwards. It stays -1 when no shown row is selected.
    std::unique_ptr<GTreeIterator> rows(selection->getCount() > 0 ? newRowIterator() : nullptr);
    GTreeEntry* e = rows ? rows->getCurrent() : nullptr;
    for (int32 index = 0; e && firstRow < 0; rows->next(), e = rows->getCurrent(), ++index) {
        cmCountElementVisits(1);
        if (selection->containsEntry(e))
            firstRow = index;
    }
    CmArray list(0, 10);
    GTreeEntry* firstParent = nullptr;
    bool stopped = false;
    // Later only firstParent decides between direct removal and commands, so entries of different
    // parents may share the list only if none of these parents is filled. The root is passed over
    // and never deleted.
    for (GTreeEntry* entry : selection->getEntries()) {
        if (entry == tree->getRoot())
            continue;
        GTreeEntry* parent = entry->getParentEntry();
        if (list.getCount() == 0) {
            firstParent = parent;
        } else if (parent != firstParent && ((firstParent && firstParent->isFilled()) || (parent && parent->isFilled()))) {
            stopped = true;
            break;
        }
        list.add(entry);
    }
    const int32 answer = informer->deleteEntries(list);
    if (answer != 0 && answer != 1)
        return;
    GSelectionQuiet quiet(selection);
    if (answer == 0) {
        list.removeWhere([&](CmObject* entry) { return !tree->canRemove(static_cast<GTreeEntry*>(entry), false); });
        if (!stopped && list.getCount() > 0) {
            // Held, so that the selection's plain pointers stay valid until it is emptied below.
            std::vector<CmRef<GTreeEntry>> held;
            for (int32 i = 0; i < list.getCount(); ++i)
                held.emplace_back(static_cast<GTreeEntry*>(list.at(i)));
            selection->removeAll();
            current = nullptr;
            if (firstParent && firstParent->isFilled()) {
                bool removed = false;
                // The call stands left of the || so that each held entry is tried, even after an
                // earlier one has been removed.
                for (auto& entry : held)
                    removed = tree->removeEntry(entry) || removed;
                if (removed)
                    treeChangedLater();
            } else {
                auto macro = new GTreeMacroCommand(tree);
                for (auto& entry : held)
                    macro->getCommands().add(new GTreeRemoveCommand(tree, entry, false));
                performTreeCommand(macro, "Remove");
            }
        }
    }
    // Pending change notices go out now, so that the row count below is taken after them.
    FDependencies::instance()->deliverDeferred();
    // Needed here as well, because the selection has not been emptied yet when the informer did
    // the deleting.
    selection->removeAll();
    current = nullptr;
    const int32 count = getRowCount();
    // The row that moved up takes the place of the deleted one. With firstRow 4 and 4 rows left,
    // min(4, 3) shows row 3; a firstRow of -1 becomes 0.
    if (count > 0)
        showRow(GTreeRow(std::min(std::max<int32>(firstRow, 0), count - 1), nullptr), true);
}

// Only the way through commands leaves a step to undo. It puts one insert command per object into
// a macro, so the whole insertion is a single step.
void GTreeViewerBase::insertObjects(GTreeEntry* target, CmArray& objects)
{
    GTree* tree = getTree();
    if (!tree || !target || objects.getCount() == 0)
        return;
    CmRef<GTreeEntry> held(target);
    if (target->isFilled()) {
        // In sort order as one by one, in one pass.
        target->createSubEntries(tree, objects);
        treeChangedLater();
        return;
    }
    auto macro = new GTreeMacroCommand(tree);
    for (int32 i = 0; i < objects.getCount(); ++i)
        macro->getCommands().add(new GTreeInsertCommand(tree, target, objects.at(i), nullptr, false));
    performTreeCommand(macro, "Insert");
}

// Takes over the caller's reference: pass a newly created command, and neither release it nor use
// it after the call.
bool GTreeViewerBase::performTreeCommand(GTreeCommand* command, const char* description)
{
    auto held = CmRef<GTreeCommand>::adopt(command);
    // An editor's viewer records in the editor's own history (none when the editor has no processor).
    GActionProcessorBase* processor = GActionProcessorBase::getCurrentProcessor();
    if (GEditController* controller = getEditController())
        processor = controller->getActionProcessor();
    return command->perform(CmTranslation::translate(description), processor);
}
