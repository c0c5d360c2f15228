// The column header: its cells, sort marker and filler as the scheme draws them, the cursor and tool tip
// while the mouse hovers, sorting clicks, border drags and double clicks, moving a column by dragging its
// cell, the width that follows the owner, and the column setup stored and applied by name.
#include "core/CmRef.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UColumnSetup.h"
#include "ui/views/tables/UColumnView.h"
#include "ui/views/tables/UMatrixClient.h"
#include "ui/views/tables/UMatrixDef.h"
#include "ui/views/tables/UMatrixView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace columnviewtest {

// Notes the header parts the scheme is asked to draw: cells (drawn as buttons), texts and sort markers.
class RecordingScheme : public UScheme
{
    // Nothing is painted by these overrides, so a test reads what the header asked for from the
    // vectors and not from the canvas.
    CM_CLASS_UNREGISTERED(RecordingScheme, UScheme)
public:
    // The rectangle is kept in call order, so comparing the vectors also checks that cells are
    // drawn from left to right with the filler last.
    void drawButton(UDrawPort&, const URect& rect, const char*) override { cells.push_back(rect); }
    void drawLabelText(UDrawPort&, const URect& rect, const char* text) override
    {
        texts.push_back(rect);
        // A std::string may not be built from a null pointer, so a missing title is noted as
        // "(null)" and shows up as a mismatch in the comparison.
        titles.push_back(text ? text : "(null)");
    }
    void drawSortMarker(UDrawPort&, const URect& rect, bool down) override
    {
        markers.push_back(rect);
        markersDown.push_back(down);
    }
    // Entries belong together by index: texts[i] with titles[i], markers[i] with markersDown[i].
    // Nothing clears them, so each case installs a new scheme.
    std::vector<URect> cells, texts, markers;
    std::vector<std::string> titles;
    std::vector<bool> markersDown;
};

// Notes the list's flags at every signal.
class SignalRecorder : public CmObject
{
    CM_CLASS_UNREGISTERED(SignalRecorder, CmObject)
public:
    // The flags have to be read inside the signal, because the sort-changed and sort-toggled flags
    // are gone again once the click has returned. A subject that is no column list is skipped.
    void update(CmObject* subject, int32) override
    {
        if (auto list = cmCast<UColumnList>(subject))
            flags.push_back(list->getFlags());
    }
    // One entry per signal, so the size doubles as the number of signals.
    std::vector<uint16> flags;
};

// Answers with the same width whatever the column and notes the numbers it was asked for, so a
// test can tell an unasked provider from one whose answer changed nothing.
class FixedProvider : public UColumnWidthProvider
{
public:
    explicit FixedProvider(int32 width) : width(width) {}
    int32 getOptimalWidth(int32 number) override
    {
        asked.push_back(number);
        return width;
    }
    int32 width;
    std::vector<int32> asked;
};

// Columns of the widths titled "c0", "c1", ... and numbered in order.
CmRef<UColumnList> headerColumns(std::vector<int32> widths, uint16 flags = UColumnList::kColumnsMovable | UColumnList::kColumnsInteractive)
{
    auto list = CmRef<UColumnList>::adopt(new UColumnList(flags));
    // The 20 is the minimum width, on which the resize cases rest: a border pulled far to the left
    // stops at 20, and an optimal width of 5 is raised to 20.
    for (size_t i = 0; i < widths.size(); ++i)
        list->addColumn(widths[i], ("c" + std::to_string(i)).c_str(), 20, UColumnList::kAddLiteralTitle);
    return list;
}

// Lists the numbers by position. A number stays with its column when the column moves, so {1, 0,
// 2} means that column 1 now stands first. getColumn takes a position, findColumn a number.
std::vector<int32> columnNumbers(UColumnList* list)
{
    std::vector<int32> numbers;
    for (int32 i = 0; i < list->getColumnCount(); ++i)
        numbers.push_back(list->getColumn(i)->number);
    return numbers;
}

// Also by position and with hidden columns included, so index i here and in columnNumbers means
// the same column.
std::vector<int32> columnWidths(UColumnList* list)
{
    std::vector<int32> widths;
    for (int32 i = 0; i < list->getColumnCount(); ++i)
        widths.push_back(list->getColumn(i)->width);
    return widths;
}

// A setup name of this process, so that two runs side by side keep their stores apart.
std::string setupName(const char* base) { return std::string(base) + std::to_string(GetCurrentProcessId()); }

} // namespace columnviewtest

using columnviewtest::headerColumns;
using columnviewtest::columnNumbers;
using columnviewtest::columnWidths;

// Each test puts its header into the base fixture's window, which draws on the canvas, and then
// calls the mouse handlers directly or through click, play and playQueued. Tests with several
// cases empty the window after each one, as the headers all sit at the same place.
class UColumnViewTest : public gesturetest::GestureFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because the window the canvas is attached to belongs to it.
        GestureFixture::SetUp();
        window->setDrawDevice(canvas.device.get());
    }
    void TearDown() override
    {
        // The device is taken off while the window and the canvas both still exist. Double click
        // state and current scheme are static, so a value left behind would reach the next test of
        // the process; the base cleans up last.
        window->setDrawDevice(nullptr);
        UController::setDoubleClickState(-1);
        UScheme::setCurrent(nullptr);
        GestureFixture::TearDown();
    }

    // A header 20 high over the list at the window's (0, 0), owned by nobody.
    UColumnView* header(UColumnList* list, int32 width = 300)
    {
        // The last argument is the owner whose width the header follows; without one the header
        // keeps the width given here.
        return place(new UColumnView(URect(0, 0, width, 20), list, nullptr));
    }

    bool cursorIs(int32 id)
    {
        // getCursor(id) hands out a reference that has to be given back, hence the decRef. The
        // comparison is by pointer and relies on one id giving one shared object.
        UCursor* named = UCursor::getCursor(id);
        const bool same = controller()->getCursor() == named;
        named->decRef();
        return same;
    }

    // Wider than the headers drawn on it, so a test can also look at pixels to the right of a
    // header.
    drawtest::Canvas canvas{320, 60};
};

// Sets up a list per case, draws its header once and compares everything the scheme was asked for,
// order included.
TEST_F(UColumnViewTest, DrawsACellPerVisibleColumnTheSortMarkerAndAFillerCell)
{
    struct Case
    {
        const char* name;
        std::vector<int32> widths;
        // Column numbers, not positions.
        std::vector<int32> hidden;
        bool sortable;
        int16 sorting;
        bool reversed;
        std::vector<URect> cells;
        std::vector<URect> texts;
        std::vector<std::string> titles;
        std::vector<URect> markers;
    };
    // Cells run from 0 by the widths of the visible columns, and the filler takes the rest: with
    // 50 and 40 visible they end at 50 and 90, and the filler is 90 to 300. The marker is a 10 by
    // 10 square starting 5 inside its cell: the cell at 50 has it at 55 to 65, and the text moves
    // to 70. With widths 200 and 150 the second cell ends at 350, past the header's 300, so
    // neither the third column nor a filler follows.
    const std::vector<Case> cases = {
        {"no visible column", {50}, {0}, false, 0, false, {URect(0, 0, 300, 20)}, {}, {}, {}},
        {"one visible column fills the header without marker", {50, 60}, {0}, true, 1, false,
         {URect(0, 0, 300, 20)}, {URect(0, 0, 300, 20)}, {"c1"}, {}},
        {"three columns and the rest", {50, 60, 40}, {}, false, 0, false,
         {URect(0, 0, 50, 20), URect(50, 0, 110, 20), URect(110, 0, 150, 20), URect(150, 0, 300, 20)},
         {URect(0, 0, 50, 20), URect(50, 0, 110, 20), URect(110, 0, 150, 20)}, {"c0", "c1", "c2"}, {}},
        {"a hidden column takes no room", {50, 60, 40}, {1}, false, 0, false,
         {URect(0, 0, 50, 20), URect(50, 0, 90, 20), URect(90, 0, 300, 20)},
         {URect(0, 0, 50, 20), URect(50, 0, 90, 20)}, {"c0", "c2"}, {}},
        {"the sorting column's marker, reversed", {50, 60, 40}, {}, true, 1, true,
         {URect(0, 0, 50, 20), URect(50, 0, 110, 20), URect(110, 0, 150, 20), URect(150, 0, 300, 20)},
         {URect(0, 0, 50, 20), URect(70, 0, 110, 20), URect(110, 0, 150, 20)}, {"c0", "c1", "c2"},
         {URect(55, 5, 65, 15)}},
        {"columns beyond the header are not walked", {200, 150, 80}, {}, false, 0, false,
         {URect(0, 0, 200, 20), URect(200, 0, 350, 20)}, {URect(0, 0, 200, 20), URect(200, 0, 350, 20)},
         {"c0", "c1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scheme = CmRef<columnviewtest::RecordingScheme>::adopt(new columnviewtest::RecordingScheme());
        // Has to happen before the draw, which goes to the current scheme.
        UScheme::setCurrent(scheme);
        uint16 flags = UColumnList::kColumnsMovable | UColumnList::kColumnsInteractive |
                       (c.sortable ? UColumnList::kColumnsSortable : 0) |
                       (c.reversed ? UColumnList::kColumnsSortReversed : 0);
        auto list = headerColumns(c.widths, flags);
        for (int32 number : c.hidden) {
            // Columns from headerColumns are not hideable, so the flag comes before the request to
            // hide.
            list->findColumn(number)->setFlag(UColumn::kColumnHideable, true);
            list->setColumnVisible(number, false);
        }
        list->setSortingColumn(c.sorting);
        UColumnView* view = header(list);
        view->draw(URect(0, 0, 300, 20));
        EXPECT_EQ(c.cells, scheme->cells);
        EXPECT_EQ(c.texts, scheme->texts);
        EXPECT_EQ(c.titles, scheme->titles);
        EXPECT_EQ(c.markers, scheme->markers);
        // Most cases draw no marker, and then there is no first element to look at. A reversed
        // sort is drawn with the marker down.
        if (!scheme->markersDown.empty()) {
            EXPECT_EQ(c.reversed, scheme->markersDown[0]);
        }
        // The window would otherwise keep this header at (0, 0) under the one of the next case.
        window->removeAllViews();
    }
}

// The counterpart to the recorded drawing: a real scheme paints on the canvas and single pixels
// are checked.
TEST_F(UColumnViewTest, TheDefaultLookInksTheHeaderAndTheTitle)
{
    gesturetest::installKnownScheme();
    auto list = headerColumns({60, 60});
    UColumnView* view = header(list, 120);
    view->draw(URect(0, 0, 120, 20));
    EXPECT_EQ(0xC0C0C0u, canvas.pixel(30, 2)) << "the cell face";
    // Any inked pixel in x 5 to 29 and y 3 to 16 will do, since the exact shape of the glyphs
    // depends on the font. White does not count, because the untouched canvas is white as well.
    bool titleInked = false;
    for (int32 x = 5; x < 30 && !titleInked; ++x)
        for (int32 y = 3; y < 17 && !titleInked; ++y)
            titleInked = canvas.pixel(x, y) != 0xC0C0C0u && canvas.pixel(x, y) != drawtest::kWhite;
    EXPECT_TRUE(titleInked) << "the title's glyphs";
    EXPECT_EQ(drawtest::kWhite, canvas.pixel(200, 10)) << "nothing beyond the header";
}

// A border catches the mouse up to three pixels on either side: with the border at 100, x 97 and
// 103 take column 0 for resizing, while 96 is already the inside of the cell. Resize column and
// hovered column exclude each other in all cases, and a fixed-width column offers no border.
TEST_F(UColumnViewTest, HoveringFindsTheBorderOrTheCellAndSetsCursorAndToolTip)
{
    struct Case
    {
        const char* name;
        int32 x;
        int32 resizeNumber; // -1 none
        int32 hotNumber;    // -1 none
        int32 cursor;       // -1 the default cursor
        const char* tip;
    };
    // Columns of 100: 0 movable, 1 fixed width and not movable, 2 movable with a tip.
    const Case cases[] = {
        {"inside column 0", 50, -1, 0, UCursor::kMoveHand, "c0"},
        {"three pixels left of a border", 97, 0, -1, UCursor::kSplitHorizontal, "c0"},
        {"three pixels right of a border (no hovered column: the tip stays)", 103, 0, -1, UCursor::kSplitHorizontal,
         "c2 (Second line)"},
        {"four pixels left of a border", 96, -1, 0, UCursor::kMoveHand, "c0"},
        {"on the border of a fixed-width column", 200, -1, -1, -1, "c1"},
        {"inside a column that is neither movable nor sortable", 150, -1, -1, -1, "c1"},
        {"inside a column with a tip", 250, -1, 2, UCursor::kMoveHand, "c2 (Second line)"},
        {"right of the last column (the tip stays)", 320, -1, -1, -1, "c2 (Second line)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = CmRef<UColumnList>::adopt(new UColumnList(UColumnList::kColumnsMovable | UColumnList::kColumnsInteractive));
        list->addColumn(100, "c0", 20, UColumnList::kAddLiteralTitle);
        list->addColumn(100, "c1", 20, UColumnList::kAddLiteralTitle | UColumnList::kAddFixedWidth | UColumnList::kAddNotMovable);
        // The tip is shown as the title with the column's own tip in brackets, so this one reads
        // "c2 (Second line)"; without an own tip it is the title alone.
        list->addColumn(100, "c2", 20, UColumnList::kAddLiteralTitle, "Second line");
        UColumnView* view = header(list, 400);
        // Cleared so that no case starts with the cursor of the one before. The move to x 300
        // below hits the border of column 2 and also leaves that column's tip behind, which is why
        // the cases where the tip stays expect "c2 (Second line)".
        controller()->setCursor(nullptr, nullptr);
        // From a resize column back to none, so that the default cursor is set again.
        view->onMouseMove(UPoint(300, 10));
        view->onMouseMove(UPoint(c.x, 10));
        // A missing column is turned into -1, which no column has as its number, so one comparison
        // covers both outcomes.
        EXPECT_EQ(c.resizeNumber, view->getResizeColumn() ? view->getResizeColumn()->number : -1);
        EXPECT_EQ(c.hotNumber, view->getHotColumn() ? view->getHotColumn()->number : -1);
        if (c.cursor >= 0) {
            EXPECT_TRUE(cursorIs(c.cursor));
        } else {
            // A null cursor at the controller stands for the default cursor.
            EXPECT_EQ(nullptr, controller()->getCursor());
        }
        CmCString tip;
        view->getToolTip(tip);
        EXPECT_STREQ(c.tip, tip.text());
        window->removeAllViews();
    }
}

// Neither hovering nor clicking may have an effect here, yet the click is still taken by the
// header, as click has to return true.
TEST_F(UColumnViewTest, TheMouseChangesNothingOverOneColumnOrAPassiveList)
{
    struct Case
    {
        const char* name;
        std::vector<int32> widths;
        uint16 flags;
    };
    // Each case lacks just one condition: the first list is interactive and sortable but has a
    // single column, the second has two columns but not the interactive flag.
    const Case cases[] = {
        {"one column", {100}, UColumnList::kColumnsMovable | UColumnList::kColumnsInteractive | UColumnList::kColumnsSortable},
        {"not interactive", {100, 100}, UColumnList::kColumnsMovable | UColumnList::kColumnsSortable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = headerColumns(c.widths, c.flags);
        auto recorder = CmRef<columnviewtest::SignalRecorder>::adopt(new columnviewtest::SignalRecorder());
        list->addDependent(recorder);
        UColumnView* view = header(list);
        controller()->setCursor(nullptr, nullptr);
        // In the list of two columns x 100 is the border and x 50 the inside of a cell, so both
        // kinds of target are tried.
        view->onMouseEnter(UPoint(100, 10));
        view->onMouseMove(UPoint(50, 10));
        EXPECT_EQ(nullptr, view->getResizeColumn());
        EXPECT_EQ(nullptr, view->getHotColumn());
        EXPECT_EQ(nullptr, controller()->getCursor());
        CmCString tip;
        EXPECT_TRUE(view->getToolTip(tip).isEmpty());
        EXPECT_TRUE(click(view, UPoint(50, 10)));
        EXPECT_TRUE(recorder->flags.empty()) << "no sort";
        // The recorder's reference is released before the list's, as it was declared later, so it
        // is taken off the list first.
        list->removeDependent(recorder);
        window->removeAllViews();
    }
}

// Starts on the border at x 100, so that there is a resize column and a split cursor to clear, and
// leaves downwards at y 30, below the 20 of the header.
TEST_F(UColumnViewTest, LeavingClearsTheColumnsAndTheCursor)
{
    auto list = headerColumns({100, 100});
    UColumnView* view = header(list);
    view->onMouseMove(UPoint(100, 10));
    ASSERT_TRUE(cursorIs(UCursor::kSplitHorizontal));
    EXPECT_TRUE(view->onMouseLeave(UPoint(100, 30)));
    EXPECT_EQ(nullptr, view->getResizeColumn());
    EXPECT_EQ(nullptr, controller()->getCursor());
}

// The steps share one list and build on each other: the first click at 150 sorts by column 1, the
// second reverses, the third turns it back, and the click at 250 goes to column 2 without counting
// as a toggle.
TEST_F(UColumnViewTest, ClickingACellSortsAndClickingItAgainReverses)
{
    auto list = headerColumns({100, 100, 100}, UColumnList::kColumnsMovable | UColumnList::kColumnsInteractive | UColumnList::kColumnsSortable);
    auto recorder = CmRef<columnviewtest::SignalRecorder>::adopt(new columnviewtest::SignalRecorder());
    list->addDependent(recorder);
    UColumnView* view = header(list);
    struct Step
    {
        int32 x;
        int16 sorting;
        bool reversed;
        bool toggled;
    };
    const Step steps[] = {
        {150, 1, false, false},
        {150, 1, true, true},
        {150, 1, false, true},
        {250, 2, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.x);
        // Keeps the count to the signals of this step alone.
        recorder->flags.clear();
        view->onMouseMove(UPoint(s.x, 10));
        EXPECT_TRUE(click(view, UPoint(s.x, 10)));
        ASSERT_EQ(1u, recorder->flags.size()) << "one signal per click";
        const uint16 seen = recorder->flags[0];
        // The changed flag comes with each sorting click, the toggled flag only with a click on
        // the column already sorted by. A dependent can tell the two apart only during the signal,
        // since they must not stay set afterwards.
        EXPECT_TRUE(seen & UColumnList::kColumnsSortChanged);
        EXPECT_EQ(s.toggled, (seen & UColumnList::kColumnsSortToggled) != 0);
        EXPECT_EQ(s.sorting, list->getSortingColumn());
        EXPECT_EQ(s.reversed, list->hasFlag(UColumnList::kColumnsSortReversed));
        EXPECT_FALSE(list->hasFlag(UColumnList::kColumnsSortChanged | UColumnList::kColumnsSortToggled));
        EXPECT_EQ(0, view->getViewFlags());
    }
    list->removeDependent(recorder);
}

// Plays whole drags with press, moves and release, and checks that only the column left of the
// border changes.
TEST_F(UColumnViewTest, DraggingABorderResizesDownToTheMinimumWidth)
{
    struct Case
    {
        const char* name;
        std::vector<gesturetest::Moment> moments;
        int32 width;
    };
    // The new width is the old one plus the pointer's way since the press, not the pointer's
    // place: from 101 to 71 is 30 less, so 100 becomes 70. From 99 to 10 would give 11 and is
    // raised to 20. The limit does not shift the starting point: going from 100 to 0 and on to 140
    // ends at 140, not at 20 plus 140.
    const Case cases[] = {
        {"wider", {{0, UPoint(100, 10), true, 0}, {20, UPoint(130, 10), true, 0}, {40, UPoint(150, 25), true, 0},
                   {60, UPoint(150, 25), false, 0}}, 150},
        {"narrower", {{0, UPoint(101, 10), true, 0}, {20, UPoint(71, 10), true, 0}, {40, UPoint(71, 10), false, 0}}, 70},
        {"never below the minimum", {{0, UPoint(99, 10), true, 0}, {20, UPoint(10, 10), true, 0},
                                     {40, UPoint(10, 10), false, 0}}, 20},
        {"back and forth", {{0, UPoint(100, 10), true, 0}, {20, UPoint(0, 10), true, 0}, {40, UPoint(140, 10), true, 0},
                            {60, UPoint(140, 10), false, 0}}, 140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = headerColumns({100, 100});
        auto recorder = CmRef<columnviewtest::SignalRecorder>::adopt(new columnviewtest::SignalRecorder());
        list->addDependent(recorder);
        UColumnView* view = header(list);
        // Hovering picks the resize column, which the drag needs at its press.
        view->onMouseMove(c.moments[0].where);
        ASSERT_NE(nullptr, view->getResizeColumn());
        // The press must count as a single one, as a double click on a border asks the width
        // provider instead of starting a drag.
        UController::setDoubleClickState(0);
        EXPECT_TRUE(play(view, c.moments));
        EXPECT_EQ(c.width, list->findColumn(0)->width);
        EXPECT_EQ(100, list->findColumn(1)->width);
        // Just the presence of a signal is checked; how many come depends on the moves played.
        EXPECT_FALSE(recorder->flags.empty()) << "the list signalled the widths";
        list->removeDependent(recorder);
        window->removeAllViews();
    }
}

// A border dragged out, in past the minimum and let go at 130: taken as it comes or all at once late, the
// width is the one of the release's place.
TEST_F(UColumnViewTest, ABorderDragTakenLateEndsAtTheWidthOfTheRelease)
{
    // All four combinations have to agree. The places on the way would give other widths, 180 for
    // the first and the minimum of 20 for the second, so a drag that stopped at an earlier one
    // would show at once.
    for (bool releaseAway : {false, true})
        for (bool late : {false, true}) {
            SCOPED_TRACE(std::string(late ? "late" : "as it comes") +
                         (releaseAway ? ", the release alone at 130" : ""));
            auto list = headerColumns({100, 100});
            UColumnView* view = header(list);
            view->onMouseMove(UPoint(100, 10));
            ASSERT_NE(nullptr, view->getResizeColumn());
            playQueued(view, UPoint(100, 10), {UPoint(180, 10), UPoint(5, 10), UPoint(130, 10)}, late,
                       UController::kPrimaryButton, nullptr, releaseAway);
            EXPECT_EQ(130, list->findColumn(0)->width);
            window->removeAllViews();
        }
}

// The border at x 200 is the right one of column 1, so it is that column's width that changes and
// its number the provider is asked for.
TEST_F(UColumnViewTest, ADoubleClickOnABorderAsksTheWidthProvider)
{
    struct Case
    {
        const char* name;
        bool provider;
        int32 optimal;
        int32 width;
        size_t signals;
    };
    // A provider that answers with the present width of 100 is still asked, but no signal follows.
    // Without a provider the optimal width in the table is unused.
    const Case cases[] = {
        {"the optimal width", true, 64, 64, 1},
        {"raised to the minimum", true, 5, 20, 1},
        {"an unchanged width is not published", true, 100, 100, 0},
        {"nothing without provider", false, 0, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = headerColumns({100, 100});
        columnviewtest::FixedProvider provider(c.optimal);
        if (c.provider)
            list->setWidthProvider(&provider);
        auto recorder = CmRef<columnviewtest::SignalRecorder>::adopt(new columnviewtest::SignalRecorder());
        list->addDependent(recorder);
        UColumnView* view = header(list);
        view->onMouseMove(UPoint(200, 10));
        ASSERT_NE(nullptr, view->getResizeColumn());
        // Makes the single click played next arrive as a double click.
        UController::setDoubleClickState(2);
        EXPECT_TRUE(click(view, UPoint(200, 10)));
        EXPECT_EQ(c.width, list->findColumn(1)->width);
        EXPECT_EQ(c.signals, recorder->flags.size());
        if (c.provider) {
            // Exactly one question per double click, and for column 1 alone.
            EXPECT_EQ(std::vector<int32>{1}, provider.asked);
        }
        list->removeDependent(recorder);
        window->removeAllViews();
    }
}

// The expected order lists column numbers by position after the drop: {1, 0, 2} means column 0 has
// passed one neighbour, {1, 2, 0} that it went to the end.
TEST_F(UColumnViewTest, DraggingACellMovesItsColumnWhereItIsDropped)
{
    struct Case
    {
        const char* name;
        uint16 flags;
        int32 from;
        int32 to;
        std::vector<int32> order;
    };
    const uint16 movable = UColumnList::kColumnsMovable | UColumnList::kColumnsInteractive;
    // A drop at 100, on the border to the next column, leaves the order alone, while one at 200
    // moves column 0 by one place.
    const Case cases[] = {
        {"150 pixels right", movable, 50, 200, {1, 0, 2}},
        {"50 pixels right stays", movable, 50, 100, {0, 1, 2}},
        {"to the end", movable, 50, 290, {1, 2, 0}},
        {"the last one to the front", movable, 250, 20, {2, 0, 1}},
        {"a sortable column moves once the drag starts", movable | UColumnList::kColumnsSortable, 50, 200, {1, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = headerColumns({100, 100, 100}, c.flags);
        UColumnView* view = header(list);
        view->onMouseMove(UPoint(c.from, 10));
        ASSERT_NE(nullptr, view->getHotColumn());
        // The pointer stops halfway before it reaches the drop, at 125 for the way from 50 to 200,
        // so the drag sees movement before the release.
        EXPECT_TRUE(play(view, {{0, UPoint(c.from, 10), true, 0},
                                {20, UPoint((c.from + c.to) / 2, 12), true, 0},
                                {40, UPoint(c.to, 12), true, 0},
                                {60, UPoint(c.to, 12), false, 0}}));
        EXPECT_EQ(c.order, columnNumbers(list));
        EXPECT_EQ(0, list->getSortingColumn()) << "a drag does not sort";
        window->removeAllViews();
    }
}

// Header and owner are both placed in the window, so the header is not resized as a child; it
// follows because the owner was given to its constructor.
TEST_F(UColumnViewTest, TheHeaderFollowsItsOwnersWidth)
{
    struct Case
    {
        std::vector<int32> widths;
        int32 expected;
    };
    // The owner grows from 200 to 250. With two columns the header takes the 250, with a single
    // column it ends at 280.
    const Case cases[] = {{{100, 100}, 250}, {{100}, 280}};
    for (const Case& c : cases) {
        auto list = headerColumns(c.widths);
        UView* owner = place(new UView(URect(0, 30, 200, 60)));
        UColumnView* view = place(new UColumnView(URect(0, 0, 200, 20), list, owner));
        owner->setFrame(URect(0, 30, 250, 60), false);
        EXPECT_EQ(URect(0, 0, c.expected, 20), view->getFrame());
        window->removeAllViews();
    }
}

// Writes a setup by hand into the store and lets the header find it by name.
TEST_F(UColumnViewTest, ASetupNameReordersTheColumnsAsStored)
{
    const std::string name = columnviewtest::setupName("ColumnViewStored");
    auto stored = new FAttributes();
    struct Entry
    {
        int32 number;
        int32 width;
        int32 visible;
    };
    // Column 2 comes first with width 33, then column 0 with 44 and hidden. Number 7 has no column
    // in the list and is passed over. Column 1 is not mentioned, so it keeps its 100 and goes
    // behind the stored ones, which gives {2, 0, 1} and {33, 44, 100}.
    const Entry entries[] = {{2, 33, 1}, {7, 50, 1}, {0, 44, 0}};
    for (const Entry& e : entries) {
        auto entry = new FAttributes();
        entry->setInt("number", e.number);
        entry->setInt("width", e.width);
        entry->setInt("visible", e.visible);
        stored->addSubAttributes("columns", entry);
    }
    // An entry without a number names no column, so its width of 5 must not turn up anywhere.
    auto noNumber = new FAttributes();
    noNumber->setInt("width", 5);
    stored->addSubAttributes("columns", noNumber);
    // The store takes over the reference, so the attributes are not released here.
    ASSERT_TRUE(FDefaultPool::instance()->setObject(name.c_str(), UColumnSetup::kKey, stored, 0));

    auto list = headerColumns({100, 100, 100});
    UColumnView* view = header(list);
    // Giving the name applies the stored setup at once; no draw or other call is needed.
    view->setSetupName(name.c_str());
    EXPECT_EQ((std::vector<int32>{2, 0, 1}), columnNumbers(list));
    EXPECT_EQ((std::vector<int32>{33, 44, 100}), columnWidths(list));
    EXPECT_FALSE(list->findColumn(0)->isVisible()) << "also a column that is not hideable";
    EXPECT_TRUE(list->findColumn(2)->isVisible());
    FDefaultPool::instance()->getDefaults(name.c_str(), 0, false)->remove(UColumnSetup::kKey);
}

// The first header writes its setup when it is removed from the window; a second one over a new
// list with the original order and widths must bring everything back.
TEST_F(UColumnViewTest, TheSetupIsStoredWhenTheHeaderGoesAndComesBackInANewHeader)
{
    const std::string name = columnviewtest::setupName("ColumnViewRoundTrip");
    {
        auto list = headerColumns({100, 80, 60});
        UColumnView* view = header(list);
        view->setSetupName(name.c_str());
        list->moveColumn(0, 2);
        // Goes by column number, not position: after the move column 2 stands at position 1, but
        // it is column 1 that gets the 90.
        list->setWidth(1, 90);
        list->findColumn(2)->setFlag(UColumn::kColumnHideable, true);
        list->setColumnVisible(2, false);
        // Removing the header is what stores the setup, so it has to come after all the changes to
        // the list.
        window->removeAllViews();
    }
    auto stored = FDefaultPool::instance()->getObject(name.c_str(), UColumnSetup::kKey, "FAttributes", 0);
    ASSERT_NE(nullptr, stored);

    auto list = headerColumns({100, 80, 60});
    UColumnView* view = header(list);
    view->setSetupName(name.c_str());
    EXPECT_EQ((std::vector<int32>{1, 2, 0}), columnNumbers(list));
    EXPECT_EQ((std::vector<int32>{90, 60, 100}), columnWidths(list));
    // The hidden state comes back although column 2 of the new list was never made hideable.
    EXPECT_FALSE(list->findColumn(2)->isVisible());
    // The header goes before the stored value is removed, since its going writes the setup again.
    window->removeAllViews();
    FDefaultPool::instance()->getDefaults(name.c_str(), 0, false)->remove(UColumnSetup::kKey);
}

// A stored value outside what its field holds is refused, not cut: the column keeps its own, and the
// table's widths add up without wrapping.
TEST_F(UColumnViewTest, StoredSetupValuesOutsideTheirFieldsAreRefused)
{
    const std::string name = columnviewtest::setupName("ColumnViewAbsurd");
    // Cut to 32 bits this would be 0, the number of an existing column, so a cut value would
    // quietly change column 0.
    const int64 big = int64(1) << 32;
    struct Entry
    {
        int64 number;
        int64 width;
        int64 visible;
    };
    // Refusal is per value: with {1, 60, 5} column 1 still moves to the front and gets width 60,
    // and only its visible flag is left as it was. A bad number drops the whole entry, so the 7
    // stored with it appears nowhere. The largest width allowed is accepted while one more and -1
    // are refused.
    struct Case
    {
        const char* what;
        std::vector<Entry> entries;
        std::vector<int32> numbers;
        std::vector<int32> widths;
        // For the column with number 1, wherever it ends up.
        bool secondVisible;
    } cases[] = {
        {"widths that would wrap the table", {{0, INT32_MAX, 1}, {1, INT32_MAX, 1}, {2, 100, 1}}, {0, 1, 2}, {100, 100, 100}, true},
        {"a number beyond 32 bits", {{big, 7, 1}, {2, 50, 1}}, {2, 0, 1}, {50, 100, 100}, true},
        {"a visible flag beyond 32 bits", {{1, 60, int64(1) << 40}}, {1, 0, 2}, {60, 100, 100}, true},
        {"a visible flag that is no flag", {{1, 60, 5}}, {1, 0, 2}, {60, 100, 100}, true},
        {"widths below and above the field", {{0, -1, 1}, {1, UColumn::kMaxWidth + 1, 0}, {2, UColumn::kMaxWidth, 1}},
         {0, 1, 2}, {100, 100, UColumn::kMaxWidth}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto stored = new FAttributes();
        for (const Entry& e : c.entries) {
            auto entry = new FAttributes();
            entry->setInt("number", e.number);
            entry->setInt("width", e.width);
            entry->setInt("visible", e.visible);
            stored->addSubAttributes("columns", entry);
        }
        ASSERT_TRUE(FDefaultPool::instance()->setObject(name.c_str(), UColumnSetup::kKey, stored, 0));
        auto list = headerColumns({100, 100, 100});
        // True even when single values were refused, as the setup as a whole was read.
        EXPECT_TRUE(UColumnSetup::apply(list, name.c_str()));
        EXPECT_EQ(c.numbers, columnNumbers(list));
        EXPECT_EQ(c.widths, columnWidths(list));
        EXPECT_EQ(c.secondVisible, list->findColumn(1)->isVisible());
        int32 sum = 0;
        for (int32 i = 0; i < list->getColumnCount(); ++i)
            sum += list->getColumn(i)->isVisible() ? c.widths[size_t(i)] : 0;
        EXPECT_EQ(sum, list->getVisibleWidth());
        // Starting from -1 makes an extent that was not filled in fail the check of the left edge
        // below.
        int32 left = -1, right = -1;
        // The last column is visible in all cases, so its right edge has to be the width of the
        // whole table.
        ASSERT_TRUE(list->getColumnExtent(c.numbers.back(), left, right));
        EXPECT_GE(left, 0);
        EXPECT_EQ(right, list->getVisibleWidth());
    }
    FDefaultPool::instance()->getDefaults(name.c_str(), 0, false)->remove(UColumnSetup::kKey);
}

TEST_F(UColumnViewTest, AStoredValueThatIsNoSetupChangesNothing)
{
    const std::string name = columnviewtest::setupName("ColumnViewForeign");
    // A column is an object the store accepts but not the attributes a setup consists of, so apply
    // has to report false and leave order and list alone.
    ASSERT_TRUE(FDefaultPool::instance()->setObject(name.c_str(), UColumnSetup::kKey, new UColumn(10, "x", -1, false, ""), 0));
    auto list = headerColumns({100, 80});
    EXPECT_FALSE(UColumnSetup::apply(list, name.c_str()));
    EXPECT_EQ((std::vector<int32>{0, 1}), columnNumbers(list));
    EXPECT_FALSE(UColumnSetup::apply(list, ""));
    FDefaultPool::instance()->getDefaults(name.c_str(), 0, false)->remove(UColumnSetup::kKey);
}

// The header's owner is the table's matrix client, not the table itself, and its height is the 16
// given to the table.
TEST_F(UColumnViewTest, ATableWithTheHeaderStyleGetsAHeaderOverItsColumns)
{
    auto withHeader = CmRef<UMatrixView>::adopt(
        new UMatrixView(URect(0, 0, 200, 100), UScrollView::kHasHeader, new UMatrixDef(), headerColumns({50, 50}).detach(), 16, 0));
    auto header = cmCast<UColumnView>(withHeader->getHeaderView());
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(withHeader->getColumnList(), header->getColumnList());
    EXPECT_EQ(static_cast<UView*>(withHeader->getMatrixClient()), header->getOwner());
    EXPECT_EQ(16, header->getHeight());
    // The detached reference goes to the table; the plain pointer is kept just to compare it with
    // the list the header has afterwards.
    UColumnList* next = headerColumns({70}).detach();
    withHeader->setColumnList(next);
    EXPECT_EQ(next, header->getColumnList());

    auto without = CmRef<UMatrixView>::adopt(new UMatrixView(URect(0, 0, 200, 100), 0, new UMatrixDef(), nullptr, 16, 0));
    EXPECT_EQ(nullptr, without->getHeaderView());
}

TEST_F(UColumnViewTest, DraggingABorderPastTheVisibleEdgeWidensTheColumnAndScrollsTheHeader)
{
    // The columns take 180 of the table's 200, so there is nothing to scroll until the drag widens
    // the first one.
    auto columns = headerColumns({100, 80});
    // The copy of the reference is detached for the table, so that columns stays valid for the
    // checks at the end.
    auto table = place(new UMatrixView(URect(0, 0, 200, 100), UScrollView::kHasHeader | UScrollView::kHorizontalBar,
                                       new UMatrixDef(), CmRef<UColumnList>(columns).detach(), 16, 0));
    auto view = cmCast<UColumnView>(table->getHeaderView());
    ASSERT_NE(nullptr, view);
    view->onMouseMove(UPoint(100, 8));
    ASSERT_NE(nullptr, view->getResizeColumn());
    UController::setDoubleClickState(0);
    // The pointer rests right of the table while the button is held.
    EXPECT_TRUE(play(view, {{0, UPoint(100, 8), true, 0}, {20, UPoint(260, 8), true, 0},
                            {300, UPoint(260, 8), true, 0}, {320, UPoint(260, 8), false, 0}}));
    // No exact width is given, as it also depends on how far the table scrolls while the pointer
    // rests at 260.
    EXPECT_GT(columns->findColumn(0)->width, 160) << "wider than the pointer's own way";
    EXPECT_LT(view->getFrame().left, 0) << "the header scrolled with the table";
}
