/*
 * Draws a switch from a film strip, sizes its view to one frame and can let a press on a
 * transparent pixel pass. A repaint goes through redrawRect, which either invalidates or calls the
 * virtual draw at once, and draw has the base class copy the frame that fits the value and the
 * look. The variants add an icon, a callback's drawing or a text after the frame, each through a
 * drawing port of its own or one shared with the frame. The value and the strip must be in place
 * before the size is worked out, so the constructors leave both to the base class.
 */
#include "ui/controls/buttons/USwitch.h"

#include "core/FMessage.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"

USwitch::USwitch(const URect& frame, UBitmap* strip, int32 styleWord) : USwitchBase(frame, strip, styleWord)
{
    sizeToBitmap();
}

USwitch::USwitch(const URect& frame, UValue* given, UBitmap* strip, int32 styleWord)
    : USwitchBase(frame, given, strip, styleWord)
{
    sizeToBitmap();
}

// With a strip the top left corner stays and only the right and bottom edges move. The frame
// height can depend on the value's maximum, so a later change of that maximum does not resize the
// view until this is called again.
void USwitch::sizeToBitmap()
{
    if (bitmap) {
        URect fitted(frame);
        fitted.right = fitted.left + bitmap->getWidth();
        fitted.bottom = fitted.top + getFrameHeight();
        frame = fitted;
        syncSize();
        return;
    }
    if (!frame.isEmpty())
        return;
    UScheme* scheme = getScheme();
    if (!scheme)
        return;
    // The position of the empty frame is not kept: the new one starts at 0, 0.
    setFrame(URect(0, 0, scheme->getMetric(2), scheme->getMetric(1)), true);
}

void USwitch::draw(const URect&)
{
    const bool enabled = value->isEnabled();
    {
        // The inner block closes this port before drawFocus opens another one on the same view.
        UDrawPort port(this);
        drawFrame(&port, enabled ? kDrawNormal : kDrawGreyed);
    }
    if (enabled && hasFocus())
        drawFocus(true);
}

// Answers false only for an invisible view; otherwise the drawing is done or has been requested.
bool USwitch::redrawRect(const URect& rect)
{
    if (!isVisible())
        return false;
    if (isDrawingDeferred()) {
        invalidateRect(rect);
        return true;
    }
    // Painting a transparent frame straight over the old one would leave old pixels showing, so
    // the area is invalidated and the window is asked to redraw.
    if ((bitmap && bitmap->hasTransparentColor()) || !value->isEnabled()) {
        invalidateRect(rect);
        if (UWindow* window = getWindow())
            window->redraw(true);
        return true;
    }
    draw(rect);
    return true;
}

int32 USwitch::handleMessage(FMessage& message)
{
    // Answering 0 here keeps the message from UControl; all other messages go on to it.
    if (message.isNamed("Wheel"))
        return 0;
    return UControl::handleMessage(message);
}

// Whatever cannot be tested counts as opaque: no strip, no transparent colour, another bitmap
// class, a depth other than 32 or a point outside the strip.
bool USwitch::isTransparentAt(const UPoint& where) const
{
    if (!bitmap || !bitmap->hasTransparentColor() || !bitmap->isTypeOf("UDIBitmap"))
        return false;
    UDIBitmap* dib = static_cast<UDIBitmap*>(bitmap);
    if (dib->getDepth() != 32)
        return false;
    const int32 x = where.h;
    // Moves from view to strip coordinates: with frames 20 high and frame 3 showing, a point at 5
    // reads row 65.
    const int32 y = where.v + getFrameHeight() * getFrameIndex();
    if (x < 0 || y < 0 || x >= dib->getWidth() || y >= dib->getHeight())
        return false;
    const uint8* row = dib->getRowFromTop(y);
    // A pixel takes four bytes and the fourth is tested, so x = 10 reads byte 43 of the row.
    return row && row[x * 4 + 3] == 0;
}

bool USwitch::onMouseDown(const UPoint& where)
{
    // Tested before the base class acts, so a press that passes through changes neither the value
    // nor the look.
    if ((style & kPixelHitTest) && isTransparentAt(where))
        return false;
    return USwitchBase::onMouseDown(where);
}

//------------------------------------------------------------------------------------------------------------
// Icon switch
//------------------------------------------------------------------------------------------------------------

UIconSwitch::UIconSwitch() : icon(nullptr) {}

UIconSwitch::UIconSwitch(const URect& frame, UBitmap* strip, UBitmap* iconBitmap, int32 styleWord)
    : USwitch(frame, strip, styleWord), icon(iconBitmap)
{
    if (icon)
        icon->incRef();
}

UIconSwitch::UIconSwitch(const URect& frame, UBitmap* strip, UBitmap* iconBitmap, int32 styleWord, UValue* given)
    : USwitch(frame, given, strip, styleWord), icon(iconBitmap)
{
    if (icon)
        icon->incRef();
}

UIconSwitch::UIconSwitch(const UIconSwitch& other) : USwitch(other), iconOffset(other.iconOffset), icon(other.icon)
{
    if (icon)
        icon->incRef();
}

UIconSwitch::~UIconSwitch()
{
    if (icon)
        icon->decRef();
    icon = nullptr;
}

// The new icon is retained before the old one is released, so setting the current icon again
// cannot destroy it.
void UIconSwitch::setIcon(UBitmap* newIcon)
{
    if (newIcon)
        newIcon->incRef();
    if (icon)
        icon->decRef();
    icon = newIcon;
    if (isAttached() && isVisible()) {
        URect local;
        draw(getLocalRect(local));
    }
}

// Replaces the draw of USwitch without calling it, so no focus mark appears here.
void UIconSwitch::draw(const URect&)
{
    UDrawPort port(this);
    drawFrame(&port, kDrawNormal);
    if (!icon)
        return;
    URect local, place(0, 0, icon->getWidth(), icon->getHeight());
    // Centring comes first and the offset is added to it: a 16 by 16 icon in a 40 by 20 view lands
    // at 12, 2, and an offset of 1, 1 makes that 13, 3.
    place.center(getLocalRect(local));
    place.offset(iconOffset.h, iconOffset.v);
    port.drawBitmap(icon, UPoint(place.left, place.top), value->isEnabled() ? kIconNormal : kIconGreyed);
}

//------------------------------------------------------------------------------------------------------------
// Custom switch
//------------------------------------------------------------------------------------------------------------

UCustomSwitch::UCustomSwitch(const URect& frame, DrawFunction function, int32 styleWord, UBitmap* strip)
    : USwitch(frame, strip, styleWord), drawFunction(function)
{
}

UCustomSwitch::UCustomSwitch(const URect& frame, UValue* given, DrawFunction function, int32 styleWord,
                             UBitmap* strip)
    : USwitch(frame, given, strip, styleWord), drawFunction(function)
{
}

void UCustomSwitch::draw(const URect& updateRect)
{
    if (bitmap)
        USwitch::draw(updateRect);
    if (!drawFunction)
        return;
    UDrawPort port(this);
    URect local;
    // Only look 1 is reported as pressed; the rollover look 2 is not.
    drawFunction(&port, getLocalRect(local), getLookState() == 1, value);
}

//------------------------------------------------------------------------------------------------------------
// State text switch
//------------------------------------------------------------------------------------------------------------

UStateTextSwitch::UStateTextSwitch(const URect& frame, UBitmap* strip, const char* off, const char* on,
                                   int32 styleWord)
    : USwitch(frame, strip, styleWord)
{
    takeTexts(frame, off, on);
}

UStateTextSwitch::UStateTextSwitch(const URect& frame, UBitmap* strip, const char* off, const char* on,
                                   UValue* given, int32 styleWord)
    : USwitch(frame, given, strip, styleWord)
{
    takeTexts(frame, off, on);
}

// The parameter hides the member of the same name, so the text area has the size given to the
// constructor, not the one fitted to the strip. Null texts become empty ones.
void UStateTextSwitch::takeTexts(const URect& frame, const char* off, const char* on)
{
    offText = off ? off : "";
    onText = on ? on : "";
    textRect.set(0, 0, frame.getWidth(), frame.getHeight());
    if (UScheme* scheme = getScheme())
        onFont = scheme->getFont(UScheme::kFontLargeData);
    onFont.setColor(UColor(0));
    onFont.setMode(0);
    // Copied last, so that both fonts start with the same colour and mode.
    offFont = onFont;
}

const char* UStateTextSwitch::getShownText(const UFont** font) const
{
    bool on;
    // Compares the whole style word, not just its mode, so a word with further flags set gives no
    // text. The font pointer is then left untouched.
    switch (style) {
    case 0:
    case 4:
        on = getLookState() != 0;
        break;
    case 1:
    case 2: {
        const int32 index = getFrameIndex();
        on = index == 1 || index == 2;
        break;
    }
    default:
        return nullptr;
    }
    if (font)
        *font = on ? &onFont : &offFont;
    return on ? onText.text() : offText.text();
}

void UStateTextSwitch::draw(const URect& updateRect)
{
    USwitch::draw(updateRect);
    if (!value->isEnabled())
        return;
    const UFont* font = nullptr;
    const char* text = getShownText(&font);
    if (!text)
        return;
    // The base draw has closed its port by now, and the text goes over the finished frame.
    UDrawPort port(this);
    port.setFont(*font);
    port.drawStringInRect(text, textRect, 0, 0);
}
