// The menus as outside components see them: COM-style tables (stdcall, the interface pointer first) for a
// menu item, a menu, a popup menu and a menu bar, and the target interface a component implements to hear
// of choices. Interface pointers answered by these operations carry no reference of their own, except
// the new objects and the main bar that the host classes hand out. Components are built on this header
// alone.
#pragma once

#include "core/FInterface.h"

class UMenuInterface;
class UMenuTargetInterface;

class UMenuItemInterface : public FInterface
{
public:
    // 1 for a submenu, 2 for a separator, 0 for any other item.
    virtual int32 CM_COMCALL getKind() = 0;                                       // 3
    // Never null.
    virtual const char* CM_COMCALL getTitle() = 0;                                // 4
    virtual void CM_COMCALL setTitle(const char* title) = 0;                      // 5
    // Null when the parent is no menu.
    virtual UMenuInterface* CM_COMCALL getParentMenu() = 0;                       // 6
    // Bit 0 enabled, bit 1 checked.
    virtual int32 CM_COMCALL getState() = 0;                                      // 7
    virtual tresult CM_COMCALL setState(int32 state) = 0;                         // 8
    // A command item's tag; 0 for other items, which also ignore setTag.
    virtual int32 CM_COMCALL getTag() = 0;                                        // 9
    virtual void CM_COMCALL setTag(int32 tag) = 0;                                // 10
    // A command item's target (the item holds it until it goes); null removes it.
    virtual tresult CM_COMCALL setTarget(UMenuTargetInterface* target) = 0;       // 11
    virtual UMenuTargetInterface* CM_COMCALL getTarget() = 0;                     // 12

    static constexpr uint32 iidWords[4] = {0xA0D22837, 0xEA2D40E2, 0x87DBDD79, 0x85F89A2A};

protected:
    ~UMenuItemInterface() {}
};

class UMenuInterface : public FInterface
{
public:
    // Null inserts a separator; the menu takes over the caller's reference; a negative index appends.
    virtual tresult CM_COMCALL insertItem(UMenuItemInterface* item, int32 index) = 0;           // 3
    // An item bound to the command (registered when missing), titled with the command's title.
    virtual UMenuItemInterface* CM_COMCALL addCommandItem(const char* category, const char* name,
                                                          int32 index) = 0;                     // 4
    virtual tresult CM_COMCALL removeItem(UMenuItemInterface* item) = 0;                        // 5
    virtual tresult CM_COMCALL removeAllItems() = 0;                                            // 6
    // The menu's own items first, then its submenus; separators never match.
    virtual UMenuItemInterface* CM_COMCALL findItemByTag(int32 tag) = 0;                        // 7
    virtual UMenuItemInterface* CM_COMCALL getItemAt(int32 index) = 0;                          // 8
    // Leaves are the items that are no submenus, numbered depth first.
    virtual UMenuItemInterface* CM_COMCALL getItemByFlatIndex(int32 index) = 0;                 // 9
    virtual int32 CM_COMCALL getItemCount() = 0;                                                // 10
    virtual int32 CM_COMCALL getLeafCount() = 0;                                                // 11
    // -1 when the item is no leaf of the menu.
    virtual int32 CM_COMCALL getFlatIndex(UMenuItemInterface* item) = 0;                        // 12

    static constexpr uint32 iidWords[4] = {0x12EF0904, 0x61EE43BC, 0x81EFD628, 0x3544BCB1};

protected:
    ~UMenuInterface() {}
};

class UPopupMenuInterface : public FInterface
{
public:
    // Pops the menu up at the screen point and selects the chosen item: 0 when one was chosen, 1 when
    // none was. checkIndex marks one of the menu's own items (-1 none); defaultTag shows the way to the
    // item with that tag in bold.
    virtual tresult CM_COMCALL popup(int32 x, int32 y, int32 checkIndex, int32* outTag, int32 defaultTag) = 0; // 3

    static constexpr uint32 iidWords[4] = {0xCD7AA5E1, 0x8C7D4341, 0xAA35ED30, 0x19171C07};

protected:
    ~UPopupMenuInterface() {}
};

class UMenuBarInterface : public FInterface
{
public:
    virtual int32 CM_COMCALL getMenuCount() = 0;                                  // 3
    virtual UMenuInterface* CM_COMCALL getMenuAt(int32 index) = 0;                // 4
    // "Edit/Recent": a menu of the bar by name, then submenus of it by name (ignoring case).
    virtual UMenuInterface* CM_COMCALL findMenu(const char* path) = 0;            // 5
    // The bar takes over the caller's reference; 1 when the pointer leads to no menu.
    virtual tresult CM_COMCALL addMenu(UMenuInterface* menu) = 0;                 // 6
    // The reference passes back to the caller; 1 when the pointer leads to no menu.
    virtual tresult CM_COMCALL removeMenu(UMenuInterface* menu) = 0;              // 7
    // Hides empty submenus and stray separators.
    virtual void CM_COMCALL update() = 0;                                         // 8

    static constexpr uint32 iidWords[4] = {0xD176AC71, 0x054647A3, 0x85B4951A, 0xC8F95AA8};

protected:
    ~UMenuBarInterface() {}
};

// Implemented by a component that wants to hear of the choice of its items.
class UMenuTargetInterface : public FInterface
{
public:
    // The item was chosen; the result is not used.
    virtual tresult CM_COMCALL itemSelected(UMenuItemInterface* item) = 0;        // 3
    // 0 enabled, 0x80004001 leave the item's state as it is, anything else disabled.
    virtual tresult CM_COMCALL canSelectItem(UMenuItemInterface* item) = 0;       // 4

protected:
    ~UMenuTargetInterface() {}
};
