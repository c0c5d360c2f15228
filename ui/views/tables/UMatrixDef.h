// The definition behind a table: it owns the data of a matrix view and answers the view's questions about
// rows, cells, selection, keys and drops. Every operation is a harmless default, so a table's subclass
// overrides only what it needs (in practice always drawCell). Rows are numbered from 0, columns are named
// by their number; -1 stands for none.
#pragma once

#include "core/CmObject.h"
#include "ui/platform/input/UKeyCode.h"

class UColor;
class UDragPack;
class UDrawPort;
class UMatrixView;
class URect;

class UMatrixDef : public CmObject
{
    CM_CLASS_UNREGISTERED(UMatrixDef, CmObject)
public:
    UMatrixDef() {}
    // Refers to the same view.
    UMatrixDef(const UMatrixDef& other) : CmObject(other), view(other.view) {}
    ~UMatrixDef() {}

    //--- Slots after those of CmObject.
    // Re-reads the data; the view's client entered an attached window.
    virtual bool refresh() { return true; }
    // The cell's content; the port's clip, font and text colour are set.
    virtual bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row);
    // True when the row's selected background was drawn here.
    virtual bool drawRowBackground(UDrawPort& port, const URect& rowRect, int32 row);
    // request 0 mouse, 1 keyboard; true when handled (an editor opened, for example).
    virtual bool onCellMouseDown(const URect& cell, int32 column, int32 row, int32 request);
    virtual bool canFocusCell(int32 column, int32 row);
    virtual bool currentCellChanged(int32 row, int32 column, bool inside);
    // In the list font, bold or plain; 0 without view.
    virtual int32 getTextWidth(const char* text, bool bold);
    virtual void viewAttached() {}
    virtual bool selectRow(int32 row);
    virtual bool deselectRow(int32 row);
    virtual bool isRowSelected(int32 row);
    virtual void willSelectRow(int32 row);
    virtual bool reservedA() { return true; }
    virtual bool reservedB() { return true; }
    virtual bool acceptsDrop(UDragPack* pack, int32 column, int32 row);
    // True when the data was taken.
    virtual bool dropOnCell(UDragPack* pack, int32 column, int32 row);
    virtual bool onKeyDown(UKeyCode key);
    virtual bool onMouseOverCell(int32 column, int32 row);
    // The text type-ahead matches; null for none.
    virtual const char* getRowText(int32 row);
    // Bracket a full drawing pass of the client.
    virtual void beginRows() {}
    virtual void nextRow() {}
    virtual void endRows() {}
    // True for a definition that follows a drawing pass row by row with nextRow: it hears of every row
    // from the first. A pass over the others starts at the first row the update touches.
    virtual bool followsRows() const { return false; }
    // The type-ahead's search, for a definition that can compute the row (texts that are numbers): the
    // first row whose text begins with the prefix (lower case), in order from the start row (or the one
    // after it) around to the row before it. True with that row, or -1 for none; false to have the rows
    // walked one by one.
    virtual bool findRowStartingWith(const char* prefix, int32 start, bool fromStart, int32& row)
    {
        (void)prefix, (void)start, (void)fromStart, (void)row;
        return false;
    }
    virtual void setView(UMatrixView* newView) { view = newView; }

    // The client's colours (0 to 8); they need a view.
    void setColor(int32 index, const UColor& color);
    // Only a name the current scheme knows replaces the colour.
    void setColorByName(int32 index, const char* name);
    const UColor& getColor(int32 index) const;

    UMatrixView* getView() const { return view; }

    // The check box of a cell: a square of the scheme's check box part centred in the cell.
    enum : int32 { kCheckBoxSize = 13, kCheckMarkInset = 3, kCheckBoxPart = 7 };

protected:
    // The check box centred in the cell, ticked in the scheme's colour of the key when checked; nothing
    // without a scheme (the view's, else the current one).
    void drawCheckBox(UDrawPort& port, const URect& cell, bool checked, int32 markColorKey) const;

    UMatrixView* view = nullptr;
};
