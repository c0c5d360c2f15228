// An option menu whose choices pop up as a grid of cells: the value is the index of a cell, and a
// press shows the grid below the control until the button is released over a cell (chosen) or
// elsewhere (nothing chosen).
#pragma once

#include "ui/controls/menus/UOptionMenu.h"

class UGridPopupView;

class UGridOptionMenu : public UOptionMenu
{
    CM_CLASS_AS_BASE(UGridOptionMenu, UOptionMenu)
public:
    // Where the grid opens, in the control's local coordinates.
    enum : int32 { kGridTop = 18 };
    // How long the grid shows before it follows the mouse.
    enum : uint32 { kTrackingDelay = 100 };

    // Takes over the caller's reference to the grid; the value's range becomes 0..cells - 1.
    UGridOptionMenu(const URect& frame, const char* title, UGridPopupView* grid, UValue* value);
    UGridOptionMenu(const UGridOptionMenu& other);
    ~UGridOptionMenu();

    // Tracks the grid and sets the chosen cell's index; a disabled value ignores the press. True.
    bool onMouseDown(const UPoint& where) override;
    bool redrawRect(const URect& rect) override { return UView::redrawRect(rect); }

    UGridPopupView* getGrid() const { return grid; }
    // Shows the grid in a popup at the screen point and follows the mouse while the buttons stay as
    // they were; the cell highlighted at the release, -1 for none.
    static int32 trackGrid(UGridPopupView* grid, const UPoint& where);

private:
    UGridPopupView* grid;
};
