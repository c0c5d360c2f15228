// The "Window" menu of a menu bar: fixed commands over all windows (close, minimize, restore, tile,
// cascade, the windows browser), then an entry for each open window, at most ten; windows beyond that
// wait in an overflow list and get an entry when one of the listed windows goes. The bar is the target of
// the fixed items; an entry's target is its window, which activates itself when chosen.
#pragma once

#include "app/menus/UMenu.h"
#include "core/containers/CmLinkedList.h"

class CmContainer;
class UWindow;

class UWindowMenu : public UMenu
{
public:
    enum Tag : int32 {
        kEntry = -995,
        kClose = -997,
        kCloseAll = -998,
        kMinimizeAll = -1000,
        kRestoreAll = -999,
        kTileHorizontally = -994,
        kTileVertically = -993,
        kCascade = -992,
        kBrowser = -996
    };
    enum : int32 { kMaxEntries = 10 };

    // The fixed items, with the bar as their target; the menu's state never asks anybody.
    explicit UWindowMenu(CmObject* bar);
    ~UWindowMenu();

    int32 getFixedCount() const { return fixedCount; }
    const CmLinkedList& getOverflow() const { return overflow; }
    int32 countEntries() const;
    // The window of an entry; null for other items.
    UWindow* entryWindow(int32 index) const;
    // The windows of the entries in menu order, then those of the overflow (not counted).
    void collectWindows(CmContainer& out) const;

    void addWindowEntry(UWindow* window);
    void removeWindowEntry(UWindow* window);
    void updateWindowTitle(UWindow* window);
    // A window's entry title: its title, indented by two spaces per owner when windows are not top-level.
    static CmCString entryTitle(UWindow* window);

private:
    bool isEntry(int32 index) const;
    // The item index after the last entry whose window is the owner or lies below it; -1 when none.
    int32 placeBelow(UWindow* owner) const;

    CmLinkedList overflow; // refers only
    int32 fixedCount;
};
