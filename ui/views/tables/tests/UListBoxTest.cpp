// List boxes: one row per entry of the value's range shown with the value's texts, a selected row that sets
// the value, and a list that follows the value and redraws whole only for changes from outside.
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UListBox.h"
#include "ui/controls/text/UKeySelector.h"
#include "ui/controls/values/UScrollValue.h"
#include "ui/views/tables/UMatrixClient.h"
#include "ui/views/tables/UMatrixDef.h"
#include "ui/views/tables/UMatrixView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Counts the redraws of its whole area.
class CountingListBox : public UListBox
{
    CM_CLASS_UNREGISTERED(CountingListBox, UListBox)
public:
    CountingListBox(const URect& frame, const char* title, UValue* value) : UListBox(frame, int32(UMatrixView::kSingleSelection), title, value) {}
    bool redrawRect(const URect& rect) override
    {
        URect local;
        if (rect == getLocalRect(local))
            ++wholeRedraws;
        return UListBox::redrawRect(rect);
    }
    int wholeRedraws = 0;
};

// A value whose texts are a prefix ("item " unless told) and the number, counting the texts asked for.
class NamedValue : public UIntValue
{
    CM_CLASS_UNREGISTERED(NamedValue, UIntValue)
public:
    NamedValue(int32 minimum, int32 maximum, const char* prefix = "item ") : UIntValue(minimum, maximum), prefix(prefix) {}
    void getStringForValue(int32 value, CmCString& out) const override
    {
        ++asked;
        out = (prefix + std::to_string(value)).c_str();
    }
    std::string prefix;
    mutable int64 asked = 0; // texts asked for
};

class UListBoxTest : public gesturetest::GestureFixture
{
protected:
    void SetUp() override
    {
        gesturetest::GestureFixture::SetUp();
        scheme = gesturetest::installKnownScheme();
        scheme->initFonts();
        scheme->setMetric(UScheme::kMetricListRowHeight, 16);
    }
    void TearDown() override
    {
        UScheme::setCurrent(nullptr);
        gesturetest::GestureFixture::TearDown();
    }
    void deliver() { FDependencies::instance()->deliverDeferred(); }
    CmRef<UScheme> scheme;
};

TEST_F(UListBoxTest, OneRowPerEntryAndARowSetsTheValue)
{
    struct Case
    {
        int32 minimum;
        int32 maximum;
        int32 start;
        int32 rows;
        int32 pick;
        int32 wantValue;
    };
    const Case cases[] = {{2, 4, 3, 3, 0, 2},
                          {0, 9, 0, 10, 9, 9},
                          {-5, -5, -5, 1, 0, -5},
                          {INT32_MAX - 2, INT32_MAX, INT32_MAX, 3, 2, INT32_MAX},
                          {INT32_MIN, INT32_MIN + 1, INT32_MIN, 2, 1, INT32_MIN + 1}};
    for (const Case& c : cases) {
        auto value = CmRef<NamedValue>::adopt(new NamedValue(c.minimum, c.maximum));
        value->setValue(c.start);
        auto target = CmRef<valuetest::RecordingTarget>::adopt(new valuetest::RecordingTarget());
        value->setTarget(target, 1, false);
        auto* box = place(new UListBox(URect(0, 0, 150, 160), 0, nullptr, value));
        UMatrixView* matrix = box->getMatrix();
        ASSERT_NE(nullptr, matrix);
        EXPECT_EQ(c.rows, matrix->getRowCount());
        EXPECT_EQ(c.start - c.minimum, matrix->getFirstSelectedRow());
        EXPECT_STREQ(("item " + std::to_string(c.minimum)).c_str(), matrix->getDef()->getRowText(0));
        matrix->deselectAll();
        matrix->selectRow(c.pick);
        EXPECT_EQ(c.wantValue, value->getValue());
        if (c.wantValue != c.start) {
            ASSERT_FALSE(target->valuesSeen.empty());
            EXPECT_EQ(c.wantValue, target->valuesSeen.back());
        }
        window->removeAllViews();
    }
}

TEST_F(UListBoxTest, OnlyAChangeFromOutsideRedrawsTheWholeControl)
{
    auto value = CmRef<NamedValue>::adopt(new NamedValue(2, 4));
    auto* box = place(new CountingListBox(URect(0, 0, 150, 160), nullptr, value));
    valuetest::Watcher watcher(box);
    value->setValue(4);
    deliver();
    EXPECT_EQ(1, box->wholeRedraws);
    EXPECT_EQ(2, box->getMatrix()->getFirstSelectedRow());
    EXPECT_EQ(1, watcher.changes);

    box->getMatrix()->deselectAll();
    box->getMatrix()->selectRow(0);
    deliver();
    EXPECT_EQ(2, value->getValue());
    EXPECT_EQ(1, box->wholeRedraws);
    EXPECT_EQ(2, watcher.changes);

    value->setValue(3);
    deliver();
    EXPECT_EQ(2, box->wholeRedraws);
}

TEST_F(UListBoxTest, TheColumnIsAsWideAsTheLongestTextAndAListValueCountsItsStrings)
{
    auto value = CmRef<NamedValue>::adopt(new NamedValue(0, 120));
    auto* box = place(new UListBox(URect(0, 0, 150, 160), 0, "Entries", value));
    UFont font = UScheme::getCurrent()->getFont(UScheme::kFontList);
    int32 widest = 100;
    for (int32 i = 0; i <= 120; ++i)
        widest = std::max(widest, UDrawPort::measureStringWidth(font, ("item " + std::to_string(i)).c_str()) + 6);
    EXPECT_EQ(widest, box->getMatrix()->getColumnList()->getVisibleWidth());

    auto list = CmRef<UStringListValue>::adopt(new UStringListValue());
    list->addString("red");
    list->addString("green");
    auto* names = place(new UListBox(URect(0, 200, 150, 360), 0, nullptr, list));
    EXPECT_EQ(2, names->getMatrix()->getRowCount());

    // A range reaching past the entries up to the largest number: only the entries are measured.
    list->setMax(INT32_MAX);
    auto* wide = place(new UListBox(URect(0, 200, 150, 360), 0, nullptr, list));
    EXPECT_EQ(2, wide->getMatrix()->getRowCount());
}

} // namespace

TEST_F(UListBoxTest, AHugeRangeAsksOnlyForTheTextsOfTheRowsItShows)
{
    struct Case
    {
        int32 minimum;
        int32 maximum;
        int32 current;
    };
    const Case cases[] = {{0, INT32_MAX, 5}, {INT32_MIN, INT32_MAX, 0}, {0, INT32_MAX, INT32_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " at " << c.current);
        auto value = CmRef<NamedValue>::adopt(new NamedValue(c.minimum, c.maximum));
        value->setValue(c.current);
        auto* box = place(new UListBox(URect(0, 0, 150, 160), 0, "Entries", value));
        EXPECT_EQ(box->getMatrix()->getRowCount(), box->getWindowRows());
        EXPECT_LE(value->asked, 100) << "a page of rows, not the range";
        EXPECT_GT(value->asked, 0);
        // The shown rows' texts set the column's width.
        UFont font = UScheme::getCurrent()->getFont(UScheme::kFontList);
        const int32 shown = UDrawPort::measureStringWidth(font, ("item " + std::to_string(c.current)).c_str()) + 6;
        EXPECT_GE(box->getMatrix()->getColumnList()->getVisibleWidth(), std::max(shown, 100));
        value->asked = 0;
        value->setValue(c.current == INT32_MAX ? 1 : INT32_MAX);
        deliver();
        EXPECT_LE(value->asked, 100);
    }
}

// Texts that are the numbers themselves.
CmRef<NamedValue> numbers(int32 minimum, int32 maximum) { return CmRef<NamedValue>::adopt(new NamedValue(minimum, maximum, "")); }

// Every value of the widest ranges has a row and can be chosen, the current one shown at its row; each
// choice costs a few texts, and the table keeps one selected row, whatever the range.
TEST_F(UListBoxTest, EveryValueOfTheWidestRangesHasARowAndCanBeChosen)
{
    struct Case
    {
        int32 minimum, maximum, start;
        std::vector<int32> choices;
    };
    const Case cases[] = {
        {INT32_MIN, INT32_MAX, 5, {-1, 0, INT32_MAX, INT32_MIN, 5}},
        {0, INT32_MAX, 0, {INT32_MAX, 1, INT32_MAX - 1, 0}},
        {INT32_MIN, INT32_MAX, INT32_MAX, {INT32_MIN, -1}},
        {INT32_MIN, -1, -1, {INT32_MIN, -2}},
        {-3, 3, 0, {-3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " from " << c.start);
        auto value = numbers(c.minimum, c.maximum);
        value->setValue(c.start);
        auto* box = place(new UListBox(URect(0, 0, 150, 160), 0, nullptr, value));
        UMatrixView* matrix = box->getMatrix();
        const int64 span = int64(c.maximum) - c.minimum + 1;
        EXPECT_EQ(span > box->getWindowRows(), box->isWindowed());
        EXPECT_EQ(std::min<int64>(span, box->getWindowRows()), matrix->getRowCount());
        EXPECT_EQ(std::to_string(c.start), matrix->getDef()->getRowText(matrix->getFirstSelectedRow()));
        for (int32 wanted : c.choices) {
            value->asked = 0;
            const int32 row = box->showValue(wanted);
            ASSERT_GE(row, 0);
            ASSERT_LT(row, matrix->getRowCount());
            EXPECT_EQ(std::to_string(wanted), matrix->getDef()->getRowText(row));
            matrix->selectRow(row);
            deliver();
            EXPECT_EQ(wanted, value->getValue());
            EXPECT_EQ(row, matrix->getFirstSelectedRow());
            EXPECT_EQ(1u, matrix->getSelection().getRanges().size());
            EXPECT_EQ(1, matrix->getSelection().count());
            EXPECT_LE(value->asked, 100) << "texts asked for one choice";
        }
        window->removeAllViews();
    }
}

// Scrolling near an end of the window moves the window under the rows on show, which keep their values;
// Home and End choose the ends of the range.
TEST_F(UListBoxTest, AWindowFollowsScrollingAndTheEndKeys)
{
    auto value = numbers(0, INT32_MAX);
    value->setValue(3);
    auto* box = place(new UListBox(URect(0, 0, 150, 160), 0, nullptr, value));
    UMatrixView* matrix = box->getMatrix();
    const int32 rows = matrix->getRowCount();
    const int32 page = std::max(matrix->getVerticalValue()->getPageSize(), 1);
    ASSERT_TRUE(box->isWindowed());
    ASSERT_EQ(0, box->getFirstValue());
    value->asked = 0;
    matrix->setVerticalPosition(rows - page);
    deliver();
    const int64 topValue = int64(rows) - page;
    EXPECT_GT(box->getFirstValue(), 0) << "the window moved on";
    EXPECT_EQ(topValue, int64(box->getFirstValue()) + matrix->getVerticalPosition()) << "the same values on show";
    EXPECT_LT(matrix->getVerticalPosition(), rows - page);
    EXPECT_LE(value->asked, 100);

    UMatrixClient* client = matrix->getMatrixClient();
    client->onKeyDown(UKeyCode(0, UKeyCode::kKeyEnd));
    deliver();
    EXPECT_EQ(INT32_MAX, value->getValue());
    EXPECT_EQ(std::to_string(INT32_MAX), matrix->getDef()->getRowText(matrix->getFirstSelectedRow()));
    EXPECT_EQ(int64(INT32_MAX), int64(box->getFirstValue()) + rows - 1) << "the window ends with the range";
    client->onKeyDown(UKeyCode(0, UKeyCode::kKeyHome));
    deliver();
    EXPECT_EQ(0, value->getValue());
    EXPECT_EQ(0, box->getFirstValue());
    EXPECT_EQ(0, matrix->getFirstSelectedRow());
}

// Typing finds numbers anywhere in the range by computing their row; texts that are not numbers are
// walked, at most a bounded number of them for one key.
TEST_F(UListBoxTest, TypeAheadComputesTheRowOfANumberAndWalksOtherTextsBoundedly)
{
    struct Case
    {
        const char* typed;
        int32 start;
        int32 expected;
    };
    const Case cases[] = {
        {"9", 5, 9},       {"12", 5, 12},          {"1", 1, 10},          {"-", 5, INT32_MIN},
        {"-1", 0, -1999999999}, {"2147483647", 0, INT32_MAX}, {"0", 7, 0}, {"-2147483648", 0, INT32_MIN},
        {"3", 2147483600, 3}, {"7x", 5, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.typed << "' from " << c.start);
        auto value = numbers(INT32_MIN, INT32_MAX);
        value->setValue(c.start);
        auto* box = place(new UListBox(URect(0, 0, 150, 160), 0, nullptr, value));
        UMatrixClient* client = box->getMatrix()->getMatrixClient();
        value->asked = 0;
        for (const char* p = c.typed; *p; ++p)
            client->onKeyDown(UKeyCode(*p));
        deliver();
        EXPECT_EQ(c.expected, value->getValue());
        EXPECT_EQ(std::to_string(c.expected), box->getMatrix()->getDef()->getRowText(box->getMatrix()->getFirstSelectedRow()));
        EXPECT_LE(value->asked, 200) << "texts asked while typing";
        window->removeAllViews();
    }
    // "item" texts: the walk takes the next row; a letter no text begins with gives up after a bounded walk.
    for (char typed : {'i', 'q'}) {
        auto named = CmRef<NamedValue>::adopt(new NamedValue(0, INT32_MAX));
        named->setValue(5);
        auto* box = place(new UListBox(URect(0, 0, 150, 160), 0, nullptr, named));
        named->asked = 0;
        box->getMatrix()->getMatrixClient()->onKeyDown(UKeyCode(typed));
        deliver();
        EXPECT_EQ(typed == 'i' ? 6 : 5, named->getValue()) << typed;
        EXPECT_LE(named->asked, int64(UKeySelector::kMaxWalked) + 10) << typed;
        window->removeAllViews();
    }
}

namespace {

// A list box over numbers, scrolled a number of windows' worth down (positive) or up (negative) after it
// was made: each scroll to an end of the window moves the window on under the rows on show.
struct WindowedBox
{
    UListBox* box;
    UMatrixView* matrix;
    UMatrixClient* client;
};

// The value shown at a row, as a number.
int64 valueAt(UMatrixView* matrix, int32 row) { return std::stoll(matrix->getDef()->getRowText(row)); }

// The rows the client shows on screen: the first one and how many.
void shownRows(UMatrixView* matrix, int32& top, int32& page)
{
    URect visible;
    matrix->getMatrixClient()->getVisibleRect(visible);
    top = std::max(matrix->getRowAt(visible.top), 0);
    page = visible.getHeight() / matrix->getRowHeight();
}

} // namespace

class UListBoxWindowTest : public UListBoxTest
{
protected:
    WindowedBox make(const CmRef<NamedValue>& value, int32 scrolls)
    {
        auto* box = place(new UListBox(URect(0, 0, 150, 160), int32(UMatrixView::kRowSelection), nullptr, value));
        UMatrixView* matrix = box->getMatrix();
        const int32 rows = matrix->getRowCount();
        const int32 page = std::max(matrix->getVerticalValue()->getPageSize(), 1);
        const int32 before = value->getValue();
        for (int32 i = 0; i < std::abs(scrolls); ++i) {
            matrix->setVerticalPosition(scrolls > 0 ? rows - page : 0);
            deliver();
        }
        EXPECT_EQ(before, value->getValue()) << "scrolling keeps the value";
        const int32 selected = matrix->getFirstSelectedRow();
        if (selected >= 0) {
            EXPECT_EQ(before, valueAt(matrix, selected)) << "and selects its row where the window holds it";
        }
        return {box, matrix, matrix->getMatrixClient()};
    }

    // Scrolls that move the window until the value's row is its first (or last) row: a scroll near an end
    // moves the window by the scroll position less half the rows beside a screen.
    void bringValueToWindowEnd(const WindowedBox& w, const NamedValue& value, bool first)
    {
        const int32 rows = w.matrix->getRowCount();
        const int32 page = std::max(w.matrix->getVerticalValue()->getPageSize(), 1);
        const int32 half = (rows - page) / 2;
        const int32 last = first ? rows - page : 0; // the last scroll's position
        const int64 wanted = first ? 0 : rows - 1;
        auto scroll = [&](int64 position) {
            w.matrix->setVerticalPosition(int32(position));
            deliver();
        };
        scroll(first ? rows - page : 0);
        // The row the value must have before the last scroll, and the scroll that gives it.
        const int64 before = wanted + last - half;
        scroll(int64(value.getValue()) - w.box->getFirstValue() + half - before);
        scroll(last);
        ASSERT_EQ(wanted, int64(value.getValue()) - w.box->getFirstValue()) << "the value's row at the window's end";
    }

    // The value is chosen and shown on screen as the one selected row.
    void expectShown(const WindowedBox& w, const NamedValue& value, int64 wanted)
    {
        EXPECT_EQ(wanted, value.getValue());
        const int32 row = w.matrix->getFirstSelectedRow();
        ASSERT_GE(row, 0);
        EXPECT_EQ(1, w.matrix->getSelection().count());
        EXPECT_EQ(wanted, valueAt(w.matrix, row));
        URect visible;
        w.client->getVisibleRect(visible);
        EXPECT_GT(w.matrix->getRowTop(row + 1), visible.top) << "on screen";
        EXPECT_LT(w.matrix->getRowTop(row), visible.bottom) << "on screen";
    }
};

// Every navigation key, with and without Shift, at the ends and in the middle of the widest ranges, with
// the window where the list box put it and scrolled on so that the value's row lies near an end of the
// window or outside it: each key chooses the value its row showed before the key (the scroll that brings
// the row into view may move the window), or the end of the range it names.
TEST_F(UListBoxWindowTest, EveryKeyChoosesAValueTheListShowsOrTheEndItNames)
{
    struct Range
    {
        int32 minimum, maximum, start;
    };
    const Range ranges[] = {{0, INT32_MAX, 1000000000},
                            {INT32_MIN, INT32_MAX, 0},
                            {0, INT32_MAX, INT32_MAX - 2},
                            {INT32_MIN, INT32_MAX, INT32_MIN + 1}};
    const uint8 keys[] = {UKeyCode::kKeyUp, UKeyCode::kKeyDown, UKeyCode::kKeyPageUp,
                          UKeyCode::kKeyPageDown, UKeyCode::kKeyHome, UKeyCode::kKeyEnd};
    // Scrolls that leave the value's row at the first or last row of the window.
    enum : int32 { kToFirstRow = 10, kToLastRow = 11 };
    for (const Range& r : ranges)
        for (int32 scrolls : {0, 1, 2, -1, -2, int32(kToFirstRow), int32(kToLastRow)})
            for (uint8 code : keys)
                for (uint8 modifiers : {uint8(0), uint8(UKeyCode::kShift)}) {
                    SCOPED_TRACE(testing::Message() << r.minimum << ".." << r.maximum << " at " << r.start << ", "
                                                    << scrolls << " scrolls, key " << int(code) << " modifiers "
                                                    << int(modifiers));
                    auto value = numbers(r.minimum, r.maximum);
                    value->setValue(r.start);
                    const bool toEnd = scrolls == kToFirstRow || scrolls == kToLastRow;
                    if (toEnd && (r.start < int64(r.minimum) + (1 << 23) || r.start > int64(r.maximum) - (1 << 23)))
                        continue; // no room beside the window
                    const WindowedBox w = make(value, toEnd ? 0 : scrolls);
                    ASSERT_TRUE(w.box->isWindowed());
                    if (toEnd) {
                        ASSERT_NO_FATAL_FAILURE(bringValueToWindowEnd(w, *value, scrolls == kToFirstRow));
                    }
                    const int32 rows = w.matrix->getRowCount();
                    const int32 selected = w.matrix->getFirstSelectedRow();
                    const int64 current = value->getValue();
                    int32 top = 0;
                    int32 page = 0;
                    shownRows(w.matrix, top, page);
                    int64 wanted = 0;
                    switch (code) {
                    case UKeyCode::kKeyHome:
                        wanted = r.minimum;
                        break;
                    case UKeyCode::kKeyEnd:
                        wanted = r.maximum;
                        break;
                    case UKeyCode::kKeyUp:
                        wanted = selected < 0 ? valueAt(w.matrix, 0) : std::max<int64>(current - 1, r.minimum);
                        break;
                    case UKeyCode::kKeyDown:
                        wanted = selected < 0 ? valueAt(w.matrix, 0) : std::min<int64>(current + 1, r.maximum);
                        break;
                    case UKeyCode::kKeyPageUp:
                        wanted = valueAt(w.matrix, std::max(top - page + 1, 0));
                        break;
                    default:
                        wanted = valueAt(w.matrix, std::min(top + page, rows - 1));
                        break;
                    }
                    EXPECT_TRUE(w.client->onKeyDown(UKeyCode(0, code, modifiers)));
                    deliver();
                    expectShown(w, *value, wanted);
                    window->removeAllViews();
                }
}

// Type-ahead finds a number far from the current value by moving the window, whatever row the number
// and the current value come to; a longer prefix the current value goes on matching keeps it.
TEST_F(UListBoxWindowTest, TypeAheadChoosesTheNumberWhereverTheWindowMoves)
{
    struct Case
    {
        int32 minimum, maximum, start;
        int32 scrolls;
        const char* typed;
        int32 expected;
    };
    const Case cases[] = {
        {0, INT32_MAX, 1000000000, 0, "2", 2000000000},
        {0, INT32_MAX, 1000000000, 0, "20", 2000000000},
        {0, INT32_MAX, 1000000000, 0, "5", 5},
        {INT32_MIN, INT32_MAX, 1000000000, 0, "7", 7},
        {INT32_MIN, INT32_MAX, 0, 0, "-", INT32_MIN},
        {0, INT32_MAX, 1000000000, 2, "2", 2000000000},
        {0, INT32_MAX, 1000000000, -2, "1", 1000000000},
        {0, INT32_MAX, INT32_MAX, 0, "2", 2},
        {0, INT32_MAX, 0, 0, "21", 21},
        {0, INT32_MAX, 0, 1, "2147483647", INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.typed << "' from " << c.start << " after " << c.scrolls
                                        << " scrolls");
        auto value = numbers(c.minimum, c.maximum);
        value->setValue(c.start);
        const WindowedBox w = make(value, c.scrolls);
        for (const char* p = c.typed; *p; ++p)
            EXPECT_TRUE(w.client->onKeyDown(UKeyCode(*p)));
        deliver();
        expectShown(w, *value, c.expected);
        window->removeAllViews();
    }
}

// A click chooses the value its row shows, after scrolls that moved the window.
TEST_F(UListBoxWindowTest, AClickChoosesTheValueItsRowShows)
{
    struct Case
    {
        int32 minimum, maximum, start;
        int32 scrolls;
    };
    const Case cases[] = {{0, INT32_MAX, 1000000000, 0}, {0, INT32_MAX, 1000000000, 1}, {0, INT32_MAX, 1000000000, 2},
                          {INT32_MIN, INT32_MAX, INT32_MIN, -1}, {INT32_MIN, INT32_MAX, INT32_MAX, 1},
                          {0, INT32_MAX, 0, 3}};
    for (const Case& c : cases)
        for (int32 line : {0, 2}) {
            SCOPED_TRACE(testing::Message() << c.start << " after " << c.scrolls << " scrolls, line " << line);
            auto value = numbers(c.minimum, c.maximum);
            value->setValue(c.start);
            const WindowedBox w = make(value, c.scrolls);
            int32 top = 0;
            int32 page = 0;
            shownRows(w.matrix, top, page);
            const int32 row = top + line;
            const int64 wanted = valueAt(w.matrix, row);
            click(w.client, UPoint(10, w.matrix->getRowTop(row) + w.matrix->getRowHeight() / 2));
            deliver();
            expectShown(w, *value, wanted);
            window->removeAllViews();
        }
}
