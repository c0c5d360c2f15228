/*
 * Lets a popup list work on a matrix view by turning its questions about rows, highlight and width
 * into calls on the matrix, whose selection serves as the highlight.
 */
#include "ui/views/tables/UMatrixPopupClient.h"

#include "ui/views/tables/UMatrixView.h"
#include "ui/views/tables/UStringList.h"

UMatrixPopupClient::UMatrixPopupClient(UMatrixView* matrix) : UPopupListClient(matrix), matrix(matrix) {}

bool UMatrixPopupClient::getCellAt(const UPoint& where, int32& row, int32& column)
{
    // The two interfaces order row and column differently, hence the crossed arguments.
    return matrix->getCellAt(where, column, row);
}

void UMatrixPopupClient::setHighlight(int32 row, int32, bool on)
{
    if (on)
        matrix->selectRow(row);
    else
        matrix->deselectRow(row);
}

int32 UMatrixPopupClient::getEntriesWidth()
{
    UStringList* list = cmCast<UStringList>(matrix);
    return list ? list->getWidthForStrings() : 0;
}

bool UMatrixPopupClient::getSelection(int32& row, int32&)
{
    const int32 first = matrix->getFirstSelectedRow();
    if (first < 0)
        return false;
    row = first;
    return true;
}
