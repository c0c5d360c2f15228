/*
 * Supplies a tree view with the open windows, the desktop as its root and each window's child
 * windows below it. The informer is a dependent of the desktop: a change reported there rebuilds
 * the tree, which is refilled level by level from the live window lists, and clears the viewers'
 * selections. A double click on an entry activates its window. Lists of windows are collected
 * without adding references, except for the entries handed to the tree.
 */
#include "app/windows/GWindowsInformer.h"

#include "core/CmRef.h"
#include "core/containers/CmContainer.h"
#include "core/containers/CmLinkedList.h"
#include "edit/selection/GSelection.h"
#include "edit/treeview/GTreeViewerBase.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeIterator.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowPlane.h"

namespace gwindowsinformer {

// The caller gets the reference from new and has to release it once the informer has taken the
// tree.
GTree* newWindowTree()
{
    return new GTree(nullptr, UDesktop::getInstance(), 0);
}

} // namespace gwindowsinformer

GWindowsInformer::GWindowsInformer()
    : GTreeInformer(gwindowsinformer::newWindowTree(), kNoRename | kNoDrag), desktop(UDesktop::getInstance())
{
    getTree()->release(); // the informer holds the only reference
    getTree()->expandAll(true);
    if (desktop)
        desktop->addDependent(this);
}

GWindowsInformer::GWindowsInformer(const GWindowsInformer& other) : GTreeInformer(other), desktop(other.desktop)
{
    // The copy registers itself, so that each informer's destructor has a registration of its own
    // to take back.
    if (desktop)
        desktop->addDependent(this);
}

GWindowsInformer::~GWindowsInformer()
{
    if (desktop)
        desktop->removeDependent(this);
}

const char* GWindowsInformer::getEntryName(CmObject* object)
{
    UWindow* window = cmCast<UWindow>(object);
    if (!window)
        return nullptr;
    const char* title = window->getTitle().text();
    // A window without title text gives an empty name, which keeps it apart from the null returned
    // for an object that is no window.
    return title ? title : "";
}

int32 GWindowsInformer::getIcon(CmObject*, int32, UBitmap*&) { return kNoIcon; }

// True even for a window without children; fillSubEntries then simply adds nothing.
bool GWindowsInformer::hasSubEntries(CmObject* object, GTreeEntry*) { return cmCast<UWindow>(object) != nullptr; }

bool GWindowsInformer::fillSubEntries(CmObject* object, CmContainer& list, uint8*)
{
    UWindow* window = cmCast<UWindow>(object);
    if (!window)
        return true;
    CmLinkedList children; // refers only
    // The desktop's own child list is not enough for the root, because windows in the planes from
    // kModalPlane up may be missing from it.
    if (window == desktop)
        collectTopLevelWindows(children);
    else
        for (int32 i = 0; i < window->countChildWindows(); ++i)
            children.add(window->getChildWindow(i));
    for (int32 i = 0; i < children.getCount(); ++i) {
        CmObject* child = children.at(i);
        child->incRef(); // the list's reference
        if (!list.add(child))
            child->decRef();
    }
    return true;
}

// Takes the desktop's child windows first, then searches the planes from kModalPlane up. A plane's
// window with an owner other than the desktop is left out, as it belongs under that owner, and the
// identity test keeps a window found in both places from being listed twice.
void GWindowsInformer::collectTopLevelWindows(CmContainer& out)
{
    UDesktop* desktop = UDesktop::getInstance();
    if (!desktop)
        return;
    for (int32 i = 0; i < desktop->countChildWindows(); ++i)
        if (UWindow* window = desktop->getChildWindow(i))
            out.add(window);
    for (int32 p = UDesktop::kModalPlane; p < UDesktop::kPlaneCount; ++p) {
        UWindowPlane* plane = desktop->getPlane(p);
        for (int32 i = 0; plane && i < plane->countChildren(); ++i) {
            UWindow* window = plane->getWindowAt(i);
            UWindow* owner = window ? window->getParentWindow() : nullptr;
            if (window && (!owner || owner == desktop) && !out.containsIdentical(window))
                out.add(window);
        }
    }
}

bool GWindowsInformer::entryClicked(GTreeEntry* entry, const URect&, int32, GTreeViewerBase*, int32 clickFlags)
{
    if (!(clickFlags & kDoubleClick) || (clickFlags & kCellMove) || !entry)
        return false;
    UWindow* window = cmCast<UWindow>(entry->getDataObject());
    if (!window || window == desktop)
        return false;
    // Activating can make the desktop report a change and so rebuild the tree. The entry is
    // therefore not touched after this point, and the reference keeps the informer alive.
    CmRef<GWindowsInformer> self(this);
    window->activateWindow();
    // Activation may move the focus to the other window; this gives it to the first viewer.
    if (countViewers() > 0)
        if (UController* controller = UController::getInstance())
            controller->setFocusView(getViewer(0));
    return true;
}

void GWindowsInformer::update(CmObject* subject, int32)
{
    // The null test is needed as well: without a desktop, a null subject would equal it and start
    // a rebuild.
    if (!subject || subject != desktop)
        return;
    // The entries hold no window: a window that is going is already out of the lists read here.
    rebuild();
}

void GWindowsInformer::rebuild()
{
    // Both are held because the calls below reach into the viewers, which might let go of the
    // informer or its tree.
    CmRef<GWindowsInformer> self(this);
    CmRef<GTree> tree(getTree());
    // The desktop's entries are refilled through the informer's refresh, which has every viewer let go of
    // each entry it names (open folder, current, selection, edit) before they are freed.
    entryChanged(tree->getRoot(), false, true);
    tree->setModified(true);
    tree->expandAll(true);
    // Every viewer is cleared before any is measured, so the second pass sizes and redraws them
    // from the expanded tree with nothing selected.
    forEachViewer([](GTreeViewerBase* viewer) {
        viewer->getSelection()->removeAll();
        viewer->showEntryRow(nullptr, false, false);
    });
    forEachViewer([](GTreeViewerBase* viewer) {
        viewer->sizeToContent(true, true);
        URect all;
        viewer->redrawRect(viewer->getLocalRect(all));
    });
}

// Visits all entries, so owned windows are included as well as top-level ones; the desktop at the
// root is left out. No reference is added, so the container given should merely refer to the
// windows.
void GWindowsInformer::collectWindows(CmContainer& out)
{
    GTreeIterator walk(getTree(), GTreeIterator::kAll);
    while (GTreeEntry* entry = walk.next())
        if (UWindow* window = cmCast<UWindow>(entry->getDataObject()))
            if (window != desktop)
                out.add(window);
}
