// String lists: rows that follow the strings, the selection value through adding, inserting, removing and
// selecting, the separator row, in-place editing by the flags, the widening column and the translating
// list's alphabetical rows with their keys.
#include "core/CmRef.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UStringList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Tests string lists from the strings through to rows, selection, drawing and editing. The fixture
// supplies a window with scripted input and a scheme whose list rows are 16 pixels high, and the
// expected heights and rectangles follow from that. Tests of strings and selection use a list on
// its own, while those that open an editor place it in the window. The last two tests count list
// node steps and slot moves at two sizes, to show that the work per row doesn't grow with the
// list.
class UStringListTest : public gesturetest::GestureFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first here and last in TearDown, so the scheme is installed and
        // removed while the window's surroundings exist.
        gesturetest::GestureFixture::SetUp();
        scheme = gesturetest::installKnownScheme();
        // Text is measured and drawn in these tests, so the scheme's fonts have to be ready before
        // a list is built.
        scheme->initFonts();
        scheme->setMetric(UScheme::kMetricListRowHeight, 16);
    }
    void TearDown() override
    {
        UScheme::setCurrent(nullptr);
        gesturetest::GestureFixture::TearDown();
    }
    // Joins the strings with commas, so that content and order can be compared in one go. An empty
    // list gives an empty text.
    static std::string rows(const UStringList& list)
    {
        std::string out;
        for (int32 i = 0; i < list.getStringCount(); ++i)
            out += std::string(i ? "," : "") + list.getString(i).text();
        return out;
    }
    CmRef<UScheme> scheme;
};

TEST_F(UStringListTest, TheHeightIsCutToWholeRows)
{
    struct Case
    {
        int32 height;
        int32 want;
    };
    // Six rows of 16 fit into 100, which leaves 96. A height of 15 holds no whole row and becomes
    // 0.
    const Case cases[] = {{100, 96}, {96, 96}, {15, 0}, {33, 32}};
    for (const Case& c : cases) {
        auto list = CmRef<UStringList>::adopt(new UStringList(URect(0, 0, 120, c.height), 0, 0, nullptr));
        EXPECT_EQ(c.want, list->getFrame().getHeight()) << c.height;
        EXPECT_EQ(16, list->getRowHeight());
        EXPECT_EQ(-1, list->getSelectedIndex());
    }
}

TEST_F(UStringListTest, StringsRowsAndTheSelection)
{
    auto list = CmRef<UStringList>::adopt(new UStringList(URect(0, 0, 120, 160), 0, 0, nullptr));
    // The list grows from b,d to a,b,d and a,b,c,d. Index 9 is past the end, so x is not added,
    // and the sorted call puts bb between b and c.
    list->appendString("b");
    list->appendString("d");
    list->insertString(0, "a");
    list->insertString(2, "c");
    list->insertString(9, "x");
    list->addStringSorted("bb");
    EXPECT_EQ("a,b,bb,c,d", rows(*list));
    EXPECT_EQ(5, list->getRowCount());
    // The selection's maximum is the last row's index, 4 for five strings. It follows the list
    // down to -1 when the list is empty, as checked at the end.
    EXPECT_EQ(4, list->getSelectionValue().getMax());
    // An index outside the list gives an empty string and not a null pointer.
    EXPECT_STREQ("", list->getString(7).text());
    EXPECT_STREQ("", list->getString(-1).text());

    // The steps share one list, so each starts from the strings and the selection the one before
    // left behind.
    struct Step
    {
        const char* name;
        void (*act)(UStringList&);
        int32 selection;
        const char* strings;
    };
    // The selection is kept as an index and not tied to a string: with 3 selected, removing row 0
    // leaves 3, which was c and is now d. Removing row 3 itself gives -1. Deselecting row 0 clears
    // the selection although row 1 was the selected one.
    const Step steps[] = {
        {"select", [](UStringList& l) { l.selectRow(3); }, 3, "a,b,bb,c,d"},
        {"remove before it keeps the index", [](UStringList& l) { l.removeString(0); }, 3, "b,bb,c,d"},
        {"remove the selected clears", [](UStringList& l) { l.removeString(3); }, -1, "b,bb,c"},
        {"set index", [](UStringList& l) { l.setSelectedIndex(1); }, 1, "b,bb,c"},
        {"deselect a row clears", [](UStringList& l) { l.deselectRow(0); }, -1, "b,bb,c"},
        {"select again", [](UStringList& l) { l.selectRow(2); }, 2, "b,bb,c"},
        {"deselect all clears", [](UStringList& l) { l.deselectAll(); }, -1, "b,bb,c"},
        {"replace a text", [](UStringList& l) { l.setString(1, "B"); }, -1, "b,B,c"},
        {"a text outside changes nothing", [](UStringList& l) { l.setString(5, "z"); }, -1, "b,B,c"},
        {"remove all", [](UStringList& l) { l.setSelectedIndex(0); l.removeAll(); }, -1, ""},
    };
    for (const Step& s : steps) {
        s.act(*list);
        EXPECT_EQ(s.selection, list->getSelectedIndex()) << s.name;
        EXPECT_EQ(s.strings, rows(*list)) << s.name;
        // Rows and strings must stay equal in number after every step, including the one that
        // changes nothing.
        EXPECT_EQ(list->getStringCount(), list->getRowCount()) << s.name;
    }
    EXPECT_EQ(-1, list->getSelectionValue().getMax());
}

TEST_F(UStringListTest, TheSelectionsTargetHearsSelections)
{
    auto list = CmRef<UStringList>::adopt(new UStringList(URect(0, 0, 120, 160), 0, 0, nullptr));
    auto target = CmRef<valuetest::RecordingTarget>::adopt(new valuetest::RecordingTarget());
    list->setTarget(target, 4);
    list->appendString("one");
    list->appendString("two");
    list->selectRow(1);
    list->setSelectedIndex(0);
    // Both ways of selecting reach the target, in order. Appending strings sends it nothing.
    EXPECT_EQ(std::vector<int32>({1, 0}), target->valuesSeen);
}

TEST_F(UStringListTest, ReplacingAllStringsKeepsTheSelection)
{
    auto list = CmRef<UStringList>::adopt(new UStringList(URect(0, 0, 120, 160), 0, 0, nullptr));
    list->appendString("old");
    list->setSelectedIndex(0);
    CmLinkedList source;
    source.setOwnership(1);
    source.append(new CmString("x"));
    source.append(new CmString("y"));
    list->setStrings(source);
    EXPECT_EQ("x,y", rows(*list));
    // Index 0 stays selected although its text has changed from old to x.
    EXPECT_EQ(0, list->getSelectedIndex());
    EXPECT_EQ(2, list->getRowCount());
    // The source list still has both entries, so filling from it does not empty it.
    EXPECT_EQ(2, source.getCount());
}

TEST_F(UStringListTest, WithAHorizontalBarTheColumnWidensAndNeverNarrows)
{
    auto list = CmRef<UStringList>::adopt(
        new UStringList(URect(0, 0, 120, 160), UScrollView::kHorizontalBar, 0, "Name"));
    UColumnList* columns = list->getColumnList();
    ASSERT_NE(nullptr, columns);
    EXPECT_EQ(100, columns->getVisibleWidth());
    const char* longText = "A rather long entry that does not fit in a hundred pixels";
    // The column needs the width of the text plus 6 pixels.
    const int32 wanted = UDrawPort::measureStringWidth(list->getFont(), longText) + 6;
    // Makes sure the text really is wider than the starting column; otherwise the widening below
    // would prove nothing.
    ASSERT_GT(wanted, 100);
    list->appendString("short");
    EXPECT_EQ(100, columns->getVisibleWidth());
    list->appendString(longText);
    EXPECT_EQ(wanted, columns->getVisibleWidth());
    list->removeString(1);
    // The long string is gone, but the column keeps the width it had reached.
    EXPECT_EQ(wanted, columns->getVisibleWidth());

    // Without the bar the column stays.
    auto plain = CmRef<UStringList>::adopt(new UStringList(URect(0, 0, 120, 160), 0, 0, "Name"));
    plain->appendString(longText);
    EXPECT_EQ(100, plain->getColumnList()->getVisibleWidth());
}

TEST_F(UStringListTest, ASeparatorStringIsALineThroughTheMiddleOfItsRow)
{
    auto list = CmRef<UStringList>::adopt(new UStringList(URect(0, 0, 60, 32), 0, 0, nullptr));
    list->appendString(UStringList::kSeparator);
    list->appendString("Text");
    drawtest::Canvas canvas(60, 40);
    // The list draws into the canvas from here on. The canvas is destroyed before the list, so the
    // device is taken off again at the end.
    list->setDrawDevice(canvas.device.get());
    {
        UDrawPort port(list);
        port.setPen(UPen(UColor(uint32(0xFF0000))));
        EXPECT_TRUE(list->getDef()->drawCell(port, URect(0, 0, 60, 16), 0, 0));
    }
    // The row covers 0..16, so its middle is 8: a line one pixel high across the full width, in
    // the pen's colour.
    EXPECT_EQ(URect(0, 8, 60, 9), canvas.inked());
    EXPECT_EQ(0xFF0000u, canvas.pixel(30, 8));
    canvas.clear(drawtest::kWhite);
    {
        UDrawPort port(list);
        EXPECT_TRUE(list->getDef()->drawCell(port, URect(0, 16, 60, 32), 0, 1));
        // There is no third string, so drawCell answers false.
        EXPECT_FALSE(list->getDef()->drawCell(port, URect(0, 32, 60, 48), 0, 2));
    }
    const URect text = canvas.inked();
    // Normal text starts at least 3 pixels in. The height check below tells it from a separator
    // line.
    EXPECT_GE(text.left, 3);
    EXPECT_GE(text.top, 16);
    EXPECT_GT(text.getHeight(), 2);
    list->setDrawDevice(nullptr);
}

TEST_F(UStringListTest, TheFlagsDecideWhenAPressOpensTheEditor)
{
    // With both flags set, a single click is not enough and a double click is needed. A request of
    // 1 opens the editor without waiting for the double click, as the fourth case shows. With no
    // flag, even a double click opens nothing.
    struct Case
    {
        int32 flags;
        int32 request;
        int32 doubleClick; // the controller's double-click state
        bool opens;
    };
    const Case cases[] = {
        {UStringList::kEditOnClick, 0, 1, true},
        {UStringList::kEditOnClick | UStringList::kEditOnDoubleClick, 0, 1, false},
        {UStringList::kEditOnClick | UStringList::kEditOnDoubleClick, 0, 2, true},
        {UStringList::kEditOnDoubleClick, 1, 1, true},
        {0, 0, 2, false},
    };
    for (const Case& c : cases) {
        auto* list = place(new UStringList(URect(0, 0, 120, 160), 0, c.flags, nullptr));
        list->appendString("one");
        // The press reads this state, so it has to be set before onCellMouseDown.
        controller()->setDoubleClickState(c.doubleClick);
        const bool answered = list->getDef()->onCellMouseDown(URect(0, 0, 100, 16), 0, 0, c.request);
        EXPECT_EQ(c.opens, answered) << c.flags << " " << c.request << " " << c.doubleClick;
        EXPECT_EQ(c.opens, list->getEditControl() != nullptr) << c.flags;
        // Row -1 is a press outside the rows and is refused whatever the flags say.
        EXPECT_FALSE(list->getDef()->onCellMouseDown(URect(0, 0, 100, 16), 0, -1, c.request));
        // Takes the list and its editor out, so the next case starts with an empty window.
        window->removeAllViews();
    }
    controller()->setDoubleClickState(-1);
}

TEST_F(UStringListTest, TheEditorHoldsTheRowsTextLeftAlignedAsTheRowShowsIt)
{
    auto* list = place(new UStringList(URect(0, 0, 120, 160), 0, UStringList::kEditOnClick, nullptr));
    list->appendString("one");
    // The press has to succeed before the edit control can be looked at, so the test stops here if
    // it doesn't.
    ASSERT_TRUE(list->getDef()->onCellMouseDown(URect(0, 0, 100, 16), 0, 0, 0));
    UTextEdit* edit = cmCast<UTextEdit>(list->getEditControl());
    ASSERT_NE(nullptr, edit);
    CmCString text;
    EXPECT_STREQ("one", edit->getEditText(text).text());
    EXPECT_EQ(int8(UTextDisplay::kAlignLeft), edit->getAlignment()) << "a centred field would move the text";
}

TEST_F(UStringListTest, AnEditReplacesTheSelectedStringAndTellsTheTarget)
{
    auto* list = place(new UStringList(URect(0, 0, 120, 160), 0, UStringList::kEditOnClick, nullptr));
    auto target = CmRef<valuetest::RecordingTarget>::adopt(new valuetest::RecordingTarget());
    list->setTarget(target, 4);
    list->appendString("one");
    list->appendString("two");
    list->setSelectedIndex(1);
    auto edited = CmRef<UStringValue>::adopt(new UStringValue("TWO"));
    // The changed text is given to the definition directly, without opening an editor. The text
    // lands in row 1, the selected one.
    list->getDef()->update(edited, 1);
    EXPECT_EQ("one,TWO", rows(*list));
    EXPECT_EQ(1, target->valuesSeen.back());
    EXPECT_STREQ("TWO", list->getDef()->getRowText(1));
    // Unlike the list's getString, the definition answers null for a row past the end.
    EXPECT_EQ(nullptr, list->getDef()->getRowText(2));
}

TEST_F(UStringListTest, TheTranslatingListShowsItsRowsInOrderAndKeepsTheKeys)
{
    auto list = CmRef<UStringListWithTranslation>::adopt(
        new UStringListWithTranslation(URect(0, 0, 120, 160), 0, nullptr));
    list->addString("Pear", false, "key-pear");
    // With no key given, the shown text serves as the key, so Apple is expected in both arrays.
    list->addString("Apple", true, nullptr);
    list->addString("Fig", false, "key-fig");
    EXPECT_EQ(3, list->getRowCount());
    const char* shown[] = {"Apple", "Fig", "Pear"};
    // Keys move with their rows: Pear was added first but is shown last, and its key is found
    // there too.
    const char* keys[] = {"Apple", "key-fig", "key-pear"};
    for (int32 i = 0; i < 3; ++i) {
        EXPECT_STREQ(shown[i], list->getString(i, true));
        EXPECT_STREQ(keys[i], list->getString(i, false));
    }
    // Here a row past the end gives null, where the plain getString of a string list gives an
    // empty string.
    EXPECT_EQ(nullptr, list->getString(3, true));
    list->removeAll();
    EXPECT_EQ(0, list->getRowCount());
    EXPECT_EQ(nullptr, list->getString(0, false));
}

// Every road that reaches a row's string by its index reaches it directly: for n rows and ten times as
// many, drawing, reading, measuring and removing the rows step through no list node.
TEST_F(UStringListTest, RowsReachTheirStringsWithoutSteppingThroughTheOnesBefore)
{
    // A road is one way of reaching the strings. It gets a filled list and its row count, and what
    // it does is measured from outside.
    struct Case
    {
        const char* road;
        std::function<void(UStringListWithTranslation& list, int32 count)> run;
    };
    const Case cases[] = {
        {"drawCell by row", [](UStringListWithTranslation& list, int32 count) {
             drawtest::Canvas canvas(60, 20);
             list.setDrawDevice(canvas.device.get());
             {
                 // The port is closed before the device is taken away from the list.
                 UDrawPort port(&list);
                 for (int32 row = 0; row < count; ++row)
                     EXPECT_TRUE(list.getDef()->drawCell(port, URect(0, 0, 60, 16), 0, row));
             }
             list.setDrawDevice(nullptr);
         }},
        {"row texts and keys", [](UStringListWithTranslation& list, int32 count) {
             for (int32 row = 0; row < count; ++row) {
                 EXPECT_STREQ(list.getDef()->getRowText(row), list.getString(row, true));
                 EXPECT_EQ(std::string("k") + list.getString(row, true), list.getString(row, false));
             }
         }},
        {"width for the strings", [](UStringListWithTranslation& list, int32) {
             EXPECT_GT(list.getWidthForStrings(), 0);
         }},
        {"set and remove from the end", [](UStringListWithTranslation& list, int32 count) {
             // Going from the last row to the first keeps the indexes of the remaining rows valid
             // while rows disappear.
             for (int32 row = count - 1; row >= 0; --row) {
                 list.setString(row, "x");
                 list.removeString(row);
             }
             EXPECT_EQ(0, list.getStringCount());
         }},
    };
    const int32 n = 300;
    for (const Case& c : cases) {
        int64 work[2] = {};
        for (int32 round = 0; round < 2; ++round) {
            const int32 count = round == 0 ? n : 10 * n;
            auto list = CmRef<UStringListWithTranslation>::adopt(
                new UStringListWithTranslation(URect(0, 0, 120, 160), 0, nullptr));
            for (int32 i = 0; i < count; ++i) {
                // Starting at 100000 gives all numbers six digits, so alphabetical order is also
                // the order of adding, and row i holds the i-th text.
                const std::string text = "s" + std::to_string(100000 + i);
                list->addString(text.c_str(), false, ("k" + text).c_str());
            }
            // Read after the list has been filled, so adding the strings is not counted.
            const int64 before = cmNodeSteps();
            c.run(*list, count);
            // The row count is added as a base amount of work. Without it a road that takes no
            // steps would give 0 for both sizes, and there would be no growth to compare.
            work[round] = cmNodeSteps() - before + count;
        }
        // With no node steps the work is 300 and 3000, a tenfold growth. Walking from the start to
        // each row would add about n * n / 2 steps and grow about a hundredfold.
        EXPECT_TRUE(cmWorkGrowsAtMostNLogN(work[0], work[1], n, 10)) << c.road << ": " << work[0] << " -> " << work[1];
    }
}

// Removing many rows at once ends as removing each with removeString, last first: the same strings, the
// same selection (gone with its row, else held inside the shrunk list) and row count; and each string
// that stays moves at most once, for n rows and ten times as many.
TEST_F(UStringListTest, RemovingManyRowsAtOnceEndsAsRemovingEachAndMovesEachStayingStringOnce)
{
    // With rows 1 and 3 removed, a selection at 2 stays at 2, the last of the three that remain.
    // With row 1 removed, a selection at 4 doesn't fit the four rows left and is held at 3.
    struct Case
    {
        std::vector<int32> rows;
        int32 selected;
    };
    const Case cases[] = {
        {{1, 3}, 2},        // a selection between the removed rows stays
        {{0, 2, 4}, 2},     // the selected row goes
        {{1}, 4},           // the last row selected is held inside the shrunk list
        {{0, 1, 2, 3, 4}, 0},
        {{3, 7, 9}, 1},     // rows past the end are skipped
        {{}, 3},
    };
    auto filled = [](int32 count) {
        auto list = CmRef<UStringList>::adopt(new UStringList(URect(0, 0, 120, 160), 0, 0, nullptr));
        for (int32 i = 0; i < count; ++i)
            list->appendString(("s" + std::to_string(i)).c_str());
        return list;
    };
    for (const Case& c : cases) {
        auto once = filled(5);
        auto each = filled(5);
        once->setSelectedIndex(c.selected);
        each->setSelectedIndex(c.selected);
        // Last first, because removing a low row would shift the higher ones and the remaining
        // numbers would then name other strings.
        for (auto row = c.rows.rbegin(); row != c.rows.rend(); ++row)
            each->removeString(*row);
        // The rows are passed in rising order, the same numbers the loop above took in reverse.
        once->removeStrings(c.rows);
        EXPECT_EQ(rows(*once), rows(*each)) << c.selected;
        EXPECT_EQ(once->getSelectedIndex(), each->getSelectedIndex()) << c.selected;
        EXPECT_EQ(once->getRowCount(), each->getRowCount()) << c.selected;
    }
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(
        [&](int32 n) -> int64_t {
            auto list = filled(n);
            std::vector<int32> everyOther;
            // Taking out the even rows is hard on a list that closes gaps one at a time: for 300
            // rows the moves would add up to 1 + 2 + ... + 150 = 11325, against at most 150 when
            // each staying string moves once.
            for (int32 row = 0; row < n; row += 2)
                everyOther.push_back(row);
            const int64 before = cmSlotMoves();
            // The answer is the number of rows removed, here as many as were asked for.
            EXPECT_EQ(list->removeStrings(everyOther), int32(everyOther.size()));
            const int64 moved = cmSlotMoves() - before;
            EXPECT_EQ(list->getStringCount(), n / 2);
            // Row 0 was among the removed ones, so s1 has moved up to the front.
            EXPECT_STREQ(list->getString(0).text(), "s1");
            // At most n / 2 strings move, so the sum stays within 1.5 * n and grows in step with
            // the list. Adding n also keeps the result above zero.
            return moved + n;
        },
        300, 10, shown))
        << shown;
}

} // namespace
