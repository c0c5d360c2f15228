// The context menu of a view: the message "ContextMenu" passes from the view up through its parents, each
// adding its items (plain items, item objects, command items, action items, submenus, icons) with
// separators between the contributions of different views; then the menu is cleaned up (no stray
// separators, no empty submenus) and pops up through UMenu::popup, hidden items left out. A chosen action
// item sends "Interpret" with its action to the menu's owner.
//
// Context menus are short-lived: callers build them as local objects, show them and let them go.
#pragma once

#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenu.h"
#include "core/CmObject.h"
#include "core/containers/CmLinkedList.h"

class GAction;
class UView;

class UContextMenu : public CmObject
{
    CM_CLASS_UNREGISTERED(UContextMenu, CmObject)
public:
    UContextMenu();
    // The windows' context menus are titled "Popup Menu" and owned by the window; in a language with a
    // double-byte character set the items show no mnemonics.
    UContextMenu(const char* title, UView* owner);
    UContextMenu(const UContextMenu&) = delete;
    UContextMenu& operator=(const UContextMenu&) = delete;
    ~UContextMenu();

    // UMenu::addItem on the menu; "~-~" is a separator.
    UCommandMenuItem* addItem(const char* title, int32 tag, CmObject* target, CmObject* icon = nullptr,
                              uint32 flags = 0);
    // Takes over the caller's reference (a submenu is a UMenu); null for null.
    UMenuItem* addItemObject(UMenuItem* item);
    // An item bound to the registered (or newly registered) command; without a title the command's name.
    UCommandMenuItem* addCommandItem(const char* category, const char* name, const char* title = nullptr,
                                     int32 index = -1, int32 tag = 0, CmObject* icon = nullptr);
    // An item that interprets the action (held by the menu) with the owner when chosen.
    UCommandMenuItem* addActionItem(GAction* action, const char* title, CmObject* icon = nullptr, uint32 flags = 0);

    int32 getItemCount() const { return menu ? menu->getItemCount() : 0; }
    // Null outside 0 .. count - 1.
    UMenuItem* getItem(int32 index) const { return menu ? menu->getItemAt(index) : nullptr; }
    UMenu* getMenu() const { return menu; }
    UView* getOwner() const { return owner; }
    int32 getActionCount() const { return actions.getCount(); }

    // Collects the items of the view and its parents ("ContextMenu" with "ContextMenu", "BaseView",
    // "Window" and "Where", the menu's point in the receiver's coordinates; a receiver answering 1 ends
    // the collection, -1 cancels the menu) and pops them up at the mouse or at the view's top-left
    // corner. True when the menu popped up or a receiver answered 1.
    bool show(UView* view, bool atMouse);

    // "MenuSelect" of an action item (its tag read as a 16-bit number): "Interpret" with the action to the
    // owner, whose answer is returned. 0 for anything else.
    int32 handleMessage(FMessage& message) override;

private:
    UMenu* menu; // counted
    UView* owner;
    CmLinkedList actions; // owning
};
