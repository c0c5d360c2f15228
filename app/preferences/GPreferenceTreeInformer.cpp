/*
 * Shows and changes a mark kept in the kMarked flag of tree entries. Both methods act in the store
 * column alone and return false for other columns. A click changes the flags and then invalidates
 * the viewer, and drawing reads the flags back, so the informer holds no state of its own.
 */
#include "app/preferences/GPreferenceTreeInformer.h"

#include "edit/treeview/GTreeViewerBase.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeIterator.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/schemes/UScheme.h"

GPreferenceTreeInformer::GPreferenceTreeInformer(GTree* tree, uint32 options) : GTreeInformer(tree, options) {}

GPreferenceTreeInformer::~GPreferenceTreeInformer() {}

bool GPreferenceTreeInformer::drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32 column, int32)
{
    if (column != kStoreColumn)
        return false;
    if (entry && entry->hasFlag(GTreeEntry::kMarked)) {
        // Centres a box 8 high in the cell: a cell with top 100 and height 20 gives 100 + 6, so
        // the cross spans 106 to 114.
        const int32 top = cell.top + (cell.getHeight() - 8) / 2;
        URect cross(cell.left, top, cell.left + 30, top + 8);
        if (UScheme* scheme = UScheme::getDefault())
            scheme->drawCross(port, cross, UColor(UColor::kGray80));
    }
    return true;
}

bool GPreferenceTreeInformer::entryClicked(GTreeEntry* entry, const URect&, int32 column, GTreeViewerBase* viewer, int32)
{
    if (column != kStoreColumn || !entry)
        return false;
    // The new state is worked out once from the clicked entry and then handed down, so a subtree
    // with mixed marks becomes uniform instead of each mark being flipped.
    const bool marked = !entry->hasFlag(GTreeEntry::kMarked);
    entry->setFlag(GTreeEntry::kMarked, marked);
    UController* controller = UController::getInstance();
    // Without a controller no modifier can be read, and the click stays with the clicked entry's
    // subtree.
    const bool wholeTree = controller && (controller->getModifiers() & 0x7) != 0;
    GTree* tree = getTree();
    if (tree) {
        GTreeIterator it(tree, wholeTree ? tree->getRoot() : entry, GTreeIterator::kDescend);
        while (GTreeEntry* e = it.next())
            if (e != entry && e->hasFlag(GTreeEntry::kFolder))
                e->setFlag(GTreeEntry::kMarked, marked);
    }
    if (viewer)
        viewer->invalidate();
    return true;
}
