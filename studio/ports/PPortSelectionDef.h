// The port selection popup: the entries of a port value's menu as a popup list with two columns, the
// port name (the current one checked and bold) and what each port is already connected to. Choosing an
// entry sets the value as a user edit, so that its target makes the connection. Main thread only.
#pragma once

#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/tables/UMatrixDef.h"

class CmCString;
class PPort;
class PPortValue;
class UColumnList;
class UMenuItem;
class UScheme;

class PPortSelectionDef : public UMatrixDef
{
    CM_CLASS_UNREGISTERED(PPortSelectionDef, UMatrixDef)
public:
    enum Column : int32 { kName, kConnections };
    // The popup table: type-ahead and a field frame; a vertical scroll bar when it scrolls.
    enum : uint64 { kPopupStyle = 0x8000010, kScrollingPopupStyle = 0x8000012 };
    // At most this many rows are brought above the screen bottom before the popup scrolls.
    enum : int32 { kRowsKeptVisible = 12 };

    // The value outlives the popup.
    explicit PPortSelectionDef(PPortValue* value) : value(value) {}
    PPortSelectionDef(const PPortSelectionDef& other) : UMatrixDef(other), value(other.value) {}
    ~PPortSelectionDef() {}

    // The view learns the number of menu entries as its row count.
    void setView(UMatrixView* newView) override;
    // False for a row without menu entry.
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    // The row's entry exists and is no separator.
    bool isSelectableRow(int32 row) const;

    // The menu entry of the row (its leaf number); null outside.
    UMenuItem* getItem(int32 row) const;
    // The registered port the row's entry names; null for separators and "Not Connected".
    PPort* getPort(int32 row) const;
    PPortValue* getValue() const { return value; }

    // "[ A ] [ B ] " for the port's first two connections, "..." after them when there are more; empty
    // without any.
    static void getConnectionText(const PPort* port, CmCString& out);
    // The name column as wide as the widest title in the bold list font with the check square, and a
    // second column for the widest connection text when any port has connections; the caller's reference.
    static UColumnList* createSelectionColumns(PPortValue* value);

    // Where the popup of that many entries opens and how large it is: moved up when it would reach below
    // the screen bottom, and scrolling when it still does not fit.
    struct Placement
    {
        UPoint where;
        URect frame;
        bool scrolls = false;
    };
    static Placement place(int32 entryCount, int32 width, const UPoint& where, int32 screenBottom,
                           const UScheme& scheme);
    // The row the popup starts at: the value's current port, else the first port without connection,
    // else the first row.
    static int32 findStartRow(PPortValue* value);
    // Builds the value's entries and shows them at the screen point; a chosen port becomes the value as a
    // user edit. True when an entry was chosen; the menu is emptied again.
    static bool popup(PPortValue* value, const UPoint& where);

private:
    PPortValue* value;
};
