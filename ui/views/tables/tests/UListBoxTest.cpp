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
#include "ui/views/tables/UMatrixView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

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

// A value whose texts are "item " and the number.
class NamedValue : public UIntValue
{
    CM_CLASS_UNREGISTERED(NamedValue, UIntValue)
public:
    NamedValue(int32 minimum, int32 maximum) : UIntValue(minimum, maximum) {}
    void getStringForValue(int32 value, CmCString& out) const override
    {
        ++asked;
        out = ("item " + std::to_string(value)).c_str();
    }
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
        EXPECT_EQ(box->getMatrix()->getRowCount(), INT32_MAX);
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

