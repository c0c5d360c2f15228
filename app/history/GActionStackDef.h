// The edit history as one list: the redo stack in reverse above the undo stack, with a marker between the
// undone rows (up to the marker) and the done ones (below it). Moving the marker undoes or redoes actions
// one by one until the processor's history matches it.
#pragma once

#include "core/CmCString.h"
#include "ui/views/tables/UMatrixDef.h"
#include "ui/views/tables/UMatrixView.h"

class CmStack;
class GAction;
class GActionProcessorBase;

class GActionStackDef : public UMatrixDef
{
    CM_CLASS_UNREGISTERED(GActionStackDef, UMatrixDef)
public:
    // Named colours of undone rows, done rows and the marker line.
    enum : int32 { kUndoneColor = 7, kDoneColor = 4, kMarkerColor = 18, kPageRows = 10, kTextInset = 3 };
    // Milliseconds between the rows scrolled while the marker is dragged outside the list.
    enum : uint32 { kScrollPause = 100 };

    // The stacks (not owned) are the processor's (not owned).
    GActionStackDef(GActionProcessorBase* processor, const CmStack* undoStack, const CmStack* redoStack);
    GActionStackDef(const GActionStackDef& other);
    ~GActionStackDef() {}

    int32 getRowCount() const;
    int32 getRedoCount() const;
    // The action of a row, or null.
    GAction* getAction(int32 row) const;
    // Column 0 the action's description, 1 what its executor tells of it.
    CmCString getCellText(int32 column, int32 row) const;

    int32 getMarker() const { return marker; }
    // Clamps the position to -1 .. rows - 1 and undoes (downwards) or redoes (upwards) one action per row.
    void setMarker(int32 position);

    // The boundary nearest to a height of the list's rows: the row above it (-1 above the first row).
    int32 getBoundaryAt(int32 y) const;
    // While a mouse button is held the marker follows the boundary nearest to the mouse, the list
    // scrolling along.
    void trackMarker();

    // The cell filled in the colour of its row (undone or done), its text, and the marker's line.
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    // End, Home, Up, Down, PgUp and PgDown move the marker.
    bool onKeyDown(UKeyCode key) override;
    // A press inside the list (below the rows too) tracks the marker; keys open nothing.
    bool onCellMouseDown(const URect& cell, int32 column, int32 row, int32 request) override;
    // No row is ever selected: the marker is the list's state.
    bool isRowSelected(int32) override { return false; }

private:
    GActionProcessorBase* processor;
    const CmStack* undoStack;
    const CmStack* redoStack;
    int32 marker;
};

// The focusable list of the edit history.
class UStackView : public UMatrixView
{
    CM_CLASS_UNREGISTERED(UStackView, UMatrixView)
public:
    UStackView(const URect& frame, uint64 style, GActionStackDef* definition, UColumnList* columns);
    UStackView(const UStackView& other) : UMatrixView(other) {}
    ~UStackView() {}

    bool onKeyDown(UKeyCode key) override;
    GActionStackDef* getStackDef() const;
};
