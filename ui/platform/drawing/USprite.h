// Drag feedback drawn straight onto a device: a rectangle whose picture a callback draws. The sprite saves
// what lies under it before it draws and puts it back when it is hidden or moved; with flicker-free moves
// an overlapping move only touches the pixels that change hands.
#pragma once

#include "core/CmObject.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"

class UBitmap;
class UDrawDevice;
class UView;

class USprite : public CmObject
{
    CM_CLASS_UNREGISTERED(USprite, CmObject)
public:
    enum : int32 { kFlickerFree = 1 };
    // Draws the sprite's picture at its frame (the device is clipped to it).
    typedef void (*DrawCallback)(UDrawDevice* device, USprite* sprite);

    // The frame in the coordinates of the devices the sprite is later drawn on; the start point is the
    // mouse point the drag began at. The view is not kept.
    USprite(UView* view, const URect& frame, int32 flags, DrawCallback callback, const UPoint& startPoint,
            int32 userData);
    ~USprite();

    // Nothing when the point is the last one; else hides, moves and shows again (the flicker-free move
    // first, with the flag, while shown). The frame's top-left goes to point minus the grab offset.
    virtual void moveTo(UDrawDevice* device, const UPoint& point);
    // Saves the pixels under the frame, then draws the picture clipped to the frame.
    virtual void show(UDrawDevice* device);
    // Puts the saved pixels back when shown.
    virtual void hide(UDrawDevice* device);

    // The frame follows the point without drawing.
    void setPosition(const UPoint& point);
    // A new size makes the buffers again.
    void setSize(const UPoint& size);
    void setLimits(const URect& rect) { limits = rect; }
    const URect& getLimits() const { return limits; }
    const URect& getFrame() const { return frame; }
    void setDrawCallback(DrawCallback callback) { drawCallback = callback; }
    void setUserData(int32 value) { userData = value; }
    int32 getUserData() const { return userData; }
    UBitmap* getBackground() const { return background; }
    bool isShown() const { return shown; }

private:
    USprite(const USprite&) = delete;
    USprite& operator=(const USprite&) = delete;

    void makeBuffers();
    void drawPicture(UDrawDevice* device);
    // The overlapping move; false when the frames do not meet and the ordinary move must run.
    bool moveWithoutFlicker(UDrawDevice* device, const UPoint& point);

    DrawCallback drawCallback;
    URect frame;
    URect limits;
    UPoint grabOffset;
    UPoint lastPoint;
    bool shown;
    UBitmap* background;
    UBitmap* spareBackground;
    int32 userData;
    int32 flags;
};
