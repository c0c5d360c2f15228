/*
 * Shows the redo and undo stacks as one table and lets the user travel through them. Rows are
 * worked out from the stacks on demand; the definition's own state is the marker, the last undone
 * row, or -1 when nothing is undone. Keys and mouse both end in setMarker, which runs undo or redo
 * on the processor step by step. UStackView offers its keys to the definition before its base
 * class.
 */
#include "app/history/GActionStackDef.h"

#include "app/commands/GAction.h"
#include "app/commands/GActionProcessorBase.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/containers/CmStack.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UMousePress.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/views/tables/UMatrixClient.h"

#include <algorithm>

// marker is declared after redoStack and so is set after it, which getRedoCount needs. With three
// actions to redo it starts at 2, the last undone row.
GActionStackDef::GActionStackDef(GActionProcessorBase* processor, const CmStack* undoStack, const CmStack* redoStack)
    : processor(processor), undoStack(undoStack), redoStack(redoStack), marker(getRedoCount() - 1)
{
}

GActionStackDef::GActionStackDef(const GActionStackDef& other)
    : UMatrixDef(other), processor(other.processor), undoStack(other.undoStack), redoStack(other.redoStack),
      marker(other.marker)
{
}

int32 GActionStackDef::getRedoCount() const { return redoStack ? redoStack->getCount() : 0; }

int32 GActionStackDef::getRowCount() const { return getRedoCount() + (undoStack ? undoStack->getCount() : 0); }

GAction* GActionStackDef::getAction(int32 row) const
{
    const int32 redo = getRedoCount();
    CmObject* object = nullptr;
    // The redo stack is read backwards: with 3 redo and 2 undo actions, rows 0 to 2 are redo
    // elements 2, 1 and 0, and rows 3 and 4 are undo elements 0 and 1. Element 0 of each stack
    // thus lies next to the boundary.
    if (row >= 0 && row < redo)
        object = redoStack->at(redo - 1 - row);
    else if (row >= redo && row < getRowCount())
        object = undoStack->at(row - redo);
    return object && object->isTypeOf("GAction") ? static_cast<GAction*>(object) : nullptr;
}

CmCString GActionStackDef::getCellText(int32 column, int32 row) const
{
    CmCString text;
    GAction* action = getAction(row);
    if (!action)
        return text;
    if (column == 0) {
        text = action->getDescription();
    } else if (column == 1) {
        CmString told;
        if (action->queryDescription(told))
            text = told.text();
    }
    return text;
}

void GActionStackDef::setMarker(int32 position)
{
    const int32 rows = getRowCount();
    if (rows == 0)
        return;
    const int32 wanted = std::max(-1, std::min(position, rows - 1));
    if (wanted == marker)
        return;
    int32 old = marker;
    const int32 from = std::min(old, wanted), to = std::max(old, wanted);
    // Set before the steps run, so code that asks for the marker meanwhile sees the goal, while
    // old counts the way there. Going from 1 to 3 takes two undos, from 3 to 1 two redos.
    marker = wanted;
    CmRef<GActionProcessorBase> held(processor);
    while (processor && old != wanted) {
        if (wanted > old) {
            processor->undo();
            ++old;
        } else {
            processor->redo();
            --old;
        }
    }
    // One row past the range is redrawn too, as part of the marker's line lies at the top of the
    // row below it.
    if (view)
        for (int32 row = std::max(0, from); row <= to + 1 && row < rows; ++row)
            view->invalidateRow(row);
}

bool GActionStackDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row)
{
    if (column < 0 || column > 1 || !getAction(row))
        return false;
    port.setFillColor(row <= marker ? kUndoneColor : kDoneColor);
    port.fillRect(cell);
    port.drawStringInRect(getCellText(column, row).text(), cell, UDrawDevice::kAlignLeft, kTextInset);
    // The line is drawn in two parts, at the bottom of the marker's row and at the top of the
    // next. At -1 no row is undone and no line appears.
    if (marker != -1 && (row == marker || row == marker + 1)) {
        const int32 y = row == marker ? cell.bottom - 1 : cell.top;
        port.setPenColor(kMarkerColor);
        port.moveTo(UPoint(cell.left, y));
        port.lineTo(UPoint(cell.right, y));
    }
    return true;
}

bool GActionStackDef::onKeyDown(UKeyCode key)
{
    if (key.modifiers != 0)
        return false;
    // The keys need no range checks, since setMarker clamps: page up from 4 asks for -6 and gets
    // -1.
    switch (key.keyCode) {
    case UKeyCode::kKeyEnd:
        setMarker(getRowCount() - 1);
        return true;
    case UKeyCode::kKeyHome:
        setMarker(-1);
        return true;
    case UKeyCode::kKeyUp:
        setMarker(marker - 1);
        return true;
    case UKeyCode::kKeyDown:
        setMarker(marker + 1);
        return true;
    case UKeyCode::kKeyPageUp:
        setMarker(marker - kPageRows);
        return true;
    case UKeyCode::kKeyPageDown:
        setMarker(marker + kPageRows);
        return true;
    default:
        return false;
    }
}

bool GActionStackDef::onCellMouseDown(const URect&, int32, int32, int32 request)
{
    if (request != 0)
        return false;
    if (getRowCount() > 0)
        trackMarker();
    return true;
}

int32 GActionStackDef::getBoundaryAt(int32 y) const
{
    const int32 rows = getRowCount();
    if (!view || rows == 0 || y < 0)
        return -1;
    if (y >= view->getRowTop(rows))
        return rows - 1;
    const int32 row = std::max(0, std::min(view->getRowAt(y), rows - 1));
    const int32 top = view->getRowTop(row);
    const int32 bottom = view->getRowTop(row + 1);
    // The nearer edge wins: in a row from 32 to 48, a y of 39 is 7 from the top and 9 from the
    // bottom and gives row - 1; at 40 the tie goes to row.
    return y - top < bottom - y ? row - 1 : row;
}

void GActionStackDef::trackMarker()
{
    UMatrixClient* client = view ? view->getMatrixClient() : nullptr;
    if (!client)
        return;
    // Messages handled inside the loop may release the view, its client or this definition; the
    // references keep them alive until tracking is over.
    CmRef<GActionStackDef> self(this);
    CmRef<UMatrixView> heldView(view);
    CmRef<UMatrixClient> heldClient(client);
    UController* controller = UController::getInstance();
    heldView->setMouseTracking(true);
    UMousePress press(heldClient.get());
    for (;;) {
        UPoint mouse;
        client->getMousePosition(mouse);
        // Counted again on each turn, since the messages processed below may change the stacks.
        const int32 rows = getRowCount();
        if (rows == 0)
            break;
        const int32 wanted = getBoundaryAt(mouse.v);
        if (wanted != marker) {
            setMarker(wanted);
            URect before;
            client->getVisibleRect(before);
            const int32 under = std::max(0, std::min(heldView->getRowAt(std::max(0, mouse.v)), rows - 1));
            heldView->showCurrentRow(0, under);
            URect after;
            client->getVisibleRect(after);
            // Scrolling goes on while the mouse stays outside, at a pace a person can follow.
            if (!(before == after))
                UController::sleepUntil(UInputSource::get().getTickCount() + kScrollPause);
        }
        if (!press.goesOn() || !controller || !controller->processPendingMessages())
            break;
    }
    heldView->setMouseTracking(false);
}

UStackView::UStackView(const URect& frame, uint64 style, GActionStackDef* definition, UColumnList* columns)
    : UMatrixView(frame, style, definition, columns, 16, 0)
{
    setFocusable(true);
    setRowCount(definition ? definition->getRowCount() : 0);
}

// The constructor takes only a GActionStackDef as definition, which this cast relies on.
GActionStackDef* UStackView::getStackDef() const { return static_cast<GActionStackDef*>(getDef()); }

bool UStackView::onKeyDown(UKeyCode key)
{
    GActionStackDef* def = getStackDef();
    return (def && def->onKeyDown(key)) || UMatrixView::onKeyDown(key);
}
