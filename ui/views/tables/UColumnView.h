// The header row above a table: one cell per visible column of a column list with the column's title,
// and the sort marker on the sorting column. With the mouse the person drags a column's right border to
// resize it (a double click there asks the list's width provider), drags a cell to move its column, and
// clicks a cell to sort by its column (again to reverse). Hovering a cell shows the column's title and
// tip as tool tip. The header follows its owner's width (the table's client) and redraws when the list
// signals. Given a setup name, it applies the stored column setup at once and stores it when it goes.
#pragma once

#include "core/CmCString.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/views/layout/UView.h"

class UColumn;
class UColumnList;
class UDrawDevice;
class UDrawPort;
class UScheme;
class USprite;

class UColumnView : public UView
{
    CM_CLASS(UColumnView, UView)
public:
    // viewFlags: a mouse press is being handled (moves and leaves change nothing meanwhile).
    enum : int32 { kPressHandled = 0x1 };
    // Pixels on either side of a right border that grab it; the text inset; the extra width beside a
    // header of fewer than two visible columns.
    enum : int32 { kBorderSlop = 3, kTextInset = 5, kNarrowExtra = 30 };

    // No list, no owner, a default font.
    UColumnView();
    // The list and the owner (either may be null) are retained and observed; the font is the scheme's
    // "column" font.
    UColumnView(const URect& frame, UColumnList* columns, UView* owner);
    // Over the same list and owner, with the same font, setup name and flags.
    UColumnView(const UColumnView& other);
    // Stores the column setup, then lets go of the list and the owner.
    ~UColumnView();

    // Nothing for the current list; else observes and retains the new one, redrawing at once when attached.
    void setColumnList(UColumnList* list);
    UColumnList* getColumnList() const { return columns; }
    UView* getOwner() const { return owner; }
    void setFont(const UFont& newFont) { font = newFont; }
    const UFont& getFont() const { return font; }
    // Keeps the name and applies the column setup stored under it (an empty name stores nothing).
    void setSetupName(const char* name);
    const CmCString& getSetupName() const { return setupName; }
    // Invalidates the view and, unless drawing is deferred, has a visible header's window redraw at once.
    void redrawNow();
    bool canMoveColumns() const;
    bool canSortColumns() const;
    UColumn* getResizeColumn() const { return resizeColumn; }
    UColumn* getHotColumn() const { return hotColumn; }
    int32 getViewFlags() const { return viewFlags; }

    // The list redraws the header; the owner's size changes set the header's width.
    void update(CmObject* subject, int32 changeCode) override;
    int32 handleMessage(FMessage& message) override;
    void draw(const URect& updateRect) override;
    // Resizes, double-click fits, sorts or moves (each answers true).
    bool onMouseDown(const UPoint& where) override;
    // The resize and hot columns, the cursor over them and the tool tip of the hovered column.
    bool onMouseMove(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseLeave(const UPoint& where) override;

    // The dragged cell's picture: the title over the window background, framed in black.
    static void drawDraggedColumn(UDrawDevice* device, USprite* sprite);
    // A header cell and its text, in the scheme's look (a raised face; the text left-aligned with a
    // 5-pixel inset and centred vertically in the port's font).
    static void drawHeaderCell(UScheme& scheme, UDrawPort& port, const URect& rect, int32 state);
    static void drawHeaderText(UScheme& scheme, UDrawPort& port, const URect& rect, const char* text);

protected:
    // Follows the mouse while the resize column's border is dragged.
    void trackResize();
    // A click sorts by the hot column; a drag moves it.
    void trackMoveOrSort(const UPoint& where);
    // The list signals with the window's updates suspended, then the window redraws at once.
    void publishWidthChange();
    void sortBy(UColumn* column);

private:
    UColumnView& operator=(const UColumnView&) = delete;
    void observe(UColumnList* list, UView* ownerView);

    UView* owner = nullptr;
    UColumn* resizeColumn = nullptr;
    UColumn* hotColumn = nullptr;
    UColumnList* columns = nullptr;
    UFont font;
    CmCString setupName;
    int32 viewFlags = 0;
};
