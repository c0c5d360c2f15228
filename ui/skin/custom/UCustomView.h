// The view that shows a user-customisable view's settings: the views of the shown items in one row (or,
// with the settings' "vertical", one column), all of the common height (width). It restores the user's
// choices when it is first attached and stores them when it goes. A secondary click inside a view of plain
// settings opens their "Customize View" menu; extended settings add that menu to the window's context
// menu instead. The extended form switches between several whole settings ("layouts").
#pragma once

#include "ui/views/layout/URowColumn.h"
#include "ui/views/layout/UView.h"

class FMessage;
class UCustomViewLayouts;
class UCustomViewSettings;
class UHandler;

class UCustomView : public UView
{
    CM_CLASS_UNREGISTERED(UCustomView, UView)
public:
    // The stored state still has to be restored.
    enum : uint16 { kRestorePending = 0x1 };

    // The view takes over the caller's reference to the settings (null: a plain view) and attaches itself
    // to them with the handler as their controller.
    UCustomView(UCustomViewSettings* settings, UHandler* handler, const URect& frame);
    UCustomView(const UCustomView&) = delete;
    // The settings store their state, forget the view and are released.
    ~UCustomView();

    // Once, at the first attachment: the settings restore their state and build the items; a group view
    // inside then gives the window its size limits.
    bool attached(UView* parent = nullptr) override;
    // A child that changed its frame lays the row or column out again.
    bool resizeChild(UView* child, const URect& frame, bool redraw) override;
    // "ContextMenu": extended settings without "nomenu" add their "Customize View" menu (answer 2);
    // "UExpandViewAware": 1.
    int32 handleMessage(FMessage& message) override;
    // Plain settings: a secondary press (unless Alt and Ctrl are both held) opens the menu of the innermost
    // custom view under the point.
    bool onMouseDown(const UPoint& where) override;

    UCustomViewSettings* getSettings() const { return settings; }
    URowColumnLayout& getLayout() { return layout; }
    uint16 getViewFlags() const { return viewFlags; }
    void setRestorePending(bool on);

protected:
    // Takes over the reference; the settings before are left to the caller.
    void takeSettings(UCustomViewSettings* newSettings, UHandler* handler, bool withLayout);

    URowColumnLayout layout;
    UCustomViewSettings* settings; // one reference
    uint16 viewFlags;
};

class UExtCustomView : public UCustomView
{
    CM_CLASS_UNREGISTERED(UExtCustomView, UCustomView)
public:
    // Shows the layouts' current settings; the view holds a reference to the layouts.
    UExtCustomView(UCustomViewLayouts* layouts, UHandler* handler, const URect& frame);
    UExtCustomView(const UExtCustomView&) = delete;
    // Remembers the current layout's name under "Layout" and releases the layouts.
    ~UExtCustomView();

    // "ContextMenu": the "Layout" menu, then the base entries (answer 2).
    int32 handleMessage(FMessage& message) override;

    UCustomViewLayouts* getLayouts() const { return layouts; }
    // The layouts changed the settings: the view follows them (no layout record).
    void replaceSettings(UCustomViewSettings* newSettings, UHandler* handler);

private:
    UCustomViewLayouts* layouts; // one reference
};
