// The abstract drawing interface of the user interface: lines, rectangles, ellipses, polygons, text,
// bitmaps, scrolling and clipping with a current pen, brush and font. Coordinates are the device's own.
#pragma once

#include "core/CmObject.h"

class UBitmap;
class UBrush;
class UDrawPath;
class UFont;
class UPen;
class UPoint;
class UPolygon;
class URect;

class UDrawDevice : public CmObject
{
    CM_CLASS_UNREGISTERED(UDrawDevice, CmObject)
public:
    // Text placement of drawStringInRect: horizontal in the low nibble, vertical in the high one.
    enum Align : int32 {
        kAlignLeft = 0x01, kAlignRight = 0x02, kAlignHCenter = 0x00,
        kAlignTop = 0x10, kAlignBottom = 0x20, kAlignVCenter = 0x00
    };

    UDrawDevice() {}
    ~UDrawDevice() {}

    virtual void lineTo(const UPoint& point) = 0;
    virtual void moveTo(const UPoint& point) = 0;
    virtual void moveBy(const UPoint& delta) = 0;
    // Independent segments x1, y1, x2, y2, ...; count is the number of ints (a multiple of 4).
    virtual void drawLines(int32* coords, int32 count) = 0;
    virtual void eraseRect(const URect& rect) = 0;
    virtual void frameRect(const URect& rect) = 0;
    virtual void fillRect(const URect& rect) = 0;
    virtual void fillRoundRect(const URect& rect, int32 corner) = 0;
    virtual void invertRect(const URect& rect) = 0;
    virtual void frameEllipse(const URect& rect) = 0;
    virtual void fillEllipse(const URect& rect) = 0;
    virtual void framePolygon(const UPolygon& polygon) = 0;
    virtual void fillPolygon(const UPolygon& polygon) = 0;
    virtual void drawPolyline(const UPolygon& polygon) = 0;
    virtual void setPenColor(int32 namedColor) = 0;
    virtual void setPen(const UPen& pen) = 0;
    virtual UPen& getPen() = 0;
    virtual void setFillColor(int32 namedColor) = 0;
    virtual void setBrush(const UBrush& brush) = 0;
    virtual UBrush& getBrush() = 0;
    virtual void setFont(const UFont& font) = 0;
    virtual UFont& getFont() = 0;
    // The base line of the text at the point.
    virtual void drawString(const char* text, const UPoint& point) = 0;
    virtual void drawStringInRect(const char* text, const URect& rect, int32 align, int32 inset) = 0;
    virtual void drawChar(char c, const UPoint& point) = 0;
    virtual int32 getStringWidth(const char* text) = 0;
    // (0, 0, width, font height).
    virtual void getStringRect(const char* text, URect& out) = 0;
    // Height, ascent, descent, external leading.
    virtual void getFontMetrics(int32 out[4]) = 0;
    virtual void drawBitmapRect(UBitmap* bitmap, const URect& source, const URect& destination, int32 mode) = 0;
    virtual void drawBitmap(UBitmap* bitmap, const UPoint& point, int32 mode) = 0;
    virtual void scrollRect(const URect& rect, const UPoint& delta) = 0;
    virtual void drawBitmapAlpha(UBitmap* bitmap, const URect& source, const URect& destination, int32 alpha,
                                 int32 mode) = 0;
    virtual void strokePath(UDrawPath* path, bool build) = 0;
    virtual void fillPath(UDrawPath* path, bool build) = 0;
    virtual void reservedPathOp(UDrawPath* path) = 0;
    virtual void clipToPath(UDrawPath* path) = 0;
    virtual void setClipRect(const URect& rect) = 0;
    virtual void getClipRect(URect& out) = 0;
};
