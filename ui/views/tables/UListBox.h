// A control that lists its value's entries (each integer from the minimum to the maximum, shown with the
// value's own text for it) in a child table; selecting a row sets the value, and the list follows the value.
// One row is selected at a time: the row of the value. A range of more values than a table can hold in
// its rows is shown through a window of rows onto the range that moves with the value, with scrolling
// near its ends, with Home and End and with type-ahead, so that every value of any range has its row;
// making, choosing, typing and scrolling cost the rows shown, not the range.
#pragma once

#include "core/CmCString.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/views/tables/UMatrixDef.h"

class UMatrixView;

class UListBox : public UControl
{
    CM_CLASS_UNREGISTERED(UListBox, UControl)
public:
    UListBox();
    // With a title the table has a header column of that title.
    UListBox(const URect& frame, int32 style, const char* title, UValue* value);
    UListBox(const UListBox& other);
    ~UListBox();

    UMatrixView* getMatrix() const;
    // Set while the list box itself changes the value.
    void setOwnChange(bool on) { ownChange = on; }
    // The rows, the selected row and the column's width from the value: the widest text of every row,
    // or, for more than kMeasuredRows rows, of the rows shown about the current one.
    void refill();
    // The widest window: rows times the row height stay well inside the coordinates of a view.
    enum : int32 { kMeasuredRows = 1000, kWindowRows = 1 << 22 };

    // The value of row 0; the window's rows, and whether they hold fewer values than the range.
    int32 getFirstValue() const { return firstValue; }
    int32 getWindowRows() const;
    bool isWindowed() const;
    // The row of a value of the range, the window moved to it first when it lies outside or near an end
    // of the window.
    int32 showValue(int32 value);
    // The value of a row (minimum + row through the window).
    int32 valueOfRow(int32 row) const;

    // A change of the value from outside refills and redraws the whole control; the list box's dependants
    // hear of every change. Scrolling near an end of a window moves the window.
    void update(CmObject* subject, int32 changeCode) override;
    bool attached(UView* parent) override;

private:
    // The first value and the count of the range's values (0 for an empty or inverted range).
    void getRange(int64& first, int64& count) const;
    // Moves the window so that its first row holds the value (kept within the range); the rows are drawn
    // anew. True when it moved.
    bool moveWindow(int64 first);
    // The window starts at the value; the table's rows follow.
    void setFirstValue(int64 first);
    // A window that shows rows near one of its ends moves so that they come to its middle.
    void followScrolling();
    void watchScrolling(bool on);

    bool ownChange;
    bool moving = false;
    int32 firstValue = 0;
    UValue* watchedScroll = nullptr;
};

// The list box's rows: the value's text for the row's value.
class UListBoxDef : public UMatrixDef
{
    CM_CLASS_UNREGISTERED(UListBoxDef, UMatrixDef)
public:
    explicit UListBoxDef(UListBox* listBox) : listBox(listBox) {}

    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    // Sets the value to the row's value as a user edit.
    bool selectRow(int32 row) override;
    const char* getRowText(int32 row) override;
    // Through a window, Home and End (with or without Shift) choose the ends of the range; before Up and
    // Down a value's row near an end of the window comes to its middle.
    bool onKeyDown(UKeyCode key) override;
    // When the value's texts are its numbers, the row is computed over the whole range (the window moves
    // to it); otherwise the rows are walked.
    bool findRowStartingWith(const char* prefix, int32 start, bool fromStart, int32& row) override;

private:
    UListBox* listBox;
    CmCString text;
};
