/*
 * Draws the chooser's list and turns clicks in it into changes of the edited columns. A row is a
 * position in the chooser's working list, looked up afresh on each call, so moved columns show in
 * their new order. The chooser pointer is tested before use because the chooser can detach itself
 * while the matrix still exists.
 */
#include "ui/views/tables/UColumnChooserDef.h"

#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnChooser.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixView.h"

UColumnChooserDef::UColumnChooserDef(UColumnChooser* owner) : chooser(owner) {}

UColumnChooserDef::UColumnChooserDef(const UColumnChooserDef& other) : UMatrixDef(other), chooser(other.chooser) {}

bool UColumnChooserDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row)
{
    UColumn* shown = chooser ? chooser->getWorkingList()->getColumn(row) : nullptr;
    if (!shown)
        return false;
    if (column == 1) {
        port.drawStringInRect(shown->getTitle().text(), cell, 1, 0);
    } else if (column == 0) {
        // The inactive colour marks a column that cannot be hidden, for which toggleVisibility
        // does nothing.
        drawCheckBox(port, cell, shown->isVisible(),
                     shown->hasFlag(UColumn::kColumnHideable) ? UScheme::kColorDataFieldFore
                                                              : UScheme::kColorLabelColorInactive);
    }
    return true;
}

bool UColumnChooserDef::onCellMouseDown(const URect&, int32 column, int32 row, int32)
{
    if (!chooser || row < 0 || row >= chooser->getWorkingList()->getColumnCount())
        return false;
    UController* controller = UController::getInstance();
    // One click on the check box is enough, while the title needs a double click, so a single
    // click there can just select the row.
    if (column == 0 || (controller && controller->isDoubleClick()))
        chooser->toggleVisibility(row);
    return true;
}

bool UColumnChooserDef::selectRow(int32 row)
{
    if (chooser)
        chooser->updateControls(row);
    return true;
}
