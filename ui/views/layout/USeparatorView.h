// The draggable bar between panes: dragging it moves the far edge of the views before it and the near edge
// of the views after it within minimum sizes, live or with a rectangle that follows the mouse until
// release. It goes back to where it was first shown on a double click, stores its position, keeps the
// panes above their minimums when the window is resized, and horizontal bars can move the chained bars
// above them.
#pragma once

#include "core/containers/CmLinkedList.h"
#include "ui/views/layout/UView.h"

#include <vector>

class UBitmap;
class UDrawDevice;

class USeparatorView : public UView
{
    CM_CLASS_UNREGISTERED(USeparatorView, UView)
public:
    enum Style : int32 {
        kHorizontal = 0x1,      // moves up and down between views above and below
        kAfterFromBefore = 0x2, // minAfter from the before view; the drag ends minAfter past the lower limit
        kBeforeFromAfter = 0x4, // minBefore from the after view; the drag starts minBefore before the upper limit
        kKeepBefore = 0x8,      // the before view keeps its frame at construction
        kKeepAfter = 0x10,      // the after view keeps its frame at construction
        kStretchBefore = 0x20,  // on resizing the before view stretches, the after view keeps its size
        kLive = 0x40,           // the views follow the mouse while dragging
        kChained = 0x80,        // moving a horizontal bar moves the chained bars above it
        kThin = 0x100,          // 3 pixels, draws nothing
        kTiled = 0x200,         // the picture is tiled instead of stretched
        kFixed = 0x400,         // not draggable, no cursor change
        kResetOnDoubleClick = 0x800,
        kDragging = 0x1000
    };
    enum : int32 { kDefaultMinimum = 35, kThickness = 5, kThinThickness = 3 };
    typedef void (*DrawBitmapFunction)(UDrawDevice* device, UBitmap* bitmap, const URect& rect, const URect& update);

    USeparatorView();
    // Places the bar between the two views (in their parent) and adjusts their frames and attach flags.
    USeparatorView(UView* before, UView* after, int32 style, UBitmap* bitmap);
    USeparatorView(const USeparatorView& other);
    ~USeparatorView();

    UView* getBeforeView(int32 index = 0) const { return static_cast<UView*>(beforeViews.at(index)); }
    UView* getAfterView(int32 index = 0) const { return static_cast<UView*>(afterViews.at(index)); }
    UView* getMovingView(int32 index = 0) const { return static_cast<UView*>(movingViews.at(index)); }
    // With align the view's far (near) edge first becomes that of the first before (after) view.
    void addBeforeView(UView* view, bool align);
    void addAfterView(UView* view, bool align);
    void addMovingView(UView* view) { movingViews.append(view); }
    // The view is in one of the three lists (the separator's own children are not asked).
    bool containsView(const UView* view) const override;
    // Takes the view out of the first list that holds it.
    bool removeView(UView* view) override;
    void setMinimumBefore(int32 minimum);
    void setMinimumAfter(int32 minimum);
    int32 getMinimumBefore() const { return minBefore; }
    int32 getMinimumAfter() const { return minAfter; }
    int32 getStyle() const { return style; }
    int32 getHomePosition() const { return homePosition; }
    // The bar's left (top for a horizontal bar) in its parent.
    int32 getPosition() const;
    void moveBy(int32 delta, bool redraw);
    void resetPosition();

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    void draw(const URect& updateRect) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseLeave(const UPoint& where) override;
    bool sizeChanged(const URect& oldSize) override;
    bool attached(UView* parent = nullptr) override;

private:
    bool horizontal() const { return (style & kHorizontal) != 0; }
    // Near and far edge along the moving axis.
    int32& lo(URect& r) const { return horizontal() ? r.top : r.left; }
    int32& hi(URect& r) const { return horizontal() ? r.bottom : r.right; }
    int32 extent(const UView* view) const;
    // The horizontal bars of the parent by their top (equal tops in child order) come from an index per
    // parent, made again after any change to a children list and kept in order as bars move.
    // The chained bars above this one, topmost first.
    void collectChain(std::vector<USeparatorView*>& out) const;
    // The first of the chain, null when this bar is the topmost.
    USeparatorView* chainTop() const;
    void moveChain(int32 delta, bool redraw);
    bool trackDrag(const UPoint& where);

    CmLinkedList beforeViews;
    CmLinkedList afterViews;
    CmLinkedList movingViews;
    int32 style;
    int32 minBefore;
    int32 minAfter;
    int32 homePosition;
    UBitmap* bitmap;
    DrawBitmapFunction drawBitmapFunction;
};
