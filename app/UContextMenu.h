// The context menu of a view: "ContextMenu" passes from the view up through its parents, each adding its
// items (title, tag, the object told when the item is chosen, a key, flags, whether it can be chosen);
// then the items pop up as a native popup menu and the chosen item's target gets "MenuSelect" with the
// item's "Tag" and the item as "MenuItem".
#pragma once

#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UNativeMenu.h"
#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/platform/UController.h"
#include "ui/platform/UPoint.h"
#include "ui/platform/UWindow.h"
#include "ui/views/UView.h"

#include <windows.h>

#include <vector>

class UContextMenu : public CmObject
{
    CM_CLASS_UNREGISTERED(UContextMenu, CmObject)
public:
    // Picks an item of the menu shown at the screen point: its index, or -1 when none was chosen.
    typedef int32 (*Popup)(UContextMenu& menu, const UPoint& where);

    UContextMenu() {}
    // The windows' context menus are titled "Popup Menu" and owned by the window.
    UContextMenu(const char* menuTitle, UView* menuOwner) : title(menuTitle), owner(menuOwner) {}

    // Appends a command item (enabled) and answers it; the menu holds it. "~-~" is a separator.
    UCommandMenuItem* addItem(const char* title, int32 tag, CmObject* target, CmObject* icon = nullptr,
                              uint32 flags = 0)
    {
        UCommandMenuItem* item = new UCommandMenuItem(title, tag, target, icon, flags);
        items.push_back(CmRef<UMenuItem>::adopt(item));
        return item;
    }
    // Appends an item (a submenu too); the menu takes over the caller's reference.
    UMenuItem* addItemObject(UMenuItem* item)
    {
        if (item)
            items.push_back(CmRef<UMenuItem>::adopt(item));
        return item;
    }
    int32 getItemCount() const { return int32(items.size()); }
    // Null outside 0 .. count - 1.
    UMenuItem* getItem(int32 index) const
    {
        return index >= 0 && index < getItemCount() ? items[size_t(index)].get() : nullptr;
    }
    const CmCString& getTitle() const { return title; }
    UView* getOwner() const { return owner; }
    static bool isSeparator(const UMenuItem* item) { return item && item->isSeparator(); }

    // Collects the items of the view and its parents ("ContextMenu" with "ContextMenu", "BaseView",
    // "Window" and "Where", the menu's point in the receiver's coordinates; a receiver answering 1 ends
    // the collection, -1 cancels the menu) and pops them up at the mouse or at the view's top-left
    // corner. True when the menu popped up or a receiver answered 1.
    bool show(UView* view, bool atMouse)
    {
        UWindow* window = owner ? owner->getWindow() : nullptr;
        UPoint screen(0, 0);
        if (atMouse) {
            screen = UController::getMousePosition();
            if (window && !window->isActive())
                window->activateWindow();
        } else if (view) {
            view->localToScreen(screen);
        }
        bool taken = false;
        if (view) {
            FMessage message("ContextMenu");
            message.setObject("ContextMenu", this, false);
            message.setObject("BaseView", view, false);
            if (window)
                message.setObject("Window", window, false);
            UPoint where;
            message.setObject("Where", &where, false);
            CmRef<UView> held(view);
            for (UView* receiver = view; receiver; receiver = receiver->getParent()) {
                if (getItemCount() > 0)
                    addItem("~-~", 0, nullptr);
                where = screen;
                receiver->screenToLocal(where);
                const int32 answer = receiver->handleMessage(message);
                if (answer == -1)
                    return false;
                if (answer == 1) {
                    taken = true;
                    break;
                }
            }
            message.removeAttribute("Where");
        }
        cleanUp();
        if (getItemCount() == 0)
            return taken;
        Popup popup = popupSlot() ? popupSlot() : &UContextMenu::popupNative;
        select(popup(*this, screen));
        return true;
    }

    // Leading, trailing and doubled separators go.
    void cleanUp()
    {
        std::vector<CmRef<UMenuItem>> kept;
        for (const CmRef<UMenuItem>& item : items) {
            if (isSeparator(item.get()) && (kept.empty() || isSeparator(kept.back().get())))
                continue;
            kept.push_back(item);
        }
        while (!kept.empty() && isSeparator(kept.back().get()))
            kept.pop_back();
        items.swap(kept);
    }

    // The item's target gets "MenuSelect" with "Tag" and "MenuItem"; false for no item, a disabled
    // item, a separator or an item without target.
    bool select(int32 index)
    {
        UMenuItem* item = getItem(index);
        if (!item || !item->isEnabled() || isSeparator(item) || !item->getTarget())
            return false;
        item->select();
        return true;
    }

    // Replaces the way the menu pops up (null: the native popup menu); answers the previous one.
    static Popup setPopup(Popup popup)
    {
        Popup previous = popupSlot();
        popupSlot() = popup;
        return previous;
    }

    // A native popup menu of the items at the screen point, owned by the owner's native window (else
    // the UI controller's frame window); the chosen index or -1.
    static int32 popupNative(UContextMenu& menu, const UPoint& where)
    {
        UWindow* window = menu.owner ? menu.owner->getWindow() : nullptr;
        HWND ownerHandle = window ? window->getWindowHandle() : nullptr;
        if (!ownerHandle)
            if (UController* ui = UController::getInstance())
                ownerHandle = ui->getFrameWindow();
        HMENU handle = ownerHandle ? CreatePopupMenu() : nullptr;
        if (!handle)
            return -1;
        for (int32 i = 0; i < menu.getItemCount(); ++i) {
            UMenuItem* item = menu.getItem(i);
            if (isSeparator(item)) {
                AppendMenuA(handle, MF_SEPARATOR, 0, nullptr);
                continue;
            }
            const CmCString text(getNativeMenuText(item));
            const UINT state = (item->isEnabled() ? 0u : UINT(MF_GRAYED)) | (item->isChecked() ? UINT(MF_CHECKED) : 0u);
            AppendMenuA(handle, MF_STRING | state, UINT_PTR(i + 1), text.text());
        }
        const int32 chosen = int32(TrackPopupMenu(handle, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, where.h,
                                                  where.v, 0, ownerHandle, nullptr));
        DestroyMenu(handle);
        return chosen - 1;
    }

private:
    static Popup& popupSlot()
    {
        static Popup popup = nullptr;
        return popup;
    }

    std::vector<CmRef<UMenuItem>> items;
    CmCString title;
    UView* owner = nullptr;
};
