// Offset and stretch views move and size their content from values: the geometry by value, inversion,
// minimum fraction and stretch edges, and what does not move them.
#include "core/CmRef.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/views/layout/UOffsetView.h"
#include "ui/views/layout/UStretchView.h"

#include <gtest/gtest.h>

namespace {

// The caller has to keep the result in a CmRef for as long as the view lives in the test, since
// the views are given the bare pointer.
CmRef<UIntValue> rangeValue(int32 min, int32 max, int32 v)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(min, max));
    value->setValue(v);
    return value;
}

} // namespace

TEST(UOffsetViewTest, MovesTheGroupByTheNormalisedValue)
{
    struct Case
    {
        const char* name;
        int32 value; // of 0..100
        int32 style;
        int32 expectedLeft;
    };
    // The child is 40 wide in a view of 100, which leaves 60 to move in: half way gives 30, and an
    // inverted quarter gives (1 - 0.25) * 60 = 45. The child's starting left of 10 plays no part
    // in the result, and its top stays at 5 because there is no value for y.
    const Case cases[] = {
        {"half way", 50, 0, 30},
        {"inverted quarter", 25, UOffsetView::kInvertX, 45},
        {"at 0 the group touches the left edge", 0, 0, 0},
        {"at 1 it touches the right edge", 100, 0, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto x = rangeValue(0, 100, 0);
        auto view = CmRef<UOffsetView>::adopt(new UOffsetView(URect(0, 0, 100, 50), x.get(), nullptr, c.style));
        UView* child = new UView(URect(10, 5, 50, 25));
        view->addView(child);
        x->setValue(c.value);
        view->update(x.get(), 1);
        EXPECT_EQ(child->getFrame(), URect(c.expectedLeft, 5, c.expectedLeft + 40, 25));
    }
}

TEST(UOffsetViewTest, KeepsTheArrangementOfSeveralChildrenAndMovesVertically)
{
    auto y = rangeValue(0, 10, 10);
    auto view = CmRef<UOffsetView>::adopt(new UOffsetView(URect(0, 0, 100, 100), nullptr, y.get(), 0));
    UView* a = new UView(URect(0, 0, 20, 10));
    UView* b = new UView(URect(30, 20, 50, 40));
    view->addView(a);
    view->addView(b);
    // Together the children span 0 to 40, which leaves 60 of 100 to move in, so both shift down by
    // 60 and b stays 20 below a's top. Without an x value their horizontal places stay.
    view->applyOffset();
    // The group is 40 high; at 1 its bottom touches the view's bottom.
    EXPECT_EQ(a->getFrame(), URect(0, 60, 20, 70));
    EXPECT_EQ(b->getFrame(), URect(30, 80, 50, 100));
}

TEST(UOffsetViewTest, OnlyAChangeOfItsOwnValuesMovesIt)
{
    auto x = rangeValue(0, 100, 0);
    auto other = rangeValue(0, 100, 0);
    auto view = CmRef<UOffsetView>::adopt(new UOffsetView(URect(0, 0, 100, 50), x.get(), nullptr, 0));
    UView* child = new UView(URect(0, 0, 40, 20));
    view->addView(child);
    x->setValue(50);
    // Neither notice may move the child: the first has the right value but the number 2 instead of
    // 1, the second has the number 1 but a value the view does not use. The value already stands
    // at 50, so a wrongly accepted notice would show as a left of 30.
    view->update(x.get(), 2);
    view->update(other.get(), 1);
    EXPECT_EQ(child->getFrame().left, 0);
    view->update(x.get(), 1);
    EXPECT_EQ(child->getFrame().left, 30);
}

TEST(UStretchViewTest, StretchesTheFirstChildByEdgesAndMinimum)
{
    struct Case
    {
        const char* name;
        int32 style;
        float minX;
        int32 value; // of 0..100
        URect start;
        URect expected;
    };
    // The fraction runs from the minimum m to 1 as m + (1 - m) * v. Both edges: 0.2 * 200 = 40,
    // centred at 80 to 120. Left edge: the right one stays at 100, and 0.5 + 0.5 * 0.5 = 0.75 of
    // 100 puts the left at 25. Right edge: the left stays at 20, and 0.1 of the 180 up to the
    // view's edge ends at 38. Inverted, a value of 100 acts like 0.
    const Case cases[] = {
        {"both edges at 0", UStretchView::kStretchAll, 0.2f, 0, URect(0, 0, 200, 50), URect(80, 0, 120, 50)},
        {"both edges at 1", UStretchView::kStretchAll, 0.2f, 100, URect(0, 0, 200, 50), URect(0, 0, 200, 50)},
        {"left edge, half", UStretchView::kStretchLeft, 0.5f, 50, URect(0, 0, 100, 50), URect(25, 0, 100, 50)},
        {"right edge at 0", UStretchView::kStretchRight, 0.1f, 0, URect(20, 0, 60, 50), URect(20, 0, 38, 50)},
        {"right edge at 1", UStretchView::kStretchRight, 0.1f, 100, URect(20, 0, 60, 50), URect(20, 0, 200, 50)},
        {"inverted", UStretchView::kStretchAll | UStretchView::kInvertX, 0.2f, 100, URect(0, 0, 200, 50),
         URect(80, 0, 120, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto x = rangeValue(0, 100, c.value);
        auto view = CmRef<UStretchView>::adopt(new UStretchView(URect(0, 0, 200, 50), x.get(), nullptr, c.style, c.minX, 0));
        UView* child = new UView(c.start);
        view->addView(child);
        view->applyStretch();
        EXPECT_EQ(child->getFrame(), c.expected);
    }
}

TEST(UStretchViewTest, WithoutAGivenMinimumTheValuesRangeGivesIt)
{
    // A value ranging 10..100 gives m = 0.1; at its minimum the child is 2 * 0.1 * 100 wide.
    auto x = rangeValue(10, 100, 10);
    // A minimum of 0 counts as not given, and the value's minimum over its maximum, 10 / 100,
    // takes its place.
    auto view = CmRef<UStretchView>::adopt(new UStretchView(URect(0, 0, 200, 50), x.get(), nullptr, UStretchView::kStretchAll, 0, 0));
    UView* child = new UView(URect(0, 0, 200, 50));
    view->addView(child);
    view->applyStretch();
    EXPECT_EQ(child->getFrame(), URect(90, 0, 110, 50));
}

TEST(UStretchViewTest, AValueWhoseMaximumIsZeroLeavesTheAxisUnstretched)
{
    // The range's minimum over its maximum would divide by 0 here, so the axis is left alone. The
    // x axis has no value at all, and the child keeps its whole frame.
    auto y = rangeValue(-50, 0, -25);
    auto view = CmRef<UStretchView>::adopt(new UStretchView(URect(0, 0, 100, 100), nullptr, y.get(), UStretchView::kStretchAll, 0, 0));
    UView* child = new UView(URect(10, 20, 30, 40));
    view->addView(child);
    view->applyStretch();
    EXPECT_EQ(child->getFrame(), URect(10, 20, 30, 40));
}
