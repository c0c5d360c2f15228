// The transparent window's layered native window on a real display: made where the system allows it,
// painted by drawOverlay with the rest in the key colour; where it is refused there is no native window.
#include "core/CmRef.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/windows/UTransparentWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/tests/UScreenTestWindow.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

namespace utransparentwindowonscreen {
namespace {

class RedSquare : public UTransparentWindow
{
    CM_CLASS_UNREGISTERED(RedSquare, UTransparentWindow)
public:
    RedSquare() : UTransparentWindow(URect(120, 120, 220, 200), 0, false) {}
    void drawOverlay(UDrawPort* port, const URect&) override
    {
        port->setFillColor(UColor::kRed);
        port->fillRect(URect(10, 10, 30, 30));
    }
};

class OnScreenTransparentWindow : public uctest::ControllerFixture
{
protected:
    void pump() { uctest::pumpMessages(10); }
};

TEST_F(OnScreenTransparentWindow, ALayeredWindowShowsWhatDrawOverlayDrewAndKeysOutTheRest)
{
    auto window = CmRef<RedSquare>::adopt(new RedSquare());
    bool layered = window->openLayeredWindow();
    EXPECT_EQ(layered, window->isLayered());
    std::printf("layered window: %s\n", layered ? "made" : "refused, none");
    if (!layered) {
        // Refused: no native window; an overlay drawing in window mode draws on the view instead.
        EXPECT_EQ(nullptr, window->getWindowHandle());
        return;
    }
    HWND native = window->getWindowHandle();
    ASSERT_NE(nullptr, native);
    EXPECT_TRUE(GetWindowLongA(native, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_TRUE(GetWindowLongA(native, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    COLORREF key = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(native, &key, nullptr, &flags));
    EXPECT_EQ(DWORD(LWA_COLORKEY), flags & LWA_COLORKEY);
    EXPECT_EQ(uint32(UTransparentWindow::kKeyColor), uctest::rgbOf(key));
    window->show();
    pump();
    window->invalidateRect(URect(0, 0, 100, 80));
    window->redraw(false);
    EXPECT_EQ(0xFF0000u, uctest::screenPixel(native, 20, 20));
    EXPECT_EQ(uint32(UTransparentWindow::kKeyColor), uctest::screenPixel(native, 60, 50));
    // The mouse goes through to what lies below.
    POINT inside = {140, 140};
    EXPECT_NE(native, WindowFromPoint(inside));
    window->close();
}

} // namespace
} // namespace utransparentwindowonscreen
