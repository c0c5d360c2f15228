/*
 * Draws lines, shapes, text and bitmaps on a GDI device context from the pen, brush and font the
 * device holds. A drawing method usually calls a prepare method first, which compares the wanted
 * state with gdiCache, sets what differs and ends in applyClip, whose false result means an empty
 * clip and nothing to draw. GDI objects made on the way belong to the device: selectCreated swaps
 * them in, and releaseGdiObjects gives the context its own ones back. Alpha blending stands apart
 * as a static method working on two pixel buffers shared between devices.
 */
#include "ui/platform/drawing/UPhysicalDrawDevice.h"

#include "platform/startup/FTerminator.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UColorSpace.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/drawing/UDrawPath.h"
#include "ui/platform/drawing/UPolygon.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/model/UISkinBudget.h"

#include <windows.h>

#include <atomic>
#include <cstring>

namespace {

enum { kBrushObject, kPenObject, kFontObject };

const int32 kDefaultClip = 30000;
// Lies beyond kDefaultClip, so after a cache reset even the default clip differs from the applied
// one and gets selected.
const int32 kUnsetClip = 299999;
const int32 kPolyCounts = 1024;

// PolyPolyline wants a point count per line, and here each line has two points. The table is
// filled on the first call, which the first element reveals.
const DWORD* polylineCounts()
{
    static DWORD counts[kPolyCounts];
    if (counts[0] != 2)
        for (DWORD& c : counts)
            c = 2;
    return counts;
}

// Slot 0 holds the copy of the destination, slot 1 a converted source. The slot is returned by
// reference so that callers can replace or clear it.
UDIBitmap*& blendBuffer(int32 index)
{
    static UDIBitmap* buffers[2] = {nullptr, nullptr};
    return buffers[index];
}

// The shared buffer of at least w x h pixels, with a reference for the caller.
UDIBitmap* takeBlendBuffer(int32 index, int32 w, int32 h)
{
    UDIBitmap*& buffer = blendBuffer(index);
    // A buffer too small in either direction is replaced by one of exactly the requested size, so
    // the other side may shrink: 100 x 50 asked for 60 x 80 becomes 60 x 80. The decRef gives up
    // only the slot's reference.
    if (!buffer || buffer->getWidth() < w || buffer->getHeight() < h) {
        if (buffer)
            buffer->decRef();
        buffer = new UDIBitmap(UPoint(w, h), 32);
    }
    buffer->incRef();
    return buffer;
}

bool releaseBlendBuffersHook()
{
    UPhysicalDrawDevice::releaseBlendBuffers();
    return true;
}

FTerminator gBlendBufferTerminator(&releaseBlendBuffersHook, "UAlphaBlend");

int32 clampTo(int32 value, int32 lo, int32 hi) { return value < lo ? lo : (value > hi ? hi : value); }

} // namespace

// Fills the cache with values that ordinary settings do not have, so the next prepare call sets
// everything again. The empty face works because prepareText skips fonts without a face name. The
// created GDI objects are not touched here.
void GdiStateCache::reset()
{
    backColor = brushColor = penColor = 0xFFFFFFFF;
    penWidth = -1;
    penStyle = rasterOp = backMode = fontWord = 0xFFFF;
    fontFace = "";
    fontSize = -1;
    fontStyle = 0xFFFF;
    textColor = 0xFFFFFFFF;
    pattern = nullptr;
    paletteRealized = false;
    appliedClip.set(-kUnsetClip, -kUnsetClip, kUnsetClip, kUnsetClip);
}

UPhysicalDrawDevice::UPhysicalDrawDevice()
    : dc(nullptr), window(nullptr), penPosition(0, 0), clipRect(-kDefaultClip, -kDefaultClip, kDefaultClip, kDefaultClip),
      savedBrush(nullptr), savedPen(nullptr), savedFont(nullptr), createdBrush(nullptr), createdPen(nullptr),
      createdFont(nullptr)
{
}

UPhysicalDrawDevice::~UPhysicalDrawDevice() {}

// One flag for the whole process, returned by reference so that callers can switch it; fillEllipse
// reads it.
bool& UPhysicalDrawDevice::ellipseOutlineSuppressed()
{
    static bool suppressed = false;
    return suppressed;
}

void UPhysicalDrawDevice::selectCreated(int32 kind, void* object)
{
    void** created = kind == kBrushObject ? &createdBrush : (kind == kPenObject ? &createdPen : &createdFont);
    void** saved = kind == kBrushObject ? &savedBrush : (kind == kPenObject ? &savedPen : &savedFont);
    // The new object is selected before the old one is deleted, because GDI does not properly
    // delete an object still selected in a context. On the first call the replaced object is the
    // context's own, so it is saved for releaseGdiObjects; later it is the previous created one,
    // which is deleted.
    HGDIOBJ replaced = SelectObject(dc, object);
    if (*created)
        DeleteObject(*created);
    else
        *saved = replaced;
    *created = object;
}

// Must run while dc is still valid, as the context's own objects go back in before the created
// ones are deleted. gdiCache is left alone: a missing brush is noticed by the createdBrush test,
// but preparePen and prepareText compare only cached values, so the cache needs a reset before the
// next drawing.
void UPhysicalDrawDevice::releaseGdiObjects()
{
    void** created[3] = {&createdBrush, &createdPen, &createdFont};
    void** saved[3] = {&savedBrush, &savedPen, &savedFont};
    for (int32 i = 0; i < 3; ++i) {
        if (dc && *saved[i])
            SelectObject(dc, *saved[i]);
        if (*created[i])
            DeleteObject(*created[i]);
        *created[i] = nullptr;
        *saved[i] = nullptr;
    }
}

void UPhysicalDrawDevice::realizePalette()
{
    if (gdiCache.paletteRealized || !dc)
        return;
    // Set before the colour space is looked at, so the lookup happens once per cache reset even
    // when there is no palette to select.
    gdiCache.paletteRealized = true;
    UColorSpace* space = UColorSpace::getCurrent();
    if (space && space->hasPalette() && space->getColorCount() >= 0 && space->getColorCount() <= 256) {
        // TRUE selects it as a background palette, which maps its colours to those already in the
        // system palette where possible.
        SelectPalette(dc, space->getPaletteHandle(), TRUE);
        RealizePalette(dc);
    }
}

// Brings the context's clip in line with clipRect and tells whether anything can show. An empty
// clip is still selected, then reported as false.
bool UPhysicalDrawDevice::applyClip()
{
    if (dc && gdiCache.appliedClip != clipRect) {
        HRGN region = CreateRectRgn(clipRect.left, clipRect.top, clipRect.right, clipRect.bottom);
        SelectClipRgn(dc, region);
        // SelectClipRgn works with a copy of the region, so the region can be deleted at once.
        DeleteObject(region);
        gdiCache.appliedClip = clipRect;
    }
    return !clipRect.isEmpty();
}

bool UPhysicalDrawDevice::prepareSolidFill()
{
    uint32 color = brush.getColor().getColorRef();
    // The createdBrush test matters after releaseGdiObjects, when the cached colour may still
    // match though the brush is gone.
    if (color != gdiCache.brushColor || !createdBrush) {
        LOGBRUSH description = {BS_SOLID, color, 0};
        selectCreated(kBrushObject, CreateBrushIndirect(&description));
        gdiCache.brushColor = color;
    }
    realizePalette();
    return applyClip();
}

bool UPhysicalDrawDevice::prepareFill()
{
    uint32 color = brush.getColor().getColorRef();
    if (color != gdiCache.brushColor || !createdBrush) {
        LOGBRUSH description = {BS_SOLID, color, 0};
        selectCreated(kBrushObject, CreateBrushIndirect(&description));
        gdiCache.brushColor = color;
    }
    // The handle still belongs to the brush's pattern and is fetched again on each call; fillRect
    // uses it to choose between tiling and a plain fill.
    gdiCache.pattern = brush.getPattern() ? brush.getPattern()->getHandle() : nullptr;
    realizePalette();
    return applyClip();
}

bool UPhysicalDrawDevice::preparePen()
{
    uint32 color = pen.getColor().getColorRef();
    uint16 styleCode = pen.getStyle() > 0 ? PS_DOT : PS_SOLID;
    if (color != gdiCache.penColor || pen.getWidth() != gdiCache.penWidth || styleCode != gdiCache.penStyle) {
        HPEN created;
        // Solid pens from width 3 up get flat ends, so a line stops at its end points. The simple
        // pen below has round ends, which would reach about half the width further.
        if (styleCode == PS_SOLID && pen.getWidth() >= 3) {
            LOGBRUSH stroke = {BS_SOLID, color, 0};
            created = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, DWORD(pen.getWidth()), &stroke, 0, nullptr);
        } else {
            LOGPEN description = {styleCode, {pen.getWidth(), 0}, color};
            created = CreatePenIndirect(&description);
        }
        selectCreated(kPenObject, created);
        gdiCache.penColor = color;
        gdiCache.penWidth = pen.getWidth();
        gdiCache.penStyle = styleCode;
    }
    // The background mode decides whether the gaps of a dotted pen are filled. It follows the
    // font's mode here as in prepareText, since both methods share one cached value.
    uint16 backMode = font.getMode() == UFont::kOpaque ? OPAQUE : TRANSPARENT;
    if (backMode != gdiCache.backMode) {
        SetBkMode(dc, backMode);
        gdiCache.backMode = backMode;
    }
    // R2_NOTXORPEN undoes itself when the same line is drawn twice. A black pen inverts the pixels
    // under it, a white one leaves them as they are.
    uint16 rop = pen.getMode() == UPen::kMerge ? R2_MERGEPEN : (pen.getMode() == UPen::kInvert ? R2_NOTXORPEN : R2_COPYPEN);
    if (rop != gdiCache.rasterOp) {
        SetROP2(dc, rop);
        gdiCache.rasterOp = rop;
    }
    realizePalette();
    return applyClip();
}

bool UPhysicalDrawDevice::prepareText()
{
    uint32 textColor = font.getColor().getColorRef();
    if (textColor != gdiCache.textColor) {
        SetTextColor(dc, textColor);
        gdiCache.textColor = textColor;
    }
    bool opaque = font.getMode() == UFont::kOpaque;
    // Only opaque text paints its background, in the brush colour; otherwise the context's
    // background colour is left stale.
    if (opaque) {
        uint32 back = brush.getColor().getColorRef();
        if (back != gdiCache.backColor) {
            SetBkColor(dc, back);
            gdiCache.backColor = back;
        }
    }
    uint16 backMode = opaque ? OPAQUE : TRANSPARENT;
    if (backMode != gdiCache.backMode) {
        SetBkMode(dc, backMode);
        gdiCache.backMode = backMode;
    }
    const char* face = font.getFaceName();
    // Without a face name the font already selected in the context stays in use.
    if (face && *face) {
        if (strcmp(face, gdiCache.fontFace.text()) != 0 || font.getFamilyWord() != gdiCache.fontWord ||
            font.getSize() != gdiCache.fontSize || font.getStyle() != gdiCache.fontStyle) {
            // A ready LOGFONT record takes precedence over a handle made from the font's own
            // settings.
            HFONT created = font.getLogFontRecord() ? CreateFontIndirectA(font.getLogFontRecord()) : font.createHandle();
            selectCreated(kFontObject, created);
            gdiCache.fontFace = face;
            gdiCache.fontWord = font.getFamilyWord();
            gdiCache.fontSize = font.getSize();
            gdiCache.fontStyle = font.getStyle();
        }
    }
    realizePalette();
    return applyClip();
}

bool UPhysicalDrawDevice::prepareBitmap(int32)
{
    realizePalette();
    return applyClip();
}

// Puts brush, pen and clip back to their defaults and empties the cache last, so the next prepare
// call applies them. penPosition is kept, and the created GDI objects stay selected until
// selectCreated replaces them.
void UPhysicalDrawDevice::resetState()
{
    brush = UBrush();
    brush.setPatternWord(0);
    pen = UPen();
    clipRect.set(-kDefaultClip, -kDefaultClip, kDefaultClip, kDefaultClip);
    font.setFace(0, font.getLogFontRecord() ? nullptr : font.getFaceName());
    gdiCache.reset();
}

// One lower bound serves both axes. A clip of (10, 40, 200, 300) gives 10 - 5 = 5 here and 300 +
// 10 = 310 from getMaxCoordinate.
int32 UPhysicalDrawDevice::getMinCoordinate() { return (clipRect.left < clipRect.top ? clipRect.left : clipRect.top) - 5; }

int32 UPhysicalDrawDevice::getMaxCoordinate()
{
    return (clipRect.right > clipRect.bottom ? clipRect.right : clipRect.bottom) + 10;
}

void UPhysicalDrawDevice::moveBy(const UPoint& delta)
{
    penPosition.h += delta.h;
    penPosition.v += delta.v;
}

void UPhysicalDrawDevice::setClipRect(const URect& rect)
{
    // An inverted rectangle becomes empty instead of being swapped: left 50 with right 20 ends as
    // 20 to 20. The context sees the new clip at the next applyClip.
    clipRect = rect;
    if (clipRect.right < clipRect.left)
        clipRect.left = clipRect.right;
    if (clipRect.bottom < clipRect.top)
        clipRect.top = clipRect.bottom;
}

// Sets every second pixel itself instead of relying on a GDI dotted pen. Coordinates are limited
// to the range 0 to hi, and the pen width plays no part.
void UPhysicalDrawDevice::drawDottedLine(UPoint a, UPoint b, int32 hi)
{
    if (b.h < a.h) {
        UPoint t = a;
        a = b;
        b = t;
    }
    COLORREF color = pen.getColor().getColorRef();
    if (a.h == b.h) {
        int32 x = a.h;
        int32 upper = a.v < b.v ? a.v : b.v, lower = a.v < b.v ? b.v : a.v;
        if (x < 0 || x > hi || upper > hi || lower < 0)
            return;
        // Moves the start next to the visible range without shifting the dots: -4 becomes 0, while
        // -3 becomes -1, so the dots stay on odd positions 1, 3 and so on.
        if (upper < 0)
            upper = (upper % 2 == 0) ? 0 : -1;
        if (lower > hi)
            lower = hi;
        for (int32 y = upper; y <= lower; y += 2)
            SetPixel(dc, x, y, color);
        return;
    }
    if (a.v == b.v) {
        int32 y = a.v;
        int32 left = a.h, right = b.h;
        if (y < 0 || y > hi || left > hi || right < 0)
            return;
        if (left < 0)
            left = (left % 2 == 0) ? 0 : -1;
        if (right > hi)
            right = hi;
        for (int32 x = left; x <= right; x += 2)
            SetPixel(dc, x, y, color);
        return;
    }
    URect square(0, 0, hi, hi);
    if (!square.clipLine(a, b))
        return;
    // The loop over x below runs upwards, so left-to-right order is established again after
    // clipping.
    if (b.h < a.h) {
        UPoint t = a;
        a = b;
        b = t;
    }
    double m = double(b.v - a.v) / double(b.h - a.h);
    double offset = a.v - m * a.h;
    // Steps along the longer axis so that the dots stay close together. From (0, 0) to (10, 30)
    // the slope is 3, and y = 0, 2, 4, 6 gives x = 0, 0, 1, 2; stepping x by 2 would leave gaps of
    // 6 in y.
    if (m > 1 || m < -1) {
        int32 upper = a.v < b.v ? a.v : b.v, lower = a.v < b.v ? b.v : a.v;
        for (int32 y = upper; y <= lower; y += 2)
            SetPixel(dc, int32((y - offset) / m), y, color);
    } else {
        for (int32 x = a.h; x <= b.h; x += 2)
            SetPixel(dc, x, int32(m * x + offset), color);
    }
}

void UPhysicalDrawDevice::lineTo(const UPoint& point)
{
    UPoint from = penPosition;
    // The position moves before any early return, so the next lineTo starts at the right place
    // even when this line is not drawn.
    penPosition = point;
    if (!preparePen())
        return;
    int32 lo = getMinCoordinate(), hi = getMaxCoordinate();
    if (pen.getStyle() > 0) {
        drawDottedLine(from, point, hi);
        return;
    }
    int32 x1 = from.h, y1 = from.v, x2 = point.h, y2 = point.v;
    bool thin = pen.getWidth() <= 1;
    if (x1 == x2) {
        if (x1 < lo || x1 > hi)
            return;
        // Lines wholly beyond one side are dropped before clamping, which would otherwise turn
        // them into a dot at the bound.
        if ((y1 < lo && y2 < lo) || (y1 > hi && y2 > hi))
            return;
        y1 = clampTo(y1, lo, hi);
        y2 = clampTo(y2, lo, hi);
        // LineTo leaves out its last pixel, so thin lines are made one longer to show both ends.
        // From 10 to 20 becomes 10 to 21, and 20 to 10 is turned round into 10 to 21 as well.
        if (thin) {
            if (y1 <= y2) {
                ++y2;
            } else {
                int32 t = y1 + 1;
                y1 = y2;
                y2 = t;
            }
        }
    } else if (y1 == y2) {
        if (y1 < lo || y1 > hi)
            return;
        if ((x1 < lo && x2 < lo) || (x1 > hi && x2 > hi))
            return;
        x1 = clampTo(x1, lo, hi);
        x2 = clampTo(x2, lo, hi);
        if (thin) {
            if (x1 <= x2) {
                ++x2;
            } else {
                int32 t = x1 + 1;
                x1 = x2;
                x2 = t;
            }
        }
    } else {
        // Oblique lines are cut to the square from 0 to hi and are not lengthened, unlike the
        // straight ones above.
        UPoint a(x1, y1), b(x2, y2);
        URect square(0, 0, hi, hi);
        if (!square.clipLine(a, b))
            return;
        if (from.h > point.h) {
            UPoint t = a;
            a = b;
            b = t;
        }
        x1 = a.h;
        y1 = a.v;
        x2 = b.h;
        y2 = b.v;
    }
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// Takes four numbers per segment, x and y of both ends, and ignores an incomplete rest: a count of
// 10 draws two segments. penPosition is neither used nor moved.
void UPhysicalDrawDevice::drawLines(int32* coords, int32 count)
{
    if (!coords || count < 4 || !preparePen())
        return;
    int32 segments = count / 4;
    // Tests points, not segments: 2048 numbers are 1024 points, or 512 segments, which stay well
    // inside the table of counts. Longer input is drawn line by line.
    if (count / 2 <= kPolyCounts) {
        PolyPolyline(dc, reinterpret_cast<const POINT*>(coords), polylineCounts(), DWORD(segments));
        return;
    }
    for (int32 i = 0; i < segments; ++i) {
        MoveToEx(dc, coords[i * 4], coords[i * 4 + 1], nullptr);
        LineTo(dc, coords[i * 4 + 2], coords[i * 4 + 3]);
    }
}

void UPhysicalDrawDevice::eraseRect(const URect& rect)
{
    if (!prepareSolidFill())
        return;
    RECT area;
    rect.getRECT(area);
    // Erasing is white whatever the brush colour; the prepare call above serves here for palette
    // and clip.
    HBRUSH white = CreateSolidBrush(0xFFFFFF);
    FillRect(dc, &area, white);
    DeleteObject(white);
}

void UPhysicalDrawDevice::frameRect(const URect& rect)
{
    if (rect.isEmpty() || !preparePen())
        return;
    int32 lo = getMinCoordinate(), hi = getMaxCoordinate();
    int32 left = rect.left < lo ? lo : rect.left;
    int32 right = rect.right > hi ? hi : rect.right;
    // Right and bottom lie outside the rectangle, so (0, 0, 10, 5) is framed along x = 9 and y =
    // 4. The last stroke ends on the first pixel drawn, so it does not matter that LineTo omits
    // it.
    MoveToEx(dc, left, rect.top, nullptr);
    LineTo(dc, right - 1, rect.top);
    LineTo(dc, right - 1, rect.bottom - 1);
    LineTo(dc, left, rect.bottom - 1);
    LineTo(dc, left, rect.top);
}

void UPhysicalDrawDevice::fillRect(const URect& rect)
{
    if (rect.isEmpty() || !prepareFill())
        return;
    HBITMAP patternHandle = gdiCache.pattern;
    if (!patternHandle) {
        URect area(rect);
        area.bound(gdiCache.appliedClip);
        RECT r;
        area.getRECT(r);
        FillRect(dc, &r, static_cast<HBRUSH>(createdBrush));
        return;
    }
    BITMAP info = {};
    // A tile without width or height would keep the loops below from advancing.
    if (!GetObjectA(patternHandle, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, patternHandle);
    // Tiling starts at the rectangle's own corner, so the pattern moves along with the rectangle.
    for (int32 y = rect.top; y < rect.bottom; y += info.bmHeight)
        for (int32 x = rect.left; x < rect.right; x += info.bmWidth)
            BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    // The pattern bitmap is only borrowed, so it is taken out of the memory context before that
    // context is deleted.
    SelectObject(memory, old);
    DeleteDC(memory);
}

void UPhysicalDrawDevice::fillRoundRect(const URect& rect, int32 corner)
{
    if (rect.isEmpty() || !prepareFill())
        return;
    // The corner value is the full width and height of the corner ellipse: 8 rounds with a radius
    // of 4.
    RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, corner, corner);
}

void UPhysicalDrawDevice::invertRect(const URect& rect)
{
    if (rect.isEmpty() || !applyClip())
        return;
    // Inverting the same area again restores it. No pen, brush or palette is involved, hence the
    // bare applyClip.
    PatBlt(dc, rect.left, rect.top, rect.getWidth(), rect.getHeight(), DSTINVERT);
}

void UPhysicalDrawDevice::frameEllipse(const URect& rect)
{
    if (!preparePen())
        return;
    // Equal start and end points make Arc draw the whole ellipse, and Arc does not fill the
    // inside.
    Arc(dc, rect.left, rect.top, rect.right, rect.bottom, 0, 0, 0, 0);
}

void UPhysicalDrawDevice::fillEllipse(const URect& rect)
{
    if (!prepareFill())
        return;
    // Ellipse strokes its outline with the selected pen. With the flag set that is the device's
    // own pen; otherwise a one-pixel pen in the brush colour stands in, so the outline merges with
    // the filling.
    if (ellipseOutlineSuppressed()) {
        if (preparePen())
            Ellipse(dc, rect.left, rect.top, rect.right, rect.bottom);
        return;
    }
    UPen kept(pen);
    pen = UPen(brush.getColor());
    if (preparePen())
        Ellipse(dc, rect.left, rect.top, rect.right, rect.bottom);
    // Only the field is restored. The GDI pen keeps the brush colour until the next preparePen
    // finds the difference.
    pen = kept;
}

void UPhysicalDrawDevice::framePolygon(const UPolygon& polygon)
{
    if (polygon.countPoints() == 0 || !preparePen())
        return;
    HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Polygon(dc, reinterpret_cast<const POINT*>(polygon.getCoords()), polygon.countPoints());
    // The stock brush went in without selectCreated, so the created one must go back: the cache
    // still describes it as selected.
    SelectObject(dc, old);
}

void UPhysicalDrawDevice::fillPolygon(const UPolygon& polygon)
{
    if (polygon.countPoints() == 0 || !prepareFill())
        return;
    // The null pen keeps GDI from adding an outline, and the created pen is put back below for the
    // same reason as in framePolygon.
    HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, reinterpret_cast<const POINT*>(polygon.getCoords()), polygon.countPoints());
    SelectObject(dc, old);
}

void UPhysicalDrawDevice::drawPolyline(const UPolygon& polygon)
{
    if (polygon.countPoints() == 0 || !preparePen())
        return;
    Polyline(dc, reinterpret_cast<const POINT*>(polygon.getCoords()), polygon.countPoints());
}

void UPhysicalDrawDevice::setPenColor(int32 namedColor)
{
    pen.setColor(UColor(UColor::Named(namedColor)));
    pen.setMode(UPen::kCopy);
    pen.setStyle(UPen::kSolid);
    pen.setWidth(1);
}

void UPhysicalDrawDevice::setFillColor(int32 namedColor)
{
    brush.setColor(UColor(UColor::Named(namedColor)));
    brush.setMode(0);
    brush.setPatternWord(1);
    // Clearing the pattern makes the next prepareFill choose a plain fill.
    brush.setPattern(nullptr);
}

void UPhysicalDrawDevice::drawString(const char* text, const UPoint& point)
{
    if (!text || point.h < -32768 || point.h > 32767 || !prepareText())
        return;
    // The point's v is the baseline, not the top of the text; drawStringInRect computes its y
    // accordingly.
    SetTextAlign(dc, TA_BASELINE);
    TextOutA(dc, point.h, point.v, text, int(strlen(text)));
}

// The low four bits of align choose the horizontal place, the next four the vertical one; other
// values centre. In a rectangle from 0 to 100, text 40 wide starts at 30 when centred and at 100 -
// 40 - 2 - 1 = 57 when right-aligned with inset 2. The inset has no effect on centred text.
void UPhysicalDrawDevice::drawStringInRect(const char* text, const URect& rect, int32 align, int32 inset)
{
    if (!text)
        return;
    int32 metrics[4];
    getFontMetrics(metrics);
    int32 ascent = metrics[1], descent = metrics[2];
    int32 width = getStringWidth(text);
    int32 x;
    switch (align & 0x0F) {
    case kAlignLeft:
        x = rect.left + inset;
        break;
    case kAlignRight:
        x = rect.right - width - inset - 1;
        break;
    default:
        x = rect.left + (rect.getWidth() - width) / 2;
    }
    int32 y;
    switch (align & 0xF0) {
    case kAlignTop:
        y = rect.top + ascent - descent;
        break;
    case kAlignBottom:
        y = rect.bottom;
        break;
    default:
        // Centres ascent plus descent: with height 30, ascent 12 and descent 4 the baseline lies
        // at 12 + 14 / 2 = 19 below the top.
        y = rect.top + ascent + (rect.getHeight() - ascent - descent) / 2;
    }
    drawString(text, UPoint(x, y));
}

void UPhysicalDrawDevice::drawChar(char c, const UPoint& point)
{
    char text[2] = {c, 0};
    drawString(text, point);
}

namespace {

std::atomic<int64>& uiMeasuredBytes()
{
    static std::atomic<int64> bytes{0};
    return bytes;
}

} // namespace

int64 UPhysicalDrawDevice::countMeasuredBytes() { return uiMeasuredBytes().load(std::memory_order_relaxed); }

int32 UPhysicalDrawDevice::getStringWidth(const char* text)
{
    // Text measured while a skin is built is charged to the build: one past its budget measures nothing.
    const size_t length = strlen(text);
    if (!UISkinBudget::charge(0, int64(length) * UISkinBudget::kMeasuredByteWeight))
        return 0;
    // Relaxed order suffices because the total is a plain count that no other data depends on.
    uiMeasuredBytes().fetch_add(int64(length), std::memory_order_relaxed);
    // The result is ignored on purpose: measuring needs the font selected, but not a visible clip.
    prepareText();
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(dc, text, int(length), &extent);
    return extent.cx;
}

void UPhysicalDrawDevice::getStringRect(const char* text, URect& out)
{
    int32 metrics[4];
    getFontMetrics(metrics);
    out.set(0, 0, getStringWidth(text), metrics[0]);
}

void UPhysicalDrawDevice::getFontMetrics(int32 out[4])
{
    prepareText();
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    out[0] = metrics.tmHeight;
    out[1] = metrics.tmAscent;
    out[2] = metrics.tmDescent;
    out[3] = metrics.tmExternalLeading;
}

void UPhysicalDrawDevice::drawBitmapRect(UBitmap* bitmap, const URect& source, const URect& destination, int32 mode)
{
    if (!prepareBitmap(mode) || !bitmap)
        return;
    bitmap->draw(this, source, destination, mode);
}

void UPhysicalDrawDevice::drawBitmap(UBitmap* bitmap, const UPoint& point, int32 mode)
{
    if (!bitmap)
        return;
    int32 w = bitmap->getWidth(), h = bitmap->getHeight();
    drawBitmapRect(bitmap, URect(0, 0, w, h), URect(point, w, h), mode);
}

void UPhysicalDrawDevice::drawBitmapAlpha(UBitmap* bitmap, const URect& source, const URect& destination,
                                          int32 alpha, int32 mode)
{
    if (!prepareBitmap(mode) || !bitmap)
        return;
    bitmap->drawAlpha(this, source, destination, alpha, mode);
}

void UPhysicalDrawDevice::scrollRect(const URect& rect, const UPoint& delta)
{
    if (!dc)
        return;
    RECT area;
    rect.getRECT(area);
    // ScrollDC needs an existing region to fill with the area the shift leaves to be repainted.
    HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
    ScrollDC(dc, delta.h, delta.v, &area, &area, uncovered, nullptr);
    if (window && window->getWindowHandle()) {
        // The uncovered part is invalidated without erasing and painted at once. Without a window
        // handle nothing is repainted here.
        InvalidateRgn(window->getWindowHandle(), uncovered, FALSE);
        UpdateWindow(window->getWindowHandle());
    }
    DeleteObject(uncovered);
}

// With build false the context must already hold a finished path. StrokePath uses the path up, so
// it has to be built again before another stroke or fill; the same goes for fillPath.
void UPhysicalDrawDevice::strokePath(UDrawPath* path, bool build)
{
    if (!path)
        return;
    if (build)
        path->build(this);
    preparePen();
    StrokePath(dc);
}

void UPhysicalDrawDevice::fillPath(UDrawPath* path, bool build)
{
    if (!path)
        return;
    if (build)
        path->build(this);
    prepareFill();
    FillPath(dc);
}

void UPhysicalDrawDevice::clipToPath(UDrawPath* path)
{
    if (!path)
        return;
    path->build(this);
    if (HRGN region = PathToRegion(dc)) {
        // This replaces the context's clip while gdiCache.appliedClip stays as it was, so the
        // path's clip lasts until applyClip finds a clipRect that differs from the cached one.
        SelectClipRgn(dc, region);
        DeleteObject(region);
    }
}

void UPhysicalDrawDevice::releaseBlendBuffers()
{
    for (int32 i = 0; i < 2; ++i) {
        if (blendBuffer(i))
            blendBuffer(i)->decRef();
        blendBuffer(i) = nullptr;
    }
}

// Copies the device's pixels into buffer 0, mixes the source into them and copies the result back.
// Returns false without drawing when the target is empty or an argument is null.
bool UPhysicalDrawDevice::blendBitmap(UPhysicalDrawDevice* device, const URect& dst, UBitmap* bitmap,
                                      const URect& sourceRect, int32 alpha)
{
    int32 w = dst.getWidth(), h = dst.getHeight();
    if (w <= 0 || h <= 0 || !device || !bitmap)
        return false;
    UDIBitmap* a = takeBlendBuffer(0, w, h);
    URect whole(0, 0, w, h);
    a->copyFromDevice(device, dst, whole, 4);
    UBitmap* sourceBitmap = bitmap;
    URect src(sourceRect);
    auto dib = bitmap->isTypeOf("UDIBitmap") ? static_cast<UDIBitmap*>(bitmap) : nullptr;
    // The source's own pixels can be read only when no scaling is needed and it has at least 24
    // bits; otherwise a 32-bit copy of the target size is made in buffer 1.
    bool direct = dib && dib->getDepth() >= 24 && src.getWidth() == w && src.getHeight() == h && dib->getBits();
    // Holds the source during the mixing. If buffer 1 takes its place, this reference is dropped
    // and the buffer's own one replaces it, so the single decRef at the end fits both cases.
    sourceBitmap->incRef();
    if (direct && dib->getDepth() == 24) {
        for (int32 y = 0; y < h; ++y) {
            const uint8* s = dib->getRowFromTop(src.top + y) + src.left * 3;
            uint8* d = a->getRowFromTop(y);
            for (int32 x = 0; x < w; ++x, s += 3, d += 4)
                for (int32 c = 0; c < 3; ++c)
                    d[c] = alpha >= 255 ? s[c] : uint8((d[c] * (255 - alpha) + s[c] * alpha) >> 8);
        }
    } else {
        if (!direct) {
            sourceBitmap->decRef();
            UDIBitmap* b = takeBlendBuffer(1, w, h);
            b->copyFromBitmap(bitmap, sourceRect, whole, 4);
            sourceBitmap = dib = b;
            src = whole;
        }
        if (a->getBits() && dib->getBits()) {
            for (int32 y = 0; y < h; ++y) {
                const uint8* s = dib->getRowFromTop(src.top + y) + src.left * 4;
                uint8* d = a->getRowFromTop(y);
                for (int32 x = 0; x < w; ++x, s += 4, d += 4) {
                    int32 own = s[3];
                    // Expects source colours already multiplied by their own alpha, which keeps
                    // the sums within a byte. 65025 is 255 * 255, full cover. With alpha 128, own
                    // 255, source 200 and target 100, the target's weight is (65025 - 32640) >> 8
                    // = 126 and the result (25600 + 12600) >> 8 = 149.
                    for (int32 c = 0; c < 3; ++c)
                        d[c] = alpha < 255 ? uint8((s[c] * alpha + d[c] * ((65025 - own * alpha) >> 8)) >> 8)
                                           : uint8(((d[c] * (255 - own)) >> 8) + s[c]);
                }
            }
        }
    }
    // The buffer may be larger than the target, so only its w x h corner is copied back.
    a->blit(device, whole, dst, 4);
    a->decRef();
    sourceBitmap->decRef();
    return true;
}
