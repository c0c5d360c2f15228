/*
 * Draws a value as text in a field, with an optional frame and title around it, and sends presses
 * and dropped text on to the value. The frame rectangle holds everything, while the size rectangle
 * holds only the field; syncSize derives the second from the first, the style and the field width.
 * Frame and title therefore lie outside the field and are painted in the parent's coordinates by
 * drawBackground, while draw fills the field and writes the text. A value must be bound before
 * most methods run, since they read it without a null check.
 */
#include "ui/controls/text/UTextDisplay.h"

#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "ui/controls/handlers/UControlLook.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/input/UDragPack.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/drawing/UPhysicalDrawDevice.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"

#include <windows.h>

namespace {

// The one font that getTextFont fills.
UFont& textDisplaySharedFont()
{
    // Allocated on first use and held by pointer, so no destructor runs for it at program exit.
    static UFont* shared = new UFont();
    return *shared;
}

// A skin colour by name, else the named colour white.
const UColor& textDisplaySkinColor(UColor*& slot, const char* name)
{
    // The slot is filled once and then kept, so a colour changed later in the scheme does not
    // reach it.
    if (!slot) {
        slot = new UColor(UColor::kWhite);
        UControlLook::getScheme(nullptr).findColor(name, *slot);
    }
    return *slot;
}

} // namespace

UTextDisplay::UTextDisplay() : alignment(0), ownResources(0), style(0), fieldWidth(0) {}

UTextDisplay::UTextDisplay(const URect& frame, int32 style, UValue* value, const char* title, int32 fieldWidth)
    : UControl(frame, title, value ? value : nullptr), alignment(0), ownResources(0), style(style),
      fieldWidth(fieldWidth)
{
    if (!value) {
        // The control holds the only reference of its empty text.
        UStringValue* text = new UStringValue();
        // Inside this constructor the call reaches no override of a derived class, which is why
        // UTextEdit hands the value to its cell later, in setUpEdit.
        setValueObject(text);
        text->decRef();
    }
    setUpFromScheme();
}

UTextDisplay::UTextDisplay(const UTextDisplay& other)
    : UControl(other), font(other.font), brush(other.brush), alignment(other.alignment),
      ownResources(other.ownResources), style(other.style), fieldWidth(other.fieldWidth), unitText(other.unitText)
{
}

int32 UTextDisplay::borderMetric() const { return UControlLook::getMetric(this, UScheme::kMetricDataFieldBorder); }

// The fonts come first, then the automatic width, then the field. Outside the LED look, measuring
// the title reads whether the value is enabled, so the value has to be bound by now.
void UTextDisplay::setUpFromScheme()
{
    UScheme& scheme = UControlLook::getScheme(this);
    brush = scheme.getBrush(isLed() ? UScheme::kColorDataFieldLedBack : UScheme::kColorDataFieldBack);
    font = scheme.getFont(isLed() ? UScheme::kFontSmallLabel : UScheme::kFontSmallData);
    font.setColor(scheme.getColor(UScheme::kColorDataFieldFore));
    font.setMode(UFont::kOpaque);
    if (!title.isEmpty() && fieldWidth < 0 && !hasStyle(kNoTitle)) {
        // The field takes what title, gap and border leave over: a frame of 200, a title of 50 and
        // a border metric of 2 give 200 - (50 + 4 + 4) = 142. Without this style the width is a
        // fixed 100.
        if (hasStyle(kSizeDisplay)) {
            int32 border = 0;
            if (hasStyle(kBorder))
                border = isLed() ? 1 : 2 * borderMetric();
            fieldWidth = frame.getWidth() - (getTitleWidth() + 4 + border);
        } else {
            fieldWidth = 100;
        }
        // Keeps at least 20 pixels of the frame for the title, so a frame of 110 cuts the fixed
        // 100 down to 90.
        if (fieldWidth > frame.getWidth() - 20)
            fieldWidth = frame.getWidth() - 20;
        alignment = kAlignLeft;
    }
    syncSize();
}

// The result is relative to the frame's corner. A bordered frame of 200 by 20 with a metric of 2
// leaves 2, 2, 198, 18; a field width of 142 then moves the right edge to 144, or with the title
// on the left moves the left edge to 56.
void UTextDisplay::syncSize()
{
    size.set(0, 0, frame.getWidth(), frame.getHeight());
    if (hasStyle(kBorder)) {
        if (isLed()) {
            size.right -= 1;
            size.bottom -= 1;
        } else {
            const int32 inset = borderMetric();
            size.inset(inset, inset);
        }
    }
    // Zero or a negative width means that no width is set: the field fills the inset frame, less
    // the title and a gap of 4 when the title stands on its left.
    if (fieldWidth > 0) {
        if (hasStyle(kTitleRight))
            size.left = size.right - fieldWidth;
        else
            size.right = size.left + fieldWidth;
    } else if (hasStyle(kTitleRight)) {
        size.left += getTitleWidth() + 4;
    }
}

void UTextDisplay::getTitleFont(UFont& out) const
{
    UScheme& scheme = UControlLook::getScheme(this);
    out = scheme.getFont(isLed() ? UScheme::kFontSmallLabel : UScheme::kFontLabel);
    if (isLed()) {
        UColor colour;
        scheme.getColorOrNamed("ledLabelColor", 3, colour);
        out.setColor(colour);
    } else {
        // The title's colour follows the value's enabled state, so setEnabled has to redraw the
        // title too. The LED colour above does not depend on it.
        out.setColor(scheme.getColor(value->isEnabled() ? UScheme::kColorLabelColor : UScheme::kColorLabelColorInactive));
    }
}

int32 UTextDisplay::getTitleWidth() const
{
    if (title.isEmpty())
        return 0;
    UFont titleFont;
    getTitleFont(titleFont);
    return UDrawPort::measureStringWidth(titleFont, title.text());
}

void UTextDisplay::setFont(const UFont& newFont)
{
    font = newFont;
    font.setMode(UFont::kOpaque);
    // With this bit getTextFont uses the stored font together with its colour; without it, outside
    // the LED look, it takes the scheme's font.
    ownResources |= kOwnFont;
    if (hasStyle(kLedMixMap))
        font.setColor(UControlLook::getScheme(this).getColor(UScheme::kColorDataFieldFore));
}

void UTextDisplay::setBackgroundBrush(const UBrush& newBrush)
{
    brush = newBrush;
    ownResources |= kOwnBrush;
}

void UTextDisplay::setFieldWidth(int32 width)
{
    fieldWidth = width > frame.getWidth() ? frame.getWidth() : width;
    syncSize();
}

CmCString& UTextDisplay::getDisplayText(CmCString& out) const
{
    if (!value->isEnabled() && hasStyle(kHideInactive))
        out = "";
    else
        value->toString(out);
    return out;
}

void UTextDisplay::setDisplayText(const char* text)
{
    if (value->isEnabled())
        value->setString(text);
}

void UTextDisplay::getFieldBrush(UBrush& out) const
{
    // The stored brush counts only when it was set through setBackgroundBrush. Otherwise the
    // scheme is asked on each call and the member is left unread.
    if (ownResources & kOwnBrush)
        out = brush;
    else
        out = UControlLook::getScheme(this).getBrush(isLed() ? UScheme::kColorDataFieldLedBack
                                                             : UScheme::kColorDataFieldBack);
}

int32 UTextDisplay::getTextInset() const
{
    // Without a fill or a frame there is no edge to keep away from, so the text starts right at
    // the rectangle.
    if (hasStyle(kTransparent) && !hasStyle(kBorder))
        return 0;
    return (alignment & kAlignLeft) ? 3 : 1;
}

// Later steps override earlier ones: first the own or the scheme's font, then the colour for a
// disabled value, which also replaces an own colour, then the mode, and last the default value's
// colour, which wins over all of them.
const UFont& UTextDisplay::getTextFont() const
{
    UFont& shared = textDisplaySharedFont();
    UScheme& scheme = UControlLook::getScheme(this);
    const bool own = (ownResources & kOwnFont) || isLed();
    // Assigning the whole font first wipes out what the previous display left in the shared
    // object.
    shared = own ? font : scheme.getFont(UScheme::kFontSmallData);
    if (!value->isEnabled()) {
        shared.setColor(scheme.getColor(UScheme::kColorDataFieldForeInactive));
        shared.setMode(UFont::kOpaque);
    } else if (!own) {
        shared.setColor(scheme.getColor(hasStyle(kTransparent) ? UScheme::kColorLabelColor
                                                               : UScheme::kColorDataFieldFore));
        shared.setMode(UFont::kOpaque);
    }
    if (hasStyle(kTransparent))
        shared.setMode(0);
    int32 defaultValue = 0;
    if (hasStyle(kShowDefault) && value->getDefaultValue(defaultValue) && value->getValue() == defaultValue)
        shared.setColor(getDefaultValueColor());
    return shared;
}

const UColor& UTextDisplay::getDefaultValueColor()
{
    static UColor* colour = nullptr;
    return textDisplaySkinColor(colour, "datafielddefault");
}

const UColor& UTextDisplay::getLedGadgetColor()
{
    static UColor* colour = nullptr;
    return textDisplaySkinColor(colour, "datafieldledgadget");
}

// Changes the text in place, removing one more character from the middle per round until it fits.
// Ten characters ABCDEFGHIJ are tried as ABCDE...GHIJ (5 and 4 kept), then ABCD...GHIJ (4 and 4),
// then ABCD...HIJ (4 and 3).
CmCString& UTextDisplay::shortenTextToWidth(UDrawPort& port, CmCString& text, int32 width)
{
    if (port.getStringWidth(text.text()) <= width)
        return text;
    const CmCString whole(text);
    int32 keep = whole.length();
    while (keep > 0) {
        --keep;
        const int32 head = (keep + 1) / 2, tail = keep - head;
        CmCString candidate(whole.text(), head);
        candidate.append("...");
        candidate.append(whole.text() + whole.length() - tail);
        // With nothing left to keep, the bare dots are taken even if they are too wide.
        if (port.getStringWidth(candidate.text()) <= width || keep == 0) {
            text = candidate;
            break;
        }
    }
    return text;
}

void UTextDisplay::drawText(UDrawPort& port, const URect& rect)
{
    drawDisplayText(port, rect, getTextInset(), hasStyle(kFitString));
}

void UTextDisplay::drawDisplayText(UDrawPort& port, const URect& rect, int32 inset, bool fit)
{
    CmCString text;
    getDisplayText(text);
    // The unit is dropped together with a hidden text, or it would stand alone in the field. It is
    // added only here, so getDisplayText and the tool tip do not contain it.
    if ((value->isEnabled() || !hasStyle(kHideInactive)) && !unitText.isEmpty()) {
        text.append(" ");
        text.append(unitText);
    }
    UBrush fieldBrush;
    getFieldBrush(fieldBrush);
    port.setBrush(fieldBrush);
    const UFont& textFont = getTextFont();
    // The port measures in its current font, so the font must be set before the text is shortened.
    port.setFont(textFont);
    if (fit)
        shortenTextToWidth(port, text, rect.getWidth() - inset);
    // A copy is changed to mode 0, so the shared font keeps the state getTextFont gave it.
    UFont transparent(textFont);
    transparent.setMode(0);
    port.setFont(transparent);
    port.drawStringInRect(text.text(), rect, alignment, inset);
}

void UTextDisplay::drawTitle(UDrawPort& port, const URect& outer)
{
    if (title.isEmpty())
        return;
    UFont titleFont;
    getTitleFont(titleFont);
    titleFont.setMode(0);
    port.setFont(titleFont);
    const int32 width = port.getStringWidth(title.text());
    URect place(outer);
    if (hasStyle(kTitleRight)) {
        // Outside the LED look the outer rectangle of a bordered field has grown by the metric,
        // and adding it back ends the title 3 pixels before the field itself. A field at 56 with a
        // metric of 2 has its outer edge at 54; a title of 50 then runs from 3 to 53.
        place.left = outer.left - width + borderMetric() - 3;
        place.right = place.left + width;
        port.drawStringInRect(title.text(), place, kAlignRight, 0);
    } else {
        place.left = outer.right;
        place.right = place.left + width;
        port.drawStringInRect(title.text(), place, kAlignLeft, 3);
    }
}

bool UTextDisplay::drawBackground(const URect&)
{
    // Frame and title lie outside the field, so they are painted through the parent's port, and
    // the field is shifted by the frame's origin to match.
    UDrawPort port(parent ? parent : this);
    URect outer(size);
    outer.offset(frame.left, frame.top);
    // Has to come before the title, because it may grow the outer rectangle that the title is
    // placed against.
    drawFieldFrame(port, outer);
    drawTitle(port, outer);
    return true;
}

void UTextDisplay::drawFieldFrame(UDrawPort& port, URect& outer)
{
    if (!hasStyle(kBorder))
        return;
    if (isLed()) {
        port.setPen(UPen(font.getColor()));
        port.frameRect(outer);
        return;
    }
    const int32 border = borderMetric();
    outer.inset(-border, -border);
    UScheme& scheme = UControlLook::getScheme(this);
    if (hasStyle(kTransparent))
        scheme.drawField(port, outer, false);
    else
        scheme.drawPart(port, outer, value->isEnabled() ? kPartFieldBox : kPartFieldBoxDisabled);
}

void UTextDisplay::draw(const URect& updateRect)
{
    if (hasStyle(kNoDraw))
        return;
    UDrawPort port(this);
    URect local;
    getLocalRect(local);
    if (!hasStyle(kTransparent)) {
        UBrush fieldBrush;
        getFieldBrush(fieldBrush);
        port.setBrush(fieldBrush);
        port.fillRect(local);
    }
    drawText(port, local);
    UView::draw(updateRect);
}

void UTextDisplay::drawFocus(bool on)
{
    // The mark surrounds the title, so without one there is nothing to mark.
    if (isLed() || title.isEmpty())
        return;
    drawTitleFocusMark(on, 0, 0, 0);
}

void UTextDisplay::drawTitleFocusMark(bool on, int32 growRight, int32 growBottom, int32 leftGap)
{
    const UFont& titleFont = UControlLook::getScheme(this).getFont(UScheme::kFontLabel);
    const int32 width = UDrawPort::measureStringWidth(titleFont, title.text());
    URect outer(size);
    outer.offset(frame.left, frame.top);
    const int32 border = borderMetric();
    outer.inset(-border, -border);
    outer.right += growRight;
    outer.bottom += growBottom;
    URect mark(-1, 0, width + 1, frame.getHeight() - 1);
    // For a title on the right with outer edge 146 and width 50, the mark runs from 148 to 200,
    // around the text drawn from 149 to 199.
    mark.offset(hasStyle(kTitleRight) ? outer.left - (width + 2) - leftGap : outer.right + 3, frame.top);
    UDrawPort port(parent ? parent : this);
    const UBrush& back = parent ? parent->getBackgroundBrush() : UView::getBackgroundBrush();
    port.setPen(UPen(back.getColor()));
    // DrawFocusRect inverts pixels, so a second call on the same rectangle would remove the mark.
    // Painting over the old one first makes repeated calls with the same state harmless.
    port.frameRect(mark);
    if (!on)
        return;
    UPoint offset(0, 0);
    UPhysicalDrawDevice* device = port.getDevice();
    if (device && device->getDC()) {
        if (parent)
            parent->getWindowOffset(offset);
        // The system call bypasses the port and draws straight to the device context, so the
        // parent's offset in the window has to be added by hand.
        RECT r = {mark.left + offset.h, mark.top + offset.v, mark.right + offset.h, mark.bottom + offset.v};
        DrawFocusRect(device->getDC(), &r);
    }
}

bool UTextDisplay::redrawRect(const URect& rect) { return redrawThroughWindow(rect, false); }

void UTextDisplay::setTitle(const char* text)
{
    // Remembered before the change, because removing a title needs a redraw just as much as adding
    // one. The title lies outside the field, so the parent is the one to redraw.
    const bool shown = !title.isEmpty();
    UControl::setTitle(text);
    if ((shown || !title.isEmpty()) && parent)
        parent->invalidateRect(frame);
}

void UTextDisplay::setEnabled(bool enabled)
{
    const bool was = isEnabled();
    UControl::setEnabled(enabled);
    if (was != isEnabled() && isVisible() && !title.isEmpty() && parent)
        parent->invalidateRect(frame);
}

bool UTextDisplay::setFrame(const URect& newFrame, bool redraw)
{
    // Done before the base call, while the old frame is still there to compare with. When the
    // frame goes from 200 to 260, a field of 142 becomes 202 and the title keeps its 58 pixels.
    if (hasStyle(kSizeDisplay))
        fieldWidth += newFrame.getWidth() - frame.getWidth();
    return UControl::setFrame(newFrame, redraw);
}

bool UTextDisplay::sizeChanged(const URect& oldSize)
{
    UControl::sizeChanged(oldSize);
    if (size == oldSize)
        return true;
    // The title moves with the field's edge here, so the parent redraws the whole frame.
    if (hasStyle(kSizeDisplay)) {
        if (parent)
            parent->invalidateRect(frame);
        return true;
    }
    const bool widthChanged = size.getWidth() != oldSize.getWidth();
    const bool heightChanged = size.getHeight() != oldSize.getHeight();
    bool whole;
    // Only a text whose place depends on the changed edge needs a full redraw. A change of width
    // concerns right alignment, a lone top or bottom bit (no horizontal bit) and shortened text; a
    // change of height concerns bottom alignment and a lone left or right bit. Left and top
    // together (0x11) without shortening invalidate nothing here.
    if (widthChanged && ((alignment & kAlignRight) || alignment == kAlignTop || alignment == kAlignBottom ||
                         hasStyle(kFitString)))
        whole = true;
    else if (heightChanged && ((alignment & kAlignBottom) || alignment == kAlignLeft || alignment == kAlignRight))
        whole = true;
    else
        whole = alignment == 0;
    if (whole)
        invalidate();
    return true;
}

void UTextDisplay::sizeToFit(int32, int32)
{
    if (title.isEmpty())
        return;
    syncSize();
    // The reverse of the automatic width: a field of 142, a title of 50, the gap of 4 and two
    // borders of 2 want a frame of 200. The edge on the field's side stays where it is.
    int32 wanted = size.getWidth() + getTitleWidth() + 4;
    if (hasStyle(kBorder))
        wanted += isLed() ? 1 : 2 * borderMetric();
    if (wanted == frame.getWidth())
        return;
    URect fitted(frame);
    if (hasStyle(kTitleRight))
        fitted.left = fitted.right - wanted;
    else
        fitted.right = fitted.left + wanted;
    if (parent)
        parent->resizeChild(this, fitted, true);
    else
        setFrame(fitted, false);
}

bool UTextDisplay::onMouseDown(const UPoint& where)
{
    if (UControl::onMouseDown(where))
        return true;
    CmObject* target = value->getTarget();
    // Only an enabled value with a target reports the press, and the target's answer decides
    // whether the press counts as handled.
    if (!target || !value->isEnabled())
        return false;
    FMessage message("TD Mouse Down");
    message.setInt("Tag", value->getTag());
    message.setObject("Control", this, false);
    return target->handleMessage(message) != 0;
}

bool UTextDisplay::acceptsDrag(const UPoint&, UDragPack* pack)
{
    if (!(style & kAcceptsDrop) || !pack || !pack->canGetItemAs(0, "CmString"))
        return false;
    setCursor(nullptr); // the standard arrow
    return true;
}

bool UTextDisplay::onDragLeave(const UPoint&, UDragPack*)
{
    if (style & kAcceptsDrop)
        setCursor(nullptr);
    return true;
}

bool UTextDisplay::onDragOver(const UPoint&, UDragPack*) { return (style & kAcceptsDrop) != 0; }

int32 UTextDisplay::onDrop(const UPoint&, UDragPack* pack)
{
    if (!(style & kAcceptsDrop) || !pack)
        return UDragPack::kNothing;
    // The smart pointer takes over the reference it is given, so each return below releases it.
    CmRef<CmObject> item = CmRef<CmObject>::adopt(pack->getItemAs(0, "CmString"));
    CmString* text = cmCast<CmString>(item.get());
    if (!text)
        return UDragPack::kNothing;
    // Goes through the virtual method, so in a UTextEdit the dropped text lands in its cell.
    setDisplayText(text->text());
    invalidate();
    return UDragPack::kCopied;
}

bool UTextDisplay::onMouseEnter(const UPoint& where)
{
    if (hasStyle(kAutoToolTip)) {
        CmCString text;
        // Set anew on each entry, so the tip follows the value. The virtual getDisplayText keeps a
        // password masked here as well.
        setToolTip(getDisplayText(text).text());
    }
    return UControl::onMouseEnter(where);
}

int32 UTextDisplay::handleMessage(FMessage& message)
{
    if (message.isNamed("Wheel"))
        return 0;
    return UControl::handleMessage(message);
}
