// The picture object of the user interface: a GDI bitmap of a known size with an optional transparent
// key colour and a monochrome transparency mask, that draws itself onto a draw device (copied, stretched,
// transparent, in grey or blended) and takes pixels from a device or another bitmap. Every operation that
// alters picture, mask or key colour marks the bitmap changed and signals its dependants (code 1).
#pragma once

#include "core/CmObject.h"
#include "ui/platform/drawing/UPoint.h"

struct HBITMAP__;
struct HDC__;
class UColor;
class UDrawDevice;
class UPhysicalDrawDevice;
class URect;

class UBitmap : public CmObject
{
    CM_CLASS_UNREGISTERED(UBitmap, CmObject)
public:
    // Drawing modes: 3 transparent (the key colour, else the scheme's transparent colour); 5 grey
    // rendering of a disabled picture; 8 grey rendering with key-colour transparency; any other value
    // draws plainly (4 the one the framework passes), transparent only when the bitmap has a key colour
    // or a mask.
    enum : int32 { kTransparentMode = 3, kPlainMode = 4, kGrayMode = 5, kGrayMode2 = 8 };

    UBitmap();
    explicit UBitmap(const UPoint& size);
    // Takes ownership of the handle; the size is read from it.
    explicit UBitmap(HBITMAP__* picture);
    // A screen-compatible picture of the other's size with its pixels and key colour (not its mask).
    UBitmap(const UBitmap& other);
    ~UBitmap();

    virtual bool isValid() { return true; }
    // The picture; made by createHandle when there is none yet.
    virtual HBITMAP__* getHandle();
    // (0, 0, width, height) once a picture exists, else all zero.
    virtual void getBounds(URect& out);
    virtual int32 getWidth();
    virtual int32 getHeight();
    // Bits per pixel of the picture; 0 without one.
    virtual int32 getDepth();
    // Replaces the mask by one made from the source's picture: 1 where it shows the key colour.
    virtual void createMask(UBitmap* source, const UColor& key);
    // An existing mask stays.
    virtual void setTransparentColor(const UColor& key);
    // Drops the key colour and the mask.
    virtual void clearTransparentColor();
    virtual bool hasTransparentColor();
    virtual UColor* getTransparentColor();
    // A picture of the current size compatible with the display; true in any case.
    virtual bool createHandle();
    virtual bool copyFromDevice(UPhysicalDrawDevice* device, const URect& source, const URect& destination,
                                int32 mode);
    // Same sizes copy; different sizes stretch with HALFTONE.
    virtual bool copyFromBitmap(UBitmap* from, const URect& source, const URect& destination, int32 mode);
    virtual void fill(const UColor& color);
    // A new bitmap (one reference for the caller) holding the rectangle and the key colour; null for an
    // empty rectangle or without picture.
    virtual UBitmap* copyRect(const URect& rect);
    // Modes 5 and 8 draw the grey rendering, others blit.
    virtual bool draw(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode);
    // Rescales the picture to the new size.
    virtual bool setSize(const UPoint& size);

    // Plain and transparent drawing behind draw. Without picture the destination is framed in black.
    bool blit(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode);
    // Alpha 0 draws nothing. AlphaBlend when bound (per-pixel alpha for 32-bit pictures, which hold
    // premultiplied colours), else the device's software blend.
    bool drawAlpha(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 alpha,
                   int32 mode);
    // The grey rendering of a disabled picture; keyed adds key-colour transparency.
    bool drawGrayed(UPhysicalDrawDevice* device, const URect& source, const URect& destination, bool keyed);
    // Deletes mask and picture and drops the key colour.
    void releaseHandles();

    HBITMAP__* getMask() const { return mask; }
    bool isChanged() const { return changedFlag; }

    // The colour that mode 3 treats as transparent when the bitmap has no key colour (white).
    static UColor getSchemeTransparentColor();

    // MSIMG32's AlphaBlend and TransparentBlt, bound at start-up (hook "UBitmap") or on first use.
    // loadMsimg32 always succeeds; releaseMsimg32 frees the library.
    static bool loadMsimg32();
    static bool releaseMsimg32();
    // Tests hide the routines to reach the fallbacks (software blend, mask drawing); answers the old setting.
    static bool setMsimg32Hidden(bool hidden);
    static bool hasAlphaBlend();
    static bool hasTransparentBlt();

    // Marks the bitmap changed and signals its dependants (code 1).
    void noteChanged();

protected:
    // A new picture of the size, compatible with the display.
    static HBITMAP__* newCompatiblePicture(int32 width, int32 height);

    UPoint size;
    UColor* keyColor;
    HBITMAP__* handle;
    HBITMAP__* mask;
    bool changedFlag;

private:
    UBitmap& operator=(const UBitmap&) = delete;
};

// Tiles of the bitmap along a row (at its top) or a column (at its left), copies outside the clip
// skipped; a last partial copy is cut from the bitmap's top-left part.
void tileBitmapHorizontally(UDrawDevice* device, UBitmap* bitmap, const URect& row, const URect& clip);
void tileBitmapVertically(UDrawDevice* device, UBitmap* bitmap, const URect& column, const URect& clip);
// Rows of tiles over the area.
void tileBitmap(UDrawDevice* device, UBitmap* bitmap, const URect& area, const URect& clip);
// A bitmap that fits is centred unscaled (unless alwaysScale); else it is scaled to the largest rectangle
// of its aspect ratio inside the area, centred.
void drawBitmapFitted(UDrawDevice* device, UBitmap* bitmap, const URect& area, bool alwaysScale);
// A monochrome mask of the picture: 1 where it shows the key (a COLORREF). The reference context may be null.
HBITMAP__* createKeyColorMask(HDC__* reference, HBITMAP__* picture, uint32 key);
// The source area of the picture at the destination without the pixels the mask marks; the picture and
// mask are stretched to the destination's size when the two differ.
void drawTransparentBitmap(HDC__* destination, HBITMAP__* picture, HBITMAP__* mask, const URect& destinationRect,
                           const URect& sourceRect);
