/*
 * Translates a component's drawing calls into calls on the host's UDrawPort. The interface part
 * takes plain integers, arrays and interface pointers, turns them into pens, brushes, fonts,
 * rectangles and host objects, and passes them to the port, which keeps the drawing state between
 * calls. Objects that are not of the expected host class are skipped. Apart from getClipRect
 * without an array, the operations answer kResultOk even when nothing was drawn, so a component
 * can't tell a skipped call by its result.
 */
#include "ui/views/plugins/UHostDrawPort.h"

#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/UFontDesc.h"
#include "ui/platform/drawing/UFontTable.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/plugins/UHostPolygon.h"
#include "ui/views/plugins/UPlugCall.h"

namespace {

// Arrays run left, top, right, bottom; a null array gives a default URect rather than an error.
URect rectOf(const int32* r) { return r ? URect(r[0], r[1], r[2], r[3]) : URect(); }
UPoint pointOf(const int32* p) { return p ? UPoint(p[0], p[1]) : UPoint(); }

// The host bitmap behind a component's interface, or null.
UBitmap* bitmapOf(FInterface* unknown)
{
    // castInterface asks by class name, so the static_cast below relies on a non-null answer being
    // a UBitmap.
    CmObject* object = unknown ? plugCall<CmObject*>(nullptr, [&] { return castInterface(unknown, "UBitmap"); }) : nullptr;
    return static_cast<UBitmap*>(object);
}

} // namespace

tresult CM_COMCALL UHostDrawPort::queryInterface(const FUIDBytes iid, void** obj)
{
    // Only the drawing interface is answered here, with a reference counted for the caller; other
    // identifiers go to the base class.
    if (obj && FUID::equal(iid, plugIid<UHostDrawInterface>().bytes())) {
        addRef();
        *obj = static_cast<UHostDrawInterface*>(&part);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

tresult CM_COMCALL UHostDrawPort::Part::setPen(uint32 colour, int32 width, float alpha)
{
    // The pen is built anew, so attributes not passed in take UPen's defaults and not those of the
    // pen set before.
    UPen pen;
    pen.setColor(UColor(colour));
    pen.setWidth(width);
    pen.setAlpha(alpha);
    port().setPen(pen);
    return kResultOk;
}

tresult CM_COMCALL UHostDrawPort::Part::setBrush(uint32 colour, float alpha)
{
    UBrush brush;
    brush.setColor(UColor(colour));
    brush.setAlpha(alpha);
    port().setBrush(brush);
    return kResultOk;
}

tresult CM_COMCALL UHostDrawPort::Part::setFont(const char* face, int32 size, int32 style, float scale)
{
    // Copied before the change, because both the fallback face and the text colour come from the
    // font in use.
    const UFont current(port().getFont());
    UFont base;
    // No face name keeps the current family, face and mode; a name missing from the font table
    // leaves base a default UFont. Size, style and scale come from the arguments in each case.
    if (!face || !*face)
        base = current;
    else if (const UFontDesc* found = UFontTable::getInstance().findFont(face))
        base = *found;
    UFont font(base.getFamilyWord(), base.getFaceName(), size, uint16(style), base.getMode(), scale);
    // The text colour is part of the font, so without this line a change of face would also change
    // the colour.
    font.setColor(current.getColor());
    port().setFont(font);
    return kResultOk;
}

tresult CM_COMCALL UHostDrawPort::Part::setFontObject(FInterface* font)
{
    // The whole font is replaced, colour included; an object that is no UFont leaves the current
    // one in place.
    CmObject* object = font ? plugCall<CmObject*>(nullptr, [&] { return castInterface(font, "UFont"); }) : nullptr;
    if (object)
        port().setFont(*static_cast<UFont*>(object));
    return kResultOk;
}

tresult CM_COMCALL UHostDrawPort::Part::setTextColor(uint32 colour)
{
    // Works on a copy of the current font, so that face, size and style survive the change of
    // colour.
    UFont font(port().getFont());
    font.setColor(UColor(colour));
    port().setFont(font);
    return kResultOk;
}

tresult CM_COMCALL UHostDrawPort::Part::drawLine(const int32* from, const int32* to)
{
    // The line starts at from whatever the port's position was, and moves that position along.
    port().moveTo(pointOf(from));
    port().lineTo(pointOf(to));
    return kResultOk;
}

tresult CM_COMCALL UHostDrawPort::Part::drawRect(const int32* rect, int32 mode)
{
    // Mode 0 frames, 1 fills and 2 does both; other modes draw nothing. In mode 2 the fill comes
    // first, since it would otherwise paint over the frame.
    const URect r = rectOf(rect);
    if (mode == 1 || mode == 2)
        port().fillRect(r);
    if (mode == 0 || mode == 2)
        port().frameRect(r);
    return kResultOk;
}

tresult CM_COMCALL UHostDrawPort::Part::drawEllipse(const int32* rect, int32 mode)
{
    const URect r = rectOf(rect);
    if (mode == 1 || mode == 2)
        port().fillEllipse(r);
    if (mode == 0 || mode == 2)
        port().frameEllipse(r);
    return kResultOk;
}

tresult CM_COMCALL UHostDrawPort::Part::drawPolygon(FInterface* polygon, int32 mode)
{
    // A null polygon, or one not made by the host, draws nothing; the modes are those of drawRect.
    if (UHostPolygon* host = UHostPolygon::fromInterface(polygon)) {
        if (mode == 1 || mode == 2)
            port().fillPolygon(host->getPolygon());
        if (mode == 0 || mode == 2)
            port().framePolygon(host->getPolygon());
    }
    return kResultOk;
}

tresult CM_COMCALL UHostDrawPort::Part::drawPolyline(FInterface* polygon)
{
    if (UHostPolygon* host = UHostPolygon::fromInterface(polygon))
        port().drawPolyline(host->getPolygon());
    return kResultOk;
}

tresult CM_COMCALL UHostDrawPort::Part::drawString(const char* text, const int32* rect, int32 alignment, int32 flags)
{
    if (text)
        port().drawStringInRect(text, rectOf(rect), alignment, flags);
    return kResultOk;
}

tresult CM_COMCALL UHostDrawPort::Part::getStringWidth(const char* text, int32* width)
{
    // A null text measures 0, and without a place for the result nothing is measured.
    if (width)
        *width = text ? port().getStringWidth(text) : 0;
    return kResultOk;
}

tresult CM_COMCALL UHostDrawPort::Part::drawBitmapRect(FInterface* bitmap, const int32* source, const int32* target)
{
    if (UBitmap* host = bitmapOf(bitmap))
        port().drawBitmapRect(host, rectOf(source), rectOf(target), 3);
    return kResultOk;
}

tresult CM_COMCALL UHostDrawPort::Part::drawBitmap(FInterface* bitmap, const int32* point)
{
    if (UBitmap* host = bitmapOf(bitmap))
        port().drawBitmap(host, pointOf(point), 0);
    return kResultOk;
}

tresult CM_COMCALL UHostDrawPort::Part::setClipRect(const int32* rect)
{
    port().setClipRect(rectOf(rect));
    return kResultOk;
}

tresult CM_COMCALL UHostDrawPort::Part::getClipRect(int32* rect)
{
    if (!rect)
        return kInvalidArgument;
    // Read into a URect first, then spread over the array in the order rectOf reads, so the result
    // can go straight back into setClipRect.
    URect clip;
    port().getClipRect(clip);
    rect[0] = clip.left;
    rect[1] = clip.top;
    rect[2] = clip.right;
    rect[3] = clip.bottom;
    return kResultOk;
}

tresult CM_COMCALL UHostDrawPort::Part::scrollRect(const int32* rect, const int32* offset)
{
    // The offset is a distance packed as a point, horizontal part first.
    port().scrollRect(rectOf(rect), pointOf(offset));
    return kResultOk;
}

tresult CM_COMCALL UHostDrawPort::Part::drawBitmapAlpha(FInterface* bitmap, const int32* source, const int32* target,
                                                       int32 alpha)
{
    if (UBitmap* host = bitmapOf(bitmap))
        port().drawBitmapAlpha(host, rectOf(source), rectOf(target), alpha, 6);
    return kResultOk;
}
