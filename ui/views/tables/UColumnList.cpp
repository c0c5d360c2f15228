/*
 * Keeps a table's ordered columns with its sort column and flag word, and answers lookups by
 * walking the columns from the left and adding up the widths of the visible ones. Columns enter
 * through makeColumn, which turns list flags and add options into column flags, or through
 * appendColumn, which takes them as they are. Changes of width, visibility and order end in signal
 * code 1; adding, removing and the sort setters send none, so their callers have to notify.
 * Visibility changes go through changeVisibility and then signalWith, which holds the transient
 * flags only while the signal runs.
 */
#include "ui/views/tables/UColumnList.h"

#include "core/CmBitSet.h"
#include "core/CmClassRecord.h"
#include "core/FDependencies.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumn.h"

#include <cstring>
#include <unordered_map>

// Made by name through its own factory (no default constructor).
CmClassRecord UColumnList::classRecord("UColumnList", UColumnList::Inherited::staticRecord(), &UColumnList::create, uint16(sizeof(UColumnList)), 1);

namespace column_list {

// The fewest bytes a stored column takes: width, minimum, name length, number and flags.
const int64 kMinimumColumnBytes = 16;

} // namespace column_list

UColumnList::UColumnList(uint16 listFlags) : flags(listFlags) { columns.setOwnership(CmContainer::kOwnsElements); }

UColumnList::UColumnList(const UColumnList& other)
    : CmObject(other), flags(other.flags), sortingColumn(other.sortingColumn)
{
    columns.setOwnership(CmContainer::kOwnsElements);
    columns.addAll(other.columns);
}

UColumnList::~UColumnList()
{
    // The dependants hear this while the columns still exist, since the members are destroyed only
    // after this body.
    CmObject::signal(2);
    if (FDependencies* manager = FDependencies::instance()) {
        manager->cancelDeferred(this);
        manager->removeDependent(this, nullptr); // a later object at this address must not inherit them
    }
}

UColumnList& UColumnList::operator=(const UColumnList& other)
{
    // Assigning a list to itself would empty the columns before they could be copied.
    if (this == &other)
        return *this;
    columns.removeAll();
    columns.addAll(other.columns);
    flags = other.flags;
    sortingColumn = other.sortingColumn;
    widthProvider = other.widthProvider;
    return *this;
}

UColumn* UColumnList::getColumn(int32 position) const
{
    return position >= 0 && position < columns.getCount() ? static_cast<UColumn*>(columns.at(position)) : nullptr;
}

// Both adding paths come through here. The new column belongs to no list yet and has no position
// number; the caller sets the number and hands the column to the container.
UColumn* UColumnList::makeColumn(int32 width, const char* title, int32 minWidth, int32 options, const char* tip,
                                 bool fit)
{
    // Fitting needs a negative width and a title that is not empty. A width of 0 is never fitted
    // and is refused below.
    if (fit && width < 0 && title && *title) {
        // Before the start-up made the default scheme, the standard one measures.
        UScheme* scheme = UScheme::getDefault();
        const UScheme& measuring = scheme ? *scheme : UScheme::getStandard();
        width = UDrawPort::measureStringWidth(measuring.getFont(UScheme::kFontColumn), title) + kTitleMargin;
    }
    if (width <= 0 || getColumnCount() >= kMaxColumns)
        return nullptr;
    // A title is literal when the caller asks for it or when the list does not translate at all;
    // the constructor gets the opposite as its translate argument.
    const bool literal = (options & kAddLiteralTitle) || !hasFlag(kColumnsTranslated);
    auto column = new UColumn(width, title, minWidth, !literal, tip);
    column->flags = uint32(UColumn::kColumnVisible) | (literal ? uint32(UColumn::kColumnLiteralTitle) : 0u);
    // A list flag grants the ability to new columns and an add option takes it away from one of
    // them. Flags set on the list later do not reach columns made before.
    if (hasFlag(kColumnsMovable) && !(options & kAddNotMovable))
        column->flags |= UColumn::kColumnMovable;
    if (hasFlag(kColumnsSortable) && !(options & kAddNotSortable))
        column->flags |= UColumn::kColumnSortable;
    if (hasFlag(kColumnsHideable) && !(options & kAddNotHideable))
        column->flags |= UColumn::kColumnHideable;
    if (options & kAddFixedWidth)
        column->flags |= UColumn::kColumnFixedWidth;
    return column;
}

UColumn* UColumnList::addColumn(int32 width, const char* title, int32 minWidth, int32 options, const char* tip)
{
    UColumn* column = makeColumn(width, title, minWidth, options, tip, true);
    if (!column)
        return nullptr;
    // The number is the count before the append, so a list filled only this way has equal numbers
    // and positions until a column is moved.
    column->number = getColumnCount();
    columns.append(column);
    return column;
}

UColumn* UColumnList::prependColumn(int32 width, const char* title, int32 minWidth, int32 options, const char* tip)
{
    return insertColumn(0, width, title, minWidth, options, tip);
}

UColumn* UColumnList::insertColumn(int32 position, int32 width, const char* title, int32 minWidth, int32 options,
                                   const char* tip)
{
    if (position < 0 || position > getColumnCount() || width < 1)
        return nullptr;
    // The column is made before any number changes, so a refusal leaves the list as it was.
    UColumn* column = makeColumn(width, title, minWidth, options, tip, false);
    if (!column)
        return nullptr;
    // This runs before the insertion, so the new column is not counted up itself. Inserting at 1
    // into numbers 0, 1, 2 gives 0, 2, 3 and then 0, 1, 2, 3.
    for (int32 i = position; i < getColumnCount(); ++i)
        ++getColumn(i)->number;
    column->number = position;
    columns.insertAt(position, column);
    return column;
}

bool UColumnList::appendColumn(UColumn* column)
{
    if (!column || getColumnCount() >= kMaxColumns)
        return false;
    // The container gives up one reference when the column leaves it. The caller keeps its own,
    // which lets UColumnSetup empty the list and append the same columns again.
    column->incRef();
    columns.append(column);
    return true;
}

bool UColumnList::removeColumn(UColumn* column)
{
    return column && columns.indexOf(column) >= 0 && columns.removeObject(column);
}

bool UColumnList::removeVisibleColumn(int32 visiblePosition)
{
    UColumn* column = getVisibleColumn(visiblePosition);
    if (!column)
        return false;
    // The numbers are closed up while the column still exists, because the removal below may free
    // it and its number is compared in each round.
    for (int32 i = 0; i < getColumnCount(); ++i)
        if (getColumn(i)->number > column->number)
            --getColumn(i)->number;
    return columns.removeObject(column);
}

// Flags, sorting column and width provider stay as they are, and no signal is sent.
void UColumnList::removeAllColumns() { columns.removeAll(); }

int32 UColumnList::countVisibleColumns() const
{
    int32 n = 0;
    for (int32 i = 0; i < getColumnCount(); ++i)
        n += getColumn(i)->isVisible() ? 1 : 0;
    return n;
}

int32 UColumnList::getVisibleWidth() const
{
    int32 width = 0;
    for (int32 i = 0; i < getColumnCount(); ++i)
        if (getColumn(i)->isVisible())
            width += getColumn(i)->width;
    return width;
}

UColumn* UColumnList::findColumn(int32 number) const
{
    for (int32 i = 0; i < getColumnCount(); ++i)
        if (getColumn(i)->number == number)
            return getColumn(i);
    return nullptr;
}

// A null name counts as the empty one and finds the first column whose name is empty.
UColumn* UColumnList::findColumnByName(const char* name) const
{
    for (int32 i = 0; i < getColumnCount(); ++i)
        if (getColumn(i)->getName().compare(name ? name : "") == 0)
            return getColumn(i);
    return nullptr;
}

UColumn* UColumnList::getVisibleColumn(int32 visiblePosition) const
{
    if (visiblePosition < 0)
        return nullptr;
    for (int32 i = 0; i < getColumnCount(); ++i)
        if (getColumn(i)->isVisible() && visiblePosition-- == 0)
            return getColumn(i);
    return nullptr;
}

void UColumnList::collectVisibleColumns(std::vector<UColumn*>& out) const
{
    out.clear();
    for (int32 i = 0; i < getColumnCount(); ++i)
        if (getColumn(i)->isVisible())
            out.push_back(getColumn(i));
}

int32 UColumnList::getVisibleColumnNumber(int32 visiblePosition) const
{
    UColumn* column = getVisibleColumn(visiblePosition);
    return column ? column->number : -1;
}

int32 UColumnList::getVisiblePosition(int32 number) const
{
    int32 visible = 0;
    for (int32 i = 0; i < getColumnCount(); ++i) {
        UColumn* column = getColumn(i);
        // A hidden column has no visible position, so it gives -1 although it was found.
        if (column->number == number)
            return column->isVisible() ? visible : -1;
        if (column->isVisible())
            ++visible;
    }
    return -1;
}

bool UColumnList::getPositionExtent(int32 position, int32& left, int32& right) const
{
    if (position < 0 || position >= getColumnCount())
        return false;
    int32 edge = 0;
    // Only visible columns before the position move the edge. With widths 100, 50 (hidden) and 80,
    // position 1 gives 100 to 150 and position 2 gives 100 to 180.
    for (int32 i = 0; i < position; ++i)
        if (getColumn(i)->isVisible())
            edge += getColumn(i)->width;
    left = edge;
    right = edge + getColumn(position)->width;
    return true;
}

bool UColumnList::getColumnExtent(int32 number, int32& left, int32& right) const
{
    for (int32 i = 0; i < getColumnCount(); ++i)
        if (getColumn(i)->number == number)
            return getPositionExtent(i, left, right);
    return false;
}

void UColumnList::collectVisibleExtents(std::vector<VisibleExtent>& out) const
{
    out.clear();
    // The extent of a number is that of its first column, hidden or not.
    std::unordered_map<int32, std::pair<int32, int32>> firstOfNumber;
    std::vector<UColumn*> visible;
    int32 edge = 0;
    for (int32 i = 0; i < getColumnCount(); ++i) {
        UColumn* column = getColumn(i);
        // The edge is taken before this column's width is added, and emplace keeps the first entry
        // of a repeated number, which matches the first hit getColumnExtent stops at.
        firstOfNumber.emplace(column->number, std::make_pair(edge, edge + column->width));
        if (column->isVisible()) {
            visible.push_back(column);
            edge += column->width;
        }
    }
    for (UColumn* column : visible) {
        const std::pair<int32, int32>& extent = firstOfNumber[column->number];
        out.push_back({column->number, extent.first, extent.second});
    }
}

int32 UColumnList::getVisiblePositionAt(int32 x) const
{
    int32 right = 0;
    int32 visible = 0;
    for (int32 i = 0; i < getColumnCount(); ++i) {
        UColumn* column = getColumn(i);
        if (!column->isVisible())
            continue;
        right += column->width;
        // The right edge belongs to the next column. With widths 100 and 50, x 99 gives 0, x 100
        // gives 1 and x 150 gives -1; an x left of 0 gives the first visible column.
        if (right > x)
            return visible;
        ++visible;
    }
    return -1;
}

// An x beyond the last column passes through as -1, since getVisibleColumn returns null for
// negative positions.
int32 UColumnList::getColumnNumberAt(int32 x) const { return getVisibleColumnNumber(getVisiblePositionAt(x)); }

bool UColumnList::setWidth(int32 number, int32 width)
{
    UColumn* column = findColumn(number);
    // A width below the minimum is refused, not raised to it; callers that want it raised do so
    // first, as the header's resize drag does.
    if (!column || width < column->minWidth)
        return false;
    column->width = UColumn::fitWidth(width);
    signal(1);
    return true;
}

bool UColumnList::setMinWidth(int32 number, int32 minWidth)
{
    UColumn* column = findColumn(number);
    if (!column)
        return false;
    column->minWidth = UColumn::fitWidth(minWidth);
    // The comparison below has to use the minimum as stored, which fitWidth may have changed.
    minWidth = column->minWidth;
    if (column->width < minWidth) {
        column->width = minWidth;
        signal(1);
    }
    return true;
}

// Dependants can read the reason from the flags only while the signal runs. The clearing covers
// all three transient flags, so it also drops the kColumnsSortChanged that changeVisibility may
// have raised.
void UColumnList::signalWith(uint16 transient)
{
    flags |= transient;
    signal(1);
    flags &= uint16(~(kColumnsSortChanged | kColumnsSortToggled | kColumnsVisibilityChanged));
}

bool UColumnList::changeVisibility(UColumn* column, bool visible)
{
    // A column that cannot be hidden is always wanted visible: a request to hide it changes
    // nothing while it shows, and brings it back if it was hidden.
    const bool wanted = column->hasFlag(UColumn::kColumnHideable) ? visible : true;
    if (column->isVisible() == wanted)
        return false;
    column->setFlag(UColumn::kColumnVisible, wanted);
    // The table must not stay sorted by a column that is out of sight. The flag raised here waits
    // for the caller's signalWith, so a caller has to signal after a change.
    if (!wanted && column->number == sortingColumn) {
        flags |= kColumnsSortChanged;
        sortingColumn = 0;
    }
    return true;
}

bool UColumnList::setColumnVisible(int32 number, bool visible)
{
    UColumn* column = findColumn(number);
    if (!column || !changeVisibility(column, visible))
        return false;
    signalWith(kColumnsVisibilityChanged);
    return true;
}

bool UColumnList::getVisibleSet(CmBitSet& set) const
{
    if (getColumnCount() == 0)
        return false;
    // Bits stand for column numbers, not positions, so a set still fits after columns were moved.
    set.setBitCount(getColumnCount());
    set.clearAll();
    for (int32 i = 0; i < getColumnCount(); ++i)
        if (getColumn(i)->isVisible())
            set.setBit(getColumn(i)->number);
    return true;
}

bool UColumnList::applyVisibleSet(const CmBitSet& set)
{
    bool changed = false;
    for (int32 i = 0; i < getColumnCount(); ++i) {
        UColumn* column = getColumn(i);
        // The call stands left of the or, so it runs for each column; the other way round, the
        // first change would skip the rest. Dependants get one signal for the whole set.
        changed = changeVisibility(column, set.isSet(column->number)) || changed;
    }
    if (changed)
        signalWith(kColumnsVisibilityChanged);
    flags &= uint16(~kColumnsSortChanged);
    return true;
}

bool UColumnList::moveColumn(int32 from, int32 to)
{
    UColumn* column = getColumn(from);
    if (from == to || !column || !column->hasFlag(UColumn::kColumnMovable) || getColumnCount() < 2)
        return false;
    if (to < 0 || to >= getColumnCount())
        return false;
    // Columns in between shift by one place, so they must be movable too. A move from 1 to 3
    // checks 1, 2 and 3.
    for (int32 i = from < to ? from : to; i <= (from < to ? to : from); ++i)
        if (!getColumn(i)->hasFlag(UColumn::kColumnMovable))
            return false;
    // While the container only refers to its elements, taking the column out does not release it.
    // Ownership has to be back before anything else removes columns.
    columns.setOwnership(CmContainer::kReferOnly);
    columns.removeObject(column);
    // The target is the position after the removal. Moving B in A B C D from 1 to 3 leaves A C D,
    // and inserting at 3 gives A C D B. The numbers do not change.
    columns.insertAt(to, column);
    columns.setOwnership(CmContainer::kOwnsElements);
    signal(1);
    return true;
}

void UColumnList::setSortReversed(bool reversed)
{
    flags = reversed ? uint16(flags | kColumnsSortReversed) : uint16(flags & ~kColumnsSortReversed);
}

//------------------------------------------------------------------------------------------------------------
// Persistence
//------------------------------------------------------------------------------------------------------------

bool UColumnList::storeAttributes(FAttributes& attributes)
{
    for (int32 i = 0; i < getColumnCount(); ++i)
        attributes.addToObjectList("Columns", getColumn(i), false);
    // The flags are written as a signed 16-bit value because restoring reads them with getInt16;
    // 0x8001 would be stored as -32767 and come back as 0x8001.
    attributes.setInt("Flags", int64(int16(flags)));
    attributes.setInt("SortingCol", sortingColumn);
    return true;
}

bool UColumnList::restoreAttributes(FAttributes& attributes)
{
    removeAllColumns();
    attributes.addListObjectsTo(columns, "Columns", "UColumn", kMaxColumns);
    int16 stored = 0;
    if (attributes.getInt16("Flags", stored))
        flags = uint16(stored);
    // Without a usable stored value the list sorts by column 0, not by the column it had before;
    // the flags, in contrast, keep their old value.
    sortingColumn = 0;
    attributes.getInt16("SortingCol", sortingColumn);
    return true;
}

bool UColumnList::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !columns.save(archive))
        return false;
    // load reads in this same order: columns, flags, sorting column.
    stream->writeInt16(int16(flags));
    stream->writeInt16(sortingColumn);
    return archive.getStatus() == kArchiveOk;
}

bool UColumnList::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    const int32 listTag = archive.getClassTag("UColumnList");
    removeAllColumns();
    // The container's form, each count checked against what the stream can still hold.
    int16 mode = 0;
    int32 count = 0;
    if (!stream->readInt16(&mode) || !stream->readInt32(&count))
        return false;
    const int64 left = stream->getRemaining();
    // A negative remainder means the stream cannot tell, and then only kMaxColumns limits the
    // count. With 160 bytes left, at most 10 columns are accepted.
    if (count < 0 || count > kMaxColumns || (left >= 0 && count > left / column_list::kMinimumColumnBytes)) {
        archive.setStatus(kArchiveReadFailed);
        return false;
    }
    for (int32 i = 0; i < count; ++i) {
        CmObject* element = archive.readObjectData("UColumn", true);
        // The columns read so far stay in the list, so after a failure the caller may find it
        // partly filled.
        if (!element)
            return false;
        // An appended element passes its reference to the list. One of another type, or one the
        // container does not take, is released here and the reading goes on.
        if (!element->isTypeOf("UColumn") || !columns.append(element))
            element->decRef();
    }
    if (listTag == 0) {
        int32 older = 0;
        stream->readInt32(&older);
        // Only the low 16 bits of the older form are flags here, and it stores no sorting column.
        flags = uint16(older & 0xFFFF);
    } else {
        int16 stored = 0;
        stream->readInt16(&stored);
        flags = uint16(stored);
        stream->readInt16(&sortingColumn);
    }
    // Columns added after loading get translated titles unless kAddLiteralTitle is given, whatever
    // the stored flags said.
    flags |= kColumnsTranslated;
    return archive.getStatus() == kArchiveOk;
}
