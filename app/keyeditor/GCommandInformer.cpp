/*
 * Presents the command manager as a tree of two levels, categories and their commands, with the
 * manager itself as the root object. Naming, filling and drawing each look at the type of an
 * entry's data object to decide what it stands for, so no copy of the commands is kept here. The
 * store marks live as kMarked flags on the tree entries: a click writes them and the drawing of
 * the "Store" cell reads them back.
 */
#include "app/keyeditor/GCommandInformer.h"

#include "app/commands/GCommand.h"
#include "app/commands/GCommandCategory.h"
#include "app/commands/GCommandManager.h"
#include "app/keyeditor/GKeyCommandEditing.h"
#include "core/containers/CmContainer.h"
#include "edit/treeview/GTreeViewerBase.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeIterator.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/input/UController.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumnList.h"

namespace command_informer {

const int32 kTextInset = 3;
// The cross stands in a square of this size, centred in an area at the cell's left edge.
const int32 kCrossSize = 8;
// The cross starts (30 - 8) / 2 = 11 units from the cell's left edge, however wide the column
// gets.
const int32 kCrossAreaWidth = 30;
const int32 kModifierKeys = 0x7;

} // namespace command_informer

GCommandInformer::GCommandInformer(GCommandManager* manager, GTree* tree)
    : GTreeInformer(tree, kNoRename | kNoDrag), manager(manager)
{
}

GCommandInformer::GCommandInformer(const GCommandInformer& other) : GTreeInformer(other), manager(other.manager) {}

GCommandInformer::~GCommandInformer() {}

const char* GCommandInformer::getEntryName(CmObject* object)
{
    if (GCommandCategory* category = cmCast<GCommandCategory>(object))
        return category->getTitle().text();
    if (GCommand* command = cmCast<GCommand>(object))
        return command->getTitle().text();
    // The manager, as the root object, ends here and gets no name.
    return nullptr;
}

// True means the cell is dealt with, even if nothing was drawn; the name column returns false and
// is left to the caller.
bool GCommandInformer::drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32 column, int32)
{
    using namespace command_informer;
    if (column == kKeysColumn) {
        GCommand* command = entry && manager ? cmCast<GCommand>(entry->getDataObject()) : nullptr;
        if (!command)
            return true;
        const CmCString keys = commandKeyTexts(*manager, *command, "; ");
        URect clip;
        port.getClipRect(clip);
        // The clip is narrowed to the visible part of this cell, so that a long key list cannot
        // run into the next column. The saved clip must be set again afterwards, or later cells
        // would be cut off.
        URect inside(cell);
        inside.bound(clip);
        port.setClipRect(inside);
        port.setFont(getStyle().getFont());
        port.drawStringInRect(keys.text(), cell, UDrawDevice::kAlignLeft, kTextInset);
        port.setClipRect(clip);
        return true;
    }
    if (column == kStoreColumn) {
        UScheme* scheme = getStyle().getScheme() ? getStyle().getScheme() : UScheme::getCurrent();
        if (!scheme)
            scheme = UScheme::getDefault();
        if (entry && entry->hasFlag(GTreeEntry::kMarked) && scheme) {
            const int32 top = cell.top + (cell.getHeight() - kCrossSize) / 2;
            const int32 left = cell.left + (kCrossAreaWidth - kCrossSize) / 2;
            scheme->drawCross(port, URect(left, top, left + kCrossSize, top + kCrossSize), UColor(UColor::kGray80));
        }
        return true;
    }
    return false;
}

bool GCommandInformer::setupColumns(CmObject* object, UColumnList* columns, int32)
{
    if (object || !columns)
        return false;
    // Clearing first keeps a repeated setup from doubling the columns. The order is fixed by the
    // Column values: "Commands" is 0, "Keys" 1 and "Store" 2, and as the last one "Store" can be
    // left out without shifting the others.
    columns->removeAllColumns();
    columns->setFlags(uint16(columns->getFlags() & ~uint16(UColumnList::kColumnsMovable)));
    columns->addColumn(150, "Commands", 50);
    columns->addColumn(120, "Keys", 50);
    if (!hasOption(kNoStoreColumn))
        columns->addColumn(-1, "Store", 20);
    return true;
}

void GCommandInformer::flipStoreMark(GTreeEntry* entry, bool wholeTree)
{
    GTree* tree = getTree();
    if (!entry || !tree)
        return;
    // The entry's own mark decides for all: a marked category with unmarked commands unmarks
    // everything, rather than inverting each command.
    const bool marked = !entry->hasFlag(GTreeEntry::kMarked);
    entry->setFlag(GTreeEntry::kMarked, marked);
    // Commands of a category not opened yet are marked too.
    tree->fillAll();
    GTreeIterator it(tree, wholeTree ? tree->getRoot() : entry, GTreeIterator::kDescend);
    while (GTreeEntry* e = it.next())
        e->setFlag(GTreeEntry::kMarked, marked);
}

bool GCommandInformer::entryClicked(GTreeEntry* entry, const URect&, int32 column, GTreeViewerBase* viewer, int32)
{
    if (column != kStoreColumn || !entry)
        return false;
    UController* controller = UController::getInstance();
    flipStoreMark(entry, controller && (controller->getModifiers() & command_informer::kModifierKeys) != 0);
    // Flipping only changes flags on the entries, so the repaint has to be requested here.
    if (viewer)
        viewer->invalidate();
    return true;
}

bool GCommandInformer::hasSubEntries(CmObject* object, GTreeEntry*)
{
    // Decided by type, without counting: a category with no commands also reports sub-entries.
    return object && (object == manager || object->isTypeOf("GCommandCategory"));
}

bool GCommandInformer::isEntryShown(GTreeEntry*) { return true; }

bool GCommandInformer::fillSubEntries(CmObject* object, CmContainer& list, uint8*)
{
    if (!object || !manager)
        return false;
    if (object == manager) {
        for (int32 i = 0; i < manager->getCategoryCount(); ++i)
            if (GCommandCategory* category = manager->getCategoryAt(i)) {
                // A reference is taken on behalf of the list before the object goes in.
                category->incRef();
                list.add(category);
            }
        return true;
    }
    if (GCommandCategory* category = cmCast<GCommandCategory>(object)) {
        for (int32 i = 0; i < category->getCommandCount(); ++i)
            if (GCommand* command = category->getCommandAt(i)) {
                command->incRef();
                list.add(command);
            }
        return true;
    }
    return false;
}
