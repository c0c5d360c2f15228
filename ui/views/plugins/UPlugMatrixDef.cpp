/*
 * Draws a table's cells and answers its clicks by asking a component's model, addressed by row
 * number and column name. The cell kind decides whether a cell shows the model's text, the row
 * number or a flag. A click on an editable text cell opens an in-place editor that reports back to
 * update, which writes the text to the model; a click on a flag cell writes the inverted flag at
 * once. The model and column bitmaps are held by reference, the owner by plain pointer.
 */
#include "ui/views/plugins/UPlugMatrixDef.h"

#include "ui/controls/values/UStringValue.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UMatrixValue.h"
#include "ui/views/tables/UMatrixView.h"
#include "ui/views/plugins/UPlugCall.h"

#include <cstdio>

namespace {

// The named colour and size of a check box cell.
const int32 kCheckBoxColor = 18;
const int32 kCheckBoxSize = 13;

bool isDoubleClick()
{
    UController* ui = UController::getInstance();
    // Without a controller no press counts as double, so columns that need a double click cannot
    // be edited.
    return ui && ui->isDoubleClick();
}

} // namespace

UPlugColDef::UPlugColDef(const char* name, uint32 kind, int32 alignment, UBitmap* bitmap)
    : name(name ? name : ""), kind(kind), alignment(alignment), bitmap(bitmap)
{
    if (bitmap)
        bitmap->incRef();
}

UPlugColDef::UPlugColDef(const UPlugColDef& other)
    : CmObject(other), name(other.name), kind(other.kind), alignment(other.alignment), bitmap(other.bitmap)
{
    if (bitmap)
        bitmap->incRef();
}

UPlugColDef::~UPlugColDef()
{
    if (bitmap)
        bitmap->decRef();
}

UPlugMatrixDef::UPlugMatrixDef(UMatrixValue* owner) : model(nullptr), owner(owner), rowCount(0) {}

UPlugMatrixDef::~UPlugMatrixDef()
{
    removeAllColumns();
    plugRelease(model);
}

void UPlugMatrixDef::addColumn(const char* name, uint32 kind, int32 alignment, UBitmap* bitmap)
{
    columns.push_back(new UPlugColDef(name, kind, alignment, bitmap));
}

int32 UPlugMatrixDef::findColumn(const char* name) const
{
    if (!name)
        return -1;
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i]->getName() == name)
            return int32(i);
    return -1;
}

void UPlugMatrixDef::removeAllColumns()
{
    for (UPlugColDef* column : columns)
        column->release();
    columns.clear();
}

UPlugColDef* UPlugMatrixDef::getColumn(int32 index) const
{
    // An index outside the list, such as the -1 from findColumn, gives null.
    return index >= 0 && index < int32(columns.size()) ? columns[size_t(index)] : nullptr;
}

void UPlugMatrixDef::setModel(UPlugMatrixModel* newModel)
{
    if (newModel == model)
        return;
    // The new model is counted before the old one is given back, so it survives even if the old
    // one held its last other reference.
    plugAddRef(newModel);
    plugRelease(model);
    model = newModel;
}

void UPlugMatrixDef::setRowCount(int32 count)
{
    // An equal count can still mean changed contents, so the rows are redrawn instead of the call
    // being ignored.
    if (count == getRowCount()) {
        if (view)
            view->invalidateRow(-1);
        return;
    }
    if (view)
        view->setRowCount(count);
    // Kept for setView: a count of 20 set before a view is bound gives that view 20 rows.
    rowCount = count;
}

int32 UPlugMatrixDef::getRowCount() const { return view ? view->getRowCount() : rowCount; }

void UPlugMatrixDef::update(CmObject* subject, int32 changeCode)
{
    if (!subject || !subject->isTypeOf("UStringValue") || !view || !model) {
        UMatrixDef::update(subject, changeCode);
        return;
    }
    // The target cell is whatever the view calls current at this moment, not the cell that was
    // clicked, so the edited cell must still be current when the edit ends.
    UPlugColDef* column = getColumn(view->getCurrentColumn());
    if (!column || column->getCellKind() != UPlugColDef::kText)
        return;
    const int32 row = view->getCurrentRow();
    const CmCString text = static_cast<UStringValue*>(subject)->getText();
    if (plugCall<tresult>(kResultFailed, [&] { return model->setText(row, column->getName().text(), text.text()); }) ==
        kResultOk)
        view->invalidateRow(row);
}

// Success needs both an accepting answer and a non-null text. The text is the model's own pointer,
// not a copy, and the model must be checked by the caller.
bool UPlugMatrixDef::readText(int32 row, const char* column, const char*& text) const
{
    text = nullptr;
    return plugCall<tresult>(kResultFailed, [&] { return model->getText(row, column, &text); }) == kResultOk && text;
}

bool UPlugMatrixDef::readFlag(int32 row, const char* column, uint8& flag) const
{
    flag = 0;
    return plugCall<tresult>(kResultFailed, [&] { return model->getFlag(row, column, &flag); }) == kResultOk;
}

bool UPlugMatrixDef::drawCell(UDrawPort& port, const URect& cell, int32 columnIndex, int32 row)
{
    UPlugColDef* column = model ? getColumn(columnIndex) : nullptr;
    if (!column)
        return false;
    const char* name = column->getName().text();
    // Text and counter cells finish here; the other kinds first need a flag from the model.
    switch (column->getCellKind()) {
    case UPlugColDef::kText: {
        const char* text = nullptr;
        if (!readText(row, name, text))
            return false;
        port.drawStringInRect(text, cell, column->getAlignment(), 3);
        return true;
    }
    case UPlugColDef::kCounter: {
        char text[16];
        // Rows count from 0 but show from 1, so row 0 reads "1". The buffer holds even the longest
        // 32-bit number, 11 characters with its sign, and the terminator.
        std::snprintf(text, sizeof text, "%d", int(row + 1));
        port.drawStringInRect(text, cell, column->getAlignment(), 3);
        return true;
    }
    default:
        break;
    }
    uint8 flag = 0;
    if (!readFlag(row, name, flag))
        return false;
    UScheme* scheme = view ? view->getScheme() : nullptr;
    switch (column->getCellKind()) {
    case UPlugColDef::kCheckBox:
        // The box is drawn for either state, whereas the check mark and bitmap below appear only
        // for a set flag. Without a scheme nothing is drawn, yet the cell counts as handled.
        if (scheme)
            scheme->drawCrossBox(port, cell, flag != 0, UColor(UColor::Named(kCheckBoxColor)), kCheckBoxSize);
        return true;
    case UPlugColDef::kCheckMark:
        if (flag && scheme)
            scheme->drawCheckMark(port, cell, UColor(UColor::Named(0)));
        return true;
    case UPlugColDef::kBitmap:
        if (flag && column->getBitmap()) {
            UBitmap* bitmap = column->getBitmap();
            // Centres the bitmap: in a cell at left 10 and 50 wide, a bitmap 16 wide starts at 10
            // + 25 - 8 = 27. One larger than the cell starts outside it.
            const UPoint at(cell.left + cell.getWidth() / 2 - bitmap->getWidth() / 2,
                            cell.top + cell.getHeight() / 2 - bitmap->getHeight() / 2);
            port.drawBitmap(bitmap, at, 3);
        }
        return true;
    default:
        // A kind that matches no case, such as 12 from two kinds combined, draws nothing but still
        // counts as handled.
        return true;
    }
}

bool UPlugMatrixDef::onCellMouseDown(const URect& cell, int32 columnIndex, int32 row, int32)
{
    if (!model || !owner || !owner->isEnabled())
        return false;
    UPlugColDef* column = getColumn(columnIndex);
    // The mouse bits sit above the cell kind: 0x10004 is an editable check box, with cell kind 4
    // once masked.
    if (!column || !(column->getKind() & UPlugColDef::kEdit))
        return false;
    const bool needsDoubleClick = (column->getKind() & UPlugColDef::kDoubleClick) != 0;
    const char* name = column->getName().text();
    switch (column->getCellKind()) {
    case UPlugColDef::kText: {
        const char* text = nullptr;
        if (!readText(row, name, text))
            return false;
        if (needsDoubleClick && !isDoubleClick())
            return false;
        // Passing this object as the listener is what brings the finished text to update.
        if (view)
            view->editCellText(cell, text, this, 0, uint8(column->getAlignment()));
        return true;
    }
    case UPlugColDef::kCounter:
        return false;
    default:
        break;
    }
    uint8 flag = 0;
    if (!readFlag(row, name, flag))
        return false;
    if (needsDoubleClick && !isDoubleClick())
        return false;
    // Any non-zero flag becomes 0 and zero becomes 1, so the model is only ever sent 0 or 1.
    const uint8 inverted = flag ? 0 : 1;
    // A refused change still reports the press as taken; only the redraw is skipped.
    if (plugCall<tresult>(kResultFailed, [&] { return model->setFlag(row, name, inverted); }) != kResultOk)
        return true;
    if (view)
        view->invalidateRow(row);
    return true;
}

bool UPlugMatrixDef::selectRow(int32)
{
    // The owner learns that a selection happened, but the row number is not passed on.
    if (owner)
        owner->updateTarget();
    return true;
}

void UPlugMatrixDef::setView(UMatrixView* newView)
{
    UMatrixDef::setView(newView);
    // A newly bound view takes the kept count; unbinding with null leaves that count untouched for
    // the next view.
    if (newView)
        newView->setRowCount(rowCount);
}
