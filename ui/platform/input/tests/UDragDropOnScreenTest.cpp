// A real drag on a real display: the system's drag loop runs between two views of one window, driven by
// synthetic mouse input that a timer feeds into the loop.
#include "core/CmRef.h"
#include "core/CmString.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/input/UDragPack.h"
#include "ui/platform/input/UDropTarget.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/tests/UScreenTestWindow.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace udragdroponscreen {

// Refuses a drag that started in itself, so a drop on the source view finds no taker and only the
// other spot can record one.
class DropSpot : public UView
{
    CM_CLASS_UNREGISTERED(DropSpot, UView)
public:
    DropSpot(const char* name, const URect& frame) : UView(frame, name) {}
    bool acceptsDrag(const UPoint&, UDragPack* pack) override { return !pack->isSource(this); }
    int32 onDrop(const UPoint& where, UDragPack* pack) override
    {
        // Asking by class gives null when the item is something else, and "?" then shows up in the
        // comparison instead of a bad cast.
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
    // In screen pixels; sendMouse does the scaling.
    POINT target;
    int step = 0;
};
Script gDragScript;

void sendMouse(DWORD flags, LONG x, LONG y)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    // Absolute mouse input runs from 0 to 65535 across the primary screen, so pixels are scaled by
    // the last pixel's index, and half the screen size is added as a rounding term. On a screen
    // 1920 wide, x = 960 gives (960 * 65535 + 960) / 1919 = 32785.
    input.mi.dx = LONG((x * 65535 + GetSystemMetrics(SM_CXSCREEN) / 2) / (GetSystemMetrics(SM_CXSCREEN) - 1));
    input.mi.dy = LONG((y * 65535 + GetSystemMetrics(SM_CYSCREEN) / 2) / (GetSystemMetrics(SM_CYSCREEN) - 1));
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
}

// Runs on the test's own thread, called when the drag loop dispatches the timer message. The step
// is advanced before the input is sent, so each tick plays the next step.
void CALLBACK playStep(HWND, UINT, UINT_PTR timer, DWORD)
{
    switch (gDragScript.step++) {
    case 0:
        // Stops 5 pixels short, so that the next step is a real movement that ends exactly on the
        // target.
        sendMouse(MOUSEEVENTF_MOVE, gDragScript.target.x - 5, gDragScript.target.y);
        break;
    case 1:
        sendMouse(MOUSEEVENTF_MOVE, gDragScript.target.x, gDragScript.target.y);
        break;
    case 2:
        sendMouse(MOUSEEVENTF_LEFTUP, gDragScript.target.x, gDragScript.target.y);
        break;
    // Escape is sent on each further tick until the counter passes 20, which happens on the 21st
    // tick; then the timer stops itself. A loop that did not see the release therefore still ends.
    default: {
        INPUT keys[2] = {};
        keys[0].type = keys[1].type = INPUT_KEYBOARD;
        keys[0].ki.wVk = keys[1].ki.wVk = VK_ESCAPE;
        keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, keys, sizeof(INPUT));
        if (gDragScript.step > 20)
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
        // Synthetic input goes to the foreground, and pumping afterwards lets the window finish
        // showing before a test sends any.
        SetForegroundWindow(window->getWindowHandle());
        pump();
    }
    void TearDown() override
    {
        // The window has to go before the base fixture takes down what it set up.
        window = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    void pump() { uctest::pumpMessages(5); }

    CmRef<UDocWindow> window;
    DropSpot* source = nullptr;
    DropSpot* target = nullptr;
};

// The screen's pixels of a rectangle (0x00RRGGBB, row by row).
std::vector<uint32_t> grabScreen(const RECT& area)
{
    const int width = area.right - area.left, height = area.bottom - area.top;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, so row 0 of the result is the top row of the
    // area.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    // GDI may batch its calls; the bits may be read directly only after the batch is flushed.
    GdiFlush();
    // Copied out here because deleting the bitmap also frees the memory behind bits.
    std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits), static_cast<const uint32_t*>(bits) + width * height);
    // A bitmap must not be deleted while it is selected into a device context.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // The top byte of a 32-bit pixel carries no colour, so it is cleared to keep it from upsetting
    // comparisons.
    for (uint32_t& pixel : pixels)
        pixel &= 0xFFFFFF;
    return pixels;
}

} // namespace udragdroponscreen

using namespace udragdroponscreen;

// The order matters: cursor and press first, then the pack, with the timer already running,
// because doDragDrop does not return until the drag has ended.
TEST_F(OnScreenDragDrop, TheSystemDragLoopCarriesThePackToTheViewUnderTheMouse)
{
    // Both points start in view coordinates and are turned into screen points in place.
    UPoint start(50, 50), end(60, 40);
    source->localToScreen(start);
    target->localToScreen(end);
    SetCursorPos(start.h, start.v);
    sendMouse(MOUSEEVENTF_LEFTDOWN, start.h, start.v);
    // The drag loop starts with the button held: the press has reached this thread.
    ASSERT_TRUE(uctest::pumpUntil("the press to reach this thread",
                                  [] { return (GetKeyState(VK_LBUTTON) & 0x8000) != 0; }));
    UController::setMouseDown(start, 1);
    auto text = CmRef<CmString>::adopt(new CmString("carried"));
    // Starts the script at step 0 again, since it is a global that an earlier run would have left
    // advanced.
    gDragScript = Script();
    gDragScript.target = {end.h, end.v};
    // Without a window the system picks the timer's id, so the returned value is the one to kill.
    UINT_PTR timer = SetTimer(nullptr, 0, 40, &playStep);
    int32 result;
    {
        UDragPack pack(text.get(), source, 0);
        result = pack.doDragDrop();
    }
    KillTimer(nullptr, timer);
    // Releases the button once more, so that it does not stay down for later tests if the script
    // never got to its release.
    sendMouse(MOUSEEVENTF_LEFTUP, end.h, end.v);
    pump();
    EXPECT_EQ(UDragPack::kMoved, result);
    EXPECT_EQ("carried", target->dropped);
    // The view gets the drop in its own coordinates: the screen point maps back to the (60, 40)
    // chosen above.
    EXPECT_EQ(UPoint(60, 40), target->dropPoint);
    EXPECT_EQ(nullptr, UDragPack::getCurrent());
}

TEST_F(OnScreenDragDrop, TheDefaultOutlineInvertsTheDragRectangleFrameAndASecondDrawingErasesIt)
{
    uctest::ScriptedInput input; // the pointer the pack reads
    UPoint start(50, 50), over(50, 50);
    source->localToScreen(start);
    target->localToScreen(over);
    UController::setMouseDown(start, 1);
    input.cursor = over;
    UDropTarget* dropTarget = new UDropTarget(window);
    {
        UDragPack pack(nullptr, source, 0);
        // The press lies 20 right of and 10 below the rectangle's corner: the outline is 60 x 40 with its
        // corner at the pointer less that offset.
        pack.setDragRect(URect(30, 40, 90, 80));
        const RECT outline = {over.h - 20, over.v - 10, over.h + 40, over.v + 30};
        // Six pixels of margin on each side make room to check that nothing outside the frame
        // changes.
        const RECT area = {outline.left - 6, outline.top - 6, outline.right + 6, outline.bottom + 6};
        const int width = area.right - area.left;
        const std::vector<uint32_t> before = grabScreen(area);

        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        dropTarget->DragEnter(UDragPack::getDragDataObject(), MK_LBUTTON, POINTL{over.h, over.v}, &effect);
        ASSERT_TRUE(pack.hasFlag(UDragPack::kFeedbackShown));
        const std::vector<uint32_t> shown = grabScreen(area);
        int changedPerEdge[4] = {};
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                // The area is 60 + 12 = 72 pixels wide, so the pixel 3 across and 1 down is at 1 *
                // 72 + 3 = 75.
                const size_t at = size_t((y - area.top) * width + (x - area.left));
                // The band reaches from one pixel outside the outline to three pixels inside it;
                // right and bottom are exclusive, so x == outline.right is already the pixel
                // outside.
                const bool inFrameBand = x >= outline.left - 1 && x <= outline.right && y >= outline.top - 1 &&
                                         y <= outline.bottom &&
                                         !(x >= outline.left + 3 && x < outline.right - 3 && y >= outline.top + 3 &&
                                           y < outline.bottom - 3);
                if (!inFrameBand) {
                    EXPECT_EQ(before[at], shown[at]) << "untouched at " << x << "," << y;
                    continue;
                }
                // Not each pixel of the band has to change, since the band is wider than the drawn
                // line may be; the counts per edge make sure that something was drawn.
                if (shown[at] == before[at])
                    continue;
                // Inverting flips the 24 colour bits: 0x123456 becomes 0xEDCBA9.
                EXPECT_EQ(before[at] ^ 0xFFFFFFu, shown[at]) << "inverted at " << x << "," << y;
                // A corner pixel counts for both edges it belongs to.
                changedPerEdge[0] += x <= outline.left + 2;
                changedPerEdge[1] += x >= outline.right - 3;
                changedPerEdge[2] += y <= outline.top + 2;
                changedPerEdge[3] += y >= outline.bottom - 3;
            }
        for (int edge = 0; edge < 4; ++edge)
            EXPECT_GT(changedPerEdge[edge], 10) << "edge " << edge;

        dropTarget->DragLeave();
        EXPECT_FALSE(pack.hasFlag(UDragPack::kFeedbackShown));
        // Inverting twice restores a pixel, so the comparison covers the whole area, margin
        // included.
        EXPECT_EQ(before, grabScreen(area)) << "the second drawing erases the outline";
    }
    dropTarget->Release();
}
