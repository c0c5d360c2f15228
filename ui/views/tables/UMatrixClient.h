// The content a matrix view scrolls: as wide as the columns and as high as the rows. It paints rows,
// cells, grid lines, the selection and the focused cell (each cell's content by the definition), and it
// takes the mouse, the keys, type-ahead, drops and the in-place editors of cells.
#pragma once

#include "ui/controls/text/UKeySelector.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/views/layout/UView.h"

class UDrawPort;
class UFont;
class UMatrixView;
class URowSelection;
class UValue;

class UMatrixClient : public UView, public UKeySelectorClient
{
    CM_CLASS_UNREGISTERED(UMatrixClient, UView)
public:
    // The colour table.
    enum ColorIndex : int32 {
        kBackColor, kTextColor, kSelectColor, kSelectTextColor, kSortTextColor, kGridColor, kGridLightColor,
        kFocusColor, kAlternateColor, kColorCount
    };
    // Key codes of the navigation.
    enum : uint8 {
        kKeyTab = 2, kKeyReturn = 4, kKeyEsc = 6, kKeyEnd = 9, kKeyHome = 10, kKeyLeft = 11, kKeyUp = 12, kKeyRight = 13,
        kKeyDown = 14, kKeyPageUp = 15, kKeyPageDown = 16, kKeyEnter = 19
    };

    UMatrixClient(const URect& frame, UMatrixView* owner, bool typeAhead);
    UMatrixClient(const UMatrixClient& other);
    ~UMatrixClient();

    //--- Slots after those of UView.
    // The cell under a point of the client; column, row and rect are 0 and false off the cells.
    virtual bool getCellAt(const UPoint& where, int32& column, int32& row, URect& cell);
    virtual void redrawRow(int32 row);

    bool getCellRect(int32 columnPosition, int32 row, URect& out);
    void scrollCellIntoView(int32 columnPosition, int32 row);
    // Closes the open editor (processing pending paints when asked), then installs the new one.
    void setEditControl(UView* editor, bool focus, bool process);
    UView* getEditControl() const { return editControl; }
    bool isEditing() const { return editing; }

    void setColor(int32 index, const UColor& color);
    const UColor& getColor(int32 index) const;
    int32 getCurrentRow() const { return currentRow; }
    int32 getCurrentColumn() const { return currentColumn; }
    int32 getAnchorRow() const { return anchorRow; }
    void setCurrentRow(int32 row) { currentRow = row; }
    void setCurrentColumn(int32 column) { currentColumn = column; }
    void setAnchorRow(int32 row) { anchorRow = row; }
    // The rows moved under the client (see UMatrixView::moveRows): its own rows follow.
    void followRows(int32 delta);
    UMatrixView* getOwner() const { return owner; }

    //--- UView
    void update(CmObject* subject, int32 changeCode) override;
    // "ResetEditControl", "RequestFocus", "ContextMenu" (with the cell), "MenuSelect".
    int32 handleMessage(FMessage& message) override;
    void draw(const URect& updateRect) override;
    bool redrawRect(const URect& rect) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseMove(const UPoint& where) override;
    bool onMouseEnter(const UPoint&) override { return true; }
    bool onKeyDown(UKeyCode key) override;
    bool onKeyUp(UKeyCode key) override;
    void onFocusGained() override;
    void drawFocus(bool on) override;
    bool acceptsDrag(const UPoint& where, UDragPack* pack) override;
    bool onDragLeave(const UPoint& where, UDragPack* pack) override;
    bool onDragOver(const UPoint& where, UDragPack* pack) override;
    // 2 (copied) when the definition took the data, 0 when it refused it.
    int32 onDrop(const UPoint& where, UDragPack* pack) override;
    bool positionChanged() override;
    bool attached(UView* parent = nullptr) override;

    //--- UKeySelectorClient
    const char* getFirstEntry(int32* index, void** context) override;
    const char* getNextEntry(int32* index, void* context) override;
    void selectEntry(int32 index, void* context) override;
    // The definition's own search, when it has one.
    bool findEntry(const char* prefix, int32* start, bool fromStart, int32* index) override;

protected:
    bool hasStyle(uint64 bits) const;
    bool hasOption(int32 bit) const;
    bool hasFocusNow() const;
    // One row of a drawing pass; single-row redraws erase first and draw their own column lines.
    void drawRow(UDrawPort& port, int32 row, const URect& update, UFont& font, bool single);
    void markFocus(UDrawPort& port, const URect& cell, bool fill, bool listLast, const URect& outerClip);
    void closeEditor(bool process);
    // Closes the enclosing modal dialog as OK (tag 1) or a popup; true when a window was closed.
    bool closeDialog();
    void cancelDialog();
    bool trackSelection(int32 row, int32 modifiers, bool keep, const URect& cell);
    // Rows low to high become the selection (Shift); the rows of it selected before are noted when asked.
    void selectOnly(int32 low, int32 high, URowSelection* selectedBefore);
    bool moveEditor(UKeyCode key);
    bool navigateRows(UKeyCode key);
    bool navigateCells(UKeyCode key);
    int32 rowsPerPage() const;
    int32 topVisibleRow() const;
    // The next cell for a key from (position, row); false when there is none.
    bool stepCell(uint8 keyCode, bool shift, int32& position, int32& row, bool wrapTab);
    bool defaultKey(UKeyCode key);
    void redrawRows(int32 a, int32 b);

    UMatrixView* owner;
    UView* editControl = nullptr;
    UValue* editValue = nullptr;
    UKeySelector* keySelector = nullptr;
    bool dropAccepted = false;
    bool editing = false;
    bool hideEditorForFocus = false;
    int32 currentColumn = -1;
    int32 currentRow = -1;
    int32 anchorRow = -1;
    int32 lastTrackedRow = -1;
    UColor colors[kColorCount];
};
