/*
 * Translates drawing calls from a view's coordinates into those of a physical device and passes
 * them on. A constructor obtains the device with a reference, begins drawing, and narrows the clip
 * to the visible part of the view; the destructor restores the clip, copies an offscreen to its
 * target if needed, ends drawing and drops the reference. The transform, visible rectangle and
 * clip belong together, so switching coordinates or refreshing the device recomputes all three.
 * Without a device the drawing calls do nothing. The static measuring functions work separately,
 * on one shared offscreen made on demand.
 */
#include "ui/platform/drawing/UDrawPort.h"

#include "platform/startup/FInitializer.h"
#include "platform/startup/FTerminator.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/drawing/UDrawPath.h"
#include "ui/platform/drawing/UOffscreen.h"
#include "ui/platform/drawing/UPolygon.h"
#include "ui/platform/windows/UScreen.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/layout/UView.h"

namespace {

// Returned by reference so that the create and release functions can assign the pointer.
UBitmap*& measureBitmap()
{
    static UBitmap* bitmap = nullptr;
    return bitmap;
}

UOffscreen*& measureDevice()
{
    static UOffscreen* device = nullptr;
    return device;
}

// Measuring does not depend on this registration having run, since getTextMeasureDevice creates
// the device itself when it is missing.
FInitializer gTextMeasureInitializer(&UDrawPort::createTextMeasureDevice, "UDrawDevice");
FTerminator gTextMeasureTerminator(&UDrawPort::releaseTextMeasureDevice, "UDrawDevice");

} // namespace

UDrawPort::UDrawPort(UView* view)
    : view(view), parentCoordinates(false), doubleBuffered(false), device(nullptr), copyArea(nullptr), copyMode(0)
{
    // This has to come first: startDrawing needs both the device and the transform that are set
    // here.
    takeDevice();
    startDrawing();
}

UDrawPort::UDrawPort(UView* view, UOffscreen* offscreen, const URect* copyArea, int32 copyMode)
    : view(view), parentCoordinates(false), doubleBuffered(false), device(nullptr), copyArea(copyArea),
      copyMode(copyMode)
{
    UPoint offset(0, 0);
    // The drawing goes in at the view's position in its window, so the transform starts from the
    // window offset in both the buffered and the direct case.
    if (view)
        view->getWindowOffset(offset);
    transform = UTransform2D(offset);
    if (offscreen && offscreen->attachSharedBitmap()) {
        device = offscreen;
        doubleBuffered = true;
    } else {
        URect area;
        if (offscreen) {
            // The area is read before the reference is dropped, because that may destroy the
            // offscreen. After this block the pointer serves only as a flag and must not be
            // dereferenced.
            area = offscreen->getRect();
            offscreen->decRef();
        }
        UPoint ignored(0, 0);
        device = view ? view->getDrawDevice(ignored) : nullptr;
        // Set before startDrawing, which reads the device's clip back and limits the visible
        // rectangle with it.
        if (device && offscreen)
            device->setClipRect(area);
    }
    startDrawing();
}

UDrawPort::UDrawPort(UDesktop* desktop)
    : view(desktop), parentCoordinates(false), doubleBuffered(false), device(new UScreen(desktop)), copyArea(nullptr),
      copyMode(0)
{
    // This constructor does the work of startDrawing itself: there is no view offset to apply, and
    // the clip comes from the desktop's size rather than from the device.
    device->beginDraw();
    if (desktop)
        deviceClip = desktop->getSize();
    visibleRect = deviceClip;
    setClipRect(visibleRect);
}

UDrawPort::UDrawPort(const UDrawPort& other)
    : UDrawDevice(other), view(other.view), parentCoordinates(other.parentCoordinates),
      doubleBuffered(other.doubleBuffered), deviceClip(other.deviceClip), visibleRect(other.visibleRect),
      transform(other.transform), device(other.device), copyArea(other.copyArea), copyMode(other.copyMode)
{
    // The copy's destructor drops a reference, so the copy needs one of its own. The copy area is
    // shared as a bare pointer and must outlive both ports.
    if (device)
        device->incRef();
}

// Undoes what the constructor set up, in an order that matters: the offscreen's clip is restored
// first, then its content is copied while it is still held, and only then is drawing ended and the
// reference dropped. The copy area is read here, so it must live as long as the port.
UDrawPort::~UDrawPort()
{
    if (!device)
        return;
    device->setClipRect(deviceClip);
    if (doubleBuffered) {
        UPhysicalDrawDevice* target = nullptr;
        // A view with a parent copies to the parent's device, and a topmost one to a new screen
        // device for its window. Either way the target is released below.
        if (view && view->getParent()) {
            UPoint ignored(0, 0);
            target = view->getParent()->getDrawDevice(ignored);
        } else if (UWindow* window = view ? view->getWindow() : nullptr) {
            target = new UScreen(window);
        }
        if (target) {
            auto offscreen = static_cast<UOffscreen*>(device);
            URect saved;
            target->getClipRect(saved);
            URect area(visibleRect);
            map(area);
            // A given copy area is handed to the copy itself as its limit; otherwise the target's
            // clip is narrowed to the visible rectangle. The target's own clip is put back after
            // both.
            if (copyArea) {
                URect limit(*copyArea);
                map(limit);
                offscreen->copyToDevice(target, &limit, int16(copyMode));
            } else {
                target->setClipRect(area);
                target->applyClip();
                offscreen->copyToDevice(target, nullptr, int16(copyMode));
            }
            target->setClipRect(saved);
            target->decRef();
        }
    }
    device->endDraw();
    device->decRef();
}

void UDrawPort::takeDevice()
{
    UPoint offset(0, 0);
    device = view ? view->getDrawDevice(offset) : nullptr;
    // When the view's device is an offscreen, the offset it returned is replaced by the view's
    // offset in the window, the same origin that the buffering constructor uses.
    if (device && device->isClass("UOffscreen")) {
        offset.set(0, 0);
        view->getWindowOffset(offset);
    }
    transform = UTransform2D(offset);
}

// Remembers the device's clip for the destructor and intersects it with the view's visible part,
// in view coordinates. With the view at (20, 10) and a device clip of (0, 0, 100, 100), the clip
// becomes (-20, -10, 80, 90) here; a visible rectangle of (0, 0, 200, 50) is then cut to (0, 0,
// 80, 50).
void UDrawPort::startDrawing()
{
    if (!device)
        return;
    device->beginDraw();
    device->getClipRect(deviceClip);
    URect clipHere(deviceClip);
    transform.untransformRect(clipHere);
    if (!view || !view->getVisibleRect(visibleRect))
        visibleRect.setEmpty();
    else if (!visibleRect.bound(clipHere))
        visibleRect.setEmpty();
    setClipRect(visibleRect);
}

void UDrawPort::refreshDevice()
{
    // takeDevice builds a new transform for local coordinates, so the flag must match it; an
    // earlier scale is lost as well.
    parentCoordinates = false;
    if (device) {
        device->endDraw();
        device->decRef();
        device = nullptr;
    }
    takeDevice();
    // This also covers a port without a view, which never gets a device, so the view can be used
    // below without a test.
    if (!device)
        return;
    device->beginDraw();
    // The device clip remembered at the start is used again, not read from the new device.
    URect clipHere(deviceClip);
    transform.untransformRect(clipHere);
    if (!view->getVisibleRect(visibleRect) || !visibleRect.bound(clipHere))
        visibleRect.setEmpty();
    setClipRect(visibleRect);
}

void UDrawPort::useParentCoordinates()
{
    // The flag keeps a second call from shifting the transform twice.
    if (parentCoordinates || !view)
        return;
    parentCoordinates = true;
    // The local origin lies at the frame's corner plus the border (the size rectangle's corner).
    const URect& frame = view->getFrame();
    const URect& size = view->getSize();
    // With a frame at left 30 and a border of 2, parent x 32 is local x 0, so the shift is -32.
    transform.translate(UPoint(-frame.left - size.left, -frame.top - size.top));
    URect clipHere(deviceClip);
    transform.untransformRect(clipHere);
    if (!view->getVisibleFrame(visibleRect) || !visibleRect.bound(clipHere))
        visibleRect.setEmpty();
    setClipRect(visibleRect);
}

// Applies the opposite shift of useParentCoordinates. Frame and size are read anew, so the two
// cancel only if the view has not moved or changed its border in between.
void UDrawPort::useLocalCoordinates()
{
    if (!parentCoordinates || !view)
        return;
    parentCoordinates = false;
    const URect& frame = view->getFrame();
    const URect& size = view->getSize();
    transform.translate(UPoint(frame.left + size.left, frame.top + size.top));
    URect clipHere(deviceClip);
    transform.untransformRect(clipHere);
    if (!view->getVisibleRect(visibleRect) || !visibleRect.bound(clipHere))
        visibleRect.setEmpty();
    setClipRect(visibleRect);
}

// Affects coordinates mapped from now on. A font already set keeps its size, because setFont reads
// the scale when it is called.
void UDrawPort::scaleBy(const UPoint& factors) { transform.scale(factors); }

void UDrawPort::lineTo(const UPoint& point)
{
    if (!device)
        return;
    UPoint p(point);
    device->lineTo(map(p));
}

void UDrawPort::moveTo(const UPoint& point)
{
    if (!device)
        return;
    UPoint p(point);
    device->moveTo(map(p));
}

void UDrawPort::moveBy(const UPoint& delta)
{
    if (!device)
        return;
    UPoint d(delta);
    // A delta is a distance, so it must not pick up the offset that mapping a point would add.
    device->moveBy(transform.transformDelta(d));
}

void UDrawPort::drawLines(int32* coords, int32 count)
{
    if (!device || !coords)
        return;
    // The caller's array holds device coordinates afterwards, so passing it again without
    // refilling it would map the points twice.
    for (int32 i = 0; i + 1 < count; i += 2) {
        UPoint p(coords[i], coords[i + 1]);
        map(p);
        coords[i] = p.h;
        coords[i + 1] = p.v;
    }
    device->drawLines(coords, count);
}

void UDrawPort::eraseRect(const URect& rect)
{
    if (!device)
        return;
    // Without a window the device's current brush is used.
    if (UWindow* window = view ? view->getWindow() : nullptr)
        device->setBrush(window->getBackgroundBrush());
    // The rectangle goes on unmapped, as fillRect does the mapping; mapping it here too would
    // apply the transform twice.
    fillRect(rect);
}

// Each of these works on a copy, because map changes its argument in place and the caller's
// rectangle is const. The name must be that of the device's method as well.
#define UDRAWPORT_RECT_OPERATION(name)                                                                       \
    void UDrawPort::name(const URect& rect)                                                                  \
    {                                                                                                        \
        if (!device)                                                                                         \
            return;                                                                                          \
        URect r(rect);                                                                                       \
        device->name(map(r));                                                                                \
    }

UDRAWPORT_RECT_OPERATION(frameRect)
UDRAWPORT_RECT_OPERATION(fillRect)
UDRAWPORT_RECT_OPERATION(invertRect)
UDRAWPORT_RECT_OPERATION(frameEllipse)
UDRAWPORT_RECT_OPERATION(fillEllipse)

#undef UDRAWPORT_RECT_OPERATION

void UDrawPort::fillRoundRect(const URect& rect, int32 corner)
{
    if (!device)
        return;
    URect r(rect);
    device->fillRoundRect(map(r), corner);
}

namespace {

// Maps a copy point by point, so the caller's polygon stays in view coordinates and can be drawn
// again.
UPolygon mappedPolygon(const UPolygon& polygon, const UTransform2D& transform)
{
    UPolygon mapped(polygon);
    for (int32 i = 0; i < mapped.countPoints(); ++i) {
        UPoint p = mapped.getPoint(i);
        mapped.setPoint(i, transform.transformPoint(p));
    }
    return mapped;
}

} // namespace

void UDrawPort::framePolygon(const UPolygon& polygon)
{
    if (device)
        device->framePolygon(mappedPolygon(polygon, transform));
}

void UDrawPort::fillPolygon(const UPolygon& polygon)
{
    if (device)
        device->fillPolygon(mappedPolygon(polygon, transform));
}

void UDrawPort::drawPolyline(const UPolygon& polygon)
{
    if (device)
        device->drawPolyline(mappedPolygon(polygon, transform));
}

void UDrawPort::setPenColor(int32 namedColor)
{
    // The whole pen is replaced by one made from the colour alone, so attributes of the current
    // pen are not carried over. setFillColor does the same with the brush.
    if (device)
        device->setPen(UPen(namedColor));
}

void UDrawPort::setPen(const UPen& pen)
{
    if (device)
        device->setPen(pen);
}

UPen& UDrawPort::getPen()
{
    // Stands in when there is no device, since a reference must be returned. It is shared by all
    // such ports, so changes made through it persist.
    static UPen none;
    return device ? device->getPen() : none;
}

void UDrawPort::setFillColor(int32 namedColor)
{
    if (device)
        device->setBrush(UBrush(namedColor));
}

void UDrawPort::setBrush(const UBrush& brush)
{
    if (device)
        device->setBrush(brush);
}

UBrush& UDrawPort::getBrush()
{
    static UBrush none;
    return device ? device->getBrush() : none;
}

void UDrawPort::setFont(const UFont& font)
{
    if (!device)
        return;
    // At a vertical scale of 2 a font of size 12 is set as 24. getFont returns the device's font,
    // so setting that one again while scaled would enlarge it once more.
    int32 factor = transform.getScale().v;
    device->setFont(factor != 1 ? UFont(font, font.getSize() * factor) : font);
}

UFont& UDrawPort::getFont()
{
    static UFont none;
    return device ? device->getFont() : none;
}

void UDrawPort::drawString(const char* text, const UPoint& point)
{
    if (!device)
        return;
    UPoint p(point);
    device->drawString(text, map(p));
}

void UDrawPort::drawStringInRect(const char* text, const URect& rect, int32 align, int32 inset)
{
    if (!device)
        return;
    URect r(rect);
    device->drawStringInRect(text, map(r), align, inset);
}

void UDrawPort::drawChar(char c, const UPoint& point)
{
    if (!device)
        return;
    UPoint p(point);
    device->drawChar(c, map(p));
}

// The result is the device's own measure and is not mapped back through the transform; the same
// holds for getStringRect and getFontMetrics.
int32 UDrawPort::getStringWidth(const char* text) { return device ? device->getStringWidth(text) : 0; }

void UDrawPort::getStringRect(const char* text, URect& out)
{
    if (device)
        device->getStringRect(text, out);
    else
        out.setEmpty();
}

void UDrawPort::getFontMetrics(int32 out[4])
{
    if (device) {
        device->getFontMetrics(out);
        return;
    }
    out[0] = out[1] = out[2] = out[3] = 0;
}

void UDrawPort::drawBitmapRect(UBitmap* bitmap, const URect& source, const URect& destination, int32 mode)
{
    if (!device)
        return;
    URect d(destination);
    // Only the destination is mapped: the source rectangle counts in the bitmap's own pixels.
    device->drawBitmapRect(bitmap, source, map(d), mode);
}

void UDrawPort::drawBitmap(UBitmap* bitmap, const UPoint& point, int32 mode)
{
    if (!device)
        return;
    UPoint p(point);
    device->drawBitmap(bitmap, map(p), mode);
}

void UDrawPort::scrollRect(const URect& rect, const UPoint& delta)
{
    if (!device)
        return;
    URect r(rect);
    device->scrollRect(map(r), delta);
}

void UDrawPort::drawBitmapAlpha(UBitmap* bitmap, const URect& source, const URect& destination, int32 alpha,
                                int32 mode)
{
    if (!device)
        return;
    URect d(destination);
    device->drawBitmapAlpha(bitmap, source, map(d), alpha, mode);
}

void UDrawPort::strokePath(UDrawPath* path, bool build)
{
    if (!device || !path)
        return;
    // The path lays itself out through its own transform, so it must receive the port's before the
    // device uses it. This overwrites any transform the caller gave the path, here and in the two
    // functions below.
    path->setTransform(transform);
    device->strokePath(path, build);
}

void UDrawPort::fillPath(UDrawPath* path, bool build)
{
    if (!device || !path)
        return;
    path->setTransform(transform);
    device->fillPath(path, build);
}

void UDrawPort::clipToPath(UDrawPath* path)
{
    if (!device || !path)
        return;
    path->setTransform(transform);
    device->clipToPath(path);
}

void UDrawPort::setClipRect(const URect& rect)
{
    if (!device)
        return;
    URect r(rect);
    // With a visible rectangle of (0, 0, 80, 50), a request for (10, 10, 200, 200) is cut to (10,
    // 10, 80, 50). Both are in port coordinates, so this must precede the mapping.
    r.bound(visibleRect);
    device->setClipRect(map(r));
}

void UDrawPort::getClipRect(URect& out)
{
    if (!device) {
        out.setEmpty();
        return;
    }
    device->getClipRect(out);
    // The device answers in its own coordinates; the inverse transform makes the result fit for
    // passing back to setClipRect.
    transform.untransformRect(out);
}

bool UDrawPort::prepareText() { return device && device->prepareText(); }

bool UDrawPort::prepareFill() { return device && device->prepareFill(); }

bool UDrawPort::createTextMeasureDevice()
{
    // Repeated calls keep the existing pair, so this can run both at startup and before each
    // measurement.
    if (!measureDevice()) {
        measureBitmap() = new UBitmap(UPoint(500, 100));
        measureDevice() = new UOffscreen(measureBitmap());
    }
    return true;
}

bool UDrawPort::releaseTextMeasureDevice()
{
    // The device goes before the bitmap it draws into. Clearing both pointers lets a later
    // measurement create a new pair and makes a second release harmless.
    if (measureDevice())
        measureDevice()->decRef();
    if (measureBitmap())
        measureBitmap()->decRef();
    measureDevice() = nullptr;
    measureBitmap() = nullptr;
    return true;
}

bool UDrawPort::hasTextMeasureDevice() { return measureDevice() != nullptr; }

// The caller gets no reference of its own and must not release the device; the pointer holds until
// releaseTextMeasureDevice.
UPhysicalDrawDevice* UDrawPort::getTextMeasureDevice()
{
    createTextMeasureDevice();
    return measureDevice();
}

int32 UDrawPort::measureStringWidth(const UFont& font, const char* text)
{
    if (!text)
        return 0;
    UPhysicalDrawDevice* device = getTextMeasureDevice();
    // The device is shared and keeps the font of the previous measurement, so the font has to be
    // set before anything is asked of it. No port's scale applies here.
    device->setFont(font);
    return device->getStringWidth(text);
}

void UDrawPort::measureStringRect(const UFont& font, const char* text, URect& out)
{
    UPhysicalDrawDevice* device = getTextMeasureDevice();
    device->setFont(font);
    int32 metrics[4];
    device->getFontMetrics(metrics);
    // Null text still gives the font's height, with a width of 0.
    out.set(0, 0, text ? device->getStringWidth(text) : 0, metrics[0]);
}

void UDrawPort::measureFontMetrics(const UFont& font, int32 out[4])
{
    UPhysicalDrawDevice* device = getTextMeasureDevice();
    device->setFont(font);
    device->getFontMetrics(out);
}
