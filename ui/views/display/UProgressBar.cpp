/*
 * Draws a control's value as a filled bar with text, or leaves the drawing to an animation while
 * the busy bit is set. Paint messages and immediate redraws both end in drawBar, which chooses the
 * state afresh from style and value. The busy animation is created, started and normally released
 * there, so a style change reaches it with the next drawing. The inset that syncSize applies is
 * undone when the border is drawn, so both must use the same amount.
 */
#include "ui/views/display/UProgressBar.h"

#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UOffscreen.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/display/UProgressIntValue.h"
#include "ui/views/display/UViewAnimation.h"

#include <cstdio>

UProgressBar::UProgressBar(const URect& frame, UValue* value, uint32 style)
    : UControl(frame, nullptr, value), style(style)
{
    // The base constructor cannot reach this class's override, so the inset of a framed bar is
    // applied here, once style is set.
    syncSize();
}

UProgressBar::UProgressBar(const URect& frame, uint32 style) : UControl(frame, nullptr, nullptr), style(style)
{
    UProgressIntValue* own = new UProgressIntValue();
    setValueObject(own);
    // The control holds its own reference by now, so the creator's is given up.
    own->decRef();
    syncSize();
}

UProgressBar::~UProgressBar() { dropAnimation(); }

void UProgressBar::dropAnimation()
{
    if (!animation)
        return;
    animation->stop();
    animation->decRef();
    animation = nullptr;
}

void UProgressBar::setStyle(uint32 bits)
{
    style = bits;
    invalidate();
}

void UProgressBar::addStyle(uint32 bits) { setStyle(style | bits); }

void UProgressBar::removeStyle(uint32 bits) { setStyle(style & ~bits); }

void UProgressBar::setText(const char* text)
{
    barTitle = text ? text : "";
    if (isAttached()) {
        URect local;
        redrawRect(getLocalRect(local));
    }
}

void UProgressBar::syncSize()
{
    UControl::syncSize();
    if (style & kFramed)
        size.inset(kFrameInset);
}

CmCString UProgressBar::composeText(const char* title, float fraction, bool showPercentage)
{
    const bool hasTitle = title && *title;
    CmCString text(hasTitle ? title : "");
    if (showPercentage) {
        char percentage[60];
        // The cast truncates: 0.999 gives 99, so 100 appears only once the fraction reaches 1.
        snprintf(percentage, sizeof percentage, hasTitle ? " (%d %%)" : "%d %%", int32(fraction * 100.0f));
        text.append(percentage);
    }
    return text;
}

void UProgressBar::drawBar(UDrawPort& port)
{
    URect local;
    getLocalRect(local);
    if (style & kBusy) {
        if (!animation)
            animation = new UProgressBarAnimation(this, UProgressBarAnimation::kInterval);
        animation->start();
        animation->draw(&port, local, local);
        return;
    }
    dropAnimation();
    UScheme* scheme = getScheme();
    if (!scheme)
        return;
    // An empty range has no span to normalise over; like a disabled value, it is passed on as -1
    // without text.
    if (value->getMax() == value->getMin() || !value->isEnabled()) {
        scheme->drawProgressBar(port, local, -1.0f, nullptr);
        return;
    }
    const float fraction = value->getNormalized();
    CmCString text = composeText(barTitle.text(), fraction, !(style & kNoPercentage));
    scheme->drawProgressBar(port, local, fraction, text.isEmpty() ? nullptr : text.text());
}

void UProgressBar::draw(const URect&)
{
    UDrawPort port(this);
    drawBar(port);
}

bool UProgressBar::drawBackground(const URect&)
{
    if (!(style & kFramed))
        return true;
    UScheme* scheme = getScheme();
    if (!scheme)
        return true;
    UDrawPort port(this);
    port.useParentCoordinates();
    // A frame of 0, 0, 100, 20 was inset to 2, 2, 98, 18; the negative inset restores it.
    URect whole(size);
    whole.inset(-kFrameInset);
    scheme->drawField(port, whole, false);
    return true;
}

bool UProgressBar::redrawRect(const URect& rect)
{
    if (!isVisible())
        return false;
    if (isDrawingDeferred()) {
        invalidateRect(rect);
        return true;
    }
    UDrawPort port(this, new UOffscreen(this, rect), &rect, 0);
    drawBar(port);
    return true;
}
