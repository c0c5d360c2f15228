// The standard parts a scheme draws: field and button bevels, group boxes, tabs, separators, progress
// bars and marks, and the menu items the program draws, each in the scheme's pens, brushes and fonts.
#include "ui/skin/schemes/UScheme.h"

#include "app/menus/UMenuItem.h"
#include "core/CmRef.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/layout/UView.h"

#include <windows.h>

#include <algorithm>
#include <initializer_list>

namespace {

// A polyline: a moveTo to the first point and a lineTo to each further one.
void uschemePolyline(UDrawPort& port, std::initializer_list<UPoint> points)
{
    // The flag makes the first point a move and each later one a line, so an empty list draws
    // nothing and a single point only moves the pen. The port's current pen is used, so callers
    // set it beforehand.
    bool first = true;
    for (const UPoint& p : points) {
        if (first)
            port.moveTo(p);
        else
            port.lineTo(p);
        first = false;
    }
}

// Draws with whatever pen the port holds; callers that need two shades set the pen between calls.
void uschemeLine(UDrawPort& port, int32 x1, int32 y1, int32 x2, int32 y2)
{
    port.moveTo(UPoint(x1, y1));
    port.lineTo(UPoint(x2, y2));
}

// An item whose title equals this text is a separator. It is a marker only: measuring and drawing
// both test for it before they treat the title as text.
const char* const kUSchemeSeparatorTitle = "~-~";
// The room of the check mark left of a title.
const int32 kUSchemeMenuCheckWidth = 14;

bool uschemeIsMenuSeparator(const UMenuItem& item) { return item.getTitle().compare(kUSchemeSeparatorTitle, kCaseDefault) == 0; }

// The key text of a leaf with a key binding; false for a submenu or an item without a key.
bool uschemeMenuKeyText(UMenuItem& item, CmCString& out)
{
    // The submenu test comes first, so an item with a submenu is never asked for its key. On
    // false, out is left as the caller passed it.
    UKeyCode key;
    if (item.getSubMenu() || !item.getKey(key))
        return false;
    key.toString(out, true);
    return true;
}

} // namespace

// Negative parts paint with the pen or brush already set in the port, while the cases from 0 up
// choose their own from the scheme. Paired numbers share one method and differ by a flag: 13 draws
// a front tab and 14 one behind. The title reaches only parts 2 to 6. An unknown part draws
// nothing and still returns true.
bool UScheme::drawPart(UDrawPort& port, const URect& rect, int32 part, const char* title)
{
    switch (part) {
    case -3:
        port.frameRect(rect);
        break;
    case -2:
        port.fillRoundRect(rect, 15);
        break;
    case -1:
        port.fillRect(rect);
        break;
    case 0:
    case 1:
        drawField(port, rect, part == 1);
        break;
    case 2:
        drawGroupBox(port, rect, title);
        break;
    case 3:
        drawEtchedGroupBox(port, rect, title);
        break;
    case 4:
        drawButton(port, rect, title);
        break;
    case 5:
    case 6:
        drawPressedButton(port, rect, title, part == 6);
        break;
    case 7:
        drawFieldBox(port, rect);
        break;
    case 8:
        drawFieldBoxDisabled(port, rect);
        break;
    case 9:
        drawRaisedBox(port, rect);
        break;
    case 10:
        drawFlatBox(port, rect);
        break;
    case 11:
    case 12:
        drawGroupFrame(port, rect);
        break;
    case 13:
    case 14:
        drawTab(port, rect, part == 13);
        break;
    case 15:
    case 16:
        drawBottomTab(port, rect, part == 15);
        break;
    case 17:
        drawSeparator(port, rect);
        break;
    default:
        break;
    }
    return true;
}

// Draws a sunken edge two pixels deep as four strokes: outer top-left, outer bottom-right, then
// the same pair one pixel further in. The interior isn't filled, so callers that want a background
// paint it first.
void UScheme::drawField(UDrawPort& port, const URect& rect, bool cornerCut)
{
    const int32 L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    const int32 m = getMetric(kMetricScrollBarWidth);
    port.setPen(getPen(kColorFrameBottom));
    uschemePolyline(port, {{L, B - 2}, {L, T}, {R - 1, T}});
    port.setPen(getPen(kColorFrameTop));
    // The cut leaves out a square of scroll bar width at the bottom right. For a rect of 0, 0,
    // 100, 50 and m = 16, the line runs along y = 49 to x = 83, up to y = 33, right to x = 99 and
    // then up to the top.
    if (cornerCut)
        uschemePolyline(port, {{L, B - 1}, {R - 1 - m, B - 1}, {R - 1 - m, B - 1 - m}, {R - 1, B - 1 - m}, {R - 1, T}});
    else
        uschemePolyline(port, {{L, B - 1}, {R - 1, B - 1}, {R - 1, T}});
    port.setPen(getPen(kColorFrame));
    uschemePolyline(port, {{L + 1, B - 3}, {L + 1, T + 1}, {R - 2, T + 1}});
    port.setPen(getPen(kColorFrameBottom));
    // The inner edge follows the same notch one pixel inside; with the numbers above it turns at x
    // = 82 and y = 32.
    if (cornerCut)
        uschemePolyline(port,
                        {{L + 1, B - 2}, {R - 2 - m, B - 2}, {R - 2 - m, B - 2 - m}, {R - 2, B - 2 - m}, {R - 2, T + 1}});
    else
        uschemePolyline(port, {{L + 1, B - 2}, {R - 2, B - 2}, {R - 2, T + 1}});
}

// With a title, the frame's top line drops to the middle of the title's height and the title sits
// on it, indented by the margin. With a null title the frame starts at the rect's top, and neither
// font nor brush is touched.
void UScheme::drawGroupBox(UDrawPort& port, const URect& rect, const char* title)
{
    const int32 L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    const int32 margin = getMetric(kMetricMargin);
    int32 frameTop = T;
    URect titleRect;
    if (title) {
        port.setFont(getFont(kFontLabel));
        port.getStringRect(title, titleRect);
        int32 h = titleRect.getHeight();
        // Only the measured size is kept: the rect is rebuilt at the origin with the margin added
        // to its width, then moved into place. A text 12 high gives a title 16 high and puts the
        // frame's top line at T + 8.
        titleRect.set(0, 0, titleRect.getWidth() + margin, h + 4);
        titleRect.offset(L + margin, T);
        frameTop = T + (h + 4) / 2;
    }
    port.setPen(getPen(kColorFrameTop));
    uschemePolyline(port, {{L, B - 1}, {L, frameTop}, {R - 2, frameTop}});
    port.setPen(getPen(kColorFrameBottom));
    uschemePolyline(port, {{L + 1, B - 1}, {R - 1, B - 1}, {R - 1, frameTop + 1}});
    // The title must come after the frame, because its filled background is what breaks the top
    // line behind the text.
    if (title) {
        port.setBrush(getBrush(kColorDialogBack));
        port.fillRect(titleRect);
        port.drawStringInRect(title, titleRect, 0, margin / 2);
    }
}

// The etched look comes from two whole frames in different shades, set one pixel apart diagonally.
// The title is handled as in drawGroupBox, but without the 4 extra pixels of height, so a text 12
// high puts the frame at T + 6.
void UScheme::drawEtchedGroupBox(UDrawPort& port, const URect& rect, const char* title)
{
    const int32 L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    const int32 margin = getMetric(kMetricMargin);
    int32 frameTop = T;
    URect titleRect;
    if (title) {
        port.setFont(getFont(kFontLabel));
        port.getStringRect(title, titleRect);
        int32 h = titleRect.getHeight();
        titleRect.set(0, 0, titleRect.getWidth() + margin, h);
        titleRect.offset(L + margin, T);
        frameTop = T + h / 2;
    }
    port.setPen(getPen(kColorFrameTop));
    port.frameRect(URect(L + 1, frameTop + 1, R, B));
    // This second frame lies one pixel up and left of the first and is drawn over it where the two
    // cross, so the order decides which shade shows there.
    port.setPen(getPen(kColorFrameBottom));
    port.frameRect(URect(L, frameTop, R - 1, B - 1));
    if (title) {
        // The patch behind the title takes the background of the view being drawn, so that it
        // blends in; the dialog background stands in when the port has no view.
        UView* view = port.getView();
        port.setBrush(view ? view->getBackgroundBrush() : getBrush(kColorDialogBack));
        port.fillRect(titleRect);
        port.drawStringInRect(title, titleRect, 0, margin / 2);
    }
}

void UScheme::drawButton(UDrawPort& port, const URect& rect, const char* title)
{
    // The order is fixed by drawButtonFace: outer top-left, outer bottom-right, inner top-left,
    // inner bottom-right.
    const int32 pens[4] = {kColorButtonTop2, kColorButtonBottom2, kColorButtonTop, kColorButtonBottom};
    drawButtonFace(port, rect, kColorButtonFace, title, pens, 2);
}

void UScheme::drawPressedButton(UDrawPort& port, const URect& rect, const char* title, bool highlighted)
{
    // The bottom shades move to the top-left edges and the top shades to the bottom-right ones,
    // which turns the raised look into a sunken one. The slots keep the order used in drawButton.
    const int32 pens[4] = {kColorButtonBottom, kColorButtonTop2, kColorButtonBottom2, kColorButtonTop};
    drawButtonFace(port, rect, highlighted ? kColorButtonHilight : kColorButtonFace, title, pens, 1);
}

// Shared by the raised and pressed buttons, which differ only in face colour, pens and topInset.
// The pens array must hold four colour keys. topInset sets how far before R the outer top line
// ends: 2 for raised, 1 for pressed.
void UScheme::drawButtonFace(UDrawPort& port, const URect& rect, int32 face, const char* title, const int32 pens[4],
                             int32 topInset)
{
    const int32 L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    port.setBrush(getBrush(face));
    port.fillRect(rect);
    // The title goes on before the edges, so a text that reaches the border is overdrawn by the
    // bevel rather than the other way round.
    if (title) {
        port.setFont(getFont(kFontMessage));
        port.drawStringInRect(title, rect, 0, 0);
    }
    port.setPen(getPen(pens[0]));
    uschemePolyline(port, {{L, B - 2}, {L, T}, {R - topInset, T}});
    port.setPen(getPen(pens[1]));
    uschemePolyline(port, {{L, B - 1}, {R - 1, B - 1}, {R - 1, T}});
    port.setPen(getPen(pens[2]));
    uschemePolyline(port, {{L + 1, B - 3}, {L + 1, T + 1}, {R - 2, T + 1}});
    port.setPen(getPen(pens[3]));
    uschemePolyline(port, {{L + 1, B - 2}, {R - 2, B - 2}, {R - 2, T + 1}});
}

// A bevel one pixel deep, without a fill. Its right and bottom strokes run at R and B themselves,
// not at R - 1 and B - 1 as in drawFrame: a rect of 0, 0, 10, 10 gets lines at x = 10 and y = 10.
// Keep that in mind when exchanging the two.
void UScheme::drawBevel(UDrawPort& port, const URect& rect, bool sunken)
{
    const int32 L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    if (sunken) {
        port.setPen(getPen(kColorButtonBottom));
        uschemePolyline(port, {{L, B - 1}, {L, T}, {R, T}});
        port.setPen(getPen(kColorButtonTop2));
        uschemePolyline(port, {{L, B}, {R, B}, {R, T}});
    } else {
        port.setPen(getPen(kColorButtonTop2));
        uschemePolyline(port, {{L, B - 1}, {L, T}, {R - 1, T}});
        port.setPen(getPen(kColorButtonBottom));
        uschemePolyline(port, {{L, B}, {R, B}, {R, T}});
    }
}

void UScheme::drawFieldBox(UDrawPort& port, const URect& rect)
{
    // The fill covers the whole rect, so it has to precede drawField, whose edges lie inside the
    // same rect.
    port.setBrush(getBrush(kColorDataFieldBack));
    port.fillRect(rect);
    drawField(port, rect, false);
}

void UScheme::drawFieldBoxDisabled(UDrawPort& port, const URect& rect)
{
    // The dialog background in place of the data field one is the sole difference from
    // drawFieldBox.
    port.setBrush(getBrush(kColorDialogBack));
    port.fillRect(rect);
    drawField(port, rect, false);
}

void UScheme::drawRaisedBox(UDrawPort& port, const URect& rect)
{
    const int32 L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    port.setBrush(getBrush(kColorButtonFace));
    // The fill stops short of the last column and row, which the outer bottom-right stroke covers
    // below.
    port.fillRect(URect(L, T, R - 1, B - 1));
    port.setPen(getPen(kColorButtonTop));
    uschemePolyline(port, {{L, B - 2}, {L, T}, {R - 1, T}});
    port.setPen(getPen(kColorButtonBottom2));
    uschemePolyline(port, {{L, B - 1}, {R - 1, B - 1}, {R - 1, T - 1}});
    port.setPen(getPen(kColorButtonTop2));
    uschemePolyline(port, {{L + 1, B - 3}, {L + 1, T + 1}, {R - 2, T + 1}});
    port.setPen(getPen(kColorButtonBottom));
    uschemePolyline(port, {{L + 1, B - 2}, {R - 2, B - 2}, {R - 2, T}});
}

void UScheme::drawFlatBox(UDrawPort& port, const URect& rect)
{
    port.setBrush(getBrush(kColorButtonFace));
    port.fillRect(rect);
    port.setPen(getPen(kColorButtonBottom2));
    port.frameRect(rect);
}

// Without a title drawGroupBox puts the top line at the rect's top and leaves no gap in it.
void UScheme::drawGroupFrame(UDrawPort& port, const URect& rect) { drawGroupBox(port, rect, nullptr); }

// Two points on the left and a step on the right bevel the upper corners. The sides stop at B - 2
// and a front tab gets no line there, so its lower edge stays open.
void UScheme::drawTab(UDrawPort& port, const URect& rect, bool front)
{
    const int32 L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    port.setBrush(getBrush(kColorWindowBack));
    port.fillRect(rect);
    port.setPen(getPen(kColorButtonTop2));
    uschemePolyline(port, {{L, B - 2}, {L, T + 2}, {L + 2, T}, {R - 3, T}});
    port.setPen(getPen(kColorButtonBottom));
    uschemePolyline(port, {{R - 3, T + 1}, {R - 2, T + 2}, {R - 2, B - 2}});
    port.setPen(getPen(kColorButtonBottom2));
    uschemePolyline(port, {{R - 1, T + 3}, {R - 1, B - 2}});
    // A tab that isn't in front is closed off by a line across its lower edge, over the ends of
    // the sides.
    if (!front) {
        port.setPen(getPen(kColorButtonTop2));
        uschemePolyline(port, {{L, B - 2}, {R, B - 2}});
    }
}

// The counterpart of drawTab for tabs whose open edge is the top: the corners are cut at the
// bottom, and the closing lines of a tab behind run along T and T + 1.
void UScheme::drawBottomTab(UDrawPort& port, const URect& rect, bool front)
{
    const int32 L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    port.setBrush(getBrush(kColorWindowBack));
    port.fillRect(rect);
    port.setPen(getPen(kColorButtonTop2));
    uschemePolyline(port, {{L, B - 3}, {L, T + 1}});
    port.setPen(getPen(kColorButtonBottom2));
    uschemePolyline(port, {{L + 2, B - 1}, {R - 3, B - 1}, {R - 1, B - 3}, {R - 1, T}});
    port.setPen(getPen(kColorButtonBottom));
    uschemePolyline(port, {{L + 1, B - 3}, {L + 1, B - 2}, {R - 3, B - 2}, {R - 2, B - 3}});
    uschemePolyline(port, {{R - 3, B - 3}, {R - 2, B - 3}, {R - 2, T + 1}});
    if (!front) {
        port.setPen(getPen(kColorButtonBottom));
        // Starts one pixel left of the rect, so this stroke reaches outside the tab's own area.
        uschemePolyline(port, {{L - 1, T}, {R, T}});
        port.setPen(getPen(kColorButtonBottom2));
        uschemePolyline(port, {{L, T + 1}, {R - 1, T + 1}});
    }
}

void UScheme::drawSeparator(UDrawPort& port, const URect& rect)
{
    const int32 L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    // The longer side picks the direction, and a square counts as horizontal. The two lines lie at
    // the top or left edge and aren't centred: a rect 100 wide and 4 high gets them at T and T +
    // 1.
    if (R - L >= B - T) {
        port.setPen(getPen(kColorFrameTop));
        uschemeLine(port, L, T, R, T);
        port.setPen(getPen(kColorFrameBottom));
        uschemeLine(port, L, T + 1, R, T + 1);
    } else {
        port.setPen(getPen(kColorFrameTop));
        uschemeLine(port, L, T, L, B);
        port.setPen(getPen(kColorFrameBottom));
        uschemeLine(port, L + 1, T, L + 1, B);
    }
}

// The background is filled in both modes. sidesOnly then leaves out the top and bottom lines and
// draws just the left and right ones.
void UScheme::drawDataFieldEdges(UDrawPort& port, const URect& rect, bool sidesOnly)
{
    const int32 L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    port.setBrush(getBrush(kColorWindowBack));
    port.fillRect(rect);
    if (sidesOnly) {
        port.setPen(getPen(kColorDataFieldBottom));
        uschemeLine(port, L, T, L, B - 1);
        port.setPen(getPen(kColorDataFieldTop));
        uschemeLine(port, R - 1, B - 2, R - 1, T + 1);
    } else {
        port.setPen(getPen(kColorDataFieldBottom));
        uschemePolyline(port, {{L, B - 2}, {L, T}, {R, T}});
        port.setPen(getPen(kColorDataFieldTop));
        uschemePolyline(port, {{L, B - 1}, {R - 1, B - 1}, {R - 1, T + 1}});
    }
}

void UScheme::drawProgressBar(UDrawPort& port, const URect& rect, float fraction, const char* text)
{
    // Working on a copy lets the text colour change without altering the scheme's data font.
    UFont font(getFont(kFontData));
    font.setColor(getColor(kColorDataFieldFore));
    UBrush bar(UColor::kBlue);
    drawProgressBarStyled(port, rect, fraction, text, bar, font);
}

void UScheme::drawProgressBarStyled(UDrawPort& port, const URect& rect, float fraction, const char* text,
                                    const UBrush& bar, const UFont& font)
{
    // A negative fraction means there is no progress to show: the rect is cleared to the window
    // background, and neither bar nor text is drawn.
    if (fraction < 0) {
        port.setBrush(getBrush(kColorWindowBack));
        port.fillRect(rect);
        return;
    }
    // The cast drops the fraction of a pixel: from left 10 to right 111, 0.5 gives 50.5, cut to
    // 50, so x is 60. The value isn't clamped, so fraction must be at most 1 for x to stay within
    // the rect.
    int32 x = rect.left + int32(fraction * float(rect.right - rect.left));
    port.setBrush(getBrush(kColorDataFieldBack));
    // The rest and the bar meet at x and don't overlap, so each pixel is filled once. At 0 the bar
    // is empty, and at 1 the rest is.
    port.fillRect(URect(x, rect.top, rect.right, rect.bottom));
    port.setBrush(bar);
    port.fillRect(URect(rect.left, rect.top, x, rect.bottom));
    // The text is placed in the whole rect, not in the bar, so it stays put as the bar grows over
    // the background behind it.
    if (text) {
        port.setFont(font);
        port.drawStringInRect(text, rect, 0, 0);
    }
}

// The unnamed number is ignored; the frame is the same for each value.
void UScheme::drawRaisedFrame(UDrawPort& port, const URect& rect, int32) { drawFrame(port, rect, true); }

// Sets neither font nor colour, so the text appears in whatever the port holds at the time.
void UScheme::drawLabelText(UDrawPort& port, const URect& rect, const char* text)
{
    port.drawStringInRect(text, rect, 1, 5);
}

// A triangle of fixed size built from offsets to the rect's top-left corner. The rect's width and
// height play no part, so the caller has to position it and leave about 10 by 9 pixels.
void UScheme::drawSortMarker(UDrawPort& port, const URect& rect, bool down)
{
    const int32 L = rect.left, T = rect.top;
    if (!down) {
        port.setPen(getPen(kColorFrameBottom));
        // The left slope is drawn as two strokes side by side to thicken it, as is the right one;
        // the base is a single line. The point is at the top here and at the bottom in the other
        // branch.
        uschemeLine(port, L + 1, T + 7, L + 5, T);
        uschemeLine(port, L + 1, T + 6, L + 4, T + 1);
        port.setPen(getPen(kColorFrameTop));
        uschemeLine(port, L + 8, T + 7, L + 5, T + 1);
        uschemeLine(port, L + 9, T + 8, L + 6, T + 2);
        uschemeLine(port, L + 1, T + 7, L + 8, T + 7);
    } else {
        port.setPen(getPen(kColorFrameBottom));
        uschemeLine(port, L + 1, T + 1, L + 5, T + 8);
        uschemeLine(port, L + 1, T + 2, L + 4, T + 7);
        port.setPen(getPen(kColorFrameTop));
        uschemeLine(port, L + 8, T + 1, L + 5, T + 7);
        uschemeLine(port, L + 9, T, L + 6, T + 6);
        // The pen goes back to the first shade because the flat edge is now on top, where it
        // matches the left slope; in the other branch the base shares the right slope's shade.
        port.setPen(getPen(kColorFrameBottom));
        uschemeLine(port, L + 1, T + 1, L + 8, T + 1);
    }
}

// Raised and sunken differ only by swapping the two pens. The bottom-right stroke comes second and
// reaches up to T, so the top right corner takes its shade.
void UScheme::drawFrame(UDrawPort& port, const URect& rect, bool raised)
{
    const int32 L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    port.setPen(getPen(raised ? kColorFrameTop : kColorFrameBottom));
    uschemePolyline(port, {{L, B - 1}, {L, T}, {R - 2, T}});
    port.setPen(getPen(raised ? kColorFrameBottom : kColorFrameTop));
    uschemePolyline(port, {{L + 1, B - 1}, {R - 1, B - 1}, {R - 1, T}});
}

void UScheme::drawCross(UDrawPort& port, const URect& rect, const UColor& color)
{
    UPen pen(color);
    pen.setWidth(2);
    pen.setAntialias(true);
    port.setPen(pen);
    // The cross is kept square: the longer side is cut to the shorter one and the result is
    // centred in the rect along that side.
    URect square(rect);
    if (square.getWidth() > square.getHeight()) {
        square.right = square.left + square.getHeight();
        square.centerH(rect);
    } else if (square.getHeight() > square.getWidth()) {
        square.bottom = square.top + square.getWidth();
        square.centerV(rect);
    }
    // Rounding both sides down to an even number gives the diagonals a whole-pixel centre. A rect
    // 30 by 13 becomes 13 by 13 above and 12 by 12 here.
    square.right = square.left + 2 * (square.getWidth() / 2);
    square.bottom = square.top + 2 * (square.getHeight() / 2);
    uschemeLine(port, square.left, square.top, square.right, square.bottom);
    uschemeLine(port, square.right, square.top, square.left, square.bottom);
}

void UScheme::drawCrossBox(UDrawPort& port, const URect& rect, bool checked, const UColor& color, int32 size)
{
    // The box starts in the corner and is then centred: in a rect 20 by 16, a size of 12 moves it
    // by 4 and 2. A size larger than the rect makes the offset negative, and the box sticks out.
    URect box(rect.left, rect.top, rect.left + size, rect.top + size);
    box.offset((rect.getWidth() - size) / 2, (rect.getHeight() - size) / 2);
    port.setPenColor(UColor::kGray90);
    port.setBrush(getBrush(kColorListBack));
    port.fillRect(box);
    port.frameRect(box);
    if (checked) {
        URect inner(box);
        inner.inset(3);
        drawCross(port, inner, color);
    }
}

// The mark has a fixed size and is centred on a 7 pixel square, whatever the rect's size. Three
// copies of the same stroke, each one pixel lower, give it its thickness. In a rect of 0, 0, 15,
// 15 both x0 and y0 are 4, and the first stroke goes from 4, 6 through 6, 8 to 11, 3.
void UScheme::drawCheckMark(UDrawPort& port, const URect& rect, const UColor& color)
{
    port.setPen(UPen(color));
    const int32 x0 = rect.left + (rect.getWidth() - 7) / 2;
    const int32 y0 = rect.top + (rect.getHeight() - 7) / 2;
    for (int32 i = 0; i < 3; ++i)
        uschemePolyline(port, {{x0, y0 + 2 + i}, {x0 + 2, y0 + 4 + i}, {x0 + 7, y0 - 1 + i}});
}

//------------------------------------------------------------------------------------------------------------
// Menu items
//------------------------------------------------------------------------------------------------------------

void UScheme::measureMenuItem(UMenuItem* item, UPoint& size)
{
    // A null item leaves size unchanged, so the caller's earlier value stands.
    if (!item)
        return;
    // A separator asks for almost no width, leaving the menu's width to the other items; the
    // height gives its line room above and below.
    if (uschemeIsMenuSeparator(*item)) {
        size.h = 1;
        size.v = 5;
        return;
    }
    const UFont& label = getFont(kFontLabel);
    URect text;
    // Measuring goes through static calls with the label font, so no port is needed. A title
    // without text is measured as an empty string.
    UDrawPort::measureStringRect(label, item->getTitle().text() ? item->getTitle().text() : "", text);
    int32 width = text.getWidth();
    int32 height = text.getHeight();
    CmCString keyText;
    if (uschemeMenuKeyText(*item, keyText))
        width += UDrawPort::measureStringWidth(label, keyText.text()) + 10;
    // These 4 pixels match the inset of 2 on each side that drawMenuItem applies to the text.
    width += 4;
    height += 4;
    // An icon replaces the check mark's room. With a text 60 by 13 and a key 30 wide, an item
    // without an icon measures 60 + 40 + 4 + 14 = 118 by 17. A 16 by 16 icon makes it 124 by 20,
    // since the icon's height plus 4 then exceeds the text's.
    if (UBitmap* icon = cmCast<UBitmap>(item->getIcon())) {
        width += icon->getWidth() + 4;
        height = std::max(height, icon->getHeight() + 4);
    } else {
        width += kUSchemeMenuCheckWidth;
    }
    size.h = width;
    size.v = height;
}

void UScheme::drawMenuItem(UMenuItem* item, UDrawPort& port, const URect& rect, int32 flags)
{
    if (!item)
        return;
    // Disabled wins over selected, so a disabled item under the selection keeps the plain menu
    // background.
    const bool highlighted = (flags & kMenuItemSelected) && !(flags & kMenuItemDisabled);
    port.setBrush(getBrush(highlighted ? kColorSelect : kColorMenuBack));
    port.fillRect(rect);
    if (uschemeIsMenuSeparator(*item)) {
        port.setPenColor(UColor::kGray50);
        const int32 middle = rect.top + rect.getHeight() / 2;
        uschemeLine(port, rect.left, middle, rect.right, middle);
        return;
    }
    URect text(rect);
    text.inset(2);
    // A copy, so that the colour and bold set below for this one item don't reach the scheme's
    // label font.
    UFont font(getFont(kFontLabel));
    // The highlight is tested first: an item both highlighted and grayed gets white text, which
    // the selection background calls for.
    if (highlighted)
        font.setColor(UColor(UColor::kWhite));
    else if (flags & kMenuItemGrayed)
        font.setColor(UColor(UColor::kGray50));
    // Bold is added to the existing style bits, so any other style of the label font is kept.
    if (flags & kMenuItemDefault)
        font.setStyle(uint16(font.getStyle() | UFont::kBold));
    port.setFont(font);

    if (UBitmap* icon = cmCast<UBitmap>(item->getIcon())) {
        const int32 iconWidth = icon->getWidth();
        // Under a highlight the icon's area gets the menu background back and a raised frame
        // around it, so the icon isn't drawn on the selection colour. For an icon 16 wide the
        // frame's right line is 19 pixels from the left.
        if (highlighted) {
            port.setBrush(getBrush(kColorMenuBack));
            port.fillRect(URect(rect.left, rect.top, rect.left + iconWidth + 4, rect.bottom + 1));
            const int32 l = rect.left;
            const int32 t = rect.top;
            const int32 r = rect.left + iconWidth + 3;
            const int32 b = rect.bottom - 1;
            port.setPen(getPen(kColorFrameTop));
            uschemePolyline(port, {{l, b}, {l, t}, {r - 1, t}});
            port.setPen(getPen(kColorFrameBottom));
            uschemePolyline(port, {{l + 1, b}, {r, b}, {r, t + 1}});
        }
        port.drawBitmap(icon, UPoint(text.left, text.top), 4);
        // An icon narrower than the check mark's room still takes that room: 10 wide moves the
        // text by 16, and 16 wide by 18.
        text.left += std::max(iconWidth, kUSchemeMenuCheckWidth) + 2;
    } else {
        // The check mark shares its place with the icon, so it is drawn only for items without
        // one.
        if (flags & kMenuItemChecked)
            drawFrameControlImage(port, URect(rect.left, rect.top + 2, rect.left + kUSchemeMenuCheckWidth, rect.bottom + 2),
                                  DFC_MENU, DFCS_MENUCHECK);
        // Applied whether or not the item is checked, so titles don't shift when a check appears.
        text.left += kUSchemeMenuCheckWidth;
    }
    port.drawStringInRect(item->getTitle().text() ? item->getTitle().text() : "", text, 1, 0);
    CmCString keyText;
    // The key text uses the same rect as the title with a different placement argument;
    // measureMenuItem adds 10 pixels between the two widths to keep them apart.
    if (uschemeMenuKeyText(*item, keyText))
        port.drawStringInRect(keyText.text(), text, 2, 0);
}

// Lets Windows draw a standard control picture into a bitmap in memory, then draws that bitmap
// into the port with white as transparent, so only the darker glyph pixels land on the menu
// background.
void UScheme::drawFrameControlImage(UDrawPort& port, const URect& rect, int32 type, int32 state)
{
    const int32 width = rect.getWidth();
    const int32 height = rect.getHeight();
    // An empty rect has nothing to show and no size for a bitmap, so it ends before any GDI object
    // is created.
    if (width <= 0 || height <= 0)
        return;
    HDC memory = CreateCompatibleDC(nullptr);
    if (!memory)
        return;
    // A new memory context holds a monochrome bitmap, so a bitmap made compatible with it is
    // monochrome too: the picture is black on white, which suits the white key below.
    HBITMAP picture = CreateCompatibleBitmap(memory, width, height);
    if (!picture) {
        DeleteDC(memory);
        return;
    }
    HGDIOBJ previous = SelectObject(memory, picture);
    // A new bitmap has undefined contents. Whiteness sets every pixel to the colour that is later
    // transparent, so whatever DrawFrameControl leaves alone lets the background through.
    PatBlt(memory, 0, 0, width, height, WHITENESS);
    RECT area = {0, 0, width, height};
    DrawFrameControl(memory, &area, UINT(type), UINT(state));
    // The bitmap has to be out of the context before UBitmap uses it, because GDI allows a bitmap
    // in only one context at a time. Restoring the old object also has to precede DeleteDC.
    SelectObject(memory, previous);
    DeleteDC(memory);
    // The reference adopts the new object, so the image is let go when the function returns; it is
    // built afresh on each call.
    CmRef<UBitmap> image = CmRef<UBitmap>::adopt(new UBitmap(picture));
    image->setTransparentColor(UColor(UColor::kWhite));
    port.drawBitmap(image.get(), UPoint(rect.left, rect.top), UBitmap::kTransparentMode);
}
