// The view between a scroll view and its content: fills what the content leaves uncovered with its own
// background, and tells the scroll view when the content resizes itself.
#pragma once

#include "ui/platform/drawing/UBrush.h"
#include "ui/views/layout/UView.h"

class UScrollView;

class UScrollClient : public UView
{
    CM_CLASS_UNREGISTERED(UScrollClient, UView)
public:
    // Attached on all sides; the background is the scheme's "workarea" brush.
    UScrollClient(const URect& frame, UScrollView* owner);
    UScrollClient(const UScrollClient& other);
    ~UScrollClient() {}

    UScrollView* getOwner() const { return owner; }
    void setBackgroundBrush(const UBrush& brush) { background = brush; }

    //--- UView
    void draw(const URect& updateRect) override;
    bool redrawRect(const URect& rect) override;
    const UBrush& getBackgroundBrush() const override { return background; }
    // "UpdateSize" to the content before the children follow.
    bool sizeChanged(const URect& oldSize) override;
    // The frame, then the owner's bars and ranges.
    bool resizeChild(UView* child, const URect& frame, bool redraw) override;
    // A "ContextMenu" whose "BaseView" is the client goes to the content.
    int32 handleMessage(FMessage& message) override;

private:
    UScrollView* owner;
    UBrush background;
};
