/*
 * Converts between cell indexes and rectangles, and paints cells through a subclass's drawCell.
 * The layout does the arithmetic in both directions, so drawing and hit-testing agree on where a
 * cell lies. The view takes its size from the layout at construction, and a changed highlight
 * repaints just the two cells it touches.
 */
#include "ui/controls/menus/UGridPopupView.h"

#include "ui/platform/drawing/UDrawPort.h"

bool UGridLayout::getCellRect(int32 index, URect& out) const
{
    if (perRow <= 0 || index < 0 || index >= count)
        return false;
    const int32 major = index / perRow;
    const int32 minor = index % perRow;
    const int32 column = orientation == kColumns ? major : minor;
    const int32 row = orientation == kColumns ? minor : major;
    out.set(column * cellWidth, row * cellHeight, (column + 1) * cellWidth, (row + 1) * cellHeight);
    return true;
}

int32 UGridLayout::findCell(const UPoint& where) const
{
    if (perRow <= 0 || cellWidth <= 0 || cellHeight <= 0 || where.h < 0 || where.v < 0)
        return -1;
    const int32 column = where.h / cellWidth;
    const int32 row = where.v / cellHeight;
    const int32 index = orientation == kColumns ? column * perRow + row : row * perRow + column;
    const int32 minor = orientation == kColumns ? row : column;
    // A point beyond the last column would otherwise run on into the next row: with 4 per row,
    // column 5 of row 0 gives index 5, which is the second cell of row 1.
    if (minor >= perRow || index >= count)
        return -1;
    return index;
}

URect UGridLayout::getBounds() const
{
    URect bounds;
    URect cell;
    // Without cells per row the first call fails and ends the loop.
    for (int32 i = 0; i < count && getCellRect(i, cell); ++i) {
        if (i == 0)
            bounds = cell;
        else
            bounds.join(cell);
    }
    return bounds;
}

UGridPopupView::UGridPopupView(const URect& frame, const UGridLayout& gridLayout)
    : UView(URect(frame.left, frame.top, frame.left, frame.top)), layout(gridLayout)
{
    URect bounds = layout.getBounds();
    bounds.offset(frame.left, frame.top);
    setFrame(bounds, false);
}

UGridPopupView::UGridPopupView(const UGridPopupView& other) : UView(other), layout(other.layout) {}

void UGridPopupView::draw(const URect&)
{
    UDrawPort port(this);
    URect cell;
    for (int32 i = 0; i < layout.count; ++i)
        if (layout.getCellRect(i, cell))
            drawCell(port, i, cell, false);
}

void UGridPopupView::setHighlighted(int32 index)
{
    if (index == highlighted)
        return;
    const int32 previous = highlighted;
    highlighted = index;
    UDrawPort port(this);
    URect cell;
    // A previous highlight of -1 has no rectangle, so nothing is drawn for it.
    if (layout.getCellRect(previous, cell))
        drawCell(port, previous, cell, false);
    if (layout.getCellRect(highlighted, cell))
        drawCell(port, highlighted, cell, true);
}
