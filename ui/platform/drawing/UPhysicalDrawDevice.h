// The draw device over a GDI device context. It keeps its own pen, brush, font and clip rectangle and
// turns them into GDI state lazily: each drawing operation first prepares what it needs, and a prepare
// step creates and selects GDI objects and sets states only when they differ from what it selected last.
// Subclasses supply the device context (a window's client area, the display, a memory context).
#pragma once

#include "core/CmCString.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UDrawDevice.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"

struct HDC__;
struct HBITMAP__;
class UWindow;

// What was last selected into a device context; unset entries make the next prepare select everything.
struct GdiStateCache
{
    GdiStateCache() { reset(); }
    void reset();

    uint32 backColor;
    uint32 brushColor;
    uint32 penColor;
    int32 penWidth;
    uint16 penStyle;
    uint16 rasterOp;
    uint16 backMode;
    uint16 fontWord;
    CmCString fontFace;
    int32 fontSize;
    uint16 fontStyle;
    uint32 textColor;
    HBITMAP__* pattern;
    bool paletteRealized;
    URect appliedClip;
};

class UPhysicalDrawDevice : public UDrawDevice
{
    CM_CLASS_UNREGISTERED(UPhysicalDrawDevice, UDrawDevice)
public:
    UPhysicalDrawDevice();
    ~UPhysicalDrawDevice();

    void lineTo(const UPoint& point) override;
    void moveTo(const UPoint& point) override { penPosition = point; }
    void moveBy(const UPoint& delta) override;
    void drawLines(int32* coords, int32 count) override;
    void eraseRect(const URect& rect) override;
    void frameRect(const URect& rect) override;
    void fillRect(const URect& rect) override;
    void fillRoundRect(const URect& rect, int32 corner) override;
    void invertRect(const URect& rect) override;
    void frameEllipse(const URect& rect) override;
    void fillEllipse(const URect& rect) override;
    void framePolygon(const UPolygon& polygon) override;
    void fillPolygon(const UPolygon& polygon) override;
    void drawPolyline(const UPolygon& polygon) override;
    void setPenColor(int32 namedColor) override;
    void setPen(const UPen& value) override { pen = value; }
    UPen& getPen() override { return pen; }
    void setFillColor(int32 namedColor) override;
    void setBrush(const UBrush& value) override { brush = value; }
    UBrush& getBrush() override { return brush; }
    void setFont(const UFont& value) override { font = value; }
    UFont& getFont() override { return font; }
    void drawString(const char* text, const UPoint& point) override;
    void drawStringInRect(const char* text, const URect& rect, int32 align, int32 inset) override;
    void drawChar(char c, const UPoint& point) override;
    // Measures with the device's font; a skin build in force is charged the text's bytes at the weight of
    // measured text, and once it has run out nothing is measured (0).
    int32 getStringWidth(const char* text) override;
    // The bytes of text measured in the process so far.
    static int64 countMeasuredBytes();
    void getStringRect(const char* text, URect& out) override;
    void getFontMetrics(int32 out[4]) override;
    void drawBitmapRect(UBitmap* bitmap, const URect& source, const URect& destination, int32 mode) override;
    void drawBitmap(UBitmap* bitmap, const UPoint& point, int32 mode) override;
    void scrollRect(const URect& rect, const UPoint& delta) override;
    void drawBitmapAlpha(UBitmap* bitmap, const URect& source, const URect& destination, int32 alpha,
                         int32 mode) override;
    void strokePath(UDrawPath* path, bool build) override;
    void fillPath(UDrawPath* path, bool build) override;
    void reservedPathOp(UDrawPath*) override {}
    void clipToPath(UDrawPath* path) override;
    void setClipRect(const URect& rect) override;
    void getClipRect(URect& out) override { out = clipRect; }

    // Own operations; each answers false when the clip rectangle is empty (nothing may be drawn).
    virtual bool prepareText();
    virtual bool prepareFill();
    virtual bool preparePen();
    virtual bool prepareSolidFill();
    virtual bool prepareBitmap(int32 mode);
    virtual bool applyClip();
    // Default pen, brush and clip, the font's family word 0, every cache entry unset.
    virtual void resetState();
    virtual HDC__* getDC() { return dc; }
    virtual UPhysicalDrawDevice* getPhysicalDevice() { return this; }
    // A draw port takes / lets go of the device.
    virtual void beginDraw() {}
    virtual void endDraw() {}
    // Lines and frame edges stay within these, a few pixels around the clip.
    virtual int32 getMinCoordinate();
    virtual int32 getMaxCoordinate();

    UWindow* getWindow() const { return window; }
    const UPoint& getPenPosition() const { return penPosition; }
    GdiStateCache& getStateCache() { return gdiCache; }
    // Selects the device context's own objects back and deletes the created ones.
    void releaseGdiObjects();
    void realizePalette();

    // The software alpha blend of a bitmap area onto the device.
    static bool blendBitmap(UPhysicalDrawDevice* device, const URect& destination, UBitmap* source,
                            const URect& sourceRect, int32 alpha);
    static void releaseBlendBuffers();
    // While set, fillEllipse keeps the current pen for the outline.
    static bool& ellipseOutlineSuppressed();

protected:
    void selectCreated(int32 kind, void* object);
    void drawDottedLine(UPoint from, UPoint to, int32 hi);

    HDC__* dc;
    UWindow* window;
    UPoint penPosition;
    URect clipRect;
    UBrush brush;
    UPen pen;
    UFont font;
    GdiStateCache gdiCache;
    void* savedBrush;
    void* savedPen;
    void* savedFont;
    void* createdBrush;
    void* createdPen;
    void* createdFont;

private:
    UPhysicalDrawDevice(const UPhysicalDrawDevice&) = delete;
    UPhysicalDrawDevice& operator=(const UPhysicalDrawDevice&) = delete;
};
