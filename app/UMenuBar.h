// The menus of a window or of the frame. This is the part that the UI controller relies on (attaching,
// refreshing after a message, executing a command, preparing a submenu); the menus themselves join it
// with the application shell.
#pragma once

#include "core/CmObject.h"

struct HMENU__;
struct HWND__;
class UKeyCode;
class UWindow;

class UMenuBar : public CmObject
{
    CM_CLASS_UNREGISTERED(UMenuBar, CmObject)
public:
    enum Flags : uint32 { kRefreshPending = 2 };

    UMenuBar() : flags(0), window(nullptr), attached(false) {}

    // Builds the native menus and attaches them to the window (null: the frame).
    virtual void attach(UWindow* target)
    {
        window = target;
        attached = true;
    }
    virtual void detach()
    {
        window = nullptr;
        attached = false;
    }
    // Rebuilds the native menus; clears the refresh-pending mark.
    virtual void refresh() { flags &= ~uint32(kRefreshPending); }
    // A submenu is about to open.
    virtual bool prepareSubmenu(HMENU__*, HMENU__*) { return false; }
    // A key that may be the shortcut of one of the menu items; true when it ran the item's command.
    virtual bool handleShortcut(const UKeyCode&) { return false; }
    // The command of a menu item (control handle, command id).
    virtual bool executeCommand(HWND__*, int32) { return false; }
    // The window menus' entry of a window: added, removed, given the window's new title.
    virtual void addWindowEntry(UWindow*) {}
    virtual void removeWindowEntry(UWindow*) {}
    virtual void retitleWindowEntry(UWindow*) {}

    uint32 getFlags() const { return flags; }
    void setFlag(uint32 flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
    bool isAttached() const { return attached; }
    UWindow* getWindow() const { return window; }

protected:
    uint32 flags;
    UWindow* window;
    bool attached;
};
