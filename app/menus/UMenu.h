// A menu: an item that holds items and serves as submenu. It owns one reference to each of its items.
// Searches, leaf numbering (the flat index over the menu and its submenus), the enabled update before it
// opens, shortcut keys, the clean-up of empty submenus and stray separators, its native menu and the
// popup. Components reach a menu through its menu and popup interface parts (see UMenuInterfaces.h).
#pragma once

#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenuItem.h"
#include "core/FInterface.h"
#include "core/containers/CmArray.h"

class UKeyCode;
class UNativeMenu;
class UPoint;

class UMenu : public UMenuItem
{
    CM_CLASS_UNREGISTERED(UMenu, UMenuItem)
public:
    // The popup's "no default entry".
    enum : int32 { kNoDefaultTag = -99999999 };

    UMenu(const char* title = nullptr, uint32 flags = 0, CmObject* icon = nullptr);
    // Also appends one command item per text of the null-terminated list (tag 0, no target).
    UMenu(const char* title, uint32 flags, CmObject* icon, const char* const* texts);
    // A copy holds copies of the items and no native menu.
    UMenu(const UMenu& other);
    ~UMenu();

    UMenu* getSubMenu() override { return this; }
    // The enabled update before the menu opens: every item below, depth-first.
    bool canSelect() override;
    void createNative() override;
    void destroyNative() override;

    // Takes over the caller's reference; a negative index appends. A submenu takes over this menu's bit
    // 0x400. Entered natively at once when the menu is realized.
    UMenuItem* insertItem(UMenuItem* item, int32 index);
    UMenuItem* addItemObject(UMenuItem* item) { return insertItem(item, -1); }
    // Null, and nothing inserted, for a null title.
    UCommandMenuItem* insertNewItem(int32 index, const char* title, int32 tag, CmObject* target, CmObject* icon = nullptr,
                                    uint32 flags = 0);
    UCommandMenuItem* addItem(const char* title, int32 tag, CmObject* target, CmObject* icon = nullptr, uint32 flags = 0)
    {
        return insertNewItem(-1, title, tag, target, icon, flags);
    }
    // An item whose target is the registered (or newly registered) command: titled with the title, else
    // the command's title; shown always when the command cannot be switched off, hidden while it is off;
    // its key is the command's first key binding.
    UCommandMenuItem* addCommandItem(const char* category, const char* name, const char* title = nullptr,
                                     int32 index = -1, int32 tag = 0, CmObject* icon = nullptr);
    // Takes the item out (also natively) and releases the menu's reference; its parent stays set.
    bool removeItem(UMenuItem* item);
    bool removeAllItems();

    int32 getItemCount() const { return items.getCount(); }
    // Null outside 0 .. count - 1.
    UMenuItem* getItemAt(int32 index) const { return static_cast<UMenuItem*>(items.at(index)); }
    int32 indexOf(const UMenuItem* item) const { return items.findIdentical(item); }
    const CmArray& getItems() const { return items; }

    // The menu's own items first, then each submenu in order; separators never match.
    UMenuItem* findItemByTag(int32 tag) const;
    // The first own item whose name equals the name ignoring case.
    UMenuItem* findSubMenuByName(const char* name) const;
    // The first own item whose title equals the text.
    UMenuItem* findItemByTitle(const char* text) const;
    // Leaves: items that are no submenus (separators and hidden items included), numbered depth-first.
    int32 getLeafCount() const;
    int32 getVisibleLeafCount() const;
    UMenuItem* getItemByFlatIndex(int32 index) const;
    // The leaf number of that very item; -1 when it is no leaf of the tree.
    int32 getFlatIndex(const UMenuItem* item) const;
    // The items plus, for each submenu, its total count.
    int32 getTotalCount() const;
    // Any item of the tree, submenus and separators included.
    UMenuItem* findItemById(int32 itemId) const;
    // A leaf that is not hidden, for a native command notice (code 0).
    UMenuItem* findItemForCommand(int32 code, int32 itemId) const;
    // Selects the first item of the tree with that shortcut key; false when none has it.
    bool executeKey(const UKeyCode& key);
    // Hides empty submenus and leading, doubled and trailing separators (shows separators that are needed
    // again); false for a menu with bit 0x100.
    bool cleanUp();

    bool isRealized() const { return native != nullptr; }
    UNativeMenu* getNative() const { return native; }
    // Enters or takes out an item of a realized menu.
    void showItem(UMenuItem* item, bool show);

    // Shows the menu as a popup at the screen point and waits for the choice: checkIndex marks one of its
    // own items checked (-1 none); defaultTag shows the path to that item bold (kNoDefaultTag none). With
    // outItem the chosen item is handed back (no reference) instead of selected. Answers the chosen
    // item's leaf number, -1 when nothing was chosen.
    int32 popup(const UPoint& where, int32 checkIndex = -1, int32* outTag = nullptr, int32 defaultTag = kNoDefaultTag,
                UMenuItem** outItem = nullptr);

    // The menu and popup interfaces, then those of an item.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    UMenuInterface* getMenuInterface() { return &menuPart; }
    UPopupMenuInterface* getPopupInterface() { return &popupPart; }
    // The menu behind an interface pointer of a component; null when it leads to no menu.
    static UMenu* fromInterface(FInterface* unknown);
    static const FUID menuIid;
    static const FUID popupIid;
    // The host class: a new empty menu's interface (the caller has the initial reference).
    static FInterface* createHostInstance();

private:
    // The menu as components see it, sharing the menu's reference count.
    class MenuPart : public FInterfacePart<UMenuInterface, UMenu>
    {
    public:
        using FInterfacePart::FInterfacePart;
        tresult CM_COMCALL insertItem(UMenuItemInterface* item, int32 index) override;
        UMenuItemInterface* CM_COMCALL addCommandItem(const char* category, const char* name, int32 index) override;
        tresult CM_COMCALL removeItem(UMenuItemInterface* item) override;
        tresult CM_COMCALL removeAllItems() override;
        UMenuItemInterface* CM_COMCALL findItemByTag(int32 tag) override;
        UMenuItemInterface* CM_COMCALL getItemAt(int32 index) override;
        UMenuItemInterface* CM_COMCALL getItemByFlatIndex(int32 index) override;
        int32 CM_COMCALL getItemCount() override { return owner->getItemCount(); }
        int32 CM_COMCALL getLeafCount() override { return owner->getLeafCount(); }
        int32 CM_COMCALL getFlatIndex(UMenuItemInterface* item) override;
    };

    class PopupPart : public FInterfacePart<UPopupMenuInterface, UMenu>
    {
    public:
        using FInterfacePart::FInterfacePart;
        tresult CM_COMCALL popup(int32 x, int32 y, int32 checkIndex, int32* outTag, int32 defaultTag) override;
    };

    UMenuItem* findLeaf(int32 index, int32& count) const;
    bool findLeafNumber(const UMenuItem* item, int32& count) const;

    MenuPart menuPart;
    PopupPart popupPart;
    UNativeMenu* native;
    CmArray items;
};
