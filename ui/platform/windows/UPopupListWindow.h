// A popup list: a list-like view shown in a popup and run in a nested loop until the user picks an
// entry (click, drag and release, Return) or dismisses the list (Esc, a click elsewhere, losing
// activation). The list view is reached through a small client interface, so any list-like view can be
// shown. At most one popup list runs at a time.
#pragma once

#include "ui/platform/windows/UPopupWindow.h"

class UScrollView;
class UView;
class UWindowShape;

// The list view's side of a popup list. Entries are (row, column); (-1, -1) is no entry.
class UPopupListClient
{
public:
    explicit UPopupListClient(UView* listView) : listView(listView) {}

    // The entry under the point (list view coordinates); false when none.
    virtual bool getCellAt(const UPoint& where, int32& row, int32& column) = 0;
    // Shows or removes the highlight of an entry.
    virtual void setHighlight(int32 row, int32 column, bool on) = 0;
    // The entry currently selected; false when none.
    virtual bool getSelection(int32& row, int32& column) = 0;
    // Lets the client take a click itself.
    virtual bool handleClick(const UPoint&) { return false; }
    // The outline of the popup window (the popup holds its own reference); none: rectangular.
    virtual UWindowShape* getWindowShape() { return nullptr; }
    // The width the list view needs to show its widest entry whole (0: its own width serves).
    virtual int32 getEntriesWidth() { return 0; }

    // Shows the list view in a popup list whose top-left corner is at the screen point (kept 8 pixels
    // inside the monitor that holds it) and runs it. The list is as wide as its widest entry needs when
    // that is wider than the view, and never wider than that monitor (less the 8 pixels on both sides).
    // The caller's row and column start as the selection and end as the entry last highlighted; true
    // when an entry was chosen. False at once while another popup list runs.
    bool popup(const UPoint& where, int32* row, int32* column, uint32 style);

    UView* getListView() const { return listView; }

protected:
    ~UPopupListClient() {}

    UView* listView;
};

class UPopupListWindow : public UPopupWindow
{
    CM_CLASS_AS_BASE(UPopupListWindow, UPopupWindow)
public:
    // Distance kept from the monitor's edges.
    enum : int32 { kMonitorMargin = 8 };

    // The list view is added (the caller's reference is taken over); the popup takes the client's window
    // shape; the client's selection fills the caller's row and column, (-1, -1) without one; the
    // chosen flag starts false.
    UPopupListWindow(UPopupListClient* client, uint32 style, UView* listView, const URect& frame, int32* row,
                     int32* column, bool* chosen);
    UPopupListWindow(const UPopupListWindow&) = delete;
    ~UPopupListWindow();

    // The highlight follows the mouse.
    bool onMouseMove(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override { return onMouseMove(where); }
    // Outside the list: taken, nothing else. Inside: the client, a control under the point, or tracking.
    bool onMouseDown(const UPoint& where) override;
    bool onMouseUp(const UPoint&) override { return true; }
    bool onMouseLeave(const UPoint&) override { return true; }
    // Esc closes without a choice, Return chooses the selection; other keys go to the list view and
    // then to its descendants, depth first.
    bool onKeyDown(UKeyCode key) override;
    bool onKeyUp(UKeyCode) override { return true; }
    // While a button is held the highlight follows the mouse and, with a scroll view, the list scrolls
    // while the mouse is above or below it (faster the farther away); Esc ends it without a choice;
    // releasing the button over the list chooses.
    virtual void trackMouse();
    // Ends the run: chosen when asked and an entry is highlighted.
    virtual void finish(bool chosen);
    // Closes and stops being the current popup list.
    bool onDeactivated() override;

    // The popup list being run, or null.
    static UPopupListWindow* getCurrentPopupList();
    // The view that scrolls the list: the only scroll view among the list view's descendants, else the
    // list view when it is a scroll view, else null.
    UScrollView* getScrollView() const { return scrollView; }
    // Milliseconds between two scroll steps while the mouse is that many pixels above or below the list.
    static int32 scrollInterval(int32 distance);

private:
    friend class UPopupListClient;
    UPoint toListView(const UPoint& windowPoint) const;
    bool offerKey(UView* view, const UKeyCode& key);
    // One scroll step when the mouse (window coordinates) is outside the list vertically and the
    // interval since the last step has passed; lastStep holds the tick count of that step.
    void scrollWhileOutside(const UPoint& mouse, bool& stepped, uint32& lastStep);

    UScrollView* scrollView;
    UPopupListClient* client;
    int32* rowResult;
    int32* columnResult;
    bool* chosen;
};
