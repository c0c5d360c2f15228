// The window manager's workspaces: layouts a person switches between, each recording the arrangement it
// is left in (unless locked), and their document form.
#include "app/windows/UNewLayoutDialog.h"
#include "app/windows/UWindowLayout.h"
#include "app/windows/UWindowManager.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/containers/CmContainer.h"
#include "core/containers/CmIterator.h"
#include "persistence/attributes/FAttributes.h"

#include <cstdio>

namespace window_workspaces {

const int32 kMaxDefaultName = 1024;

} // namespace window_workspaces

UWindowLayout* UWindowManager::getWorkspace(int32 index) const
{
    // Null for an index out of range, including the -1 of the index lookups, so the methods below
    // can pass indices on unchecked.
    return index >= 0 && index < workspaces.getCount() ? static_cast<UWindowLayout*>(workspaces.at(index)) : nullptr;
}

int32 UWindowManager::getActiveWorkspaceIndex() const
{
    // Compares pointers, not names or IDs. Gives -1 when no workspace is active.
    for (int32 i = 0; activeWorkspace && i < workspaces.getCount(); ++i)
        if (workspaces.at(i) == activeWorkspace)
            return i;
    return -1;
}

int32 UWindowManager::getWorkspaceId(int32 index) const
{
    UWindowLayout* workspace = getWorkspace(index);
    return workspace ? workspace->getId() : -1;
}

const char* UWindowManager::getWorkspaceName(int32 index) const
{
    // Translated once, at the first call. A name that is returned belongs to its workspace and
    // should not be kept across a rename or removal.
    static const CmCString notFound(CmTranslation::translate("Not found"));
    UWindowLayout* workspace = getWorkspace(index);
    return workspace ? workspace->getName().text() : notFound.text();
}

bool UWindowManager::renameWorkspace(int32 index, const char* text)
{
    if (UWindowLayout* workspace = getWorkspace(index)) {
        workspace->setName(text);
        layoutsChanged();
    }
    return true;
}

void UWindowManager::setWorkspaceId(int32 index, int32 id)
{
    if (UWindowLayout* workspace = getWorkspace(index)) {
        workspace->setId(id);
        layoutsChanged();
    }
}

int32 UWindowManager::findWorkspaceIndexById(int32 id) const
{
    // IDs are not checked for duplicates when they are set; the first match in list order wins.
    for (int32 i = 0; i < workspaces.getCount(); ++i)
        if (static_cast<UWindowLayout*>(workspaces.at(i))->getId() == id)
            return i;
    return -1;
}

bool UWindowManager::removeWorkspace(int32 index)
{
    UWindowLayout* workspace = getWorkspace(index);
    // The active workspace has to stay, or activeWorkspace would point to a layout outside the
    // list.
    if (!workspace || workspace == activeWorkspace)
        return false;
    workspaces.removeAt(index);
    layoutsChanged();
    return true;
}

// Takes over the caller's reference to the layout: it goes into the list, or is released when the
// index is not valid. Dependents are not told; that is left to the callers.
void UWindowManager::replaceWorkspace(int32 index, UWindowLayout* layout)
{
    UWindowLayout* old = getWorkspace(index);
    if (!old) {
        layout->release();
        return;
    }
    // Moved to the new layout before the old one leaves the list, so the pointer does not outlive
    // its object.
    if (old == activeWorkspace)
        activeWorkspace = layout;
    // The new layout goes in first and pushes the old one up by one: at index 2 the old one moves
    // to 3 and is removed there. The other entries keep their places.
    workspaces.insertAt(index, layout);
    workspaces.removeAt(index + 1);
}

UWindowLayout* UWindowManager::recordWorkspace(UWindowLayout* workspace, uint16 extraFlags, bool screenSize)
{
    // A new layout is filled instead of the old one, so a failed capture leaves the stored
    // arrangement intact. Name and ID are carried over, but flags are not: the caller passes the
    // ones it wants. The caller owns the result.
    auto layout = new UWindowLayout(workspace->getName().text());
    layout->setId(workspace->getId());
    layout->setFlag(extraFlags, true);
    // The option is set on the manager for the capture and then put back, on failure too, because
    // activateWorkspace() calls this while it has the option switched on itself.
    const bool recorded = hasFlag(kRecordScreenSize);
    setRecordScreenSize(screenSize);
    const bool captured = layout->capture(context);
    setRecordScreenSize(recorded);
    if (!captured) {
        layout->release();
        return nullptr;
    }
    return layout;
}

bool UWindowManager::activateWorkspace(int32 index)
{
    UWindowLayout* chosen = getWorkspace(index);
    if (!chosen)
        return false;
    // Choosing the active workspace again does something only when it is locked: its stored
    // arrangement is then restored over the present one.
    if (chosen == activeWorkspace && !chosen->isLocked())
        return false;
    // Restoring rearranges windows, which can release the manager or the layout; both are held
    // until the end.
    CmRef<UWindowManager> hold(this);
    CmRef<UWindowLayout> held(chosen);
    setRecordScreenSize(true);
    const int32 active = getActiveWorkspaceIndex();
    // The arrangement being left is recorded before restore() replaces it. A locked workspace
    // keeps what it has, and if the capture fails the older record stays and the switch goes on.
    if (active >= 0 && chosen != activeWorkspace && !activeWorkspace->isLocked())
        if (UWindowLayout* recorded = recordWorkspace(activeWorkspace, UWindowLayout::kWorkspace, true))
            replaceWorkspace(active, recorded);
    activeWorkspace = chosen;
    chosen->restore(context);
    updateMenus();
    setRecordScreenSize(false);
    return true;
}

bool UWindowManager::toggleWorkspaceLock(int32 index)
{
    UWindowLayout* workspace = getWorkspace(index);
    if (!workspace)
        return false;
    // Unlocking, or locking a workspace that is not active, only changes the flag, since its
    // stored arrangement is the one to keep.
    if (workspace->isLocked() || workspace != activeWorkspace) {
        workspace->setFlag(UWindowLayout::kLocked, !workspace->isLocked());
        updateMenus();
        setModified();
        return true;
    }
    // The active, unlocked workspace may have changed since it was stored, so locking it first
    // records the present arrangement. Both flags are passed because the recording does not copy
    // them.
    UWindowLayout* locked = recordWorkspace(workspace, UWindowLayout::kWorkspace | UWindowLayout::kLocked, true);
    if (!locked)
        return false;
    replaceWorkspace(index, locked);
    activeWorkspace = locked;
    updateMenus();
    setModified();
    return true;
}

int32 UWindowManager::newWorkspace(bool askName)
{
    char name[window_workspaces::kMaxDefaultName + 1];
    // Three existing workspaces give "Workspace 4". A translation too long for the buffer is cut
    // off.
    std::snprintf(name, sizeof name, CmTranslation::translate("Workspace %d"), int(workspaces.getCount() + 1));
    // The reference is owned here until the list has accepted the layout, so a cancelled dialog or
    // a failed add frees it.
    auto workspace = CmRef<UWindowLayout>::adopt(new UWindowLayout(name));
    workspace->setFlag(UWindowLayout::kWorkspace, true);
    CmRef<UWindowManager> hold(this);
    if (askName && !UNewLayoutDialog::askName(workspace.get(), CmTranslation::translate("New Workspace")))
        return -1;
    if (!workspaces.add(workspace.get()))
        return -1;
    // The list has taken over the reference, so it is given up here without a release.
    UWindowLayout* appended = workspace.detach();
    setModified();
    const int32 index = workspaces.getCount() - 1;
    // setModified() can run other code that changes the list; the index is used only if the new
    // workspace is still the last entry.
    if (workspaces.at(index) != appended)
        return -1;
    activateWorkspace(index);
    return index;
}

bool UWindowManager::addLayoutToWorkspaces(int32 index)
{
    UWindowLayout* layout = getLayout(index);
    if (!layout)
        return false;
    // A copy, so that later changes to the workspace do not reach the preset.
    auto copy = new UWindowLayout(*layout);
    copy->setFlag(UWindowLayout::kWorkspace, true);
    workspaces.add(copy);
    layoutsChanged();
    return true;
}

bool UWindowManager::addWorkspaceToLayouts(int32 index)
{
    UWindowLayout* workspace = getWorkspace(index);
    if (!workspace)
        return false;
    UWindowLayout* layout = nullptr;
    // The stored form of the active, unlocked workspace can be out of date, so the present
    // arrangement is captured, without the screen size. Others are copied as stored.
    if (workspace == activeWorkspace && !workspace->isLocked())
        layout = recordWorkspace(workspace, 0, false);
    else
        layout = new UWindowLayout(*workspace);
    if (!layout)
        return false;
    // A copied workspace would otherwise keep its workspace mark in the list of presets.
    layout->setFlag(UWindowLayout::kWorkspace, false);
    getLayoutList().add(layout);
    layoutsChanged();
    return true;
}

void UWindowManager::setWorkspaces(CmContainer* layouts)
{
    // Cleared before the list is emptied, so it does not point to a removed layout.
    activeWorkspace = nullptr;
    workspaces.removeAll();
    // The new list comes from the given layouts, else from copies of the global presets if that
    // option is on, else it is a single workspace "Main".
    if (layouts && layouts->getCount() > 0) {
        CmIterator* it = layouts->newIterator();
        while (CmObject* object = it->next())
            if (object->isTypeOf("UWindowLayout") && workspaces.getCount() < kMaxLayouts) {
                // The list takes the layout over: a container that holds references of its own lets them
                // go below, one that only refers hands over the caller's.
                if (layouts->getOwnership() != CmContainer::kReferOnly)
                    object->incRef();
                workspaces.add(object);
            }
        delete it;
        layouts->removeAll();
    } else if (hasFlag(kAutoInstantiate) && globalLayouts.getCount() > 0) {
        for (int32 i = 0; i < globalLayouts.getCount(); ++i) {
            auto copy = new UWindowLayout(*static_cast<UWindowLayout*>(globalLayouts.at(i)));
            copy->setFlag(UWindowLayout::kWorkspace, true);
            workspaces.add(copy);
        }
    } else {
        auto main = new UWindowLayout("Main");
        main->setFlag(UWindowLayout::kWorkspace, true);
        workspaces.add(main);
    }
    // The first entry becomes the active one without being restored, so the windows stay as they
    // are.
    activeWorkspace = getWorkspace(0);
    if (hasFlag(kUseProjectLayouts) && currentLayout) {
        currentLayout = nullptr;
        layoutsChanged();
    }
    // The project list is emptied next, so a current layout from it has to be let go first.
    if (currentLayout && projectLayouts.containsIdentical(currentLayout))
        currentLayout = nullptr;
    projectLayouts.removeAll();
    for (int32 i = 0; i < globalLayouts.getCount(); ++i) {
        // The project list starts with the same objects as the global one, not copies, so a change
        // to such a layout shows in both. Each needs a further reference for the second list to
        // take over.
        globalLayouts.at(i)->incRef();
        projectLayouts.add(globalLayouts.at(i));
    }
    updateMenus();
}

void UWindowManager::readLayoutList(FAttributes& attributes, const char* key, CmArray& list)
{
    // Limited to the room left, so the list does not grow beyond kMaxLayouts; both callers empty
    // it first.
    attributes.addListObjectsTo(list, key, "UWindowLayout", kMaxLayouts - list.getCount());
}

bool UWindowManager::storeWorkspaces(FAttributes& attributes)
{
    // Checked before anything is written, so a refusal leaves the attributes untouched.
    if (workspaces.getCount() > kMaxLayouts || getLayoutList().getCount() > kMaxLayouts)
        return false; // a restore takes no more
    auto stored = new FAttributes();
    // An index of -1, for no active workspace, is stored too, and restoring it gives a null active
    // workspace again.
    stored->setInt("Active Workspace Index", getActiveWorkspaceIndex());
    for (int32 i = 0; i < workspaces.getCount(); ++i)
        stored->addToObjectList("Layouts", workspaces.at(i), false);
    attributes.setObject("Workspaces", stored, true);
    auto project = new FAttributes();
    // The layout list in use is written here, while restoreWorkspaces() reads it back into
    // projectLayouts.
    CmArray& layouts = getLayoutList();
    for (int32 i = 0; i < layouts.getCount(); ++i)
        project->addToObjectList("Layouts", layouts.at(i), false);
    attributes.setObject("Project Layouts", project, true);
    return true;
}

bool UWindowManager::restoreWorkspaces(FAttributes& attributes)
{
    FAttributes* stored = attributes.getAttributes("Workspaces");
    // Without stored workspaces the present ones stay as they are.
    if (!stored)
        return false;
    activeWorkspace = nullptr;
    workspaces.removeAll();
    readLayoutList(*stored, "Layouts", workspaces);
    int32 active = -1;
    // A missing or out of range index leaves no workspace active.
    if (stored->getInt32("Active Workspace Index", active))
        activeWorkspace = getWorkspace(active);
    // This part is optional; without it the present project layouts stay.
    if (FAttributes* project = attributes.getAttributes("Project Layouts")) {
        if (currentLayout && projectLayouts.containsIdentical(currentLayout))
            currentLayout = nullptr;
        projectLayouts.removeAll();
        readLayoutList(*project, "Layouts", projectLayouts);
        // Still set only if the current layout was not in the old project list; it is dropped as
        // well, and dependents are told.
        if (currentLayout) {
            currentLayout = nullptr;
            layoutsChanged();
        }
    }
    // A single stored workspace stands for the first global preset, so copying starts at the
    // second: with four presets, three copies are added and four workspaces result.
    if (hasFlag(kAutoInstantiate) && workspaces.getCount() == 1 && globalLayouts.getCount() > 1)
        for (int32 i = 1; i < globalLayouts.getCount() && workspaces.getCount() < kMaxLayouts; ++i) {
            auto copy = new UWindowLayout(*static_cast<UWindowLayout*>(globalLayouts.at(i)));
            copy->setFlag(UWindowLayout::kWorkspace, true);
            workspaces.add(copy);
        }
    updateMenus();
    return true;
}
