// Helpers of the control tests that press, drag and hold as a person would: a window without a native
// window (its coordinates are the screen's) holding the controls, a scripted input whose pointer,
// buttons and keys follow a timed gesture, a target that notes when and to what a value was set, and a
// current scheme of known colours for the drawing tests.
#pragma once

#include "core/CmRef.h"
#include "ui/controls/values/UScrollValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/schemes/UScheme.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <vector>

namespace gesturetest {

// One moment of a gesture: from `at` ms after the press on, the pointer is at the local point, the
// primary button is held or not and the modifier keys (Shift 1, Alt 2, Ctrl 4) are down.
struct Moment
{
    uint32 at;
    UPoint where;
    bool held;
    int32 modifiers;
};

// Notes the tick and the normalized value of every update it gets from a value.
class TimedTarget : public CmObject
{
    CM_CLASS_UNREGISTERED(TimedTarget, CmObject)
public:
    explicit TimedTarget(uctest::ScriptedInput& input) : input(input) {}
    void update(CmObject* subject, int32) override
    {
        if (UValue* value = cmCast<UValue>(subject)) {
            ticks.push_back(input.ticks);
            positions.push_back(value->getNormalized());
        }
    }
    uctest::ScriptedInput& input;
    std::vector<uint32> ticks;
    std::vector<float> positions;
};

// A scroll value of 0 to 100 at 50, stepping by 1 a line and 2 a page (a page of 2).
inline CmRef<UScrollValue> halfwayScrollValue()
{
    CmRef<UScrollValue> value = CmRef<UScrollValue>::adopt(new UScrollValue());
    value->setMax(100);
    value->setValue(50);
    value->setPageSize(2);
    value->setLineStep(1);
    value->setPageStep(2);
    return value;
}

// Makes a scheme with the default colours and some known ones the current scheme (the caller clears it
// with UScheme::setCurrent(nullptr)): "buttonface" C0C0C0, "buttonbottom" 404040, "buttontop2" E0E0E0,
// "framebottom" 202020, "frametop" F0F0F0, "datafieldledback" 006000.
inline CmRef<UScheme> installKnownScheme()
{
    auto scheme = CmRef<UScheme>::adopt(new UScheme());
    scheme->initColors();
    scheme->setColor(UScheme::kColorButtonFace, UColor(uint32(0xC0C0C0)));
    scheme->setColor(UScheme::kColorButtonBottom, UColor(uint32(0x404040)));
    scheme->setColor(UScheme::kColorButtonTop2, UColor(uint32(0xE0E0E0)));
    scheme->setColor(UScheme::kColorFrameBottom, UColor(uint32(0x202020)));
    scheme->setColor(UScheme::kColorFrameTop, UColor(uint32(0xF0F0F0)));
    scheme->setColor(UScheme::kColorDataFieldLedBack, UColor(uint32(0x006000)));
    UScheme::setCurrent(scheme);
    return scheme;
}

// How a press ends while the buttons' state still reads held: the release reached the window that has
// the mouse (a release outside every window), another window took the mouse away, or the pressed view
// left its window.
enum class PressEnd { kReleaseOutside, kMouseTakenAway, kLeavesWindow };

const PressEnd kPressEnds[] = {PressEnd::kReleaseOutside, PressEnd::kMouseTakenAway, PressEnd::kLeavesWindow};

inline const char* nameOf(PressEnd end)
{
    switch (end) {
    case PressEnd::kReleaseOutside:
        return "release outside every window";
    case PressEnd::kMouseTakenAway:
        return "the mouse taken away";
    default:
        return "the view leaves its window";
    }
}

// Ends the press now as told; a view taken out of its parent hands the parent's reference to `removed`.
inline void endPress(uctest::ScriptedInput& in, PressEnd end, UView* view, CmRef<UView>& removed)
{
    switch (end) {
    case PressEnd::kReleaseOutside:
        in.queueRelease();
        break;
    case PressEnd::kMouseTakenAway:
        in.captured = nullptr;
        break;
    case PressEnd::kLeavesWindow:
        removed = CmRef<UView>::adopt(view);
        view->getParent()->removeView(view);
        break;
    }
}

class GestureFixture : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 400, 400), 0));
    }
    void TearDown() override
    {
        input.onTick = nullptr;
        window = nullptr;
        uctest::ControllerFixture::TearDown();
    }

    // The view joins the window (which takes the caller's reference).
    template <class T> T* place(T* view)
    {
        window->addView(view);
        return view;
    }

    void setKeys(int32 modifiers)
    {
        input.down[VK_SHIFT] = (modifiers & 1) != 0;
        input.down[VK_MENU] = (modifiers & 2) != 0;
        input.down[VK_CONTROL] = (modifiers & 4) != 0;
        controller()->setModifiers(modifiers);
    }

    void apply(UView* view, const Moment& moment)
    {
        UPoint screen = moment.where;
        view->localToScreen(screen);
        input.cursor = screen;
        input.down[VK_LBUTTON] = moment.held;
        setKeys(moment.modifiers);
    }

    // Presses the primary button at the first moment's point and plays the later moments by the clock;
    // the view's press handling runs the gesture. Answers what onMouseDown answered.
    bool play(UView* view, std::vector<Moment> moments)
    {
        apply(view, moments[0]);
        UPoint screen = moments[0].where;
        view->localToScreen(screen);
        UController::setMouseDown(screen, 1);
        const uint32 start = input.ticks;
        input.onTick = [this, view, moments, start](uctest::ScriptedInput& in) {
            const Moment* now = &moments[0];
            for (const Moment& m : moments)
                if (in.ticks - start >= m.at)
                    now = &m;
            apply(view, *now);
        };
        const bool result = view->onMouseDown(moments[0].where);
        input.onTick = nullptr;
        input.down[VK_LBUTTON] = false;
        setKeys(0);
        return result;
    }

    // A press of the button at the view's local point and a drag along the path (local points), let go at
    // its last point, each move and the release coming through the queue of mouse messages. As it comes:
    // 5 ms a point, each waiting for the loop as it happens. Late: nothing reaches the loop for 50 ms, then
    // the moves and the release wait all at once, while the buttons' state already reads released and the
    // pointer is far away. `pressIt` runs the view's press handling (null: onMouseDown at the press point);
    // answers its answer. `releaseAway`: no move comes to the last point; the release alone carries it.
    bool playQueued(UView* view, const UPoint& press, const std::vector<UPoint>& path, bool late,
                    int32 button = UController::kPrimaryButton, const std::function<bool()>& pressIt = nullptr,
                    bool releaseAway = false)
    {
        const int32 vk = button == UController::kMiddleButton ? VK_MBUTTON : VK_LBUTTON;
        const uint32 keys = (button == UController::kMiddleButton ? MK_MBUTTON : MK_LBUTTON) |
                            (input.down[VK_SHIFT] ? MK_SHIFT : 0) | (input.down[VK_CONTROL] ? MK_CONTROL : 0);
        // The places on the screen as the view lies at the press (a drag may move the view).
        auto screen = [view](const UPoint& local) {
            UPoint at(local);
            view->localToScreen(at);
            return at;
        };
        std::vector<UPoint> places;
        for (const UPoint& p : path)
            places.push_back(screen(p));
        const UPoint away = screen(UPoint(-300, -300));
        input.pointerQueue.clear();
        input.cursor = screen(press);
        input.down[vk] = true;
        UController::setMouseDown(input.cursor, button);
        UController::setDoubleClickState(0);
        const uint32 start = input.ticks;
        bool queued = false;
        size_t next = 0;
        input.onTick = [&](uctest::ScriptedInput& in) {
            const uint32 now = ++in.ticks - start;
            if (!late) {
                for (const size_t step = now / 5; next <= places.size() && next <= step; ++next) {
                    if (next >= 1) {
                        in.cursor = places[next - 1];
                        if (!(releaseAway && next == places.size()))
                            in.queueMove(in.cursor, keys);
                    }
                    if (next == places.size()) {
                        in.queueRelease();
                        in.down[vk] = false;
                    }
                }
            } else if (now >= 50 && !queued) {
                queued = true;
                for (size_t i = 0; i + (releaseAway ? 1 : 0) < places.size(); ++i)
                    in.queueMove(places[i], keys);
                in.cursor = places.back();
                in.queueRelease();
                in.cursor = away;
                in.down[vk] = false;
            }
        };
        const bool result = pressIt ? pressIt() : view->onMouseDown(press);
        input.onTick = nullptr;
        input.down[vk] = false;
        input.pointerQueue.clear();
        return result;
    }

    // A click: press, hold still for 30 ms and release, with the modifiers held.
    bool click(UView* view, const UPoint& where, int32 modifiers = 0)
    {
        return play(view, {{0, where, true, modifiers}, {30, where, false, modifiers}});
    }

    uctest::ScriptedInput input;
    CmRef<UWindow> window;
};

} // namespace gesturetest
