// A real drag on a real display: the system's drag loop runs between two views of one window, driven by
// synthetic mouse input that a timer feeds into the loop.
#include "core/CmRef.h"
#include "core/CmString.h"
#include "ui/platform/UDocWindow.h"
#include "ui/platform/UDragPack.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace udragdroponscreen {

// Plays both ends of the drag: it refuses a pack it started itself, so a drop recorded in the
// target can only have come across from the other view.
class DropSpot : public UView
{
    CM_CLASS_UNREGISTERED(DropSpot, UView)
public:
    DropSpot(const char* name, const URect& frame) : UView(frame, name) {}
    bool acceptsDrag(const UPoint&, UDragPack* pack) override { return !pack->isSource(this); }
    // The cast relies on item 0 being a CmString, as in the test's pack. "?" marks a drop that
    // lacked such an item, while an empty `dropped` means that no drop arrived.
    int32 onDrop(const UPoint& where, UDragPack* pack) override
    {
        CmObject* item = pack->getItem(0, "CmString");
        dropped = item ? static_cast<CmString*>(item)->getText() : "?";
        dropPoint = where;
        return UDragPack::kMoved;
    }
    std::string dropped;
    UPoint dropPoint;
};

// The steps the timer plays while the drag loop runs: move to the target, move once more, release; a
// press of Escape after that ends a loop that missed the release.
struct Script
{
    POINT target;
    int step = 0;
};
Script gScript;

// Absolute mouse input spans 0 to 65535 across the primary screen, so pixels are scaled and
// rounded to nearest. On a screen 1920 wide, x = 960 gives 62914560 / 1919 = 32785, and x = 1919
// gives 65535.
void sendMouse(DWORD flags, LONG x, LONG y)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = LONG((x * 65535 + GetSystemMetrics(SM_CXSCREEN) / 2) / (GetSystemMetrics(SM_CXSCREEN) - 1));
    input.mi.dy = LONG((y * 65535 + GetSystemMetrics(SM_CYSCREEN) / 2) / (GetSystemMetrics(SM_CYSCREEN) - 1));
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
}

// Runs whenever a message loop dispatches the timer, including the loop inside doDragDrop, and
// plays one step per tick.
void CALLBACK playStep(HWND, UINT, UINT_PTR timer, DWORD)
{
    switch (gScript.step++) {
    case 0:
        // Stops five pixels short, so that the next step is a real change of position.
        sendMouse(MOUSEEVENTF_MOVE, gScript.target.x - 5, gScript.target.y);
        break;
    case 1:
        sendMouse(MOUSEEVENTF_MOVE, gScript.target.x, gScript.target.y);
        break;
    case 2:
        sendMouse(MOUSEEVENTF_LEFTUP, gScript.target.x, gScript.target.y);
        break;
    default: {
        INPUT keys[2] = {};
        keys[0].type = keys[1].type = INPUT_KEYBOARD;
        keys[0].ki.wVk = keys[1].ki.wVk = VK_ESCAPE;
        keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, keys, sizeof(INPUT));
        // The switch has already raised `step`, so the 21st call is the last; calls 4 to 21 each
        // send Escape.
        if (gScript.step > 20)
            KillTimer(nullptr, timer);
        break;
    }
    }
}

class OnScreenDragDrop : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        window = CmRef<UDocWindow>::adopt(new UDocWindow(URect(100, 100, 400, 300), UWindow::kSystemMenu, "drag"));
        source = new DropSpot("source", URect(10, 10, 110, 110));
        target = new DropSpot("target", URect(150, 10, 250, 110));
        window->addView(source);
        window->addView(target);
        window->show();
        SetForegroundWindow(window->getWindowHandle());
        pump();
    }
    void TearDown() override
    {
        window = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    void pump()
    {
        for (int round = 0; round < 5; ++round) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            Sleep(2);
        }
    }

    CmRef<UDocWindow> window;
    DropSpot* source = nullptr;
    DropSpot* target = nullptr;
};

} // namespace udragdroponscreen

using namespace udragdroponscreen;

TEST_F(OnScreenDragDrop, TheSystemDragLoopCarriesThePackToTheViewUnderTheMouse)
{
    UPoint start(50, 50), end(60, 40);
    source->localToScreen(start);
    target->localToScreen(end);
    SetCursorPos(start.h, start.v);
    // The press goes through the system's queue, so the release in step 2 ends a press that really
    // took place.
    sendMouse(MOUSEEVENTF_LEFTDOWN, start.h, start.v);
    pump();
    UController::setMouseDown(start, 1);
    auto text = CmRef<CmString>::adopt(new CmString("carried"));
    gScript = Script();
    gScript.target = {end.h, end.v};
    // The timer has to run before doDragDrop, which returns only when the drag is over. The
    // release comes at the third tick, about 120 ms in.
    UINT_PTR timer = SetTimer(nullptr, 0, 40, &playStep);
    int32 result;
    {
        // The inner scope destroys the pack before getCurrent is expected to be null.
        UDragPack pack(text.get(), source, 0);
        result = pack.doDragDrop();
    }
    KillTimer(nullptr, timer);
    // Lets the button go even if Escape ended the loop, so that it does not stay down for later
    // tests.
    sendMouse(MOUSEEVENTF_LEFTUP, end.h, end.v);
    pump();
    EXPECT_EQ(UDragPack::kMoved, result);
    EXPECT_EQ("carried", target->dropped);
    // The target's own (60, 40) went out as a screen point and has to come back in the view's
    // coordinates.
    EXPECT_EQ(UPoint(60, 40), target->dropPoint);
    EXPECT_EQ(nullptr, UDragPack::getCurrent());
}
