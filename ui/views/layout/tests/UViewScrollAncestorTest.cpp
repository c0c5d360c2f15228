// The scroll view above a view: getScrollView looks three levels up, while page keys and the focus mark
// climb to a scroll view at any height.
#include "core/CmRef.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

namespace uviewscrolltest {

// Stands in for a scroll view: counts the page keys and focus marks it gets.
class UScrollView : public UView
{
    CM_CLASS_UNREGISTERED(UScrollView, UView)
public:
    UScrollView() : UView(URect(0, 0, 100, 100)) {}
    bool onKeyDown(UKeyCode) override
    {
        ++keys;
        return true;
    }
    void drawFocus(bool) override { ++marks; }
    int keys = 0;
    int marks = 0;
};

UView* child(UView* parent)
{
    UView* view = new UView(URect(0, 0, 10, 10));
    parent->addView(view);
    return view;
}

} // namespace uviewscrolltest

using uviewscrolltest::child;

TEST(UViewScrollAncestor, ThreeLevelsForTheScrollViewAnyHeightForKeysAndFocus)
{
    auto scroll = CmRef<uviewscrolltest::UScrollView>::adopt(new uviewscrolltest::UScrollView());
    UView* levels[5] = {scroll.get()};
    for (int i = 1; i < 5; ++i)
        levels[i] = child(levels[i - 1]);
    EXPECT_EQ(scroll->getScrollView(), nullptr);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(levels[i]->getScrollView(), scroll.get()) << "level " << i;
    UView* deep = levels[4];
    EXPECT_EQ(deep->getScrollView(), nullptr);

    const UKeyCode pageDown(0, 16, 0);
    EXPECT_TRUE(deep->onKeyDown(pageDown));
    EXPECT_EQ(scroll->keys, 1);
    EXPECT_FALSE(deep->onKeyDown(UKeyCode(0, 16, UKeyCode::kShift))); // with Shift: not a page key
    EXPECT_FALSE(deep->onKeyDown(UKeyCode(0, 14, 0)));
    EXPECT_EQ(scroll->keys, 1);
    deep->drawFocus(true);
    EXPECT_EQ(scroll->marks, 1);
}
