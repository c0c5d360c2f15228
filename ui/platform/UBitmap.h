// A GDI bitmap of a given size, its handle made on first use, that draws itself onto a draw device
// (copied, stretched, in grey or blended) and takes pixels from a device or another bitmap.
#pragma once

#include "core/CmObject.h"
#include "ui/platform/UPoint.h"

struct HBITMAP__;
class UPhysicalDrawDevice;
class URect;

class UBitmap : public CmObject
{
    CM_CLASS_UNREGISTERED(UBitmap, CmObject)
public:
    // Modes of draw that give the grey rendering.
    enum : int32 { kGrayMode = 5, kGrayMode2 = 8 };

    explicit UBitmap(const UPoint& size);
    ~UBitmap();

    // 0 when no handle can be made.
    int32 getWidth();
    int32 getHeight();
    int32 getDepth();
    // Made on demand; null when the system refuses it.
    HBITMAP__* getHandle();

    // Modes 5 and 8 draw the grey rendering; every other mode blits.
    virtual void draw(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode);
    // BitBlt, or StretchBlt when the sizes differ (SRCCOPY).
    virtual void blit(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode);
    virtual void copyFromDevice(UPhysicalDrawDevice* device, const URect& source, const URect& destination,
                                int32 mode);
    virtual void copyFromBitmap(UBitmap* bitmap, const URect& source, const URect& destination, int32 mode);
    // Alpha 0 draws nothing. The system's AlphaBlend when it has one, else the device's software blend.
    bool drawAlpha(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 alpha,
                   int32 mode);

    // Tests turn the system's AlphaBlend off to reach the software blend; answers the old setting.
    static bool setSystemBlendAllowed(bool allowed);

protected:
    UBitmap(const UPoint& size, HBITMAP__* handle);
    virtual HBITMAP__* createHandle();

    UPoint size;
    HBITMAP__* handle;

private:
    UBitmap(const UBitmap&) = delete;
    UBitmap& operator=(const UBitmap&) = delete;
};
