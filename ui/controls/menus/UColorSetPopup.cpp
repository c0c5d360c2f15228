/*
 * Shows the value's colour as a swatch and, when opened, runs a strip of cells from which a new
 * value is picked. openPopup hands the set, the current cell and the default colour to choose,
 * which builds a strip, highlights the cell and runs the popup. While that runs, the strip maps
 * points to columns, records the highlighted column and redraws itself. Values count from -1 and
 * cells from 0, so each crossing adds or subtracts one. The swatch control holds a reference to
 * its set; the strip holds none and relies on its caller's.
 */
#include "ui/controls/menus/UColorSetPopup.h"

#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "ui/controls/menus/UColorSet.h"
#include "ui/controls/values/UValue.h"
#include "ui/controls/values/UValueInterface.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/UPolygon.h"
#include "ui/platform/drawing/URegion.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"

namespace color_set_popup {

const int32 kAddedStyle = 0x8200;
const uint32 kStripPopupStyle = 0x10000000;
const int32 kMarkerLightness = 110;

const char* defaultColorText() { return CmTranslation::translate("Default Color"); }
const char* noChangeText() { return CmTranslation::translate("No Change"); }

// The default scheme, else the current one.
UScheme* defaultScheme()
{
    UScheme* scheme = UScheme::getDefault();
    return scheme ? scheme : UScheme::getCurrent();
}

UFont smallDataFont(UScheme* scheme) { return scheme ? scheme->getFont(UScheme::kFontSmallData) : UFont(); }

// Grows the bounds to take in the text's measured rectangle; null text measures as an empty
// string.
void widen(URect& bounds, const UFont& font, const char* text)
{
    URect r;
    UDrawPort::measureStringRect(font, text ? text : "", r);
    bounds.join(r);
}

} // namespace color_set_popup

//------------------------------------------------------------------------------------------------------------
// UColorSetPopup
//------------------------------------------------------------------------------------------------------------

UColorSetPopup::UColorSetPopup(UColorSet* set, const URect& frame, int32 style, UValue* value)
    : UOptionPopup(frame, style | color_set_popup::kAddedStyle, value, nullptr, -1), set(set), defaultIndex(-1),
      customColor(UColor::kGray50)
{
    // The parameter hides the member here; both hold the same pointer. This reference is the one
    // the destructor gives back.
    if (set)
        set->incRef();
}

UColorSetPopup::UColorSetPopup(const UColorSetPopup& other)
    : UOptionPopup(other), set(other.set), defaultIndex(other.defaultIndex), customColor(other.customColor)
{
    // The copy shares the set, and both destructors call decRef, so the copy needs a reference of
    // its own.
    if (set)
        set->incRef();
}

UColorSetPopup::~UColorSetPopup()
{
    if (set)
        set->decRef();
}

// Neither this setter nor setDefaultColor touches the value or asks for a redraw.
void UColorSetPopup::setDefaultIndex(int32 index)
{
    defaultIndex = index;
    customColor = UColor(UColor::kGray50);
}

void UColorSetPopup::setDefaultColor(const UColor& color)
{
    defaultIndex = -1;
    customColor = color;
}

// For an entry this answers the set's shared colour, which the next getColor call overwrites. Copy
// the result before reading another colour of the set.
const UColor& UColorSetPopup::getDefaultColor() const
{
    if (defaultIndex == -1)
        return customColor;
    if (!set) {
        static UColor white(UColor::kWhite); // as an empty set answers
        white = UColor(UColor::kWhite);
        return white;
    }
    return set->getColor(defaultIndex);
}

bool UColorSetPopup::openPopup()
{
    if (style & kNoPopup)
        return false;
    URect visible;
    getVisibleRect(visible);
    UPoint origin(0, 0);
    localToScreen(origin);
    // The strip's origin is the control's top edge, moved right by the width of its visible part.
    const UPoint where(origin.h + visible.getWidth(), origin.v);
    // Copied because the strip reads other colours of the set while it is up, which would change
    // the shared colour behind the reference.
    const UColor first = getDefaultColor();
    // On the way in this is a cell number: value -1 gives cell 0, value 3 gives cell 4. When
    // choose answers true it holds an index again, so it goes into the value without another
    // conversion.
    int32 cell = value->getValue() + 1;
    if (UColorSetStrip::choose(set, &cell, where, &first, kCellWidth, visible.getHeight())) {
        if (UValueInterface* edit = UValue::getInterface(value)) {
            edit->setIntValue(cell);
            edit->release();
        }
    }
    // True even when nothing was chosen; kNoPopup alone gives false.
    return true;
}

void UColorSetPopup::draw(const URect&)
{
    if ((style & kHideDisabled) && !isValueEnabled())
        return;
    const int32 index = value->getValue();
    UColor color;
    if (index == -1) {
        if (style & kHideDefault)
            return;
        color = customColor;
    } else {
        // An index past the last entry is drawn white, as getColor answers there.
        color = set ? set->getColor(index) : UColor(UColor::kWhite);
    }
    UDrawPort port(this);
    URect r;
    getLocalRect(r);
    port.setBrush(UBrush(color));
    port.fillRect(r);
    if (style & kMarker) {
        int32 h = 0, l = 0, s = 0;
        color.getHLS(h, l, s);
        // White on dark colours and black on light ones, so the marker stands out: lightness 109
        // gets white, 110 gets black.
        const UColor mark(l < color_set_popup::kMarkerLightness ? UColor::kWhite : UColor::kBlack);
        // Centres a triangle 4 wide and 8 high that points right. In a swatch of 22 by 18, dx is 9
        // and dy is 5, giving the corners (9,5), (13,9) and (9,13).
        const int32 dx = (r.getWidth() - 4) / 2, dy = (r.getHeight() - 8) / 2;
        UPolygon triangle;
        triangle.moveTo(UPoint(dx, dy));
        triangle.lineTo(UPoint(dx + 4, dy + 4));
        triangle.lineTo(UPoint(dx, dy + 8));
        port.setPen(UPen(mark));
        port.setBrush(UBrush(mark));
        port.fillPolygon(triangle);
    }
}

int32 UColorSetPopup::handleMessage(FMessage& message)
{
    if ((style & kNoWheel) && message.isNamed("Wheel"))
        return 0;
    return UOptionPopup::handleMessage(message);
}

//------------------------------------------------------------------------------------------------------------
// UColorSetStrip
//------------------------------------------------------------------------------------------------------------

UColorSetStrip::UColorSetStrip(int32 cellWidth, int32 cellHeight, UColorSet* set, UColor first, bool withCaption)
    : UPopupListClient(this), set(set), firstColor(first), highlighted(-1), windowShape(nullptr)
{
    // One cell more than there are entries, for the first colour. Five entries at width 22 give 6
    // cells and 132 pixels, which the offset moves to 2..134.
    cellsRect = URect(0, 0, (countEntries() + 1) * cellWidth, cellHeight);
    cellsRect.offset(2, 2);
    URect bounds = cellsRect;
    if (withCaption) {
        const UFont font = color_set_popup::smallDataFont(UScheme::getCurrent());
        URect measured;
        color_set_popup::widen(measured, font, color_set_popup::defaultColorText());
        color_set_popup::widen(measured, font, color_set_popup::noChangeText());
        // Every text the caption can show is measured, so the box fits them all and need not
        // change size as the highlight moves. Without a set the count is 0 and the set is not
        // touched.
        for (int32 i = countEntries() - 1; i >= 0; --i)
            color_set_popup::widen(measured, font, set->getColorName(i).text());
        measured.right += 16;
        measured.bottom += 4;
        captionRect = measured;
        // Subtracting the measured origin makes the result independent of where the measured
        // rectangle starts. The caption lines up with the cells' left edge, 4 pixels below them:
        // cells ending at 20 put its top at 24.
        captionRect.offset(cellsRect.left - measured.left, cellsRect.bottom - measured.top + 4);
        bounds.join(captionRect);
    }
    // The bounds start at 2, not 0, so adding 4 leaves a margin of 2 pixels on the right and at
    // the bottom, matching the left and top.
    bounds.right += 4;
    bounds.bottom += 4;
    setFrame(bounds, false);
}

UColorSetStrip::~UColorSetStrip()
{
    if (windowShape)
        windowShape->release();
}

int32 UColorSetStrip::countEntries() const { return set ? set->countColors() : 0; }

int32 UColorSetStrip::countCells() const { return countEntries() + 1; }

// Cells from 1 up need a set; without one countCells is 1, so drawing asks for cell 0 alone. The
// colour is returned by value, so later getColor calls can't change it.
UColor UColorSetStrip::cellColor(int32 cell) const { return cell == 0 ? firstColor : set->getColor(cell - 1); }

// Any highlight outside the cells, such as the initial -1, reads as "No Change".
const char* UColorSetStrip::getCaptionText() const
{
    if (highlighted == 0)
        return color_set_popup::defaultColorText();
    if (highlighted > 0 && highlighted <= countEntries())
        return set->getColorName(highlighted - 1).text();
    return color_set_popup::noChangeText();
}

void UColorSetStrip::draw(const URect&)
{
    UDrawPort port(this);
    UScheme* scheme = color_set_popup::defaultScheme();
    const UBrush back = scheme ? scheme->getBrush(UScheme::kColorTooltipBack) : UBrush(UColor(UColor::kLightYellow));
    const UPen fore = scheme ? scheme->getPen(UScheme::kColorTooltipFore) : UPen(UColor(UColor::kBlack));
    URect local;
    getLocalRect(local);
    port.setBrush(back);
    port.fillRect(local);
    port.setPen(fore);
    port.frameRect(cellsRect);

    const int32 cells = countCells();
    // Exact as long as the set still has the number of entries it had in the constructor, where
    // the rectangle was made a multiple of the cell count.
    const int32 width = cellsRect.getWidth() / cells;
    URect cell(cellsRect.left, cellsRect.top, cellsRect.left + width, cellsRect.bottom);
    for (int32 c = 0; c < cells; ++c) {
        if (c == highlighted) {
            // Filling the cell black and then its colour 2 pixels further in leaves a black border
            // around the highlighted cell.
            port.setBrush(UBrush(UColor(UColor::kBlack)));
            port.fillRect(cell);
            URect inner(cell);
            inner.inset(2, 2);
            port.setBrush(UBrush(cellColor(c)));
            port.fillRect(inner);
        } else {
            port.setBrush(UBrush(cellColor(c)));
            port.fillRect(cell);
        }
        cell.offset(width, 0);
    }

    // The rectangle stays empty when the strip was made without a caption.
    if (captionRect.isEmpty())
        return;
    port.setBrush(back);
    port.fillRect(captionRect);
    port.setPen(fore);
    port.frameRect(captionRect);
    UScheme* own = getScheme();
    port.setFont(color_set_popup::smallDataFont(own ? own : scheme));
    port.drawStringInRect(getCaptionText(), captionRect, UDrawDevice::kAlignLeft, 8);
}

bool UColorSetStrip::getCellAt(const UPoint& where, int32&, int32& column)
{
    URect local;
    getLocalRect(local);
    if (!local.pointInside(where))
        return false;
    const int32 width = local.getWidth() / countCells();
    // Guards the division below: a strip with fewer pixels than cells has a truncated width of 0.
    if (width <= 0)
        return false;
    const int32 found = where.h / width;
    if (found >= countCells()) // the pixels the truncated cell width leaves right of the last cell
        return false;
    column = found;
    return true;
}

// Calls that switch a cell off are ignored, since the next one that switches a cell on replaces
// the single highlight. The whole strip is redrawn at once because the old cell, the new cell and
// the caption all change. While the strip is not visible the column is just recorded, which lets
// choose set it before the popup.
void UColorSetStrip::setHighlight(int32, int32 column, bool on)
{
    if (!on)
        return;
    highlighted = column;
    if (!isVisible())
        return;
    invalidate();
    if (UWindow* window = getWindow())
        window->redraw(true);
}

// Answers true even when nothing is highlighted; the column is then -1.
bool UColorSetStrip::getSelection(int32& row, int32& column)
{
    row = 0;
    column = highlighted;
    return true;
}

URegion* UColorSetStrip::getWindowShape()
{
    if (!windowShape) {
        URect grown(cellsRect);
        grown.inset(-1, -1);
        windowShape = new URegion(grown);
        URegion* caption = new URegion(captionRect);
        // The union puts the caption's area into the kept region, so the temporary one can be
        // released.
        windowShape->combine(*caption, URegion::kUnion);
        caption->release();
    }
    return windowShape;
}

bool UColorSetStrip::choose(UColorSet* set, int32* cell, const UPoint& where, const UColor* firstColor,
                            int32 cellWidth, int32 cellHeight)
{
    if (!cell)
        return false;
    UColorSetStrip* strip =
        new UColorSetStrip(cellWidth, cellHeight, set, firstColor ? *firstColor : UColor(UColor::kGray50), true);
    strip->setHighlight(0, *cell, true);
    int32 row = 0, column = *cell;
    const bool chosen = strip->popup(where, &row, &column, color_set_popup::kStripPopupStyle);
    // The argument changes meaning here, from cell number to index: picking column 3 stores 2,
    // picking column 0 stores -1.
    if (chosen)
        *cell = column - 1;
    strip->release();
    return chosen;
}

int32 UColorSetStrip::chooseIndex(UColorSet* set, UColor firstColor, const UPoint& where, int32 currentIndex,
                                  int32 cellWidth, int32 cellHeight)
{
    int32 cell = currentIndex + 1;
    // After a cancelled popup the local still holds the cell number, one too high, so the
    // untouched current index is returned instead.
    return choose(set, &cell, where, &firstColor, cellWidth, cellHeight) ? cell : currentIndex;
}
