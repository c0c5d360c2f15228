// The table view: a scroll view whose content is a grid of rows and columns. The columns come from a
// column list, the rows are counted here, the selection is kept here (or by the definition), and
// everything about a cell's content and behaviour is asked of the view's definition. The scrolled
// content is a UMatrixClient, which paints the cells and takes the input.
#pragma once

#include "core/CmRef.h"
#include "ui/views/tables/URowSelection.h"
#include "ui/views/tables/UScrollView.h"

#include <initializer_list>
#include <vector>

class UBitmap;
class UColumnList;
class UMatrixClient;
class UMatrixDef;
class UScale;

class UMatrixView : public UScrollView
{
    CM_CLASS_UNREGISTERED(UMatrixView, UScrollView)
public:
    // Style bits of the table (the low ones are the scroll view's).
    enum MatrixStyle : uint64 {
        kKeepEditor = 0x4000,
        kColumnLines = 0x20000,
        kRowLines = 0x40000,
        kRowSelection = 0x80000,
        kSingleSelection = 0x100000,
        kKeepSelection = 0x200000,
        kDefinitionSelects = 0x400000,
        kSimpleClick = 0x800000,
        kCellFocus = 0x1000000,
        kDropTarget = 0x2000000,
        kDialogList = 0x4000000,
        kTypeAhead = 0x8000000,
        kKeepOnClick = 0x10000000,
        kTwoColorGrid = 0x20000000,
        kAlwaysMarkFocus = 0x40000000,
        kFullColumnLines = 0x80000000ull,
        kListLook = 0x100000000ull
    };
    // The drawing options word.
    enum Options : int32 { kFillFocusCell = 0x1, kAlternateRows = 0x2, kSortColumnColor = 0x4, kBoldFirstColumn = 0x8 };
    // A drag image holds at most this many rows.
    enum { kDragImageRows = 20 };

    // Takes over the references of the definition and of the column list (null: one column 100 wide).
    UMatrixView(const URect& frame, uint64 style, UMatrixDef* definition, UColumnList* columns, int32 headerHeight,
                int32 options);
    // Shares the definition, the columns and the row scale; the selection is copied.
    UMatrixView(const UMatrixView& other);
    ~UMatrixView();

    //--- Slots after those of UView.
    virtual int32 getColumnCount() const;
    // Negative counts and the current count are ignored.
    virtual void setRowCount(int32 count);
    virtual int32 getRowCount() const { return rowCount; }
    virtual void setRowHeight(int32 pixels);
    virtual int32 getRowHeight() const;
    virtual bool isRowSelected(int32 row) const;
    virtual void selectRow(int32 row);
    virtual void deselectRow(int32 row);
    virtual void selectAll();
    virtual void deselectAll();
    // Scrolls the cell at the visible column position into view (column 0 brings a row into view).
    virtual void showCurrentRow(int32 columnPosition, int32 row);
    // -1 redraws everything.
    virtual void invalidateRow(int32 row);
    // The selected rows (at most 20) drawn by the definition; the caller owns it; null without selection.
    virtual UBitmap* makeDragImage();
    virtual UScale* getRowScale() const { return rowScale; }
    // Keeps a reference to the new scale.
    virtual void setRowScale(UScale* scale);
    // Takes over the caller's reference; null is ignored.
    virtual void setDef(UMatrixDef* definition);
    virtual URect& calcClientFrame(URect& out);

    // Takes over the caller's reference; null is ignored.
    void setColumnList(UColumnList* list);
    UColumnList* getColumnList() const { return columns; }
    UMatrixDef* getDef() const { return definition; }
    UMatrixClient* getMatrixClient() const;
    int32 getFirstSelectedRow() const;
    int32 getLastSelectedRow() const;
    // The first selected row at or after the row; -1 when there is none.
    int32 getNextSelectedRow(int32 row) const;
    int32 getCurrentRow() const;
    int32 getCurrentColumn() const;
    void setCurrentRow(int32 row);
    void setCurrentColumn(int32 column);
    void setSelectionColumn(int32 column) { selectionColumn = column; }
    int32 getSelectionColumn() const { return selectionColumn; }
    int32 getClientWidth() const;
    bool isListMode() const;
    // The top of a row (the row count gives the bottom of the last row), and the row at a client position.
    int32 getRowTop(int32 row) const;
    int32 getRowAt(int32 y) const;
    // A point of the view's local coordinates; false off the cells.
    bool getCellAt(const UPoint& where, int32& column, int32& row);
    bool getCellRect(int32 columnPosition, int32 row, URect& out);
    // An in-place editor for a cell (Part of the client's input).
    void setEditControl(UView* editor, bool focus);
    UView* getEditControl() const;
    // A text edit over the cell with the text, reporting to the target with the tag.
    void editCellText(const URect& cell, const char* text, CmObject* target, int32 tag, uint8 mode);
    void relayout();
    int32 getOptions() const { return options; }
    bool isMouseTracking() const { return mouseTracking; }
    void setMouseTracking(bool on) { mouseTracking = on; }
    // The view's own selection (unused when the definition keeps it).
    const URowSelection& getSelection() const { return selection; }

    // A definition that shows a window onto more entries than the view has rows tells of a move of its
    // window: the rows now show what the rows `delta` further on showed. The client's current, anchor and
    // tracked rows and every kept row follow (a row the window no longer holds becomes -1); the definition
    // selects anew what it keeps selected.
    void moveRows(int32 delta);
    // A row of `rows` rows after a move by `delta`.
    static int32 followRow(int32 row, int32 delta, int32 rows);

    // Row numbers a caller keeps across calls that may move a window of rows (scrolling, selecting, a
    // search): while it stands they follow every move of the view's rows.
    class KeptRows
    {
    public:
        KeptRows(UMatrixView* view, std::initializer_list<int32*> rows);
        ~KeptRows();
        KeptRows(const KeptRows&) = delete;
        KeptRows& operator=(const KeptRows&) = delete;

    private:
        CmRef<UMatrixView> view;
        size_t count;
    };

    //--- UView
    // The columns and the row scale re-lay the client out; other subjects go on to the definition.
    void update(CmObject* subject, int32 changeCode) override;
    void setTitle(const char* text) override;
    bool sizeChanged(const URect& oldSize) override;

protected:
    // The client gets the computed frame and the bars follow.
    void applyClientFrame(bool redraw);

    UScale* rowScale = nullptr;
    int32 rowCount = 0;
    bool mouseTracking = false;
    int32 selectionColumn = -1;
    UMatrixDef* definition = nullptr;
    UColumnList* columns = nullptr;
    URowSelection selection;
    int32 options = 0;
    std::vector<int32*> keptRows; // of the KeptRows standing, innermost last
};
