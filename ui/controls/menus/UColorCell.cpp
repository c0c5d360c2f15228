/*
 * Paints a colour swatch that reports presses, and lays out a two-row palette of such swatches
 * that turns a press position into a colour index. A skin element reaches a cell through the
 * registered factory, which reads frame, style and radius and then finds the colour either in the
 * default scheme or in the controller's objects. Repaints go through redrawRect, which defers,
 * buffers or draws at once; the last two end in drawOn. A press becomes a message to the target of
 * the cell's value. The dialog back colour and the storage behind getColor are shared by all
 * cells.
 */
#include "ui/controls/menus/UColorCell.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "platform/startup/FInitializer.h"
#include "ui/controls/values/UColorValue.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UValue.h"
#include "ui/controls/values/UValueInterface.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UOffscreen.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/skin/model/UIAttributeValues.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/model/USkinClasses.h"
#include "ui/views/layout/UFrame.h"

#include <cstring>

namespace color_cell {

// The null row closes the table and must stay last, since no count goes to the parser with it.
const UIWordRow kStyleWords[] = {
    {"offscreen", UColorCell::kOffscreen}, {"selection", UColorCell::kSelection},
    {"border", UColorCell::kBorder},       {"outline", UColorCell::kOutline},
    {"click", UColorCell::kClick},         {"dblclick", UColorCell::kDoubleClick},
    {"clickthrough", UColorCell::kClickThrough}, {nullptr, 0}};

UColor& dialogBack()
{
    static UColor color(UColor::kBlack);
    return color;
}

// Holds the result of the latest getColor call, whichever cell it was made on.
UColor& sharedColor()
{
    static UColor color;
    return color;
}

// The two-path ring of the bevel: the first pen on the left and top edges, the second on the right and
// bottom edges.
void drawRing(UDrawPort& port, const URect& r, UColor::Named first, UColor::Named second)
{
    // Right and bottom lie one past the last pixel, hence the -1. For a rectangle from (0,0) to
    // (10,10) the first path runs (0,9), (0,0), (8,0) and the second (9,0), (9,9), (1,9), so each
    // stops a pixel short of where the other begins.
    port.setPen(UPen(UColor(first)));
    port.moveTo(UPoint(r.left, r.bottom - 1));
    port.lineTo(UPoint(r.left, r.top));
    port.lineTo(UPoint(r.right - 2, r.top));
    port.setPen(UPen(UColor(second)));
    port.moveTo(UPoint(r.right - 1, r.top));
    port.lineTo(UPoint(r.right - 1, r.bottom - 1));
    port.lineTo(UPoint(r.left + 1, r.bottom - 1));
}

// Skins make colour cells from control elements of the class "colorcell".
bool registerSkinClass()
{
    UControlClass::registerClass("colorcell", &UColorCell::createFromElement);
    return true;
}

FInitializer skinClassHook(&registerSkinClass, "UColorCell");

} // namespace color_cell

//------------------------------------------------------------------------------------------------------------
// UColorCell
//------------------------------------------------------------------------------------------------------------

UColorCell::UColorCell() : selected(false), style(0), radius(0) { setFocusable(true); }

UColorCell::UColorCell(const URect& frame, const UColor& color, int32 style, int32 radius)
    : UControl(frame, nullptr, static_cast<UValue*>(nullptr)), selected(false), style(style), radius(radius)
{
    auto made = CmRef<UColorValue>::adopt(new UColorValue());
    made->setColor(color);
    setValueObject(made.get());
    setFocusable(true);
}

// The value need not be a colour value: getColor reads the number of any other kind as a packed
// colour, while setColor leaves such a value untouched.
UColorCell::UColorCell(const URect& frame, UValue* value, int32 style, int32 radius)
    : UControl(frame, nullptr, value), selected(false), style(style), radius(radius)
{
    setFocusable(true);
}

UColorCell::UColorCell(const UColorCell& other)
    : UControl(other), selected(other.selected), style(other.style), radius(other.radius)
{
}

// Null when the value is of another kind, so callers have to test the result.
UColorValue* UColorCell::colorValue() const { return cmCast<UColorValue>(value); }

void UColorCell::setColor(const UColor& color)
{
    if (UColorValue* colors = colorValue())
        colors->setColor(color);
}

// The reference points to storage shared by all cells, and the next call on any cell overwrites
// it; copy the colour to keep it longer.
const UColor& UColorCell::getColor() const
{
    UColor& color = color_cell::sharedColor();
    if (UColorValue* colors = colorValue())
        colors->getColor(color);
    else
        color = UColor(uint32(value->getValue()));
    return color;
}

// Repaints only on a real change. The state shows only in cells with the selection style, as a
// black frame.
void UColorCell::setSelected(bool on)
{
    if (selected == on)
        return;
    selected = on;
    URect local;
    redrawRect(getLocalRect(local));
}

void UColorCell::draw(const URect&)
{
    UDrawPort port(this);
    drawOn(port);
}

// Paints from the outside in, shrinking the rectangle after each layer so that the swatch fills
// what is left. With selection, border and outline a 20 by 20 cell loses 1, 2 and 1 pixels on
// every side, which leaves a swatch of 12 by 12.
void UColorCell::drawOn(UDrawPort& port)
{
    URect r = getSize();
    if (style & kSelection) {
        port.setBrush(UBrush(getDialogBackColor()));
        port.fillRect(r);
        if (selected) {
            port.setPen(UPen(UColor(UColor::kBlack)));
            port.frameRect(r);
        }
        r.inset(1, 1);
    }
    if (style & kBorder) {
        color_cell::drawRing(port, r, UColor::kGray70, UColor::kWhite);
        r.inset(1, 1);
        color_cell::drawRing(port, r, UColor::kGray90, UColor::kGray30);
        r.inset(1, 1);
    } else if (radius == 0) {
        port.setBrush(UBrush(UColor(UColor::kGray40)));
        port.fillRect(r);
    }
    if (style & kOutline) {
        port.setPen(UPen(UColor(UColor::kBlack)));
        port.frameRect(r);
        r.inset(1, 1);
    }
    // Without the bevel, this leaves a one-pixel ring around the swatch, grey from the fill above
    // when the radius is 0. A 20 by 20 cell with the selection style alone gets a swatch of 16 by
    // 16.
    if ((style & kSelection) && !(style & kBorder))
        r.inset(1, 1);
    const UColor& swatch = getColor();
    port.setBrush(UBrush(swatch));
    if (radius != 0) {
        // The rounded fill outlines with the device's current pen: a line of no length inside the swatch
        // makes that the swatch's.
        const UPoint inside((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        port.setPen(UPen(swatch));
        port.moveTo(inside);
        port.lineTo(inside);
        port.fillRoundRect(r, radius);
    } else {
        port.fillRect(r);
    }
}

// A hidden cell counts as handled without painting. The immediate paths repaint the whole cell, as
// draw ignores its rectangle.
bool UColorCell::redrawRect(const URect& rect)
{
    if (!isVisible())
        return true;
    if (isDrawingDeferred()) {
        invalidateRect(rect);
        return true;
    }
    if (style & kOffscreen) {
        UDrawPort port(this, new UOffscreen(this, rect), nullptr, 0);
        drawOn(port);
    } else {
        draw(rect);
    }
    return true;
}

// A click-through cell declines the press before anything is sent; otherwise the press is consumed
// even when the value has no target.
bool UColorCell::onMouseDown(const UPoint&)
{
    if (style & kClickThrough)
        return false;
    CmObject* target = value->getTarget();
    if (!target)
        return true;
    FMessage message("ColorCell Selected");
    message.setObject("ColorCell", this, false);
    // The message carries the cell's bottom left corner in screen coordinates, not the press
    // point.
    UPoint corner(getSize().left, getSize().bottom);
    localToScreen(corner);
    message.setObject("where", new UPoint(corner), true);
    // The entry exists only for cells with the double-click style; there it is 0 for a single
    // click or when there is no controller.
    if (style & kDoubleClick) {
        UController* ui = UController::getInstance();
        message.setInt("Dbl Click", (ui && ui->isDoubleClick()) ? 1 : 0);
    }
    target->handleMessage(message);
    return true;
}

int32 UColorCell::handleMessage(FMessage& message)
{
    // Answered here so that the base class's handling does not run for the wheel.
    if (message.isNamed("Wheel"))
        return -1;
    return UControl::handleMessage(message);
}

const UColor& UColorCell::getDialogBackColor() { return color_cell::dialogBack(); }

// Affects every cell with the selection style, but only from its next drawing: nothing is
// repainted here.
void UColorCell::setDialogBackColor(const UColor& color) { color_cell::dialogBack() = color; }

int32 UColorCell::parseStyle(const char* styleText) { return uivalues::parseStyleFlags(styleText, color_cell::kStyleWords); }

// With "schemelookup" anywhere in the style text, the scheme's colour is copied into a new value,
// so later scheme changes do not reach the cell. Otherwise the cell shares the controller's own
// value object and shows its current colour whenever it draws. A name that cannot be resolved
// gives null instead of a cell.
UColorCell* UColorCell::createForSkin(const char* name, const char* styleText, const URect& frame, int32 radius,
                                      UHandler* controller)
{
    CmRef<UValue> cellValue;
    if (styleText && strstr(styleText, "schemelookup")) {
        UScheme* scheme = UScheme::getDefault();
        UColor color;
        if (!scheme || !name || !scheme->findColor(name, color))
            return nullptr;
        auto made = CmRef<UColorValue>::adopt(new UColorValue());
        made->setColor(color);
        cellValue = made.get();
    } else {
        CmObject* object = (controller && name) ? controller->getObjectByName(name) : nullptr;
        // The type test has to come before the static cast below, which checks nothing itself.
        if (!object || !object->isTypeOf("UColorValue"))
            return nullptr;
        cellValue = static_cast<UValue*>(object);
    }
    return new UColorCell(frame, cellValue.get(), parseStyle(styleText), radius);
}

UView* UColorCell::createFromElement(UIElement* element, UHandler* controller)
{
    if (!element || !element->isType(UIViewElement::kType))
        return nullptr;
    URect frame;
    static_cast<UIViewElement*>(element)->getRect(frame);
    const char* style = "";
    int32 radius = 0;
    // Only control elements carry these attributes; a plain view element keeps the defaults set
    // above.
    if (element->isType(UIControlElement::kType)) {
        UIControlElement* control = static_cast<UIControlElement*>(element);
        style = control->getAttribute("style");
        control->getIntAttribute("radius", radius);
    }
    return createForSkin(element->getName().text(), style, frame, radius, controller);
}

//------------------------------------------------------------------------------------------------------------
// UColorCellArray
//------------------------------------------------------------------------------------------------------------

UColorCellArray::UColorCellArray(const URect& frame, UValue* value) : UControl(frame, nullptr, value), cellWidth(0)
{
    const URect& bounds = getSize();
    // Two rows share the colours, so each cell gets twice the width divided by their number,
    // rounded down.
    cellWidth = (2 * bounds.getWidth()) / (UColor::kNamedColorCount);
    const int32 rowHeight = frame.getHeight() / 2;
    URect r(bounds.left, bounds.top, bounds.left + cellWidth, bounds.top + rowHeight);
    const URect inner(0, 0, cellWidth - 5, rowHeight - 5);
    for (int32 i = 0; i < UColor::kNamedColorCount; ++i) {
        UFrame* cellFrame = new UFrame(r, UFrame::kTitledPanel, nullptr);
        cellFrame->addView(new UColorCell(inner, UColor(UColor::Named(i)), 0, 0));
        addView(cellFrame);
        r.offset(cellWidth, 0);
        // The rectangle has already moved past the last upper cell, so it restarts at the left
        // edge one row down: with rows 20 high, top 0 and bottom 20 become 20 and 40.
        if (i == kUpperRowCount - 1)
            r = URect(0, r.top + rowHeight, cellWidth, r.bottom + rowHeight);
    }
}

UColorCellArray::UColorCellArray(const UColorCellArray& other) : UControl(other), cellWidth(other.cellWidth) {}

bool UColorCellArray::onMouseDown(const UPoint& where)
{
    // The width rounds down to 0 when twice the array's width is less than the number of colours;
    // dividing by it below would fail.
    if (cellWidth <= 0)
        return true;
    // Reverses the constructor's layout: with cells 20 wide, a press at 45 gives column 2, and in
    // the lower half the upper row's count is added to that.
    int32 index = where.h / cellWidth;
    if (where.v > getHeight() / 2)
        index += kUpperRowCount;
    // The interface must be released after use; a value that offers none leaves the press consumed
    // without effect.
    if (UValueInterface* edit = UValue::getInterface(value)) {
        edit->setIntValue(index);
        edit->release();
    }
    return true;
}
