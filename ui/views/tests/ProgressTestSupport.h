// Helpers of the progress tests: a scheme that records the progress bars and field borders it is asked
// to draw, a fixture with the controller, a scripted clock that starts each test far beyond the last,
// an empty message queue, and a message-only window that records what reaches it.
#pragma once

#include "core/CmCString.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/schemes/UScheme.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace progresstest {

class RecordingScheme : public UScheme
{
    CM_CLASS_UNREGISTERED(RecordingScheme, UScheme)
public:
    struct Bar
    {
        URect rect;
        float fraction;
        std::string text;
        bool hasText;
    };

    void drawProgressBar(UDrawPort& port, const URect& rect, float fraction, const char* text) override
    {
        bars.push_back(Bar{rect, fraction, text ? text : "", text != nullptr});
        UScheme::drawProgressBar(port, rect, fraction, text);
    }
    void drawField(UDrawPort& port, const URect& rect, bool cornerCut) override
    {
        fields.push_back(rect);
        UScheme::drawField(port, rect, cornerCut);
    }

    std::vector<Bar> bars;
    std::vector<URect> fields;
};

// Messages posted to it are recorded by number; it is destroyed with the fixture.
class MessageWindow
{
public:
    MessageWindow()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &MessageWindow::proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "ProgressTestMessageWindow";
        RegisterClassA(&wc);
        handle = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        received().clear();
    }
    ~MessageWindow()
    {
        if (handle)
            DestroyWindow(handle);
    }
    void post(UINT message) const { PostMessageA(handle, message, 0, 0); }
    static std::vector<UINT>& received()
    {
        static std::vector<UINT> log;
        return log;
    }

    HWND handle = nullptr;

private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message >= WM_APP)
            received().push_back(message);
        return DefWindowProcA(window, message, wParam, lParam);
    }
};

class ProgressFixture : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        // The pump's pace is process-wide: every test starts well after the last one's clock.
        static uint32 nextBase = 0x10000000;
        nextBase += 0x01000000;
        input.ticks = nextBase;
        scheme = new RecordingScheme();
        UScheme::setCurrent(scheme);
        UScheme::setDialogScheme(scheme);
        drainQueue();
    }
    void TearDown() override
    {
        UScheme::setDialogScheme(nullptr);
        UScheme::setCurrent(nullptr);
        scheme->decRef();
        scheme = nullptr;
        uctest::ControllerFixture::TearDown();
    }

    // Everything queued now is dispatched (a bounded number of rounds).
    static void drainQueue()
    {
        MSG msg;
        for (int i = 0; i < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    uctest::ScriptedInput input;
    RecordingScheme* scheme = nullptr;
};

} // namespace progresstest
