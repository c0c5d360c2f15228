// A control that lists its value's entries (each integer from the minimum to the maximum, shown with the
// value's own text for it) in a child table; selecting a row sets the value, and the list follows the value.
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

    UMatrixView* getMatrix() const;
    // Set while the list box itself changes the value.
    void setOwnChange(bool on) { ownChange = on; }
    // The rows, the selected row and the column's width from the value: the widest text of every row,
    // or, for more than kMeasuredRows rows, of the rows shown about the current one.
    void refill();
    enum : int32 { kMeasuredRows = 1000 };

    // A change of the value from outside refills and redraws the whole control; the list box's dependants
    // hear of every change.
    void update(CmObject* subject, int32 changeCode) override;

private:
    bool ownChange;
};

// The list box's rows: the value's text for minimum + row.
class UListBoxDef : public UMatrixDef
{
    CM_CLASS_UNREGISTERED(UListBoxDef, UMatrixDef)
public:
    explicit UListBoxDef(UListBox* listBox) : listBox(listBox) {}

    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    // Sets the value to minimum + row as a user edit.
    bool selectRow(int32 row) override;
    const char* getRowText(int32 row) override;

private:
    UListBox* listBox;
    CmCString text;
};
