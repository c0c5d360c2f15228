/*
 * Draws a box with a title beside it and turns presses and the Space key into changes of the
 * control's value. draw() lets the subclass paint through drawBox() first, then sets the title to
 * the right by getBoxWidth(), the same width that sizeToFit() and drawFocus() build on.
 * onMouseDown() and onKeyDown() end in the value's setIntValue(), and the flag bits decide whether
 * a press may switch off, pulses, or finds a title in its own font.
 */
#include "ui/controls/buttons/UCheckBoxBase.h"

#include "core/CmRef.h"
#include "ui/controls/handlers/UPressTracking.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"

UCheckBoxBase::UCheckBoxBase() : checkBoxFlags(0) {}

UCheckBoxBase::UCheckBoxBase(const URect& frame, UValue* given, const char* title)
    : UControl(frame, title, given), checkBoxFlags(0)
{
    setFocusable(true);
    syncSize();
    // Inside this constructor the virtual getBoxWidth() still answers 0, so a subclass with a box
    // has to fit again from its own constructor.
    sizeToFit(0, 0);
}

UCheckBoxBase::UCheckBoxBase(const UCheckBoxBase& other)
    : UControl(other), font(other.font), checkBoxFlags(other.checkBoxFlags)
{
}

void UCheckBoxBase::getLabelFont(UFont& out)
{
    // Being static, this asks the default scheme, whereas drawTitle() asks the control's own; with
    // no scheme a default-built font is the fallback.
    if (UScheme* scheme = UScheme::getDefault())
        out = scheme->getFont(UScheme::kFontLabel);
    else
        out = UFont();
}

void UCheckBoxBase::setFont(const UFont& newFont)
{
    font = newFont;
    // The flag, not the content of the font, makes drawTitle() and drawFocus() use it.
    checkBoxFlags |= kOwnFont;
}

void UCheckBoxBase::drawBox(UDrawPort*) {}

//------------------------------------------------------------------------------------------------------------
// Drawing
//------------------------------------------------------------------------------------------------------------

void UCheckBoxBase::draw(const URect&)
{
    UDrawPort port(this);
    drawBox(&port);
    drawTitle(&port);
}

void UCheckBoxBase::drawTitle(UDrawPort* port)
{
    UScheme* scheme = getScheme();
    UFont titleFont;
    if (checkBoxFlags & kOwnFont)
        titleFont = font;
    else if (scheme)
        titleFont = scheme->getFont(UScheme::kFontLabel);
    // The inactive colour wins even over an own font's colour; while enabled, an own font keeps
    // the colour it came with.
    if (scheme && !isValueEnabled())
        titleFont.setColor(scheme->getColor(UScheme::kColorLabelColorInactive));
    else if (scheme && !(checkBoxFlags & kOwnFont))
        titleFont.setColor(scheme->getColor(UScheme::kColorLabelColor));
    port->setFont(titleFont);
    int32 metrics[4];
    port->getFontMetrics(metrics);
    const int32 ascent = metrics[1], descent = metrics[2];
    // The y is a baseline that centres the text: height 20, ascent 11 and descent 3 give (20 - 14)
    // / 2 + 11 = 14. A box of 13 puts x at 18.
    const UPoint at(getBoxWidth() + kTitleGap, (getHeight() - ascent - descent) / 2 + ascent);
    port->drawString(title.text() ? title.text() : "", at);
}

bool UCheckBoxBase::redrawRect(const URect& rect) { return redrawThroughWindow(rect, false); }

void UCheckBoxBase::onFocusGained() { invalidate(); }

void UCheckBoxBase::onFocusLost()
{
    invalidate();
    UWindow* window = getWindow();
    if (window && !isDrawingDeferred())
        window->redraw(false);
}

void UCheckBoxBase::drawFocus(bool show)
{
    // Hiding paints nothing here; the mark goes with the redraw that onFocusLost() asks for.
    if (!show || !isValueEnabled())
        return;
    UDrawPort port(this);
    UFont titleFont;
    if (checkBoxFlags & kOwnFont)
        titleFont = font;
    else if (UScheme* scheme = getScheme())
        titleFont = scheme->getFont(UScheme::kFontLabel);
    port.setFont(titleFont);
    URect mark;
    port.getStringRect(title.text() ? title.text() : "", mark);
    // Moves the measured rectangle over the title: right by box and gap, down by half the spare
    // height, so 14 in 20 moves by 3.
    mark.offset(getBoxWidth() + kTitleGap, (getHeight() - mark.getHeight()) / 2);
    UPen dotted(0);
    dotted.setStyle(10);
    port.setPen(dotted);
    port.moveTo(UPoint(mark.left, mark.top));
    port.lineTo(UPoint(mark.right, mark.top));
    port.lineTo(UPoint(mark.right, mark.bottom));
    port.lineTo(UPoint(mark.left, mark.bottom));
    port.lineTo(UPoint(mark.left, mark.top));
}

void UCheckBoxBase::sizeToFit(int32, int32)
{
    // A box of 13 with a title 40 wide gives 13 + 1 + 40 + 25 = 79; without a title it stays 14.
    int32 width = getBoxWidth() + 1;
    if (title.text() && title.text()[0]) {
        UFont label;
        getLabelFont(label);
        width += UDrawPort::measureStringWidth(label, title.text()) + 25;
    }
    if (frame.getWidth() == width)
        return;
    // Only the right edge moves. A parent, when there is one, carries out the resize itself.
    URect fitted(frame.left, frame.top, frame.left + width, frame.bottom);
    if (parent)
        parent->resizeChild(this, fitted, isVisible());
    else
        setFrame(fitted, false);
}

//------------------------------------------------------------------------------------------------------------
// Press and keys
//------------------------------------------------------------------------------------------------------------

void UCheckBoxBase::toggle()
{
    if ((checkBoxFlags & kRadio) && isOn())
        return;
    value->setIntValue(isOn() ? getMin() : getMax());
}

bool UCheckBoxBase::onMouseDown(const UPoint&)
{
    // The value's target may release this control during the press.
    CmRef<UCheckBoxBase> keep(this);
    if (!isValueEnabled())
        return true;
    const bool inside = UPressTracking::trackInside(this);
    URect local;
    getLocalRect(local);
    // The value is untouched until tracking returns; a press that did not count as inside, or one
    // on a radio button already on, only redraws.
    if (!inside || ((checkBoxFlags & kRadio) && isOn())) {
        redrawRect(local);
        return true;
    }
    // Both writes belong to one press, so a 0..1 value goes to 1 and rests at 0 again.
    if (checkBoxFlags & kMomentary) {
        value->setIntValue(getMax());
        value->setIntValue(getMin());
    } else {
        value->setIntValue(isOn() ? getMin() : getMax());
    }
    redrawRect(local);
    return true;
}

bool UCheckBoxBase::onKeyDown(UKeyCode key)
{
    if (key.keyCode != UKeyCode::kKeySpace)
        return false;
    if (!isValueEnabled())
        return true;
    UWindow* window = getWindow();
    // Outside a modal dialog the key is reported as not handled, while a disabled control above
    // swallows it.
    if (!window || !window->isTypeOf("UModalDialog"))
        return false;
    toggle();
    return true;
}

//------------------------------------------------------------------------------------------------------------
// The tick
//------------------------------------------------------------------------------------------------------------

void drawCheckMark(UDrawPort* port, const URect& rect)
{
    const int32 l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    const int32 y0 = b - 3;
    const int32 x1 = int32((3.0 * l + r) * 0.25 + 0.5);
    const int32 ymid = int32((t - 1 + y0) * 0.5 + 0.5);
    // Three strokes, each one pixel lower, give the tick its thickness. For the rectangle 0, 0,
    // 12, 12 the first runs from (12, -1) to (3, 9) to (0, 4), the last from (12, 1) to (3, 11) to
    // (0, 6).
    for (int32 k = 0; k < 3; ++k) {
        port->moveTo(UPoint(r, t - 1 + k));
        port->lineTo(UPoint(x1, y0 + k));
        port->lineTo(UPoint(l, ymid + k));
    }
}
