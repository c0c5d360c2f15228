// Tool tips in a panel's native tool-tip control: the active view's text is registered as a tool over the
// view's place in the window, follows the text, and goes with the view.
#include "core/CmRef.h"
#include "ui/platform/windows/UPanel.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/display/UToolTip.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>

namespace utooltiponscreentest {

// Reads back what the native control itself holds, by window messages, so the tests check the real
// registration and not just what the collection remembers.
class OnScreenToolTips : public uctest::ControllerFixture
{
protected:
    // The tools the window's control holds.
    static int toolCount(UWindow* window)
    {
        return int(SendMessageA(window->getToolTipWindow(), TTM_GETTOOLCOUNT, 0, 0));
    }
    // The text and rectangle (client coordinates) of the view's tool; empty text when there is none.
    static std::string toolText(UWindow* window, UView* view, RECT* rect = nullptr)
    {
        char buffer[256] = {};
        TOOLINFOA info = {};
        // The size without the structure's last, reserved member, which older versions of the
        // common controls also accept. A size the control does not know makes the calls fail.
        info.cbSize = TTTOOLINFOA_V2_SIZE;
        info.hwnd = window->getWindowHandle();
        // The control finds a tool by window handle and identifier together. The identifier is the
        // view's address, so it has to match the one used at registration.
        info.uId = reinterpret_cast<UINT_PTR>(view);
        info.lpszText = buffer;
        // Fails when the view has no tool. The empty text returned then looks the same as a tool
        // with an empty text, which is why the tests check the tool count too.
        if (!SendMessageA(window->getToolTipWindow(), TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&info)))
            return "";
        if (rect)
            *rect = info.rect;
        SendMessageA(window->getToolTipWindow(), TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&info));
        return buffer;
    }
};

TEST_F(OnScreenToolTips, TheActiveTipIsAToolOverItsViewThatFollowsTheTextAndGoesWithTheView)
{
    auto panel = CmRef<UPanel>::adopt(new UPanel(URect(20, 30, 320, 230), 0, "Tips"));
    ASSERT_NE(nullptr, panel->getWindowHandle());
    ASSERT_NE(nullptr, panel->getToolTipWindow());
    // The panel is not shown in the ordinary way; with the flag set, the views in it count as
    // visible.
    panel->setFlag(UView::kVisible, true);
    UView* box = new UView(URect(10, 10, 110, 60));
    panel->addView(box);
    UView* button = new UView(URect(20, 5, 60, 25));
    box->addView(button);
    button->setToolTip("Play\nfrom the start");
    UView* other = new UView(URect(150, 100, 250, 150));
    panel->addView(other);
    other->setToolTip("Other");

    UToolTipCollection& tips = *UToolTipCollection::getInstance();
    // The button lies at 20, 5 inside a box at 10, 10, so it covers 30 to 70 by 15 to 35 in the
    // panel, and this point is within it. The panel's own position of 20, 30 does not enter into
    // it.
    tips.mouseMoved(panel.get(), UPoint(40, 20));
    EXPECT_EQ(1, toolCount(panel.get()));
    RECT place = {};
    EXPECT_EQ("Play,from the start", toolText(panel.get(), button, &place));
    EXPECT_EQ(30, place.left);
    EXPECT_EQ(15, place.top);
    EXPECT_EQ(70, place.right);
    EXPECT_EQ(35, place.bottom);

    button->setToolTip("Stop");
    // The new text is picked up by the next mouse move. The count stays at 1 because the tool is
    // replaced, not joined by a second one.
    tips.mouseMoved(panel.get(), UPoint(41, 20));
    EXPECT_EQ(1, toolCount(panel.get()));
    EXPECT_EQ("Stop", toolText(panel.get(), button));

    tips.mouseMoved(panel.get(), UPoint(160, 110));
    EXPECT_EQ(1, toolCount(panel.get()));
    EXPECT_EQ("", toolText(panel.get(), button));
    EXPECT_EQ("Other", toolText(panel.get(), other));

    panel->removeView(other);
    // Removing the view leaves its reference with the caller. No mouse move follows, so the tool
    // has to go through the view's own leaving.
    other->release();
    EXPECT_EQ(0, toolCount(panel.get())) << "the tip goes with its view";

    tips.mouseMoved(panel.get(), UPoint(40, 20));
    EXPECT_EQ(1, toolCount(panel.get()));
    // Inside the 300 by 200 panel, but outside both the box and the place where the other view
    // was.
    tips.mouseMoved(panel.get(), UPoint(290, 190));
    EXPECT_EQ(0, toolCount(panel.get())) << "off every tip view";
}

} // namespace utooltiponscreentest
