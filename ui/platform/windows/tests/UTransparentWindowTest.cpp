/*
 * Checks how a transparent window tracks a covered view, which messages it answers and how it
 * paints its background, all without a native window. The fixture builds a small view tree, and
 * each test lays a window over the covered view or over a fixed rectangle. Frame changes reach the
 * window through checkSize, through update, or through a check posted to the shared messenger,
 * which runs only once dispatchPosted is called.
 */
#include "ui/platform/windows/UTransparentWindow.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <vector>

namespace utransparentwindowtest {
namespace {

// A window without native window at (0, 0), so that local and screen coordinates agree, holding a
// clipping parent with the covered view inside it.
class TransparentWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = new UWindow(URect(0, 0, 400, 300), 0, "root");
        parent = new UView(URect(10, 10, 210, 110));
        covered = new UView(URect(20, 30, 120, 90));
        root->addView(parent);
        parent->addView(covered);
    }
    // Only the root is released here, since both views were handed over with addView. A window
    // held in a test body is gone by then, so it never outlives the view it covers.
    void TearDown() override { root->decRef(); }

    UWindow* root = nullptr;
    UView* parent = nullptr;
    UView* covered = nullptr;
};

// Records the arguments of each drawOverlay call, so a test can tell that painting the background
// went through the override and with which area.
class CountingOverlay : public UTransparentWindow
{
    CM_CLASS_UNREGISTERED(CountingOverlay, UTransparentWindow)
public:
    explicit CountingOverlay(const URect& frame) : UTransparentWindow(frame, 0, true) {}
    void drawOverlay(UDrawPort* port, const URect& area) override
    {
        areas.push_back(area);
        ports.push_back(port != nullptr);
    }
    std::vector<URect> areas;
    std::vector<bool> ports;
};

TEST_F(TransparentWindowTest, MadeOverAViewItCoversTheVisiblePartOnTheScreen)
{
    auto window = CmRef<UTransparentWindow>::adopt(new UTransparentWindow(covered, 0, 0));
    EXPECT_EQ(covered, window->getCoveredView());
    EXPECT_TRUE(window->getFlag());
    // The covered view's (20, 30, 120, 90) shifted by its parent's origin (10, 10).
    EXPECT_EQ(URect(30, 40, 130, 100), window->getFrame());
    EXPECT_EQ(nullptr, window->getWindowHandle());
    EXPECT_TRUE(window->isTypeOf("UWindow"));
    EXPECT_STREQ("UTransparentWindow", window->getClassName());

    // Scrolled half out of its parent: only the visible part.
    covered->setFrame(URect(150, 30, 250, 90), false);
    window->checkSize(true);
    // Shifted by (10, 10) the view would span 160 to 260 across, but the parent ends at 210, so
    // the frame is cut there.
    EXPECT_EQ(URect(160, 40, 210, 100), window->getFrame());
}

TEST_F(TransparentWindowTest, MadeOverARectangleItFollowsNothing)
{
    auto window = CmRef<UTransparentWindow>::adopt(new UTransparentWindow(URect(5, 6, 50, 60), 0, false));
    EXPECT_EQ(nullptr, window->getCoveredView());
    EXPECT_FALSE(window->getFlag());
    window->checkSize(true);
    FMessage check(UTransparentWindow::kSizeCheckMessage);
    // The check counts as handled even with no covered view, and the frame stays as constructed.
    EXPECT_EQ(1, window->handleMessage(check));
    EXPECT_EQ(URect(5, 6, 50, 60), window->getFrame());
}

TEST_F(TransparentWindowTest, ASizeNoticeCorrectsTheFrameAtOnceAndPostsOneMoreCheck)
{
    auto window = CmRef<UTransparentWindow>::adopt(new UTransparentWindow(covered, 0, 0));
    FMessenger* messenger = FMessenger::instance();
    covered->setFrame(URect(40, 30, 100, 70), false);
    window->update(covered, UView::kChangeSize);
    EXPECT_EQ(URect(50, 40, 110, 80), window->getFrame());
    EXPECT_TRUE(messenger->hasPosted(window.get()));
    // Other codes change nothing.
    covered->setFrame(URect(0, 0, 10, 10), false);
    // The view now lies elsewhere, so an unchanged frame shows that this code triggered no check
    // of its own; the one posted earlier is still waiting.
    window->update(covered, 1);
    EXPECT_EQ(URect(50, 40, 110, 80), window->getFrame());
    // The posted check finds the view moved meanwhile.
    messenger->dispatchPosted();
    EXPECT_FALSE(messenger->hasPosted(window.get()));
    EXPECT_EQ(URect(10, 10, 20, 20), window->getFrame());
}

TEST_F(TransparentWindowTest, DestroyingTheWindowWithdrawsItsWaitingCheck)
{
    FMessenger* messenger = FMessenger::instance();
    UTransparentWindow* window = new UTransparentWindow(covered, 0, 0);
    window->update(covered, UView::kChangeSize);
    // Without a check waiting at this point, the expectation after the release would pass without
    // proving anything.
    ASSERT_TRUE(messenger->hasPosted(window));
    window->decRef();
    EXPECT_FALSE(messenger->hasPosted(window));
}

TEST_F(TransparentWindowTest, AnswersIdleAndTheSizeCheckOnly)
{
    auto window = CmRef<UTransparentWindow>::adopt(new UTransparentWindow(covered, 0, 0));
    struct Case
    {
        const char* name;
        int32 answer;
    } cases[] = {{"Idle", 1}, {UTransparentWindow::kSizeCheckMessage, 1}, {"Before Open", 0}, {"Close", 0}};
    for (const Case& c : cases) {
        FMessage message(c.name);
        EXPECT_EQ(c.answer, window->handleMessage(message)) << c.name;
    }
}

TEST_F(TransparentWindowTest, ItsBackgroundIsWhatDrawOverlayDraws)
{
    auto window = CmRef<CountingOverlay>::adopt(new CountingOverlay(URect(0, 0, 40, 40)));
    EXPECT_TRUE(window->drawBackground(URect(1, 2, 3, 4)));
    // Stops the test if nothing was recorded, because the next lines index the first entry of both
    // vectors.
    ASSERT_EQ(1u, window->areas.size());
    EXPECT_EQ(URect(1, 2, 3, 4), window->areas[0]);
    EXPECT_TRUE(window->ports[0]);
}

} // namespace
} // namespace utransparentwindowtest
