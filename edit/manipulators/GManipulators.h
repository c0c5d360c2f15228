// The gestures of the tools: every point to the viewer (direct), the rubber-band selection, and a line
// from the press point.
#pragma once

#include "edit/manipulators/GManipulator.h"
#include "ui/platform/drawing/URect.h"

class URubberBand;

// Every point of the gesture goes to the viewer's directManipulation, which does the work.
class GDirectManipulator : public GManipulator
{
    CM_CLASS_UNREGISTERED(GDirectManipulator, GManipulator)
public:
    enum Options : int32 {
        kScroll = 0x01,          // scroll the target when the mouse leaves its visible area
        kFreeY = 0x02,           // y is not held to the visible area
        kFreeX = 0x04,           // x is not held to the visible area
        kSnap = 0x08,            // every point through the target's snapPoint
        kCtrlConstrains = 0x10   // Ctrl holds the movement to one direction
    };

    GDirectManipulator() : extra(0), options(0) {}
    GDirectManipulator(GViewer* target, const UPoint& start, int32 options, int32 extra);
    GDirectManipulator(const GDirectManipulator& other);
    ~GDirectManipulator() {}

    bool track() override;

    int32 getOptions() const { return options; }
    void setPointOffset(const UPoint& offset) { pointOffset = offset; }
    const UPoint& getPointOffset() const { return pointOffset; }

private:
    // Horizontal (1) when the x distance from the press point is the larger, else vertical (2).
    int32 chooseDirection(const UPoint& p) const;

    int32 extra;
    int32 options;
    UPoint pointOffset;
};

// The rubber band: selects the objects inside the rectangle dragged out from the press point.
class GSelectManipulator : public GManipulator
{
    CM_CLASS_UNREGISTERED(GSelectManipulator, GManipulator)
public:
    GSelectManipulator() : rubberBand(nullptr) {}
    GSelectManipulator(GViewer* target, const UPoint& start, int32 context);
    // A band of its own over the copied band's rectangle.
    GSelectManipulator(const GSelectManipulator& other);
    ~GSelectManipulator();

    // Escape cancels (false).
    bool track() override;
    // Adds the objects inside the band to the selection (with Ctrl toggles them).
    bool apply() override;
    //--- Slot after those of GManipulator.
    virtual void getRubberBandRect(URect& out) const;

    URubberBand* getRubberBand() const { return rubberBand; }

private:
    URubberBand* rubberBand;
};

// A line from the press point to the mouse; sent as "Edit"/"LineManipulation" from its left to its
// right end.
class GLineManipulator : public GManipulator
{
    CM_CLASS_UNREGISTERED(GLineManipulator, GManipulator)
public:
    GLineManipulator() {}
    GLineManipulator(GViewer* target, const UPoint& start);
    GLineManipulator(const GLineManipulator& other);
    ~GLineManipulator() {}

    bool track() override;
    bool apply() override;
    //--- Slot after those of GManipulator: the end point keeps the start's x.
    virtual bool isVerticalOnly() { return false; }

    // Of the start and end points, the one with the smaller x (the start on a tie), and the other.
    const UPoint& getLeftPoint() const;
    const UPoint& getRightPoint() const;
    const UPoint& getEndPoint() const { return endPoint; }
    void setPointOffset(const UPoint& offset) { pointOffset = offset; }
    // Limits the end point while it has a positive width or height.
    void setLimitRect(const URect& rect) { limitRect = rect; }

private:
    UPoint endPoint;
    UPoint pointOffset;
    URect limitRect;
};
