/*
 * Draws a scheme part behind its children and works out the area left to them. The style decides
 * both: it is the part number given to the scheme and it selects the inset in syncSize. That area
 * depends on frame, style and title, so the constructors, setTitle and setContentSize call
 * syncSize before it is used.
 */
#include "ui/views/layout/UFrame.h"

#include "core/FMessage.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/skin/schemes/UScheme.h"

namespace {

UBrush uframeSchemeBrush(int32 index)
{
    UScheme* scheme = UScheme::getCurrent();
    return scheme ? scheme->getBrush(index) : UBrush();
}

} // namespace

UFrame::UFrame() : style(0) {}

UFrame::UFrame(const URect& frame, int32 style, const char* title)
    : UView(frame, title), style(style), brush(uframeSchemeBrush(UScheme::kColorWindowBack))
{
    syncSize();
}

UFrame::UFrame(const URect& frame, int32 style, int32 brushIndex, const char* title)
    : UView(frame, title), style(style), brush(uframeSchemeBrush(brushIndex))
{
    syncSize();
}

UFrame::UFrame(const UFrame& other) : UView(other), style(other.style), brush(other.brush) {}

void UFrame::syncSize()
{
    const int32 w = frame.getWidth();
    const int32 h = frame.getHeight();
    if (style == kFilled || style == kLine) {
        size.set(0, 0, w, h);
    } else if ((style == kTitledGroup || style == kTitledPanel) && !title.isEmpty()) {
        UFont font;
        if (UScheme* scheme = getScheme())
            font = scheme->getFont(UScheme::kFontLabel);
        URect text;
        UDrawPort::measureStringRect(font, title.text(), text);
        // The title's height plus 4 becomes the top inset: a text 14 high in a frame of 200 by 100
        // leaves (2, 18, 198, 98).
        size.set(2, text.getHeight() + 4, w - 2, h - 2);
    } else {
        size.set(2, 2, w - 2, h - 2);
    }
}

void UFrame::setTitle(const char* text)
{
    UView::setTitle(text);
    syncSize();
}

void UFrame::setContentSize(const URect& content, bool redraw)
{
    syncSize();
    // The insets stay the same, so the frame changes by exactly what the content area lacks: at
    // 200 wide with insets of 2 the area is 196, and content of 250 widens the frame by 54.
    const int32 dx = content.getWidth() - size.getWidth();
    const int32 dy = content.getHeight() - size.getHeight();
    if (dx == 0 && dy == 0)
        return;
    URect next(frame);
    next.right += dx;
    next.bottom += dy;
    setFrame(next, redraw);
}

const UBrush& UFrame::getBackgroundBrush() const
{
    if (style >= 0 && parent)
        return parent->getBackgroundBrush();
    return brush;
}

bool UFrame::onMouseDown(const UPoint& where)
{
    if (style == kSwallowClicks)
        return true;
    return UView::onMouseDown(where);
}

int32 UFrame::handleMessage(FMessage& message)
{
    if (style == kSwallowWheel && message.isNamed("Wheel"))
        return 1;
    return CmObject::handleMessage(message);
}

bool UFrame::drawBackground(const URect&)
{
    UDrawPort port(this);
    // The frame rectangle is in the parent's coordinates, so the port must be too.
    port.useParentCoordinates();
    URect r(frame);
    port.setBrush(brush);
    if (style == kLine || style == kLinedPart)
        port.setPen(UPen(brush.getColor()));
    // Other negative styles also go to the scheme as part numbers.
    if (style != kInvisible)
        if (UScheme* scheme = getScheme())
            scheme->drawPart(port, r, style, title.isEmpty() ? nullptr : title.text());
    return true;
}
