// A layer of top-level windows on the desktop: a view without drawing whose children are the windows of
// the plane, the first child being the frontmost. It keeps only that list; a window joining or leaving it
// makes the desktop signal a change.
#pragma once

#include "ui/views/layout/UView.h"

class UWindow;

class UWindowPlane : public UView
{
    CM_CLASS_UNREGISTERED(UWindowPlane, UView)
public:
    explicit UWindowPlane(const URect& frame) : UView(frame) {}

    // Puts the window at the front; true.
    bool addView(UView* window) override;
    // Takes the window out of the list and nothing else; false when it is not there.
    bool removeView(UView* window) override;
    // Empties the list; the windows are not the plane's.
    void removeAllViews() override;
    bool bringToFront(UView* window) override;
    bool sendToBack(UView* window) override;

    bool containsWindow(const UWindow* window) const;
    UWindow* getFrontWindow() const;
    UWindow* getBackWindow() const;
    UWindow* getWindowAt(int32 index) const;

private:
    void tellOwner();
};
