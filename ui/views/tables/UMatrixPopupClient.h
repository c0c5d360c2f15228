// The popup-list client over a table view: the entry under a point is the table's cell there, the
// highlight is the row's selection, and the selection is the table's first selected row.
#pragma once

#include "ui/platform/windows/UPopupListWindow.h"

class UMatrixView;

class UMatrixPopupClient : public UPopupListClient
{
public:
    explicit UMatrixPopupClient(UMatrixView* matrix);
    ~UMatrixPopupClient() {}

    bool getCellAt(const UPoint& where, int32& row, int32& column) override;
    // Selects or deselects the row; the column is not looked at.
    void setHighlight(int32 row, int32 column, bool on) override;
    // The column is left as it was; false when no row is selected.
    bool getSelection(int32& row, int32& column) override;
    // A string list's widest string with the list's frame and scroll bar; 0 for other tables.
    int32 getEntriesWidth() override;

    UMatrixView* getMatrix() const { return matrix; }

private:
    UMatrixView* matrix;
};
