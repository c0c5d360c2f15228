// The native side of the menus: one native menu object wraps one Windows menu handle (a popup menu of a
// UMenu, or the menu bar of a UMenuBar). Items are entered, updated and removed one by one; popups are
// tracked here. The free functions give items their mnemonics, native positions and native texts.
#pragma once

#include "core/CmCString.h"
#include "core/CmTypes.h"

#include <functional>

struct HMENU__;
class CmArray;
class UMenu;
class UMenuItem;
class UPoint;
class UWindow;

class UNativeMenu
{
public:
    virtual ~UNativeMenu() {}

    // Sets the menu as the menu of the window (null: the main frame window).
    virtual bool attach(UWindow* window) = 0;
    // Takes the menu off the window again.
    virtual bool detach(UWindow* window) = 0;
    // Redraws the window's menu bar.
    virtual void redraw(UWindow* window) = 0;
    // Brackets a series of changes.
    virtual void setRedraw(bool on) = 0;
    virtual bool isHandle(HMENU__* handle) const = 0;
    // Enters the item at the native position (the following item is not used); false when refused.
    virtual bool insertItem(UMenuItem* item, int32 position, UMenuItem* following) = 0;
    virtual bool removeItem(UMenuItem* item, int32 position) = 0;
    // Shows the menu as a popup at the screen point; the chosen item of the menu, or null.
    virtual UMenuItem* track(UMenu* menu, const UPoint& where) = 0;
    virtual void setDefaultItem(UMenuItem* item, int32 position) = 0;
    virtual bool setEnabled(bool) { return true; }
    // Carries an item change (UMenuItem::UpdateCode) into the entry; false when refused.
    virtual bool updateItem(UMenuItem* item, int32 code) = 0;

    // A native menu over a new Windows menu (a menu bar, or a popup menu).
    static UNativeMenu* create(bool menuBar);

    // Picks the command of a tracked popup in place of the native menu loop: the menu's handle and the
    // screen point; answers the chosen command identifier, 0 for none. Answers the previous one.
    typedef std::function<int32(HMENU__* handle, const UPoint& where)> TrackResponder;
    static TrackResponder setTrackResponder(TrackResponder responder);

    // Menu metrics of the process, computed by the first native menu made.
    struct Metrics
    {
        int32 itemHeight;
        int32 separatorHeight;
        int32 workAreaHeight;
    };
    static const Metrics& getMetrics();
};

// Gives the items mnemonics: the first letter of each title that no earlier item took.
void assignMenuMnemonics(const CmArray& items);
// The number of realized items before the item; -1 when it is not in the array.
int32 getNativeMenuPosition(const CmArray& items, const UMenuItem* item);
// A title as the text of a native menu entry: a title is plain text, so each "&" in it is doubled; the
// entry shows it and takes no mnemonic from it. Every native menu's titles go through it.
CmCString getNativeMenuTitle(const char* title);
// The text of the item's native entry: title with "&" (or "(&X)") for the mnemonic, then a tab and the
// key text.
CmCString getNativeMenuText(const UMenuItem* item);
