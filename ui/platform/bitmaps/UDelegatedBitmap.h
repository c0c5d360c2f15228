// Bitmaps that stand for another bitmap. A delegated bitmap forwards its picture, sizes, transparency,
// copies and drawing to a target it holds a reference to; it never makes a picture of its own and refuses
// to be resized. Without a target it has no picture and draws nothing. An animated bitmap first offers
// each drawing to a drawing object and lets the target draw when the object declines.
#pragma once

#include "core/CmRef.h"
#include "ui/platform/bitmaps/UBitmap.h"

class UDelegatedBitmap : public UBitmap
{
    CM_CLASS_UNREGISTERED(UDelegatedBitmap, UBitmap)
public:
    explicit UDelegatedBitmap(UBitmap* target);
    // A fresh bitmap part over the same target.
    UDelegatedBitmap(const UDelegatedBitmap& other);
    ~UDelegatedBitmap();

    // Holds the new target (null allowed), then lets the old one go.
    void setTarget(UBitmap* newTarget);
    UBitmap* getTarget() const { return target.get(); }

    HBITMAP__* getHandle() override;
    void getBounds(URect& out) override;
    int32 getWidth() override;
    int32 getHeight() override;
    int32 getDepth() override;
    void setTransparentColor(const UColor& key) override;
    void clearTransparentColor() override;
    bool hasTransparentColor() override;
    UColor* getTransparentColor() override;
    // Makes nothing.
    bool createHandle() override { return true; }
    bool copyFromDevice(UPhysicalDrawDevice* device, const URect& source, const URect& destination,
                        int32 mode) override;
    bool copyFromBitmap(UBitmap* from, const URect& source, const URect& destination, int32 mode) override;
    UBitmap* copyRect(const URect& rect) override;
    // False without target.
    bool draw(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode) override;
    // Refused.
    bool setSize(const UPoint&) override { return false; }

protected:
    CmRef<UBitmap> target;

private:
    UDelegatedBitmap& operator=(const UDelegatedBitmap&) = delete;
};

// Draws through a drawing object when one is set and it takes the drawing, else through the target.
class UAnimatedBitmap : public UDelegatedBitmap
{
    CM_CLASS_UNREGISTERED(UAnimatedBitmap, UDelegatedBitmap)
public:
    // The drawing object: draws the source part of the target into the destination and answers whether
    // it did.
    class Drawer : public CmObject
    {
    public:
        virtual bool drawBitmap(UPhysicalDrawDevice* device, const URect& source, const URect& destination) = 0;
    };

    explicit UAnimatedBitmap(UBitmap* target) : UDelegatedBitmap(target) {}
    // Shares the target and the drawing object.
    UAnimatedBitmap(const UAnimatedBitmap& other) : UDelegatedBitmap(other), drawer(other.drawer) {}
    ~UAnimatedBitmap() {}

    // Holds the drawing object (null removes it).
    void setDrawer(Drawer* object) { drawer = object; }
    Drawer* getDrawer() const { return drawer.get(); }

    bool draw(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode) override;

private:
    CmRef<Drawer> drawer;
};
