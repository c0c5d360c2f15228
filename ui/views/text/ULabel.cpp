/*
 * Draws a title in the label's own font and alignment, and keeps the frame fitted to that text
 * while auto-size is on. Changes of font or title then go through sizeToFit, which measures the
 * string and hands the new frame to the parent, or sets it directly when there is no parent. The
 * blinking variant registers with the UI controller for idle messages and picks hidden or shown
 * from the tick count alone, so it stores no phase of its own.
 */
#include "ui/views/text/ULabel.h"

#include "core/FMessage.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/skin/schemes/UScheme.h"

ULabel::ULabel() : alignment(0), labelFlags(0) {}

ULabel::ULabel(const URect& frame, const char* text, int32 alignment, int32 flags)
    : UView(frame, text), alignment(alignment), labelFlags(flags)
{
    if (UScheme* scheme = UScheme::getCurrent()) {
        font = scheme->getFont(1);
        font.setColor(scheme->getColor(20));
    }
    if (isAutoSize())
        sizeToFit();
}

ULabel::ULabel(const ULabel& other)
    : UView(other), font(other.font), alignment(other.alignment), labelFlags(other.labelFlags)
{
}

void ULabel::setFont(const UFont& value)
{
    font = value;
    if (isAutoSize())
        sizeToFit();
}

void ULabel::setTitle(const char* text)
{
    // Null compares as the empty text, so passing null to an untitled label also returns here
    // without a redraw.
    if (title == (text ? text : ""))
        return;
    UView::setTitle(text);
    if (isAutoSize())
        sizeToFit();
    invalidate();
}

void ULabel::draw(const URect&)
{
    UDrawPort port(this);
    URect textRect(0, 1, getWidth(), getHeight() - 1);
    port.setFont(font);
    if (font.getMode() == UFont::kOpaque)
        port.setBrush(getBackgroundBrush());
    port.drawStringInRect(title.text(), textRect, alignment, 0);
}

bool ULabel::sizeChanged(const URect& oldSize)
{
    bool widthChanged = oldSize.getWidth() != size.getWidth();
    bool heightChanged = oldSize.getHeight() != size.getHeight();
    // Text held at the left or top stays put when the far edge moves, so it needs no redraw. The
    // equality tests catch an axis left centred: plain kAlignTop (0x10) has no horizontal bit, so
    // a width change shifts its text, while 0x11 (left and top) redraws for neither change.
    if ((widthChanged && ((alignment & kAlignRight) || alignment == kAlignTop || alignment == kAlignBottom)) ||
        (heightChanged && ((alignment & kAlignBottom) || alignment == kAlignLeft || alignment == kAlignRight)) ||
        alignment == 0)
        invalidate();
    return UView::sizeChanged(oldSize);
}

void ULabel::sizeToFit(int32, int32)
{
    if (title.isEmpty())
        return;
    URect measured;
    UDrawPort::measureStringRect(font, title.text(), measured);
    int32 wantedWidth = measured.right + 2;
    int32 wantedHeight = measured.bottom;
    if (frame.getWidth() == wantedWidth && frame.getHeight() == wantedHeight)
        return;
    URect next = frame;
    if (alignment & kAlignLeft)
        next.right = next.left + wantedWidth;
    else if (alignment & kAlignRight)
        next.left = next.right - wantedWidth;
    else {
        // Keeps the centre in place: a frame from 10 to 110 with a wanted width of 60 moves its
        // left edge by 20 and becomes 30 to 90.
        next.left += (frame.getWidth() - wantedWidth) / 2;
        next.right = next.left + wantedWidth;
    }
    if (alignment & kAlignTop)
        next.bottom = next.top + wantedHeight;
    else if (alignment & kAlignBottom)
        next.top = next.bottom - wantedHeight;
    else {
        next.top = (frame.top + frame.bottom - wantedHeight) / 2;
        next.bottom = next.top + wantedHeight;
    }
    if (parent)
        parent->resizeChild(this, next, isVisible());
    else
        setFrame(next, false);
}

UBlinkLabel::UBlinkLabel(const URect& frame, const char* text, int32 alignment, int32 flags)
    : ULabel(frame, text, alignment, flags), blinking(false), period(kBlinkPeriod)
{
}

// The idle registration belongs to the source object, so the copy starts with the flag off; a
// copied true would make setBlinking(true) return early without registering.
UBlinkLabel::UBlinkLabel(const UBlinkLabel& other) : ULabel(other), blinking(false), period(other.period) {}

UBlinkLabel::~UBlinkLabel()
{
    if (blinking)
        if (UController* controller = UController::getInstance())
            controller->removeIdleReceiver(this);
}

void UBlinkLabel::setBlinking(bool on)
{
    if (on == blinking)
        return;
    blinking = on;
    UController* controller = UController::getInstance();
    if (on) {
        if (controller)
            controller->addIdleReceiver(this);
        return;
    }
    if (controller)
        controller->removeIdleReceiver(this);
    // The last idle pass may have left the label hidden, and no further pass will bring it back.
    show();
}

int32 UBlinkLabel::handleMessage(FMessage& message)
{
    if (!message.isNamed("Idle"))
        return 0;
    // Unsigned: the rhythm goes on when the tick count passes 2^31 and when it wraps.
    const uint32 phase = UInputSource::get().getTickCount() % uint32(period);
    if (phase <= uint32(period) / 2)
        hide();
    else
        show();
    return 1;
}
