// A drag that rests near the edge of a scroll view scrolls its content while a button is held: driven
// through the drop target with scripted input over a real scroll view.
#include "ui/platform/input/UDragPack.h"
#include "ui/platform/input/UDropTarget.h"

#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/views/tables/UScrollClient.h"
#include "ui/views/tables/UScrollView.h"
#include "ui/views/tables/UScroller.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace udragautoscroll {

// A content view that takes every drag; a hook runs after each drag-over step.
class Content : public UView
{
    CM_CLASS_UNREGISTERED(Content, UView)
public:
    explicit Content(const URect& frame) : UView(frame) {}
    bool acceptsDrag(const UPoint&, UDragPack*) override { return true; }
    bool onDragOver(const UPoint& where, UDragPack*) override
    {
        overPoints.push_back(where);
        if (afterOver)
            afterOver(int32(overPoints.size()));
        return accepts;
    }
    bool accepts = true;
    std::vector<UPoint> overPoints;
    std::function<void(int32)> afterOver;
};

// The left button counts its polls and lets go after the limit, so that every loop ends.
class PollingInput : public uctest::ScriptedInput
{
public:
    bool isKeyDown(int32 virtualKey) override
    {
        if (virtualKey == VK_LBUTTON && down[VK_LBUTTON] && ++polls >= pollLimit)
            down[VK_LBUTTON] = false;
        return uctest::ScriptedInput::isKeyDown(virtualKey);
    }
    int polls = 0;
    int pollLimit = 200;
};

// Notes when the feedback is hidden and shown again.
struct FeedbackLog : UDragFeedback
{
    explicit FeedbackLog(std::vector<std::string>& log) : log(log) {}
    void show(UDragPack*, UView*) override { log.push_back("show"); }
    void hide(UDragPack*, UView*) override { log.push_back("hide"); }
    void update(UDragPack*, UView*, const UPoint&) override {}
    std::vector<std::string>& log;
};

// A window at the screen origin (screen points are window points) holding a 200 x 300 scroll view
// without bars over a 1000 x 1000 content.
class DragAutoScroll : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        scheme = gesturetest::installKnownScheme();
        window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 400, 400), 0));
        window->show();
        content = new Content(URect(0, 0, 1000, 1000));
        scrollView = new UScrollView(URect(0, 0, 200, 300), 0, 0, content, 16);
        window->addView(scrollView);
        target = new UDropTarget(window);
    }
    void TearDown() override
    {
        target->Release();
        window = nullptr;
        UScheme::setCurrent(nullptr);
        uctest::ControllerFixture::TearDown();
    }

    // Enters the window at the client point with the pointer there and drags over it once more.
    void dragTo(const UPoint& inClient, bool held)
    {
        UPoint screen(inClient);
        scrollView->getClient()->localToScreen(screen);
        input.cursor = screen;
        input.down[VK_LBUTTON] = held;
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        target->DragEnter(UDragPack::getDragDataObject(), MK_LBUTTON, POINTL{screen.h, screen.v}, &effect);
        effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        target->DragOver(MK_LBUTTON, POINTL{screen.h, screen.v}, &effect);
    }

    PollingInput input;
    CmRef<UScheme> scheme;
    CmRef<UWindow> window;
    Content* content = nullptr;
    UScrollView* scrollView = nullptr;
    UDropTarget* target = nullptr;
};

TEST_F(DragAutoScroll, TheContentScrollsWhileTheButtonIsHeldNearAnEdge)
{
    struct Case
    {
        const char* name;
        UPoint pointer; // in the client's coordinates
        bool held;
        bool noDragScroll;
        bool accepts;
        int32 moveAfterStep; // the pointer moves after this many scroll steps (0: it rests)
        int32 vertical, horizontal;
    } cases[] = {
        // 15 pixels past the bottom margin each step, until the content's end.
        {"bottom edge", UPoint(100, 295), true, false, true, 0, 700, 0},
        {"right edge", UPoint(195, 150), true, false, true, 0, 0, 800},
        {"button up", UPoint(100, 295), false, false, true, 0, 0, 0},
        {"no drag scroll", UPoint(100, 295), true, true, true, 0, 0, 0},
        {"middle", UPoint(100, 150), true, false, true, 0, 0, 0},
        {"pointer moved", UPoint(100, 295), true, false, true, 1, 15, 0},
        {"two steps", UPoint(100, 295), true, false, true, 2, 30, 0},
        // A target that refuses is not scrolled; the loop waits for the button.
        {"refused", UPoint(100, 295), true, false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scrollView->setVerticalPosition(0);
        scrollView->setHorizontalPosition(0);
        FDependencies::instance()->deliverDeferred();
        content->setFlag(UView::kNoDragScroll, c.noDragScroll);
        content->accepts = c.accepts;
        content->overPoints.clear();
        input.polls = 0;
        input.pollLimit = 200;
        content->afterOver = [&](int32 count) {
            // The first two answers belong to finding the target and to the drag-over step itself.
            if (c.moveAfterStep && count == 2 + c.moveAfterStep)
                input.cursor.h += 1;
        };
        {
            UDragPack pack(nullptr, nullptr, 0);
            dragTo(c.pointer, c.held);
            EXPECT_EQ(c.vertical, scrollView->getVerticalPosition());
            EXPECT_EQ(c.horizontal, scrollView->getHorizontalPosition());
            EXPECT_EQ(-c.vertical, content->getFrame().top);
            if (!c.accepts) {
                EXPECT_FALSE(input.down[VK_LBUTTON]) << "the loop ends with the button";
            }
            target->DragLeave();
            EXPECT_EQ(nullptr, pack.getAutoScroller()->getScrollView());
        }
        content->afterOver = nullptr;
    }
}

TEST_F(DragAutoScroll, EachStepHidesTheFeedbackAndAsksTheTargetWhereThePointerIsNow)
{
    std::vector<std::string> log;
    UDragPack pack(nullptr, nullptr, 0);
    pack.setFeedback(new FeedbackLog(log));
    content->afterOver = [&](int32 count) {
        if (count == 4)
            input.cursor.v += 1; // after two steps
    };
    dragTo(UPoint(100, 295), true);
    EXPECT_EQ(30, scrollView->getVerticalPosition());
    EXPECT_EQ(scrollView, pack.getAutoScroller()->getScrollView());
    ASSERT_EQ(4u, content->overPoints.size());
    EXPECT_EQ(UPoint(100, 295), content->overPoints[1]);
    EXPECT_EQ(UPoint(100, 310), content->overPoints[2]);
    EXPECT_EQ(UPoint(100, 325), content->overPoints[3]);
    EXPECT_EQ((std::vector<std::string>{"show", "hide", "show", "hide", "show"}), log);
    target->DragLeave();
}

TEST_F(DragAutoScroll, ARefusalAfterAStepHidesTheFeedback)
{
    std::vector<std::string> log;
    UDragPack pack(nullptr, nullptr, 0);
    pack.setFeedback(new FeedbackLog(log));
    content->afterOver = [&](int32 count) {
        if (count == 3)
            content->accepts = false; // the answer after the first step
    };
    dragTo(UPoint(100, 295), true);
    EXPECT_EQ(15, scrollView->getVerticalPosition());
    EXPECT_FALSE(pack.hasFlag(UDragPack::kAccepted));
    EXPECT_EQ((std::vector<std::string>{"show", "hide", "show", "hide"}), log);
    target->DragLeave();
}

} // namespace udragautoscroll
