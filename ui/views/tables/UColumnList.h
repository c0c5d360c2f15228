// The columns of a table in their order, with the table's sort state. Columns are addressed three ways:
// by position (list order, hidden ones counted), by number (fixed when added, kept when moved) and by
// visible position (among the visible columns). Horizontal coordinates start at the left edge of the
// first visible column. Dependants hear code 1 when widths, visibility, order or sorting change; the
// transient flags tell them which.
#pragma once

#include "core/CmObject.h"
#include "core/containers/CmLinkedList.h"

#include <vector>

class CmBitSet;
class UColumn;

// What a double click on a column's border in the header asks for.
class UColumnWidthProvider
{
public:
    virtual int32 getOptimalWidth(int32 columnNumber) = 0;

protected:
    ~UColumnWidthProvider() {}
};

class UColumnList : public CmObject
{
    CM_CLASS(UColumnList, CmObject)
public:
    enum Flags : uint16 {
        kColumnsMovable = 0x0001,
        kColumnsInteractive = 0x0002,
        kColumnsTranslated = 0x0004,
        kColumnsSortable = 0x0008,
        kColumnsHideable = 0x0010,
        kColumnsSortReversed = 0x0020,
        kColumnsSortChanged = 0x0040,
        kColumnsSortToggled = 0x0080,
        kColumnsVisibilityChanged = 0x0100
    };
    // Options of addColumn.
    enum AddOptions : int32 {
        kAddNotMovable = 0x01,
        kAddFixedWidth = 0x02,
        kAddLiteralTitle = 0x04,
        kAddNotSortable = 0x08,
        kAddNotHideable = 0x10
    };
    // Room a fitted column leaves beside its title.
    enum { kTitleMargin = 11 };
    // The most columns a list holds (also of a stored list): with widths of at most UColumn::kMaxWidth,
    // every sum of widths stays far inside 32 bits.
    enum : int32 { kMaxColumns = 4096 };

    explicit UColumnList(uint16 listFlags);
    // Copies of the columns, the flags and the sorting column; no width provider.
    UColumnList(const UColumnList& other);
    // The same and the width provider.
    UColumnList& operator=(const UColumnList& other);
    // Tells its dependants that it goes (code 2) and leaves none registered at its address.
    ~UColumnList();
    static CmObject* create() { return new UColumnList(kColumnsMovable | kColumnsInteractive); }

    // A negative width with a title fits the title; a width still not positive adds nothing (null), nor
    // does a list that holds kMaxColumns already. Wider than UColumn::kMaxWidth gives that width.
    UColumn* addColumn(int32 width, const char* title, int32 minWidth = -1, int32 options = 0, const char* tip = nullptr);
    // Number 0 at position 0; the other numbers grow by one. Widths below 1 are refused.
    UColumn* prependColumn(int32 width, const char* title, int32 minWidth = -1, int32 options = 0,
                           const char* tip = nullptr);
    // Number position at the position (0..count); the numbers from there on grow by one.
    UColumn* insertColumn(int32 position, int32 width, const char* title, int32 minWidth = -1, int32 options = 0,
                          const char* tip = nullptr);
    // Appends a column as it is (number and flags kept); the list takes a reference of its own. False when
    // the list holds kMaxColumns already.
    bool appendColumn(UColumn* column);
    // Releases that column; other numbers stay.
    bool removeColumn(UColumn* column);
    // Removes the visible column there and closes the gap in the numbers.
    bool removeVisibleColumn(int32 visiblePosition);
    void removeAllColumns();

    int32 getColumnCount() const { return columns.getCount(); }
    UColumn* getColumn(int32 position) const;
    int32 countVisibleColumns() const;
    int32 getVisibleWidth() const;
    UColumn* findColumn(int32 number) const;
    UColumn* findColumnByName(const char* name) const;
    UColumn* getVisibleColumn(int32 visiblePosition) const;
    // The visible columns in their order, found in one walk: loops over the visible positions take them
    // from here, as asking for each position walks the columns before it.
    void collectVisibleColumns(std::vector<UColumn*>& out) const;
    int32 getVisibleColumnNumber(int32 visiblePosition) const;
    // -1 when hidden or absent.
    int32 getVisiblePosition(int32 number) const;
    // The extent at the column's place (a hidden one gets the extent it would have); false when absent.
    bool getColumnExtent(int32 number, int32& left, int32& right) const;
    // The visible columns in their order, each with the extent getColumnExtent gives its number, found in
    // one walk over the columns.
    struct VisibleExtent
    {
        int32 number;
        int32 left;
        int32 right;
    };
    void collectVisibleExtents(std::vector<VisibleExtent>& out) const;
    bool getPositionExtent(int32 position, int32& left, int32& right) const;
    // The first visible column whose right edge lies beyond x; -1 at or beyond the visible width.
    int32 getVisiblePositionAt(int32 x) const;
    int32 getColumnNumberAt(int32 x) const;

    // Refused below the minimum; wider than UColumn::kMaxWidth gives that width; signals also when
    // unchanged.
    bool setWidth(int32 number, int32 width);
    // A narrower column grows to the minimum and the list signals.
    bool setMinWidth(int32 number, int32 minWidth);
    // Only hideable columns hide; hiding the sorting column makes column 0 the sorting column.
    bool setColumnVisible(int32 number, bool visible);
    // False for an empty list; else the bits of the visible columns' numbers.
    bool getVisibleSet(CmBitSet& set) const;
    bool applyVisibleSet(const CmBitSet& set);
    // Positions; every column from one to the other must be movable.
    bool moveColumn(int32 from, int32 to);

    void setSortingColumn(int16 number) { sortingColumn = number; }
    int16 getSortingColumn() const { return sortingColumn; }
    void setSortReversed(bool reversed);
    void setWidthProvider(UColumnWidthProvider* provider) { widthProvider = provider; }
    UColumnWidthProvider* getWidthProvider() const { return widthProvider; }
    uint16 getFlags() const { return flags; }
    bool hasFlag(uint16 flag) const { return (flags & flag) != 0; }
    void setFlags(uint16 value) { flags = value; }

    // The columns in the object list "Columns", then "Flags" and "SortingCol". Restoring takes at most
    // kMaxColumns columns; flags and sorting column beyond their 16 bits are refused.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // The column container, int16 flags, int16 sorting column (the older form: one int32 of flags).
    bool save(FArchive& archive) override;
    // The stored count is trusted only as far as the bytes left can hold columns, and up to kMaxColumns.
    bool load(FArchive& archive) override;

    uint16 flags;
    int16 sortingColumn = 0;
    UColumnWidthProvider* widthProvider = nullptr;

private:
    // A column made by the adding rule (null for a width below 1 after fitting).
    UColumn* makeColumn(int32 width, const char* title, int32 minWidth, int32 options, const char* tip, bool fit);
    // Shows or hides one column; true when it changed.
    bool changeVisibility(UColumn* column, bool visible);
    // Signals code 1 with the transient flags set, then clears them.
    void signalWith(uint16 transient);

    CmLinkedList columns;
};
