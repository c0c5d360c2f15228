// The rows of the choose-columns dialog's list: one per column of the list the dialog edits, in list
// order, with a check box for the column's visibility and its title. Clicks on the check box (or double
// clicks on the title) show or hide the column; selecting a row updates the dialog's controls.
#pragma once

#include "ui/views/tables/UMatrixDef.h"

class UColumnChooser;

class UColumnChooserDef : public UMatrixDef
{
    CM_CLASS_UNREGISTERED(UColumnChooserDef, UMatrixDef)
public:
    // The chooser is not held: it forgets the definition before it goes.
    explicit UColumnChooserDef(UColumnChooser* chooser);
    UColumnChooserDef(const UColumnChooserDef& other);
    ~UColumnChooserDef() {}

    // Column 0 the check box (a mark when visible, greyed for a column that cannot be hidden), column 1
    // the title; false for a row without column.
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    // A press on the check box, or a double click elsewhere, toggles the column's visibility.
    bool onCellMouseDown(const URect& cell, int32 column, int32 row, int32 request) override;
    // The controls follow the selected row.
    bool selectRow(int32 row) override;

    void forgetChooser() { chooser = nullptr; }

private:
    UColumnChooser* chooser;
};
