// Alternate views show the child their value selects; align views keep their first child centred or at
// an edge, or let a second child fill the rest.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/tests/CmWorkGrowth.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/layout/UAlignView.h"
#include "ui/views/layout/UAlternateView.h"
#include "ui/views/layout/URowColumn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A child that records the messages it is handed.
class PageView : public UView
{
public:
    explicit PageView(const URect& frame) : UView(frame) {}
    // The answer 1 stands for a message that was taken, so the forwarding test can tell a message
    // that reached a page from one the alternate view answered with 0 itself.
    int32 handleMessage(FMessage& message) override
    {
        messages.push_back(message.getName());
        return 1;
    }
    std::vector<std::string> messages;
};

// Writes one character per child in child order: "S" for visible and enabled, "s" for visible but
// disabled, "-" for hidden. Three children with only the middle one shown and enabled give "-S-".
// The small "s" makes a page that was shown but left disabled fail the comparison; whether a
// hidden page is enabled is not reported.
std::string shownPages(UView* view)
{
    std::string out;
    for (int32 i = 0; i < view->countChildren(); ++i)
        out += view->getChild(i)->hasFlag(UView::kVisible) ? (view->getChild(i)->isEnabled() ? "S" : "s") : "-";
    return out;
}

} // namespace

TEST(UAlternateViewTest, ShowsTheChildAtTheValuesPosition)
{
    struct Case
    {
        const char* name;
        int32 value;
        int32 options;
        const char* shown;
    };
    // Three children have the positions 0 to 2, so the value 3 is the first one past the end.
    // Without the default option it selects nothing; with it the child at position 2 is shown.
    const Case cases[] = {
        {"the second", 1, 0, "-S-"},
        {"the first", 0, 0, "S--"},
        {"outside the children: none", 3, 0, "---"},
        {"outside, with the last child by default", 3, UAlternateView::kLastChildByDefault, "--S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 3));
        // Set before the view exists and with no update afterwards, so the right page has to come
        // out of the additions alone.
        value->setValue(c.value);
        auto view = CmRef<UAlternateView>::adopt(new UAlternateView(URect(0, 0, 100, 100), value.get(), c.options));
        for (int i = 0; i < 3; ++i)
            view->addView(new UView(URect(0, 0, 50, 20 + 10 * i)));
        EXPECT_EQ(shownPages(view.get()), c.shown);
    }
}

namespace {

// A page that counts what it is told: shown, hidden, enabled or disabled.
class CountingPage : public UView
{
public:
    CountingPage(const URect& frame, int64& told) : UView(frame), told(told) {}
    // Counts the call before the base class acts, so a call that changes nothing is counted as
    // well. The growth test measures calls, not changes of state.
    void show() override
    {
        ++told;
        UView::show();
    }
    void hide() override
    {
        ++told;
        UView::hide();
    }
    void setEnabled(bool enabled) override
    {
        ++told;
        UView::setEnabled(enabled);
    }

private:
    int64& told;
};

// Gives neighbouring pages different sizes: 20 x 10, 23 x 17, 26 x 13, 29 x 20 for i from 0 to 3.
// A view that fits itself to the wrong page then shows a wrong frame, and since the height does
// not simply rise with i, a later page is not always the taller one.
UView* page(int32 i, int64& told) { return new CountingPage(URect(0, 0, 20 + 3 * i, 10 + (7 * i) % 11), told); }

} // namespace

// Compares two ways to the same state. One view only gets its additions; the reference gets the
// same ones and then works out its whole choice again with applyValue. After each addition the
// shown pages, the view's frame and the root's frame must agree.
TEST(UAlternateViewTest, EachAdditionShowsWhatShowingEveryChildShows)
{
    typedef UAlternateView A;
    for (int32 options : {0, int32(A::kLastChildByDefault), int32(A::kResizeToChild),
                          A::kResizeToChild | A::kLastChildByDefault | A::kResizeAncestors}) {
        // With twelve pages, 0 is selected from the first addition, 3 from the fourth and 9 from
        // the tenth, while 25 is never reached and leaves the choice to the options.
        for (int32 wanted : {0, 3, 9, 25}) {
            SCOPED_TRACE("options " + std::to_string(options) + ", value " + std::to_string(wanted));
            auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 30));
            value->setValue(wanted);
            auto root = CmRef<UView>::adopt(new UView(URect(0, 0, 500, 500)));
            auto* view = new A(URect(5, 5, 105, 105), value.get(), options);
            auto* reference = new A(URect(5, 5, 105, 105), value.get(), options);
            root->addView(view);
            // Each view has a root of its own and of the same size, because kResizeAncestors
            // changes the parent too; under one shared root the two views would disturb each
            // other's result.
            auto referenceRoot = CmRef<UView>::adopt(new UView(URect(0, 0, 500, 500)));
            referenceRoot->addView(reference);
            int64 told = 0;
            for (int32 i = 0; i < 12; ++i) {
                // At this point pages 0 to 5 exist. For the wanted value 3, page 3 is showing and
                // the value jumps to 7, which has no page yet: the next addition must hide page 3,
                // and the one after it brings page 7. An addition that trusted the earlier choice
                // would keep page 3 visible. The other wanted values stay as they are.
                if (i == 6)
                    value->setValue(wanted == 3 ? 7 : wanted); // changed without telling the views
                view->addView(page(i, told));
                reference->addView(page(i, told));
                reference->applyValue();
                ASSERT_EQ(shownPages(reference), shownPages(view)) << "after " << i;
                ASSERT_EQ(reference->getFrame(), view->getFrame()) << "after " << i;
                ASSERT_EQ(referenceRoot->getFrame(), root->getFrame()) << "after " << i;
            }
        }
    }
}

// Adding pages must not tell the earlier ones again and again. If each addition told every page
// once, 50 additions would make 1 + 2 + ... + 50 = 1275 calls, and the count would grow with the
// square of the pages.
TEST(UAlternateViewTest, ChildrenAddedOneAtATimeAreToldOnlyOfTheirOwnShowing)
{
    typedef UAlternateView A;
    // The value 2 is met by the third page and then stays met. 40000 stands for a value still
    // ahead of the pages, where the default option makes each new page the shown one in place of
    // the one before.
    for (int32 wanted : {2, 40000}) {
        for (int32 options : {0, A::kResizeToChild | A::kLastChildByDefault | A::kResizeAncestors}) {
            const auto toldWhileAdding = [&](int32 n) {
                auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 40000));
                value->setValue(wanted);
                auto root = CmRef<UView>::adopt(new UView(URect(0, 0, 500, 500)));
                auto* view = new A(URect(5, 5, 105, 105), value.get(), options);
                root->addView(view);
                int64 told = 0;
                // The remainder keeps the pages at most 77 wide and 20 high, however many are
                // added.
                for (int32 i = 0; i < n; ++i)
                    view->addView(page(i % 20, told));
                return told;
            };
            std::string shown;
            EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(toldWhileAdding, 50, 10, shown))
                << "value " << wanted << ", options " << options << ": " << shown;
        }
    }
}

TEST(UAlternateViewTest, FollowsValueChangesAndResizesToTheShownChild)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 2));
    auto view = CmRef<UAlternateView>::adopt(new UAlternateView(URect(10, 10, 110, 110), value.get(), UAlternateView::kResizeToChild));
    view->addView(new UView(URect(0, 0, 40, 30)));
    view->addView(new UView(URect(0, 0, 60, 50)));
    // The view keeps its corner at (10, 10) and takes the 40 x 30 of page 0. Adding page 1
    // afterwards, which is larger but not selected, leaves that alone.
    EXPECT_EQ(view->getFrame(), URect(10, 10, 50, 40));
    value->setValue(1);
    // The view is told by a direct call, so the check does not depend on when a change of the
    // value is delivered.
    view->update(value.get(), 1);
    EXPECT_EQ(shownPages(view.get()), "-S");
    EXPECT_EQ(view->getFrame(), URect(10, 10, 70, 60));
    value->setValue(2);
    view->update(value.get(), 1);
    EXPECT_EQ(view->getFrame(), URect(10, 10, 10, 10)) << "no child shown: 0 x 0";
}

TEST(UAlternateViewTest, ResizingTheAncestorsFitsThemToTheirChildren)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    auto outer = CmRef<UView>::adopt(new UView(URect(0, 0, 300, 300)));
    auto view = new UAlternateView(URect(5, 5, 105, 105), value.get(),
                                   UAlternateView::kResizeToChild | UAlternateView::kResizeAncestors);
    outer->addView(view);
    view->addView(new UView(URect(0, 0, 40, 30)));
    view->addView(new UView(URect(0, 0, 80, 70)));
    value->setValue(1);
    view->update(value.get(), 1);
    // The corner stays at (5, 5) and the page adds 80 x 70, so the view ends at 85 and 75. The
    // outer view shrinks from 300 x 300 to exactly that right and bottom edge but keeps its own
    // corner, so the margin of 5 before the child remains inside it.
    EXPECT_EQ(view->getFrame(), URect(5, 5, 85, 75));
    EXPECT_EQ(outer->getFrame(), URect(0, 0, 85, 75));
}

TEST(UAlternateViewTest, AColumnAboveLaysItsChildrenOutAgain)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    auto column = CmRef<URowColumn>::adopt(new URowColumn(URect(0, 0, 200, 200), URowColumnLayout::kVertical));
    auto view = new UAlternateView(URect(0, 0, 100, 100), value.get(),
                                   UAlternateView::kResizeToChild | UAlternateView::kResizeAncestors);
    column->addView(view);
    UView* below = new UView(URect(0, 0, 50, 10));
    column->addView(below);
    view->addView(new UView(URect(0, 0, 40, 30)));
    view->addView(new UView(URect(0, 0, 80, 70)));
    column->layout();
    // The gap is measured after a first layout instead of being assumed, so the test holds for any
    // spacing the column uses. What matters is that it is the same after the page has grown from
    // 30 to 70.
    const int32 gap = below->getFrame().top - view->getFrame().bottom;
    value->setValue(1);
    view->update(value.get(), 1);
    EXPECT_EQ(view->getFrame().getHeight(), 70);
    EXPECT_EQ(below->getFrame().top, view->getFrame().bottom + gap) << "the view below moved with the taller page";
}

TEST(UAlternateViewTest, MessagesGoToTheSelectedChildExceptTheWheel)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 2));
    value->setValue(1);
    auto view = CmRef<UAlternateView>::adopt(new UAlternateView(URect(0, 0, 100, 100), value.get(), 0));
    PageView* first = new PageView(URect(0, 0, 10, 10));
    PageView* second = new PageView(URect(0, 0, 10, 10));
    view->addView(first);
    view->addView(second);
    FMessage wheel("Wheel");
    // The value selects the second page, yet the wheel gets 0 although that page would answer 1.
    // The list checked at the end must hold the other message alone, which shows that the wheel
    // never reached the page.
    EXPECT_EQ(view->handleMessage(wheel), 0);
    FMessage other("Reset State");
    EXPECT_EQ(view->handleMessage(other), 1);
    EXPECT_TRUE(first->messages.empty());
    EXPECT_EQ(second->messages, std::vector<std::string>{"Reset State"});
}

TEST(UAlternateViewTest, IsAContainerNotAControlAndReadsItsStyleWords)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    auto view = CmRef<UAlternateView>::adopt(new UAlternateView(URect(0, 0, 10, 10), value.get(), 0));
    EXPECT_TRUE(view->isTypeOf("UAlternateView"));
    EXPECT_TRUE(view->isTypeOf("UView"));
    EXPECT_FALSE(view->isTypeOf("UControl"));
    EXPECT_EQ(UAlternateView::optionsFromStyle("resizeToChild"), UAlternateView::kResizeToChild);
    // Each word adds its own bit, so the two together give 3.
    EXPECT_EQ(UAlternateView::optionsFromStyle("resizeToChild resizeToParents"), 3);
    EXPECT_EQ(UAlternateView::optionsFromStyle(""), 0);
}

class UAlternateViewFocusTest : public uctest::ControllerFixture
{
};

TEST_F(UAlternateViewFocusTest, HidingThePageWithTheFocusTakesTheFocusAway)
{
    // A focusable view that records losing the focus.
    struct Field : UView
    {
        explicit Field(const URect& frame) : UView(frame) { setFocusable(true); }
        void onFocusLost() override
        {
            ++lost;
            UView::onFocusLost();
        }
        int lost = 0;
    };
    auto window = CmRef<UDocWindow>::adopt(new UDocWindow(URect(40, 40, 240, 240), 0, "pages"));
    window->show();
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    UAlternateView* view = new UAlternateView(URect(0, 0, 100, 100), value.get(), 0);
    window->addView(view);
    UView* page = new UView(URect(0, 0, 50, 50));
    // The field lies inside the page and not directly in the alternate view. Hiding the page must
    // therefore take the focus from a view further down, whose own visible flag nobody changed.
    Field* field = new Field(URect(0, 0, 10, 10));
    page->addView(field);
    view->addView(page);
    view->addView(new UView(URect(0, 0, 50, 50)));
    controller()->setFocusView(field);
    ASSERT_EQ(controller()->getFocusView(), field);
    value->setValue(1);
    view->update(value.get(), 1);
    // Both the controller and the window keep a focus view, and both have to let go of it. The
    // count below then makes sure that the field was told once, not once for each of them.
    EXPECT_EQ(controller()->getFocusView(), nullptr);
    EXPECT_EQ(window->getFocusView(), nullptr);
    EXPECT_EQ(field->lost, 1);
    window->close();
}

TEST(UAlignViewTest, AlignsTheFirstChild)
{
    struct Case
    {
        const char* name;
        int32 align;
        URect expected;
    };
    // The child is 31 x 10 and starts at (3, 5) in a view of 100 x 50. Centred across, (100 - 31)
    // / 2 = 34.5 is cut to 34, giving 34 to 65; at the right edge it starts at 100 - 31 = 69.
    // Centred down, (50 - 10) / 2 = 20. An axis that is not asked for keeps the child's own
    // position.
    const Case cases[] = {
        {"centred horizontally", UAlignView::kCenterH, URect(34, 5, 65, 15)},
        {"to the right", UAlignView::kRight, URect(69, 5, 100, 15)},
        {"centred vertically", UAlignView::kCenterV, URect(3, 20, 34, 30)},
        {"to the bottom right", UAlignView::kRight | UAlignView::kBottom, URect(69, 40, 100, 50)},
        {"nothing asked", 0, URect(3, 5, 34, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = CmRef<UAlignView>::adopt(new UAlignView(URect(0, 0, 100, 50), c.align));
        // Adding the child is enough; no call of align is needed.
        view->addView(new UView(URect(3, 5, 34, 15)));
        EXPECT_EQ(view->getFirstChild()->getFrame(), c.expected);
    }
}

TEST(UAlignViewTest, TheSplitFormsFillTheRestWithTheSecondChildOnly)
{
    auto split = CmRef<UAlignView>::adopt(new UAlignView(URect(0, 0, 100, 50), UAlignView::kSplitH));
    split->addView(new UView(URect(0, 0, 30, 50)));
    split->addView(new UView(URect(0, 0, 5, 5)));
    // The second child loses its own 5 x 5. It starts where the first one ends, at 30, and takes
    // the rest of the width and the full height.
    EXPECT_EQ(split->getChild(1)->getFrame(), URect(30, 0, 100, 50));

    auto below = CmRef<UAlignView>::adopt(new UAlignView(URect(0, 0, 100, 50), UAlignView::kSplitV));
    below->addView(new UView(URect(0, 0, 100, 20)));
    below->addView(new UView(URect(0, 0, 5, 5)));
    EXPECT_EQ(below->getChild(1)->getFrame(), URect(0, 20, 100, 50));

    below->addView(new UView(URect(1, 1, 6, 6)));
    // Asked for directly, so the unchanged frame shows that align declines three children, not
    // merely that nothing called it.
    below->align();
    EXPECT_EQ(below->getChild(2)->getFrame(), URect(1, 1, 6, 6)) << "three children: nothing aligned";
}

TEST(UAlignViewTest, ResizingMovesOnlyTheFirstChildUnlessSplit)
{
    auto view = CmRef<UAlignView>::adopt(new UAlignView(URect(0, 0, 100, 50), UAlignView::kRight));
    view->addView(new UView(URect(0, 0, 20, 10)));
    UView* attached = new UView(URect(80, 30, 100, 40));
    attached->setAttach(UView::kAttachRight);
    view->addView(attached);
    view->setFrame(URect(0, 0, 150, 50), false);
    // The first child keeps its width of 20 and ends at the new right edge: 150 - 20 = 130. Had
    // the second one followed that edge, it would have moved by 50 to URect(130, 30, 150, 40).
    EXPECT_EQ(view->getFirstChild()->getFrame(), URect(130, 0, 150, 10));
    EXPECT_EQ(attached->getFrame(), URect(80, 30, 100, 40)) << "right-attached children stay";
}
