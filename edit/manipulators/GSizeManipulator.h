// The gesture of the size tool: the user drags an edge or a corner of an object (optionally of every
// selected object at once); dotted rubber bands show the new outlines, and the release sends one
// "Edit"/"Size" action with the old and the new rectangle. The keys of the actions "Disable Snapping"
// and "Common Position" of the edit-modifier set "Size Objects" switch snapping off and move every moving
// edge to the same coordinate.
#pragma once

#include "core/containers/CmArray.h"
#include "edit/manipulators/GManipulator.h"
#include "ui/platform/drawing/URect.h"

class GSizeManipulator : public GManipulator
{
    CM_CLASS_UNREGISTERED(GSizeManipulator, GManipulator)
public:
    enum Edges : int32 {
        kLeft = 0x001,
        kTop = 0x002,
        kRight = 0x004,          // ignored with kLeft
        kBottom = 0x008,         // ignored with kTop
        kSizeSelection = 0x010,  // every selected object
        kAlternative = 0x020,    // "Alternative" goes with the action
        kNoSnapping = 0x040,
        kSnappedRect = 0x080,    // the new rectangle takes the snapped and limited point
        kEscapeCancels = 0x100
    };

    GSizeManipulator();
    // Adds a cross-hair hook when the target shows the cross-hair.
    GSizeManipulator(GViewer* target, const UPoint& start, int32 edges, const URect& objectRect,
                     const URect& limitRect, CmObject* object);
    GSizeManipulator(const GSizeManipulator& other);
    ~GSizeManipulator() {}

    bool track() override;
    bool apply() override;
    // False with kNoSnapping or while exactly the keys of "Disable Snapping" are held.
    bool isSnapping() override;
    //--- Slots after those of GManipulator.
    virtual void getNewRect(URect& out) const { out = newRect; }
    virtual void getOldRect(URect& out) const { out = oldRect; }

    // Exactly the keys of "Common Position" are held.
    bool isCommonPosition();
    void setCommonLimitRect(const URect& rect) { commonLimitRect = rect; }
    // Not counted.
    void addAdditionalObject(CmObject* object) { additionalObjects.add(object); }
    int32 getDeltaX() const;
    int32 getDeltaY() const;
    int32 getEdges() const { return edges; }
    void setPointOffset(const UPoint& offset) { pointOffset = offset; }

    static const char* const kSetName;          // "Size Objects"
    static const char* const kDisableSnapping;  // "Disable Snapping"
    static const char* const kCommonPosition;   // "Common Position"

private:
    bool movesLeft() const { return (edges & kLeft) != 0; }
    bool movesRight() const { return !(edges & kLeft) && (edges & kRight); }
    bool movesTop() const { return (edges & kTop) != 0; }
    bool movesBottom() const { return !(edges & kTop) && (edges & kBottom); }
    // The moving edges of newRect take the point.
    void takePoint(const UPoint& p);

    int32 edges;
    UPoint pointOffset;
    UPoint grabPoint;
    URect oldRect;
    URect newRect;
    URect limitRect;
    URect commonLimitRect;
    CmObject* object;
    CmArray additionalObjects;
};
