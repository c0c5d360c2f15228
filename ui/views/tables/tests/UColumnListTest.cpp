// Columns and column lists: numbers that stay when columns move, visibility with the sort rule, the
// geometry of visible columns, widths and minimums, and both stored forms.
#include "core/CmBitSet.h"
#include "core/CmRef.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FBinaryArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace columntest {

// Counts the code-1 signals and the transient flags each one carried.
class ListWatcher : public CmObject
{
    CM_CLASS_UNREGISTERED(ListWatcher, CmObject)
public:
    // The flags are taken during the signal, because those that say what changed are gone from the
    // list once the call that sent it returns. Other codes are passed over.
    void update(CmObject* subject, int32 code) override
    {
        if (code == 1)
            seen.push_back(static_cast<UColumnList*>(subject)->getFlags());
    }
    std::vector<uint16> seen;
};

std::vector<int32> numbers(const UColumnList& list)
{
    std::vector<int32> out;
    for (int32 i = 0; i < list.getColumnCount(); ++i)
        out.push_back(list.getColumn(i)->number);
    return out;
}

// Columns of the given widths, numbered 0.. in order.
CmRef<UColumnList> listOf(std::vector<int32> widths, uint16 flags = UColumnList::kColumnsMovable)
{
    auto list = CmRef<UColumnList>::adopt(new UColumnList(flags));
    for (int32 w : widths)
        list->addColumn(w, "c");
    return list;
}

} // namespace columntest

using namespace columntest;

TEST(UColumnList, EmptyListAnswersNothing)
{
    UColumnList list(3);
    EXPECT_EQ(list.countVisibleColumns(), 0);
    EXPECT_EQ(list.getVisibleWidth(), 0);
    // In an empty list even a negative place gives -1; with columns present it counts as the first
    // column, see GeometryCountsOnlyVisibleColumns.
    for (int32 x : {-5, 0, 10})
        EXPECT_EQ(list.getVisiblePositionAt(x), -1);
    CmBitSet set(4);
    // Bit 2 is set beforehand to show that a refused call leaves the caller's set as it was.
    set.setBit(2);
    EXPECT_FALSE(list.getVisibleSet(set));
    EXPECT_TRUE(set.isSet(2));
    EXPECT_FALSE(list.moveColumn(0, 1));
    EXPECT_EQ(list.findColumn(0), nullptr);
    EXPECT_EQ(list.getVisibleColumnNumber(0), -1);
}

TEST(UColumnList, AddingNumbersByPositionAndFitsTitles)
{
    UColumnList list(UColumnList::kColumnsMovable | UColumnList::kColumnsSortable | UColumnList::kColumnsHideable);
    // A width of -1 asks for one that fits the title: the text's width in the column font plus 11,
    // which becomes the minimum too. With no title there is nothing to measure, so the same call
    // answers null further down.
    UColumn* fitted = list.addColumn(-1, "Name");
    ASSERT_NE(fitted, nullptr);
    UScheme probe;
    probe.initFonts();
    const UScheme* scheme = UScheme::getDefault() ? UScheme::getDefault() : &probe;
    EXPECT_EQ(fitted->width, UDrawPort::measureStringWidth(scheme->getFont(UScheme::kFontColumn), "Name") + 11);
    EXPECT_EQ(fitted->minWidth, fitted->width);
    EXPECT_EQ(list.addColumn(-1, nullptr), nullptr);
    EXPECT_EQ(list.addColumn(0, "Zero"), nullptr);
    struct Case
    {
        int32 options;
        uint32 flags;
    } cases[] = {
        {0, UColumn::kColumnVisible | UColumn::kColumnMovable | UColumn::kColumnSortable | UColumn::kColumnHideable |
                UColumn::kColumnLiteralTitle},
        {UColumnList::kAddNotMovable | UColumnList::kAddFixedWidth,
         UColumn::kColumnVisible | UColumn::kColumnSortable | UColumn::kColumnHideable | UColumn::kColumnFixedWidth |
             UColumn::kColumnLiteralTitle},
        {UColumnList::kAddNotSortable | UColumnList::kAddNotHideable,
         UColumn::kColumnVisible | UColumn::kColumnMovable | UColumn::kColumnLiteralTitle},
    };
    // The options take away from what the list's own flags grant, except that fixed width is added
    // as a flag. The refused columns used up no number, so the three cases get 1, 2 and 3 after
    // the fitted column's 0.
    for (const Case& c : cases) {
        UColumn* column = list.addColumn(40, "Title", 20, c.options, "tip");
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->flags, c.flags) << c.options;
        EXPECT_EQ(column->number, list.getColumnCount() - 1);
        EXPECT_EQ(column->minWidth, 20);
        EXPECT_EQ(std::string(column->getTitle().text()), "Title");
        EXPECT_EQ(std::string(column->getTip().text()), "tip");
    }
    // A translating list's columns are not literal.
    UColumnList translated(UColumnList::kColumnsTranslated);
    EXPECT_FALSE(translated.addColumn(10, "Key")->hasFlag(UColumn::kColumnLiteralTitle));
    EXPECT_TRUE(translated.addColumn(10, "Key", -1, UColumnList::kAddLiteralTitle)->hasFlag(UColumn::kColumnLiteralTitle));
}

TEST(UColumnList, PrependInsertAndRemoveKeepNumbersConsistent)
{
    auto list = listOf({10, 20, 30});
    ASSERT_NE(list->prependColumn(5, "p"), nullptr);
    // The columns are numbered again after a prepend: the one 10 wide was number 0 and is now 1.
    EXPECT_EQ(numbers(*list), (std::vector<int32>{0, 1, 2, 3}));
    EXPECT_EQ(list->getColumn(1)->width, 10);
    EXPECT_EQ(list->prependColumn(0, "refused"), nullptr);
    ASSERT_NE(list->insertColumn(2, 7, "i"), nullptr);
    EXPECT_EQ(numbers(*list), (std::vector<int32>{0, 1, 2, 3, 4}));
    EXPECT_EQ(list->getColumn(2)->width, 7);
    // Five columns are in the list now, so index 6 lies beyond the end while 5, the count, still
    // appends.
    EXPECT_EQ(list->insertColumn(6, 7, "beyond"), nullptr);
    ASSERT_NE(list->insertColumn(5, 8, "end"), nullptr);
    EXPECT_EQ(list->getColumn(5)->number, 5);
    // Removing by object leaves the numbers; removing a visible position closes the gap.
    EXPECT_TRUE(list->removeColumn(list->getColumn(0)));
    EXPECT_EQ(numbers(*list), (std::vector<int32>{1, 2, 3, 4, 5}));
    // Position 1 holds number 2. It goes, and 3, 4, 5 become 2, 3, 4; number 1 stays, so numbers
    // need not begin at 0.
    EXPECT_TRUE(list->removeVisibleColumn(1));
    EXPECT_EQ(numbers(*list), (std::vector<int32>{1, 2, 3, 4}));
    EXPECT_FALSE(list->removeVisibleColumn(9));
}

TEST(UColumnList, GeometryCountsOnlyVisibleColumns)
{
    auto list = listOf({10, 20, 30}, UColumnList::kColumnsHideable | UColumnList::kColumnsMovable);
    ASSERT_TRUE(list->setColumnVisible(1, false));
    EXPECT_EQ(list->getVisibleWidth(), 40);
    EXPECT_EQ(list->countVisibleColumns(), 2);
    struct Case
    {
        int32 x, visiblePosition, number;
    } cases[] = {{-4, 0, 0}, {0, 0, 0}, {9, 0, 0}, {10, 1, 2}, {39, 1, 2}, {40, -1, -1}};
    // A right edge belongs to the next column: 9 is still column 0, 10 is already column 2, which
    // is visible position 1 as the hidden column takes no room. 40 is past the last edge, and a
    // negative place counts as the first column.
    for (const Case& c : cases) {
        EXPECT_EQ(list->getVisiblePositionAt(c.x), c.visiblePosition) << c.x;
        EXPECT_EQ(list->getColumnNumberAt(c.x), c.number) << c.x;
    }
    int32 left = -1, right = -1;
    EXPECT_TRUE(list->getColumnExtent(1, left, right)); // hidden: where it would be
    EXPECT_EQ(left, 10);
    EXPECT_EQ(right, 30);
    // Column 2 begins at 10, the same as the hidden column before it, since that one adds no
    // width: 10 + 30 = 40.
    EXPECT_TRUE(list->getColumnExtent(2, left, right));
    EXPECT_EQ(left, 10);
    EXPECT_EQ(right, 40);
    EXPECT_FALSE(list->getColumnExtent(7, left, right));
    EXPECT_EQ(list->getVisiblePosition(1), -1);
    EXPECT_EQ(list->getVisiblePosition(2), 1);
    EXPECT_EQ(list->getVisibleColumnNumber(1), 2);
}

TEST(UColumnList, VisibilityFollowsHideableAndMovesTheSortingColumn)
{
    auto list = listOf({10, 20, 30}, UColumnList::kColumnsHideable);
    // The list's flag made every column hideable; column 0 gives that up so that the list must
    // refuse to hide it.
    list->getColumn(0)->setFlag(UColumn::kColumnHideable, false);
    ListWatcher watcher;
    list->addDependent(&watcher);
    EXPECT_FALSE(list->setColumnVisible(0, false)); // not hideable: stays
    EXPECT_TRUE(list->findColumn(0)->isVisible());
    list->setSortingColumn(2);
    // Hiding the column sorted by hands the sort to column 0. Both changes go out in one signal,
    // so its flags carry the two bits; the refused call and the choice of a sorting column before
    // it sent none.
    EXPECT_TRUE(list->setColumnVisible(2, false));
    EXPECT_EQ(list->getSortingColumn(), 0);
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_TRUE(watcher.seen[0] & UColumnList::kColumnsSortChanged);
    EXPECT_TRUE(watcher.seen[0] & UColumnList::kColumnsVisibilityChanged);
    EXPECT_FALSE(list->hasFlag(UColumnList::kColumnsSortChanged | UColumnList::kColumnsVisibilityChanged));
    EXPECT_FALSE(list->setColumnVisible(2, false));

    CmBitSet set;
    ASSERT_TRUE(list->getVisibleSet(set));
    EXPECT_EQ(set.getBitCount(), 3);
    EXPECT_TRUE(set.isSet(0) && set.isSet(1) && !set.isSet(2));
    CmBitSet none(3); // hides what may hide, shows the rest
    // Column 1 is the only one to change: column 0 may not hide and column 2 is hidden already.
    // The one signal makes the count 2.
    EXPECT_TRUE(list->applyVisibleSet(none));
    EXPECT_TRUE(list->findColumn(0)->isVisible());
    EXPECT_FALSE(list->findColumn(1)->isVisible());
    EXPECT_EQ(watcher.seen.size(), 2u);
    EXPECT_TRUE(list->applyVisibleSet(none)); // nothing changes: no signal
    EXPECT_EQ(watcher.seen.size(), 2u);
    // The watcher is declared after the list and so ends before it; it must be off the list by
    // then.
    list->removeDependent(&watcher);
}

TEST(UColumnList, MovingKeepsNumbersAndNeedsMovableColumnsAllTheWay)
{
    struct Case
    {
        int32 from, to;
        int32 fixedAt; // position of a column that cannot move, -1 none
        bool moved;
        std::vector<int32> order;
    } cases[] = {
        {0, 2, -1, true, {1, 2, 0}},
        {2, 0, -1, true, {2, 0, 1}},
        {0, 2, 1, false, {0, 1, 2}},
        {1, 1, -1, false, {0, 1, 2}},
        {0, 3, -1, false, {0, 1, 2}},
        {5, 0, -1, false, {0, 1, 2}},
    };
    // The columns between the two places have to be movable as well: 0 to 2 fails with a fixed
    // column at position 1, though neither end is fixed. Staying in place and positions outside 0
    // to 2 count as no move.
    for (const Case& c : cases) {
        auto list = listOf({10, 20, 30});
        if (c.fixedAt >= 0)
            list->getColumn(c.fixedAt)->setFlag(UColumn::kColumnMovable, false);
        EXPECT_EQ(list->moveColumn(c.from, c.to), c.moved) << c.from << "->" << c.to;
        EXPECT_EQ(numbers(*list), c.order) << c.from << "->" << c.to;
        EXPECT_EQ(list->findColumn(0)->width, 10); // the number names the same column
        EXPECT_EQ(list->getColumnCount(), 3);
    }
}

TEST(UColumnList, WidthsRespectTheMinimum)
{
    auto list = listOf({60});
    ListWatcher watcher;
    list->addDependent(&watcher);
    // The width follows a raised minimum, 60 to 80, in one signal. Later 70 is refused without a
    // signal, and setting 90 twice signals twice, which makes 3.
    EXPECT_TRUE(list->setMinWidth(0, 80));
    EXPECT_EQ(list->findColumn(0)->width, 80);
    EXPECT_EQ(watcher.seen.size(), 1u);
    EXPECT_FALSE(list->setWidth(0, 70));
    EXPECT_TRUE(list->setWidth(0, 90));
    EXPECT_TRUE(list->setWidth(0, 90)); // signals again
    EXPECT_EQ(watcher.seen.size(), 3u);
    EXPECT_FALSE(list->setWidth(4, 90));
    EXPECT_FALSE(list->setMinWidth(4, 90));
    list->removeDependent(&watcher);
}

TEST(UColumnList, AttributesRoundTripAndDefaults)
{
    auto list = listOf({10, 20, 30}, UColumnList::kColumnsMovable | UColumnList::kColumnsSortable);
    list->moveColumn(0, 2);
    list->setSortingColumn(2);
    // Position 1 holds column 2 after the move, the one sorted by. The flag is set on the column
    // itself, past the list's rule, so the sort stays on the hidden column and must come back that
    // way.
    list->getColumn(1)->setFlag(UColumn::kColumnVisible, false);
    FAttributes stored;
    ASSERT_TRUE(list->storeAttributes(stored));
    UColumnList back(0);
    // The old column and the flags 0 must give way: restoring replaces what the list held.
    back.addColumn(5, "old");
    ASSERT_TRUE(back.restoreAttributes(stored));
    EXPECT_EQ(numbers(back), (std::vector<int32>{1, 2, 0}));
    EXPECT_EQ(back.getSortingColumn(), 2);
    EXPECT_EQ(back.getFlags(), list->getFlags());
    for (int32 i = 0; i < 3; ++i) {
        EXPECT_EQ(back.getColumn(i)->width, list->getColumn(i)->width);
        EXPECT_EQ(back.getColumn(i)->flags, list->getColumn(i)->flags);
    }
    // A column without width or minimum takes 100 and 50.
    FAttributes bare;
    bare.setString("Name", CmCString("Bare"), true);
    UColumn column(7, "x", 3, false, nullptr);
    column.restoreAttributes(bare);
    EXPECT_EQ(column.width, 100);
    EXPECT_EQ(column.minWidth, 50);
    EXPECT_EQ(std::string(column.getTitle().text()), "Bare");
}

TEST(UColumnList, BinaryRoundTripSetsTranslated)
{
    auto list = listOf({10, 20, 30});
    list->moveColumn(2, 0);
    list->setSortingColumn(1);
    auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
    {
        FBinaryArchive writer(stream, true);
        ASSERT_TRUE(writer.writeObject(list));
    }
    stream->rewind();
    FBinaryArchive reader(stream, false);
    auto back = CmRef<UColumnList>::adopt(static_cast<UColumnList*>(reader.readObject("UColumnList")));
    ASSERT_TRUE(back);
    EXPECT_EQ(numbers(*back), (std::vector<int32>{2, 0, 1}));
    EXPECT_EQ(back->getColumn(0)->width, 30);
    EXPECT_EQ(back->getSortingColumn(), 1);
    // The list was saved without this flag; reading the binary form sets it, which restoring from
    // attributes does not do.
    EXPECT_TRUE(back->hasFlag(UColumnList::kColumnsTranslated));
    EXPECT_TRUE(back->hasFlag(UColumnList::kColumnsMovable));
}

TEST(UColumnList, AWidthOutsideWhatTheReaderTakesFailsTheSave)
{
    struct Case
    {
        const char* what;
        int32 width;
        int32 minWidth;
        bool fits;
    } cases[] = {
        {"widths at the ends of the field", UColumn::kMaxWidth, 0, true},
        {"a width beyond the field", UColumn::kMaxWidth + 1, 0, false},
        {"a negative minimum", 10, -1, false},
    };
    for (const Case& c : cases) {
        auto list = listOf({10, 20});
        list->getColumn(1)->width = c.width;
        list->getColumn(1)->minWidth = c.minWidth;
        auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
        {
            FBinaryArchive writer(stream, true);
            // A number the reader would turn down fails already at the save, with a status of its
            // own, and not at a later load.
            EXPECT_EQ(writer.writeObject(list), c.fits) << c.what;
            EXPECT_EQ(writer.getStatus(), c.fits ? int32(kArchiveOk) : int32(kArchiveUnreadable)) << c.what;
        }
        if (!c.fits)
            continue;
        stream->rewind();
        FBinaryArchive reader(stream, false);
        auto back = CmRef<UColumnList>::adopt(static_cast<UColumnList*>(reader.readObject("UColumnList")));
        ASSERT_TRUE(back) << c.what;
        EXPECT_EQ(back->getColumn(1)->width, c.width) << c.what;
        EXPECT_EQ(back->getColumn(1)->minWidth, c.minWidth) << c.what;
    }
}

namespace columntest {

// An archive over a stream whose object reads the test counts.
class CountingArchive : public FArchive
{
public:
    explicit CountingArchive(FStream* stream) : FArchive(stream, false) {}
    bool writeObjectData(CmObject*, bool) override { return false; }
    CmObject* readObjectData(const char*, bool) override
    {
        // Counting is all it does: the null answer makes a load that gets here fail too, so the
        // count is what tells a refused number of columns from one that was tried.
        ++reads;
        return nullptr;
    }
    bool writeClassHeader(const CmClassRecord*) override { return false; }
    const CmClassRecord* readClassHeader() override { return nullptr; }
    int reads = 0;
};

} // namespace columntest

TEST(UColumnList, StoredCountsBeyondTheBytesLeftAreRefused)
{
    struct Case
    {
        int32 count;
        int32 trailing; // bytes after the count
        bool tried;     // the loader went on to read columns
    } cases[] = {
        {3, 40, false}, // three columns cannot fit in 40 bytes
        {-1, 40, false},
        {0x7FFFFFFF, 64, false},
        {2, 40, true},
    };
    // Over the same 40 bytes 2 columns are tried and 3 refused: 20 bytes a column are enough, 40 /
    // 3, about 13, are not. 0x7FFFFFFF times any size above 1 leaves the int32 range, so a 32-bit
    // product could not judge that count.
    for (const Case& c : cases) {
        auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
        stream->writeInt16(1);
        stream->writeInt32(c.count);
        for (int32 i = 0; i < c.trailing; ++i)
            stream->writeInt8(0);
        stream->rewind();
        CountingArchive archive(stream);
        UColumnList list(0);
        list.addColumn(10, "kept until the load");
        EXPECT_FALSE(list.load(archive)) << c.count;
        EXPECT_EQ(archive.reads > 0, c.tried) << c.count;
        // The column added before is gone even where the count was refused, so a failed load
        // leaves an empty list and not the former one.
        EXPECT_EQ(list.getColumnCount(), 0) << c.count;
    }
}
