/*
 * Runs a modal dialog over two column lists, the one being edited and its counterpart, which is
 * either the backup or the list to be written at the end. Building the template calls createView,
 * which makes the matrix whose rows stand for the positions in the edited list. After that
 * everything arrives through update: the matrix being destroyed, the edited list changing, or a
 * control's value acting by its tag. OK and Cancel settle the lists and then ask the window to
 * close, which lets runDialog go on.
 */
#include "ui/views/tables/UColumnChooser.h"

#include "core/CmRef.h"
#include "core/CmStringBuffer.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnChooserDef.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixView.h"

namespace column_chooser {

// Must equal the view name in the template text below, or createView never recognises the element
// and the dialog has no list.
const char* const kColumnsElement = "columns";
const char* const kTemplateName = "chooseColumnsDlg";

// The dialog: the list with its buttons beside it under a line of text, the width field below, OK and
// Cancel at the bottom right.
const char* const kTemplateText =
    "<skin><templates><template name=\"chooseColumnsDlg\" title=\"Choose Columns\">"
    "<col style=\"equalsize\">"
    "<decor style=\"dialogframe\"><col>"
    "<row><label title=\"Select the columns you want to display.\"/></row>"
    "<row><view name=\"columns\" size=\"0,0,200,300\"/>"
    "<col margin=\"0\" style=\"equalsize\">"
    "<button name=\"up\" title=\"Move Up\"/><button name=\"down\" title=\"Move Down\"/>"
    "<button name=\"show\" title=\"Show\"/><button name=\"hide\" title=\"Hide\"/></col></row>"
    "<row><label title=\"Width of selected column (in pixels):\"/>"
    "<edit name=\"width\" style=\"border\" size=\"0,0,40,0\"/></row>"
    "</col></decor>"
    "<align style=\"right\" attach=\"all\"><row attach=\"bottom left right\" margin=\"0\">"
    "<button name=\"ok\" title=\"OK\" attach=\"right\"/><button name=\"cancel\" title=\"Cancel\" attach=\"right\"/>"
    "</row></align>"
    "</col></template></templates></skin>";

} // namespace column_chooser

// Either way the chooser ends up with one reference on each list, the retained one and the new
// copy, which the destructor gives back. It depends on the working list only, so signals of the
// other list do not come back here.
UColumnChooser::UColumnChooser(UColumnList* list, bool editLive) : live(editLive)
{
    list->incRef();
    if (live) {
        working = list;
        other = new UColumnList(*list);
    } else {
        working = new UColumnList(*list);
        other = list;
    }
    working->addDependent(this);
    addBoolValue(this, kUp, "up");
    addBoolValue(this, kDown, "down");
    addBoolValue(this, kShow, "show");
    addBoolValue(this, kHide, "hide");
    addBoolValue(this, kOk, "ok");
    addBoolValue(this, kCancel, "cancel");
    addIntValue(0, kMaxWidth, this, kWidth, "width");
}

UColumnChooser::~UColumnChooser()
{
    forgetMatrix();
    // The values still point at this object as their target.
    removeAll();
    working->removeDependent(this);
    working->decRef();
    other->decRef();
}

// Cuts both links between the chooser and a matrix that may live longer. The cast holds because
// createColumnsView gives the matrix a UColumnChooserDef.
void UColumnChooser::forgetMatrix()
{
    if (!matrix)
        return;
    matrix->removeDependent(this);
    if (auto def = static_cast<UColumnChooserDef*>(matrix->getDef()))
        def->forgetChooser();
    matrix = nullptr;
}

UView* UColumnChooser::createView(UIElement* element, UIDescription*)
{
    if (!element || matrix || element->getName().compare(column_chooser::kColumnsElement) != 0 ||
        !element->isType(UIViewElement::kType))
        return nullptr;
    URect rect;
    static_cast<UIViewElement*>(element)->getRect(rect);
    return createColumnsView(rect);
}

// The list's own two columns have no title, and a minimum of -1 makes their minimum widths 20 and
// 100. Numbers 0 and 1 follow the order UColumnChooserDef draws: check box, then title. The row
// count is taken once, since the dialog reorders columns but does not add or remove them.
UMatrixView* UColumnChooser::createColumnsView(const URect& rect)
{
    if (matrix)
        return nullptr;
    auto columns = new UColumnList(UColumnList::kColumnsMovable | UColumnList::kColumnsInteractive);
    columns->appendColumn(CmRef<UColumn>::adopt(new UColumn(kCheckWidth, nullptr, -1, false, nullptr)).get());
    columns->appendColumn(CmRef<UColumn>::adopt(new UColumn(kTitleWidth, nullptr, -1, false, nullptr)).get());
    columns->getColumn(0)->number = 0;
    columns->getColumn(1)->number = 1;
    matrix = new UMatrixView(rect, kListStyle, new UColumnChooserDef(this), columns, kHeaderHeight, 0);
    matrix->setRowCount(working->getColumnCount());
    matrix->addDependent(this);
    return matrix;
}

int32 UColumnChooser::getSelectedRow() const
{
    if (!matrix)
        return -1;
    const int32 first = matrix->getSelection().firstSet();
    return first < 0 ? -1 : first;
}

// The width and the show and hide buttons follow the given row, while up and down follow the
// matrix's selection. With four movable columns, selecting row 0 enables only down and row 3 only
// up.
void UColumnChooser::updateControls(int32 row)
{
    UColumn* column = working->getColumn(row);
    if (!column)
        return;
    setIntValue(kWidth, column->width);
    setEnabled("show", !column->isVisible());
    setEnabled("hide", column->isVisible());
    const int32 selected = getSelectedRow();
    const bool movable = column->hasFlag(UColumn::kColumnMovable);
    setEnabled("up", movable && selected > 0);
    setEnabled("down", movable && selected < working->getColumnCount() - 1);
}

void UColumnChooser::toggleVisibility(int32 row)
{
    UColumn* column = working->getColumn(row);
    if (!column || !column->hasFlag(UColumn::kColumnHideable))
        return;
    CmBitSet visible;
    if (!working->getVisibleSet(visible))
        return;
    // The set is indexed by column number, not by row, because the two differ once a column has
    // been moved.
    visible.toggleBit(column->number);
    working->applyVisibleSet(visible);
    updateControls(row);
}

void UColumnChooser::closeDialog()
{
    UController* controller = UController::getInstance();
    UDesktop* desktop = controller ? controller->getDesktop() : nullptr;
    if (UWindow* window = desktop ? desktop->findWindowForController(this) : nullptr) {
        // Keeps the window alive until requestClose has returned, even if closing drops its other
        // references.
        CmRef<UWindow> held(window);
        window->requestClose();
    }
}

void UColumnChooser::update(CmObject* subject, int32 changeCode)
{
    if (!subject)
        return;
    if (subject == matrix) {
        // The view goes with its definition: only the pair with the view is left to remove.
        if (changeCode == UView::kChangeDestroyed) {
            matrix->removeDependent(this);
            matrix = nullptr;
        }
        return;
    }
    if (subject == working) {
        if (matrix) {
            matrix->invalidate();
            if (UWindow* window = matrix->getWindow())
                window->redraw(true);
        }
        return;
    }
    UValue* value = cmCast<UValue>(subject);
    if (!value)
        return;
    // Closing the dialog may release the last outside reference to this object; this one keeps it
    // valid to the end of the switch.
    CmRef<UColumnChooser> alive(this);
    switch (value->getTag()) {
    case kUp:
    case kDown: {
        // A value of 0 is the button going back up, so one click moves the column once.
        if (value->getValue() == 0 || !matrix)
            break;
        const int32 row = getSelectedRow();
        const int32 target = value->getTag() == kUp ? row - 1 : row + 1;
        // Stops at both ends: up from row 0 gives target -1 and is ignored. Otherwise the
        // selection moves along with the column, so repeated clicks carry the same one further.
        if (row >= 0 && target >= 0 && target < matrix->getRowCount()) {
            working->moveColumn(row, target);
            matrix->selectRow(target);
            matrix->showCurrentRow(0, target);
        }
        break;
    }
    case kShow:
    case kHide:
        // Both buttons run the same toggle. What tells them apart is updateControls, which enables
        // only the one that fits the column's present state.
        if (value->getValue() != 0 && matrix)
            toggleVisibility(getSelectedRow());
        break;
    case kWidth:
        if (matrix)
            if (UColumn* column = working->getColumn(getSelectedRow()))
                working->setWidth(column->number, value->getIntValue());
        break;
    case kOk:
        // Set before the window closes, so that runDialog does not take the closing for an
        // abandoned dialog and restore the backup over the accepted edits.
        ended = true;
        if (!live) {
            *other = *working;
            other->signal(1);
        }
        closeDialog();
        break;
    case kCancel:
        ended = true;
        // When not live, the edits exist only in the working copy, so cancelling needs no
        // restoring.
        if (live) {
            *working = *other;
            working->signal(1);
        }
        closeDialog();
        break;
    default:
        break;
    }
}

void UColumnChooser::runDialog()
{
    // A skin manager of its own builds the built-in template; the "columns" view is this controller's. The
    // views it built keep it while they live.
    auto skin = CmRef<UIWizard>::adopt(new UIWizard());
    if (!skin->loadDescriptionText(column_chooser::kTemplateText))
        return;
    // Cleared on each run, so an OK from an earlier run cannot hide that this one was closed
    // without an answer.
    ended = false;
    skin->runModalTemplate(column_chooser::kTemplateName, this, 0, nullptr, -1);
    if (live && !ended) {
        *working = *other;
        working->signal(1);
    }
}
