/*
 * Shows a title in a font with an alignment, and can fit its own frame to that text. With
 * auto-size on, construction and changes of font or title run sizeToFit, which measures the title
 * and moves the edges that the alignment leaves free. The new frame goes through the parent when
 * there is one.
 */
#include "ui/views/ULabel.h"

#include "ui/platform/UBrush.h"
#include "ui/platform/UDrawPort.h"
#include "ui/skin/UScheme.h"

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
    // Null counts as the empty text. An unchanged title is neither measured nor painted again.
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
    // Opaque text fills the area behind its characters, so it needs the inherited background
    // brush.
    if (font.getMode() == UFont::kOpaque)
        port.setBrush(getBackgroundBrush());
    port.drawStringInRect(title.text(), textRect, alignment, 0);
}

bool ULabel::sizeChanged(const URect& oldSize)
{
    bool widthChanged = oldSize.getWidth() != size.getWidth();
    bool heightChanged = oldSize.getHeight() != size.getHeight();
    // Repaints when the resize moves the text. Left-aligned text stays put when the width changes,
    // but right-aligned text moves, as does centred text, which has only kAlignTop or kAlignBottom
    // set. An alignment of 0 centres both ways.
    if ((widthChanged && ((alignment & kAlignRight) || alignment == kAlignTop || alignment == kAlignBottom)) ||
        (heightChanged && ((alignment & kAlignBottom) || alignment == kAlignLeft || alignment == kAlignRight)) ||
        alignment == 0)
        invalidate();
    return UView::sizeChanged(oldSize);
}

void ULabel::sizeToFit(int32, int32)
{
    // An empty title keeps the present frame instead of collapsing it.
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
        // Centred text keeps its middle: a frame from 10 to 110 that wants 60 moves left by (100 -
        // 60) / 2 = 20 and becomes 30 to 90.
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
