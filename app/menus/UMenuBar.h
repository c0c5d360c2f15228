// The top-level menus of a window (the main frame window has the application's bar; a window may have
// one of its own). Attaching it builds the native menu bar; the UI controller's window procedures hand it
// the menu about to open (its items are updated by asking their targets), chosen commands and keys that
// no view took. Components reach a bar through its bar interface part (see UMenuInterfaces.h).
#pragma once

#include "app/menus/UMenuInterfaces.h"
#include "core/CmObject.h"
#include "core/FInterface.h"
#include "core/containers/CmArray.h"

struct HMENU__;
class CmIterator;
class UKeyCode;
class UMenu;
class UNativeMenu;
class UWindow;
class UWindowMenu;

class UMenuBar : public CmObject
{
    CM_CLASS_UNREGISTERED(UMenuBar, CmObject)
public:
    enum Flags : uint32 { kAttached = 1, kRefreshPending = 2, kDisabled = 4 };
    // The tags of the standard Edit menu, which a focused edit field gets first.
    enum : int32 { kFirstEditTag = 8, kLastEditTag = 15 };

    UMenuBar();
    // A copy starts empty and unattached.
    UMenuBar(const UMenuBar& other);
    ~UMenuBar();

    // Takes over the caller's reference and sets the menu's parent.
    void addMenu(UMenu* menu);
    // Inserts at the position of the other menu when it stands after the first place, else appends.
    void insertMenu(UMenu* menu, UMenu* other);
    // Like addMenu; the menu's items are not asked before it opens.
    void setHelpMenu(UMenu* menu);
    UMenu* getHelpMenu() const { return helpMenu; }
    UWindowMenu* getWindowMenu() const { return windowMenu; }
    // Takes the menu out (natively too); its reference passes back to the caller.
    bool removeMenu(UMenu* menu);
    int32 getMenuCount() const { return menus.getCount(); }
    UMenu* getMenuAt(int32 index) const;
    const CmArray& getMenus() const { return menus; }
    // The first menu whose name equals the name ignoring case.
    UMenu* findMenuByName(const char* name) const;

    // Records the window (null: the main frame) and builds the native bar when there is none yet.
    virtual void attach(UWindow* target);
    // Destroys the native bar.
    virtual void detach();
    // Redraws the native bar; clears the refresh-pending mark.
    virtual void refresh();
    // A menu of the bar is about to open: updates it when the bar handle is this bar's.
    virtual bool prepareMenu(HMENU__* barHandle, HMENU__* popupHandle);
    // A native command notice (notification code, command identifier).
    virtual bool handleCommand(int32 code, int32 id);
    // A key that no view took: selects the item with that shortcut.
    virtual bool handleKey(const UKeyCode& key);
    // Builds and appends the "Window" menu (shown at once when the bar is realized); false when the bar
    // has one already.
    bool createWindowMenu();
    // The window menu's entry of a window: added, removed, given the window's new title; nothing without
    // a window menu.
    virtual void addWindowEntry(UWindow* window);
    virtual void removeWindowEntry(UWindow* window);
    virtual void retitleWindowEntry(UWindow* window);
    // "MenuSelect" of the window menu's fixed items: -1 without a window menu, else 1.
    int32 handleMessage(FMessage& message) override;

    // Enters a menu into the realized bar, or takes it out; redraws the bar.
    void showMenu(UMenu* menu, bool show);
    // Cleans up every menu without bit 0x100.
    void cleanUp();
    bool setDisabled(bool disable);
    CmIterator* newIterator() const { return menus.newIterator(); }

    bool isRealized() const { return native != nullptr; }
    UNativeMenu* getNative() const { return native; }
    uint32 getFlags() const { return flags; }
    void setFlag(uint32 flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
    bool isAttached() const { return (flags & kAttached) != 0; }
    UWindow* getWindow() const { return window; }

    // The bar interface, then those of CmObject.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    UMenuBarInterface* getBarInterface() { return &barPart; }
    static const FUID barIid;
    // The host class: the UI controller's menu bar (a reference added), null without one.
    static FInterface* getHostInstance();

private:
    // The bar as components see it, sharing the bar's reference count.
    class BarPart : public FInterfacePart<UMenuBarInterface, UMenuBar>
    {
    public:
        using FInterfacePart::FInterfacePart;
        int32 CM_COMCALL getMenuCount() override { return owner->getMenuCount(); }
        UMenuInterface* CM_COMCALL getMenuAt(int32 index) override;
        UMenuInterface* CM_COMCALL findMenu(const char* path) override;
        tresult CM_COMCALL addMenu(UMenuInterface* menu) override;
        tresult CM_COMCALL removeMenu(UMenuInterface* menu) override;
        void CM_COMCALL update() override { owner->cleanUp(); }
    };

    BarPart barPart;
    CmArray menus;
    UWindowMenu* windowMenu;
    UMenu* helpMenu;
    UWindow* window;
    UNativeMenu* native;
    uint32 flags;
};
