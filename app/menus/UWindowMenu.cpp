/*
 * Keeps a menu of window commands followed by the open windows. fixedCount divides it: the
 * constructor's items lie below it, a separator and at most kMaxEntries window entries from there
 * on, and windows that do not fit wait in overflow. Adding ignores a window that is already held
 * in either place, and removing an entry fills the free place from the front of overflow. Child
 * windows are placed and indented below their parents unless the frame is hidden.
 */
#include "app/menus/UWindowMenu.h"

#include "app/menus/UCommandMenuItem.h"
#include "app/windows/UWindowManager.h"
#include "core/CmCString.h"
#include "core/CmTranslation.h"
#include "core/containers/CmContainer.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UWindow.h"

namespace uwindowmenu {

bool topLevelWindows()
{
    UController* controller = UController::getInstance();
    return controller && controller->getFrameMode() == UController::kHiddenFrame;
}

bool isTopLevel(UWindow* window)
{
    UWindow* owner = window->getParentWindow();
    return !owner || owner->isTypeOf("UDesktop");
}

} // namespace uwindowmenu

namespace uwm = uwindowmenu;

UWindowMenu::UWindowMenu(CmObject* bar) : UMenu(CmTranslation::translate("Window"), 0, nullptr), fixedCount(0)
{
    setFlag(kFixedState, true);
    struct Item
    {
        const char* title;
        int32 tag;
    } const items[] = {{"Close", kClose},
                       {"Close All", kCloseAll},
                       {"Minimize All", kMinimizeAll},
                       {"Restore All", kRestoreAll},
                       {UCommandMenuItem::kSeparatorTitle, 0},
                       {"Tile Horizontally", kTileHorizontally},
                       {"Tile Vertically", kTileVertically},
                       {"Cascade", kCascade},
                       {UCommandMenuItem::kSeparatorTitle, 0}};
    // Tag 0 marks the separators, which get no target and keep their title untranslated.
    for (const Item& item : items)
        addItem(item.tag ? CmTranslation::translate(item.title) : item.title, item.tag, item.tag ? bar : nullptr);
    if (UWindowManager::isInitialized())
        insertItem(UWindowManager::getInstance()->createWorkspacesMenu(), -1);
    addItem(CmTranslation::translate("Windows..."), kBrowser, bar);
    // Taken last, since the workspaces menu is optional: 10 items without it, 11 with it.
    fixedCount = getItemCount();
}

UWindowMenu::~UWindowMenu() {}

// The separator in front of the windows also lies beyond the fixed items; without a target it is
// no entry.
bool UWindowMenu::isEntry(int32 index) const
{
    return index >= fixedCount && index < getItemCount() && getItemAt(index)->getTag() == kEntry &&
           getItemAt(index)->getTarget() != nullptr;
}

int32 UWindowMenu::countEntries() const
{
    int32 count = 0;
    for (int32 i = fixedCount; i < getItemCount(); ++i)
        if (isEntry(i))
            ++count;
    return count;
}

UWindow* UWindowMenu::entryWindow(int32 index) const
{
    return isEntry(index) ? cmCast<UWindow>(getItemAt(index)->getTarget()) : nullptr;
}

void UWindowMenu::collectWindows(CmContainer& out) const
{
    for (int32 i = fixedCount; i < getItemCount(); ++i)
        if (UWindow* window = entryWindow(i))
            out.add(window);
    for (int32 i = 0; i < overflow.getCount(); ++i)
        out.add(overflow.at(i));
}

// A window two levels below a top-level one is indented by four spaces.
CmCString UWindowMenu::entryTitle(UWindow* window)
{
    CmCString title;
    if (!uwm::topLevelWindows())
        for (UWindow* owner = window->getParentWindow(); owner && !owner->isTypeOf("UDesktop");
             owner = owner->getParentWindow())
            title.append("  ");
    title.append(window->getTitle().text() ? window->getTitle().text() : "");
    return title;
}

// The answer is the index after the last entry that is the owner or descends from it, so a new
// child follows its older siblings. With A at 12, its child at 13 and B at 14 the place below A is
// 14; -1 means no such entry.
int32 UWindowMenu::placeBelow(UWindow* owner) const
{
    int32 place = -1;
    for (int32 i = fixedCount; i < getItemCount(); ++i) {
        UWindow* window = entryWindow(i);
        for (UWindow* up = window; up; up = up->getParentWindow())
            if (up == owner) {
                place = i + 1;
                break;
            }
    }
    return place;
}

void UWindowMenu::addWindowEntry(UWindow* window)
{
    if (!window || overflow.containsIdentical(window))
        return;
    for (int32 i = fixedCount; i < getItemCount(); ++i)
        if (entryWindow(i) == window)
            return;
    if (!isEnabled())
        setEnabled(true);
    // Counted before the separator goes in, which appears with the first window.
    const int32 entries = countEntries();
    const bool full = entries >= kMaxEntries;
    if (entries == 0)
        addItem(UCommandMenuItem::kSeparatorTitle, 0, nullptr);
    if (uwm::topLevelWindows() || uwm::isTopLevel(window)) {
        if (full)
            overflow.append(window);
        else
            addItem(window->getTitle().text() ? window->getTitle().text() : "", kEntry, window);
        return;
    }
    const int32 place = placeBelow(window->getParentWindow());
    const CmCString title = entryTitle(window);
    // A parent without an entry, or one whose group ends the menu, means appending.
    if (place < 0 || place >= getItemCount()) {
        if (full)
            overflow.append(window);
        else
            addItem(title.text(), kEntry, window);
        return;
    }
    if (!full) {
        insertNewItem(place, title.text(), kEntry, window);
        return;
    }
    if (place - fixedCount >= kMaxEntries) {
        overflow.append(window);
        return;
    }
    // The menu is full: its last window moves to the front of overflow, where it keeps its order,
    // and leaves before the new one enters, so the count stays at kMaxEntries.
    const int32 last = getItemCount() - 1;
    if (UWindow* moved = entryWindow(last)) {
        overflow.prepend(moved);
        removeItem(getItemAt(last));
        insertNewItem(place, title.text(), kEntry, window);
    } else {
        overflow.append(window);
    }
}

void UWindowMenu::removeWindowEntry(UWindow* window)
{
    if (!window)
        return;
    if (overflow.containsIdentical(window)) {
        overflow.removeObject(window);
        return;
    }
    bool removed = false;
    for (int32 i = fixedCount; i < getItemCount() && !removed; ++i)
        if (entryWindow(i) == window) {
            removeItem(getItemAt(i));
            removed = true;
        }
    if (!removed)
        return;
    if (overflow.getCount() > 0) {
        UWindow* next = static_cast<UWindow*>(overflow.at(0));
        // Taken out of overflow first, because addWindowEntry ignores a window that it finds
        // there.
        overflow.removeObject(next);
        addWindowEntry(next);
    }
    // The separator goes with the last window; addWindowEntry adds a new one when a window
    // returns.
    const int32 last = getItemCount() - 1;
    if (countEntries() == 0 && last >= fixedCount && getItemAt(last)->isSeparator())
        removeItem(getItemAt(last));
}

void UWindowMenu::updateWindowTitle(UWindow* window)
{
    if (!window)
        return;
    // Windows in overflow need no update: their title is read when they get an entry.
    for (int32 i = fixedCount; i < getItemCount(); ++i)
        if (entryWindow(i) == window)
            getItemAt(i)->setTitle(entryTitle(window).text());
}
