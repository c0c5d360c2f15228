// The image view: shows one of a list of bitmaps unscaled at its top-left corner, and can pass its mouse
// events on to a target as named messages ("MouseDown", "MouseUp", "MouseMove" with "Where" and "View").
#pragma once

#include "core/containers/CmArray.h"
#include "ui/views/layout/UView.h"

class UBitmap;
struct HINSTANCE__;

class UImage : public UView
{
    CM_CLASS_UNREGISTERED(UImage, UView)
public:
    UImage();
    // With a bitmap, a frame without width or height takes the bitmap's size at the frame's top-left;
    // the bitmap (one reference taken) is listed and shown.
    UImage(const URect& frame, UBitmap* bitmap);
    // Resource bitmaps firstId to firstId + count - 1 of the module (none for a count below 1); the
    // first is shown.
    UImage(const URect& frame, int32 firstId, int16 count, HINSTANCE__* module);
    // Shares the bitmaps (references of its own), the target and the draw mode.
    UImage(const UImage& other);
    ~UImage();

    // Listed with a reference; the first listed bitmap is shown when none is. True.
    bool addBitmap(UBitmap* bitmap);
    // The same with a new resource bitmap.
    bool addBitmapResource(int32 id, HINSTANCE__* module);
    // The shown bitmap leaves the list; a new one is listed and shown. True.
    bool setBitmap(UBitmap* bitmap);
    // Shows the listed bitmap at the index.
    void selectBitmap(int16 index);
    UBitmap* getBitmap() const { return bitmap; }
    int32 countBitmaps() const { return bitmaps.getCount(); }
    void setDrawMode(int16 mode) { drawMode = mode; }
    int16 getDrawMode() const { return drawMode; }
    CmObject* getEventTarget() const { return eventTarget; }
    // The target of the mouse messages (not held); null sends none.
    void setEventTarget(CmObject* target) { eventTarget = target; }

    // The part of the bitmap inside the update rectangle; false without bitmap.
    bool drawBackground(const URect& updateRect) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseUp(const UPoint& where) override;
    bool onMouseMove(const UPoint& where) override;
    // True exactly when there is a target.
    bool onMouseEnter(const UPoint& where) override;

    // The image view of a skin's style word (low byte): 1 scaled (0x100 keeps the aspect), 2, 4, 6
    // repeated, 8 animated, 0x10 and 0x11 custom (none without bitmap), 0x20 tiled margins, 0x40 tiled
    // border, anything else plain.
    static UImage* createImageView(const URect& frame, UBitmap* bitmap, int32 style);

private:
    void tellTarget(const char* name, const UPoint& where);

    UBitmap* bitmap = nullptr;
    CmArray bitmaps;
    CmObject* eventTarget = nullptr;
    int16 drawMode = 4;
};
