// A grid of cells that a grid option menu pops up: the layout places the cells in rows (or in columns),
// the view is as large as all its cells together, and a subclass draws each cell, plain or highlighted.
#pragma once

#include "ui/views/layout/UView.h"

class UDrawPort;

// Cells per row, cell count, cell width and height, orientation. Cell i lies at column i mod perRow and
// row i div perRow; with the orientation kColumns the other way round (column i div perRow, row
// i mod perRow).
struct UGridLayout
{
    enum Orientation : int16 { kRows = 0, kColumns = 1 };

    int16 perRow = 0;
    int16 count = 0;
    int16 cellWidth = 0;
    int16 cellHeight = 0;
    int16 orientation = kRows;

    // False for an index outside the cells, or without cells per row.
    bool getCellRect(int32 index, URect& out) const;
    // The cell under the point, -1 when none.
    int32 findCell(const UPoint& where) const;
    // The union of all cells; empty without cells.
    URect getBounds() const;
};

class UGridPopupView : public UView
{
    CM_CLASS_AS_BASE(UGridPopupView, UView)
public:
    // The frame is the layout's bounds moved to the frame's top-left corner.
    UGridPopupView(const URect& frame, const UGridLayout& layout);
    UGridPopupView(const UGridPopupView& other);

    // Draws one cell into its rectangle in local coordinates.
    virtual void drawCell(UDrawPort& port, int32 index, const URect& cell, bool highlighted) = 0;
    // Every cell, none highlighted.
    void draw(const URect& updateRect) override;

    const UGridLayout& getLayout() const { return layout; }
    int32 getCellCount() const { return layout.count; }
    int32 getHighlighted() const { return highlighted; }
    // Draws the previous highlight plain and the new cell highlighted at once; -1 highlights nothing.
    void setHighlighted(int32 index);

protected:
    UGridLayout layout;
    int32 highlighted = -1;
};
