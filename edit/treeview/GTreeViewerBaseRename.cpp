// The tree viewers' in-place edits: the name edit, a new folder, and installing and closing an edit control.
#include "edit/treeview/GTreeViewerBase.h"

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "core/containers/CmIDLinkedList.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeCommand.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"

#include <algorithm>

namespace {

// The rectangle of the entry whose name is edited, shared by every viewer.
URect editRectangle;
// The tag of the next edit control: -1000 down to -9999, then -1000 again.
int32 nextEditTag = -1000;
// Set while setEditControl runs.
bool settingEditControl = false;

} // namespace

bool GTreeViewerBase::startEntryRename(GTreeEntry* entry)
{
    GTreeRow row(-1, entry);
    URect rect;
    return entry && locateRow(row) && getEntryRect(row, rect) && startRename(entry, rect);
}

bool GTreeViewerBase::newFolder(GTreeEntry* parent)
{
    GTree* tree = getTree();
    if (!tree || !parent)
        return false;
    CmRef<GTreeViewerBase> hold(this);
    auto insert = CmRef<GTreeInsertCommand>::adopt(
        new GTreeInsertCommand(tree, parent, nullptr, CmTranslation::translate("New Folder"), false));
    insert->addRef(); // for performTreeCommand
    if (!performTreeCommand(insert, "Create Folder"))
        return false;
    CmRef<GTreeEntry> folder(insert->getInsertedEntry());
    if (!folder)
        return false;
    FDependencies::instance()->deliverDeferred();
    GTreeRow row(-1, folder);
    if (locateRow(row)) {
        showRow(row, true);
        startEntryRename(folder);
    }
    return true;
}

bool GTreeViewerBase::clickEntry(GTreeEntry* entry, const URect& cell, int32 column, int32 flags)
{
    setEditTarget(entry, column);
    return informer->entryClicked(entry, cell, column, this, flags);
}

bool GTreeViewerBase::startRename(GTreeEntry* entry, const URect& rect)
{
    GTree* tree = getTree();
    editRectangle = rect;
    if (!tree || !informer || !entry || !entry->hasFlag(GTreeEntry::kMovable))
        return false;
    if (entry->getDataObject() && !informer->canRename(entry->getDataObject()))
        return false;
    const char* name = tree->getDisplayName(entry);
    if (!name)
        return false;
    setEditTarget(entry, informer->getTreeColumn());
    URect frame = rect;
    frame.left += getIconWidth(entry) - 2;
    frame.right = std::max(getNameEditRight(frame), frame.left + 60);
    frame.top -= 2;
    frame.bottom += 2;
    const CmCString text(name); // the name may live in the entry that the edit renames
    auto control = CmRef<UTextEdit>::adopt(new UTextEdit(frame, 3, text.text(), nullptr, 0));
    setEditControl(nullptr);
    editEntry = entry;
    editColumn = informer->getTreeColumn();
    editRect = &editRectangle;
    editState = kNameEditState;
    setEditControl(control);
    return true;
}

void GTreeViewerBase::installEditControl(UControl* control, URect* rect, int32 state)
{
    setEditControl(nullptr);
    editState = state;
    editRect = rect;
    setEditControl(control);
}

void GTreeViewerBase::setEditControl(UControl* control)
{
    CmRef<GTreeViewerBase> hold(this); // the informer and the control are called
    replaceEditControl(control);
}

void GTreeViewerBase::replaceEditControl(UControl* control)
{
    if (settingEditControl)
        return;
    settingEditControl = true;
    if (editControl) {
        // The field's reference, held until the control is gone from the viewer.
        CmRef<UControl> closing = CmRef<UControl>::adopt(editControl);
        if (CmRef<UValue> value = closing->getValueObject()) {
            if (value->isEnabled()) {
                auto sync = CmRef<FMessage>::adopt(new FMessage("SyncValue"));
                closing->handleMessage(*sync);
                if (informer && editEntry)
                    informer->editEntry(editEntry, editColumn, value, editRect ? *editRect : URect());
            }
        }
        editControl = nullptr;
        // The whole width: a cell editor's cell is drawn without the informer's drawing while it is open.
        const URect band(0, closing->getFrame().top, std::max(closing->getFrame().right, getWidth()),
                         closing->getFrame().bottom);
        closing->removeDependent(this);
        if (UValue* value = closing->getValueObject()) {
            FDependencies::instance()->cancelDeferred(value);
            value->setTarget(nullptr, 0, false);
        }
        if (removeView(closing))
            closing->release(); // the reference of the child list
        invalidateRect(band);
        setFocusable(true);
        if (UController* controller = UController::getInstance())
            if (isAttached() && control == nullptr)
                controller->setFocusView(this);
    }
    if (control) {
        if (nextEditTag <= -10000)
            nextEditTag = -1000;
        if (UValue* value = control->getValueObject())
            FDependencies::instance()->cancelDeferred(value);
        if (control->isTypeOf("UTextDisplay") && informer) {
            UTextDisplay* display = static_cast<UTextDisplay*>(control);
            display->setBackgroundBrush(informer->getStyle().getBackgroundBrush());
            display->setFont(informer->getStyle().getFont());
        }
        control->addRef(); // the field's
        editControl = control;
        control->addRef(); // the child list's
        addView(control);
        control->setTarget(this, nextEditTag--);
        control->addDependent(this);
        // The control edits with the keyboard focus: Tab and the vertical arrows it does not use reach the
        // viewer first.
        if (UController* controller = UController::getInstance())
            if (isAttached()) {
                controller->setFocusView(control);
                controller->setEditFocusView(control);
            }
        setFocusable(false);
    }
    settingEditControl = false;
}

void GTreeViewerBase::commitName(UValue* value)
{
    GTree* tree = getTree();
    if (!tree || !informer || !editEntry || editState != kNameEditState || editColumn != informer->getTreeColumn())
        return;
    editState = -1;
    CmCString text;
    value->toString(text);
    const char* old = tree->getDisplayName(editEntry);
    if (text.isEmpty() || (old && text == old))
        return;
    // Held through the rename, and what is touched after it: an informer whose rename refills a folder
    // frees the entries there, the renamed one's folder among them.
    CmRef<GTreeViewerBase> self(this);
    CmRef<GTreeInformer> teller(informer);
    CmRef<GTree> treeHold(tree);
    CmRef<GTreeEntry> entry(editEntry);
    if (entry->getDataObject()) {
        if (!teller->renameEntry(entry, text.text()))
            return;
    } else {
        entry->setName(text.text());
    }
    // A folder that let go of its list no longer names the entries it held.
    CmRef<GTreeEntry> parent(entry->getParentEntry());
    const bool inFolder = parent ? parent->holdsSubEntry(entry)
                                 : entry.get() == tree->getRoot();
    if (!inFolder) {
        // The refill laid the folder out anew: every viewer shows it as it is now.
        sizeToContent(true, true);
        teller->forEachViewer([](GTreeViewerBase* viewer) { viewer->invalidate(); });
        return;
    }
    bool moved = false;
    if ((tree->getFlags() & GTree::kSortEntries) && parent) {
        parent->resort(entry);
        moved = true;
    }
    sizeToContent(true, true);
    if (entry->isFilled())
        moved = true;
    if (!moved) {
        URect visible;
        getLocalRect(visible);
        invalidateRect(URect(0, editRectangle.top, visible.right, editRectangle.bottom));
    }
    teller->forEachViewer([this, moved](GTreeViewerBase* viewer) {
        if (viewer != this || moved)
            viewer->invalidate();
    });
}
