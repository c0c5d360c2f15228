/*
 * Draws a flat button in layers: face, bevel, icon, title and focus mark, each left out when the
 * state does not call for it. Two questions steer the drawing: whether the button is on, which
 * sets the bevel and shifts the icon, and whether it is lit, which fills the rollover face. Both
 * come from the value and the look state of the switch base.
 */
#include "ui/controls/buttons/UTransparentButton.h"

#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"

namespace {

// Colour channels have 16 bits here, with the 8-bit level in the high byte: 235 * 256 = 0xEB00.
const uint16 kGrey235 = 0xEB00;

} // namespace

UTransparentButton::UTransparentButton(const URect& frame, const char* title, int32 style)
    : USwitchBase(frame, static_cast<UBitmap*>(nullptr), style)
{
    setTitle(title);
}

UTransparentButton::UTransparentButton(const URect& frame, UValue* value, UBitmap* icon, int32 style, const char* title)
    : USwitchBase(frame, value, icon, style)
{
    if (title)
        setTitle(title);
}

bool UTransparentButton::isOn() const { return getValue() > getMin() || getLookState() == 1; }

// A toggle above its minimum is on and lit even without the pointer. A multi-state button at value
// 2 is on, but lit only while pressed or under the pointer.
bool UTransparentButton::isLit() const { return getLookState() > 0 || (isOn() && getMode() != kMultiState); }

UColor UTransparentButton::getRolloverColor()
{
    UColor color(kGrey235, kGrey235, kGrey235);
    if (UScheme* defaults = UScheme::getDefault())
        defaults->findColor("rolloverButton", color);
    return color;
}

void UTransparentButton::draw(const URect&)
{
    const bool rollover = (style & kRollover) != 0;
    const bool frameless = (style & kNoFace) != 0;
    // Without a face and without rollover nothing is drawn, not even the icon or title.
    if (frameless && !rollover)
        return;
    const bool on = isOn();
    const bool lit = isLit();
    if (frameless && !lit && !on)
        return;

    UScheme* scheme = getScheme();
    if (!scheme)
        return;
    UDrawPort port(this);
    URect r;
    getLocalRect(r);
    URect r2(r.left, r.top, r.right - 1, r.bottom - 1);
    const bool hasTitle = !title.isEmpty();

    // A frameless button with only an icon gets no fill, so the background shows around the icon
    // inside the bevel.
    if (!(frameless && !hasTitle)) {
        if (rollover) {
            if (lit) {
                port.setBrush(UBrush(getRolloverColor()));
                port.fillRect(r);
            }
        } else {
            port.setBrush(scheme->getBrush(UScheme::kColorButtonFace));
            port.fillRect(r);
        }
    }
    if (!(rollover && !lit && !on))
        scheme->drawBevel(port, r2, on);

    int32 textStart = 0;
    if (bitmap) {
        const int32 w = bitmap->getWidth(), h = bitmap->getHeight();
        URect icon(0, 0, w, h);
        if (!hasTitle)
            icon.offset((r.getWidth() - w) / 2, (r.getHeight() - h) / 2);
        else {
            icon.offset(kIconInset, (r.getHeight() - h) / 2);
            // With an icon 16 wide the icon starts at 3 and ends at 19, so the text starts at 22.
            textStart = icon.right + kIconInset;
        }
        if (on && (!rollover || frameless))
            icon.offset(1, 1);
        port.drawBitmap(bitmap, UPoint(icon.left, icon.top),
                        isValueEnabled() ? int32(UBitmap::kTransparentMode) : int32(UBitmap::kGrayMode2));
    }

    if (hasTitle) {
        UFont font(scheme->getFont(UScheme::kFontSmallLabel));
        font.setMode(0);
        font.setColor(scheme->getColor(isValueEnabled() ? UScheme::kColorLabelColor : UScheme::kColorLabelColorInactive));
        port.setFont(font);
        port.drawStringInRect(title.text(), URect(textStart, 0, r.getWidth() - textStart, r.getHeight()),
                              bitmap ? 1 : 0, 0);
    }

    UWindow* window = getWindow();
    // Drawn last, so that the face and icon cannot cover the focus mark.
    if (window && window->isFocusView(this))
        drawFocus(true);
}

bool UTransparentButton::redrawRect(const URect& rect) { return isVisible() ? redrawThroughWindow(rect, true) : false; }
