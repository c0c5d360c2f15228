// The tree viewers' drag and drop: dragging the selection, the drop target, moving and inserting on a drop.
#include "edit/treeview/GTreeViewerBase.h"

#include "core/CmRef.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmContainer.h"
#include "core/containers/CmIterator.h"
#include "edit/selection/GSelection.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeCommand.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"
#include "edit/treeview/GTreeSelection.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/input/UDragPack.h"

#include <algorithm>
#include <memory>
#include <vector>

// Drags the selection out of the viewer and takes drops in. While something is dragged over the
// rows, handleDrop looks for an entry that would take it, keeps that entry as the informer's drop
// target and repaints the cells concerned. onDragLeave forgets the target, and onDrop uses it up,
// moving the viewer's own entries or inserting objects from elsewhere. The informer's drop target
// is the state they share, so it has to be changed before a cell is redrawn, not after.
void GTreeViewerBase::startDrag()
{
    GSelection* selection = getSelection();
    if (!selection || !informer)
        return;
    CmRef<GTreeViewerBase> hold(this);
    auto pack = CmRef<UDragPack>::adopt(new UDragPack(selection, this, 0));
    URect bounds, visible;
    getSelectionBounds(selection, bounds);
    // The selection can reach far beyond the view, so its bounds are cut to the visible part: 0 to
    // 900 with 200 to 500 visible becomes 200 to 500. If no visible rectangle is available, they
    // stay whole.
    if (getVisibleRect(visible))
        bounds.set(std::max(bounds.left, visible.left), std::max(bounds.top, visible.top),
                   std::min(bounds.right, visible.right), std::min(bounds.bottom, visible.bottom));
    pack->setDragRect(bounds);
    pack->doDragDrop();
    informer->setDropTarget(nullptr);
}

// Appends to out without emptying it. The viewer's own drag is read from its selection, which must
// exist then; a pack that starts with a GSelection is unpacked into the selected objects; other
// packs are added item by item, from last to first.
void GTreeViewerBase::collectDragObjects(UDragPack* pack, CmContainer& out)
{
    if (pack->isSource(this)) {
        std::unique_ptr<CmIterator> it(getSelection()->newIterator());
        for (CmObject* o = it->next(); o; o = it->next())
            out.add(o);
        return;
    }
    CmObject* first = pack->getCount() > 0 ? pack->getItem(0) : nullptr;
    if (first && first->isTypeOf("GSelection")) {
        std::unique_ptr<CmIterator> it(static_cast<GSelection*>(first)->newIterator());
        for (CmObject* o = it->next(); o; o = it->next())
            out.add(o);
        return;
    }
    for (int32 i = pack->getCount() - 1; i >= 0; --i)
        if (CmObject* o = pack->getItem(i))
            out.add(o);
}

void GTreeViewerBase::redrawDropTargetCell(GTreeEntry* target)
{
    if (target)
        redrawEntry(target, -1, true, false);
}

// Returns an entry exactly when accepted is true. The informer is used untested, so callers must
// have checked it, as handleDrop does.
GTreeEntry* GTreeViewerBase::findDropTarget(const UPoint& where, UDragPack* pack, bool& accepted)
{
    GTree* tree = getTree();
    accepted = false;
    const int32 last = getRowCount() - 1;
    if (!tree || last < 0)
        return nullptr;
    CmArray objects(0, 10);
    collectDragObjects(pack, objects);
    // An entry without sub-entries and without a data object is no target. The informer is asked
    // about the target with a null object first, then about each object; one suitable object is
    // enough, because onDrop filters the list again. An empty list passes nowhere.
    auto passes = [&](GTreeEntry* target) {
        if (!target->hasSubEntries() && !target->getDataObject())
            return false;
        CmObject* t = target->getDataObject() ? target->getDataObject() : target;
        if (!informer->canInsert(nullptr, t))
            return false;
        for (int32 i = 0; i < objects.getCount(); ++i)
            if (informer->canInsert(objects.at(i), t))
                return true;
        return false;
    };
    // A point above the first row gives -1 and so, like a point below the last row, falls through
    // to the root.
    const int32 row = where.v < getRowTop(0) ? -1 : getRowAt(where.v);
    if (row >= 0 && row <= last) {
        // The row under the point, then the rows above it, found in one walk.
        const std::vector<GTreeRow> rows = locateRows(hasViewerOption(kDropOnRowOnly) ? row : 0, row);
        // With the pointer on row 5 the rows 5, 4, 3 and so on up to row 0 are tried, and the
        // nearest that passes wins. With kDropOnRowOnly the list holds row 5 alone.
        for (auto each = rows.rbegin(); each != rows.rend(); ++each)
            if ((accepted = passes(each->entry)))
                return each->entry;
        return nullptr;
    }
    GTreeEntry* root = tree->getRoot();
    accepted = root && passes(root);
    return accepted ? root : nullptr;
}

// Tells the caller whether the image was taken away, so that it is shown again after the
// repainting only if it was there before.
bool GTreeViewerBase::hideOwnDragImage(UDragPack* pack)
{
    if (!pack || !pack->isSource(this) || !pack->hasFlag(UDragPack::kFeedbackShown))
        return false;
    pack->hideFeedback();
    return true;
}

bool GTreeViewerBase::handleDrop(const UPoint& where, UDragPack* pack)
{
    if (!informer || !pack)
        return false;
    bool accepted = false;
    GTreeEntry* target = findDropTarget(where, pack, accepted);
    // As long as the pointer stays over the same target nothing is repainted.
    if (target != informer->getDropTarget()) {
        const bool hidden = hideOwnDragImage(pack);
        GTreeEntry* old = informer->getDropTarget();
        // The old cell is redrawn while no target is set and the new one after it is set, so the
        // highlight moves from one to the other.
        informer->setDropTarget(nullptr);
        redrawDropTargetCell(old);
        informer->setDropTarget(target);
        redrawDropTargetCell(target);
        if (hidden)
            pack->showFeedback();
    }
    return accepted;
}

// Takes the highlight off the screen but keeps the target: it is null only during the redraw and
// is then put back. onDragLeave clears it for good afterwards.
void GTreeViewerBase::clearDropHighlight(UDragPack* pack)
{
    GTreeEntry* target = informer ? informer->getDropTarget() : nullptr;
    if (!target)
        return;
    const bool hidden = hideOwnDragImage(pack);
    informer->setDropTarget(nullptr);
    redrawDropTargetCell(target);
    informer->setDropTarget(target);
    if (hidden)
        pack->showFeedback();
}

bool GTreeViewerBase::onDragLeave(const UPoint& where, UDragPack* pack)
{
    const bool answer = GViewer::onDragLeave(where, pack);
    if (informer) {
        clearDropHighlight(pack);
        informer->setDropTarget(nullptr);
    }
    return answer;
}

// Answers 1 when the viewer's own entries were dropped, 2 when objects from elsewhere were
// inserted, and 0 when nothing was done.
int32 GTreeViewerBase::onDrop(const UPoint& where, UDragPack* pack)
{
    GTree* tree = getTree();
    if (!tree || !informer || !pack)
        return 0;
    CmRef<GTreeViewerBase> hold(this);
    GTreeEntry* target = getDropTarget();
    // Usually the last handleDrop has left a target; if not, the drop point itself is tried once.
    if (!target) {
        handleDrop(where, pack);
        target = getDropTarget();
    }
    informer->setDropTarget(nullptr);
    redrawDropTargetCell(target);
    if (!target)
        return 0;
    CmRef<GTreeEntry> targetHold(target);
    if (pack->isSource(this)) {
        GTreeSelection* selection = getTreeSelection();
        if (!selection)
            return 0;
        CmArray entries(0, 10);
        bool informerFilled = false;
        for (GTreeEntry* entry : selection->getEntries()) {
            GTreeEntry* parent = entry->getParentEntry();
            // An entry without a parent, such as the root, makes the whole drop fail rather than
            // being left out.
            if (!parent)
                return 0;
            if (parent->isFilled())
                informerFilled = true;
            else if (informerFilled)
                return 0;
            if (tree->canMove(entry, target))
                entries.add(entry);
        }
        if (entries.getCount() == 0)
            return 0;
        // The informer may carry out the drop itself; with true, the tree is not touched here.
        if (informer->dropOnEntry(entries, target))
            return 1;
        if (informerFilled) {
            // Each entry to the target, held while it moves.
            std::vector<CmRef<GTreeEntry>> held;
            for (int32 i = 0; i < entries.getCount(); ++i)
                held.emplace_back(static_cast<GTreeEntry*>(entries.at(i)));
            bool moved = false;
            for (auto& entry : held)
                moved = tree->moveEntry(entry, target) || moved;
            // One signal after the last move stands for them all, and none is sent if no entry
            // moved.
            if (moved)
                tree->deferSignal(1);
            return 1;
        }
        auto macro = new GTreeMacroCommand(tree);
        for (int32 i = 0; i < entries.getCount(); ++i)
            macro->getCommands().add(new GTreeMoveCommand(tree, static_cast<GTreeEntry*>(entries.at(i)), target, false));
        performTreeCommand(macro, "Move");
        return 1;
    }
    CmArray candidates(0, 10);
    collectDragObjects(pack, candidates);
    CmArray accepted(0, 10);
    // A target was found as soon as one object suited it, so the unsuitable ones are sorted out
    // here before the informer sees the list.
    for (int32 i = 0; i < candidates.getCount(); ++i)
        if (tree->canDropOn(target, candidates.at(i)))
            accepted.add(candidates.at(i));
    CmArray inserted(0, 10);
    informer->getInsertObjects(accepted, inserted);
    if (inserted.getCount() == 0)
        return 0;
    insertObjects(target, inserted);
    return 2;
}
