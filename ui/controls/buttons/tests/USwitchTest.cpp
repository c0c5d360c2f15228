/*
 * Drives the switch controls with scripted presses, keys, ticks and idle messages, and checks the
 * value, what its target was told, the frame shown and the pixels drawn. Many cases come from
 * tables: each row builds a switch through makeSwitch or place, acts on it and compares the
 * outcome. The fixture keeps one value and one target, and makeSwitch replaces both, so checks on
 * them concern the switch made last. The scripted input and the window are shared by the rows of a
 * test, so recorded sleeps, modifiers and the draw device have to be reset by hand.
 */
#include "app/commands/GAction.h"
#include "app/tests/CommandTestSupport.h"
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "ui/controls/buttons/UBlinkSwitch.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/menus/UOptionMenu.h"
#include "ui/controls/buttons/USwitch.h"
#include "ui/controls/buttons/USwitchBase.h"
#include "ui/controls/tests/PressTestSupport.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/skin/events/UIEventCollection.h"
#include "ui/skin/events/UIEventHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using valuetest::RecordingTarget;

namespace {

// Notes the value of the switch when its UI event runs.
class SwitchEventRecorder : public UIEventHandler
{
public:
    SwitchEventRecorder(const char* name, UValue* value, std::vector<std::string>* log)
        : name(name), value(value), log(log)
    {
    }
    // Reads the value at the moment the event runs, so the log shows whether the event came before
    // or after the change.
    void execute() override { log->push_back(name + " at " + std::to_string(value->getValue())); }

    std::string name;
    // Plain pointers: the value and the log must live until the switch that carries this handler
    // is gone.
    UValue* value;
    std::vector<std::string>* log;
};

class USwitchTest : public presstest::PressFixture
{
protected:
    // A value of the range with a recording target; the switch of the style over it joins the window.
    USwitchBase* makeSwitch(int32 style, int32 min, int32 max, int32 start = -1)
    {
        value = CmRef<UIntValue>::adopt(new UIntValue(min, max));
        // The start is set before the target is attached, so valuesSeen holds only what the
        // presses or keys cause. A negative start stands for min.
        value->setValue(start < 0 ? min : start);
        target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
        value->setTarget(target, 7, false);
        return place(new USwitchBase(URect(10, 10, 40, 30), value, nullptr, style));
    }
    bool returnKey(USwitchBase* control) { return control->onKeyDown(UKeyCode(0, UKeyCode::kKeyReturn)); }

    CmRef<UIntValue> value;
    CmRef<RecordingTarget> target;
    // Relative to the switch's own corner, not to the window: it lies within the 30 x 20 switch of
    // makeSwitch and within the 20 x 20 ones built by hand.
    const UPoint inside{5, 5};
};

// A 32-bit strip of the frames, each frame filled with its own grey level (10, 20, 30 ...) so that a
// drawn pixel tells the frame.
CmRef<UDIBitmap> makeStrip(int32 width, int32 frameHeight, int32 frames)
{
    CmRef<UDIBitmap> strip = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(width, frameHeight * frames), 32));
    for (int32 y = 0; y < frameHeight * frames; ++y) {
        uint8* row = strip->getRowFromTop(y);
        // With frames 12 rows high, row 25 gives 25 / 12 = 2, so level 30. The level fits a byte
        // for up to 25 frames (250).
        const uint8 level = uint8(10 * (y / frameHeight + 1));
        for (int32 x = 0; x < width; ++x) {
            // The three colour bytes are equal, so their order does not matter to a test; the
            // fourth is the alpha, 255 being opaque.
            row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = level;
            row[x * 4 + 3] = 255;
        }
    }
    return strip;
}

} // namespace

TEST_F(USwitchTest, EachPressModeMovesTheValueAsAPersonExpects)
{
    struct Case
    {
        const char* name;
        int32 style;
        int32 max;
        int32 start;
        int32 presses;
        int32 expected;                 // the value after the presses
        std::vector<int32> targetSaw;   // values the target was told, in order
    };
    // A button over 0..3 steps once a press and wraps from 3 to 0, but over 0..1 a single press
    // goes to 1 and back, telling the target both. The quiet button also ends at 0, yet its target
    // hears only the 1. An on switch tells its target again even when the value is already 1.
    const Case cases[] = {
        {"button steps through a range", USwitchBase::kButton, 3, 0, 4, 0, {1, 2, 3, 0}},
        {"button on/off pulses", USwitchBase::kButton, 1, 0, 1, 0, {1, 0}},
        {"toggle", USwitchBase::kToggle, 1, 0, 3, 1, {1, 0, 1}},
        {"on", USwitchBase::kOn, 1, 0, 2, 1, {1, 1}},
        {"off", USwitchBase::kOff, 1, 1, 1, 0, {0}},
        {"quiet button", USwitchBase::kQuietButton, 1, 0, 1, 0, {1}},
        {"quiet button steps", USwitchBase::kQuietButton, 2, 2, 1, 0, {0}},
        {"multi-state steps", USwitchBase::kMultiState, 3, 2, 2, 0, {3, 0}},
        {"unknown mode acts as a button", 12, 1, 0, 1, 0, {1, 0}},
        {"act on press", USwitchBase::kToggle | USwitchBase::kActOnPress, 1, 0, 1, 1, {1}},
    };
    for (const Case& c : cases) {
        USwitchBase* control = makeSwitch(c.style, 0, c.max, c.start);
        for (int32 i = 0; i < c.presses; ++i)
            EXPECT_TRUE(press(control, inside)) << c.name;
        EXPECT_EQ(c.expected, value->getValue()) << c.name;
        EXPECT_EQ(c.targetSaw, target->valuesSeen) << c.name;
        // The pressed look must not outlast the press, whichever mode handled it.
        EXPECT_FALSE(control->hasFlag(UView::kActiveLook)) << c.name;
    }
}

TEST_F(USwitchTest, APressReleasedOutsideChangesNothing)
{
    for (int32 mode : {USwitchBase::kButton, USwitchBase::kToggle, USwitchBase::kOn}) {
        USwitchBase* control = makeSwitch(mode, 0, 1);
        const UPoint away(100, 100);
        // Pressed inside, held for 40 and released at a point beyond the switch. The press still
        // counts as taken, but these modes act on release, so neither value nor target sees
        // anything.
        EXPECT_TRUE(press(control, inside, 40, &away)) << mode;
        EXPECT_EQ(0, value->getValue()) << mode;
        EXPECT_TRUE(target->valuesSeen.empty()) << mode;
        EXPECT_FALSE(control->hasFlag(UView::kActiveLook)) << mode;
    }
}

TEST_F(USwitchTest, TheRepeatButtonSetsMaxAgainAfterTheDelaysWhileHeld)
{
    value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    // Pairs each notification with the scripted clock, so that the spacing of the repeats can be
    // measured.
    class TickTarget : public CmObject
    {
    public:
        TickTarget(uctest::ScriptedInput& input) : input(input) {}
        void update(CmObject* subject, int32) override
        {
            // The cast is unchecked; it holds because this target is attached only to a UIntValue.
            values.push_back(static_cast<UValue*>(subject)->getValue());
            ticks.push_back(input.ticks);
        }
        // A reference to the fixture's input, so the tick read in update is the current one and
        // not a copy from construction.
        uctest::ScriptedInput& input;
        std::vector<int32> values;
        std::vector<uint32> ticks;
    };
    CmRef<TickTarget> ticks = CmRef<TickTarget>::adopt(new TickTarget(input));
    value->setTarget(ticks, 0, false);
    USwitchBase* control = place(new USwitchBase(URect(0, 0, 20, 20), value, nullptr, USwitchBase::kRepeat));
    const uint32 start = input.ticks;
    press(control, inside, 1000);
    // Guards the indexing below. Even with the slowest spacing accepted here, max is set at 0,
    // 699, 778, 857 and 936 ms, and the closing 0 makes six entries.
    ASSERT_GE(ticks->values.size(), 6u);
    EXPECT_EQ(0, ticks->values.back());
    // The first set happens at the press itself, before any time passes.
    EXPECT_EQ(start, ticks->ticks[0]);
    // Max once at the press, then after more than 650 ms, then after more than 50 ms each.
    const uint32 first = ticks->ticks[1] - ticks->ticks[0];
    EXPECT_GT(first, 650u);
    EXPECT_LT(first, 700u);
    // Starts at 2 because the first gap is the long one checked above, and stops before the last
    // entry, which is the return to 0 at release and follows no repeat delay.
    for (size_t i = 2; i + 1 < ticks->ticks.size(); ++i) {
        const uint32 gap = ticks->ticks[i] - ticks->ticks[i - 1];
        EXPECT_GT(gap, 50u) << i;
        EXPECT_LT(gap, 80u) << i;
        // The value is already 1 during the repeats, so this shows that the target is told each
        // time even without a change.
        EXPECT_EQ(1, ticks->values[i]) << i;
    }
    // The closing 0 comes only once the full 1000 ms of holding are over.
    EXPECT_GE(ticks->ticks.back() - start, 1000u);
}

TEST_F(USwitchTest, TheReturnKeyActsByModeAndIsTakenEvenWhenNothingHappens)
{
    struct Case
    {
        int32 mode;
        int32 max;
        int32 start;
        std::vector<int32> targetSaw;
        std::vector<uint32> sleeps;
    };
    // The Return key has no release, so the modes that pulse sleep 130 once to keep the pressed
    // look visible. The on switch goes 1 and back to 0 here, while a mouse press leaves it at 1.
    // Off, multi-state and both menu modes do nothing by key, and a toggle changes without a
    // sleep.
    const Case cases[] = {
        {USwitchBase::kButton, 1, 0, {1, 0}, {130}},  {USwitchBase::kButton, 3, 3, {0}, {130}},
        {USwitchBase::kToggle, 1, 0, {1}, {}},        {USwitchBase::kOn, 1, 0, {1, 0}, {130}},
        {USwitchBase::kOff, 1, 1, {}, {}},            {USwitchBase::kQuietButton, 1, 0, {1}, {130}},
        {USwitchBase::kMenu, 1, 0, {}, {}},           {USwitchBase::kActionMenu, 1, 0, {}, {}},
        {USwitchBase::kRepeat, 1, 0, {1, 0}, {130}},  {USwitchBase::kMultiState, 3, 0, {}, {}},
    };
    for (const Case& c : cases) {
        // The sleeps gather in the fixture's input across rows, so each row starts from an empty
        // list.
        input.sleeps.clear();
        USwitchBase* control = makeSwitch(c.mode, 0, c.max, c.start);
        // True even for the rows with empty lists: the key is used up although nothing changes.
        EXPECT_TRUE(returnKey(control)) << c.mode;
        EXPECT_EQ(c.targetSaw, target->valuesSeen) << c.mode;
        EXPECT_EQ(c.sleeps, input.sleeps) << c.mode;
        EXPECT_FALSE(control->hasFlag(UView::kActiveLook)) << c.mode;
        // Space is refused in every mode of the table and so stays free for others to handle.
        EXPECT_FALSE(control->onKeyDown(UKeyCode(0, UKeyCode::kKeySpace))) << c.mode;
    }
}

TEST_F(USwitchTest, DisabledValuesAndMissingModifiersKeepTheirHandsOff)
{
    USwitchBase* control = makeSwitch(USwitchBase::kToggle, 0, 1);
    value->setEnabled(false);
    // A disabled value still lets the switch take the press and the key; only the change and the
    // notification are held back.
    EXPECT_TRUE(press(control, inside));
    EXPECT_TRUE(returnKey(control));
    EXPECT_EQ(0, value->getValue());
    EXPECT_TRUE(target->valuesSeen.empty());

    // makeSwitch brings a new, enabled value, so the setEnabled(false) above does not reach this
    // part.
    USwitchBase* needsKey = makeSwitch(USwitchBase::kToggle | USwitchBase::kNeedsModifier, 0, 1);
    // Without a modifier the press is not taken at all, unlike the press on a disabled value,
    // which is taken without effect.
    EXPECT_FALSE(press(needsKey, inside));
    EXPECT_EQ(0, value->getValue());
    setModifiers(UController::kShift);
    EXPECT_TRUE(press(needsKey, inside));
    EXPECT_EQ(1, value->getValue());
    // Modifiers belong to the shared input state, not to the switch, and are put back once the
    // check is done.
    setModifiers(0);
}

TEST_F(USwitchTest, ActAndPassChangesAtOnceAndLetsThePressGoOn)
{
    USwitchBase* control = makeSwitch(USwitchBase::kToggle | USwitchBase::kActAndPass, 0, 1);
    // False although the value has changed: the result says whether the press was used up, not
    // whether the switch acted.
    EXPECT_FALSE(press(control, inside));
    EXPECT_EQ(1, value->getValue());
}

TEST_F(USwitchTest, ABracketedToggleOpensOneEditGestureForThePress)
{
    USwitchBase* control = makeSwitch(USwitchBase::kToggle, 0, 1);
    value->setUsesEditBrackets(true);
    value->setEditMessages(true);
    press(control, inside, 40);
    EXPECT_EQ(1, value->getValue());
    // The gesture is closed again by the time the press is over; a BeginEdit left open would show
    // here.
    EXPECT_FALSE(value->isEditing());
    EXPECT_EQ((std::vector<std::string>{"BeginEdit", "EndEdit"}), target->messages);
}

TEST_F(USwitchTest, TheMessageModeSendsSwitchMouseDownToTheTarget)
{
    class MessageTarget : public CmObject
    {
    public:
        int32 handleMessage(FMessage& message) override
        {
            // Returning 0 leaves other messages unhandled and keeps them out of the lists.
            if (!message.isNamed("Switch Mouse Down"))
                return 0;
            tags.push_back(message.getInt("Tag"));
            controls.push_back(message.getObject("Control"));
            return 1;
        }
        std::vector<int64> tags;
        std::vector<CmObject*> controls;
    };
    CmRef<MessageTarget> heard = CmRef<MessageTarget>::adopt(new MessageTarget());
    value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    value->setTarget(heard, 42, false);
    USwitchBase* control = place(new USwitchBase(URect(0, 0, 20, 20), value, nullptr, USwitchBase::kMessage));
    EXPECT_TRUE(press(control, inside));
    // Clears what the mouse press may have recorded, so that the count below belongs to the Return
    // key alone.
    input.sleeps.clear();
    EXPECT_TRUE(returnKey(control));
    // One message from the press and one from the key, both carrying the tag 42 given to
    // setTarget. The value itself stays at 0 in this mode.
    EXPECT_EQ((std::vector<int64>{42, 42}), heard->tags);
    EXPECT_EQ(control, heard->controls[0]);
    EXPECT_EQ(0, value->getValue());
    ASSERT_EQ(1u, input.sleeps.size());
    EXPECT_LE(input.sleeps[0], 130u);
    EXPECT_FALSE(control->hasFlag(UView::kActiveLook));

    value->setTarget(nullptr, 0, false);
    // The result tells whether a message went out: not without a target, and not with a target
    // while the value is disabled.
    EXPECT_FALSE(control->sendMouseDownMessage());
    value->setTarget(heard, 42, false);
    value->setEnabled(false);
    EXPECT_FALSE(control->sendMouseDownMessage());
    // The value is a fixture member and outlives heard, so it is detached before the local target
    // goes.
    value->setTarget(nullptr, 0, false);
}

TEST_F(USwitchTest, FramesFollowValuePressAndRollover)
{
    struct Case
    {
        int32 style;
        int32 max;
        int32 value;
        bool pressed;
        bool over;
        int32 groups;
        int32 frame;
    };
    // The frame is group * looks + look, with two looks (normal, pressed) or three with rollover:
    // an on toggle under the mouse gives 1 * 3 + 2 = 5. Multi-state has as many groups as max, at
    // least one, so over 0..3 the values 2 and 3 both use group 2, frame 2 * 2 = 4. Off, and a
    // button with kPressedWhileNotMin, show the pressed frame while the value is 1.
    const Case cases[] = {
        {USwitchBase::kToggle, 1, 0, false, false, 2, 0},
        {USwitchBase::kToggle, 1, 0, true, false, 2, 1},
        {USwitchBase::kToggle, 1, 1, false, false, 2, 2},
        {USwitchBase::kToggle, 1, 1, true, false, 2, 3},
        {USwitchBase::kToggle | USwitchBase::kRollover, 1, 1, false, true, 2, 5},
        {USwitchBase::kToggle, 1, 1, false, true, 2, 2},
        {USwitchBase::kButton, 1, 1, false, false, 1, 0},
        {USwitchBase::kButton | USwitchBase::kPressedWhileNotMin, 1, 1, false, false, 1, 1},
        {USwitchBase::kOff, 1, 1, false, false, 1, 1},
        {USwitchBase::kMultiState, 3, 2, false, false, 3, 4},
        {USwitchBase::kMultiState, 3, 3, false, false, 3, 4},   // the last group, never beyond the strip
        {USwitchBase::kMultiState, 0, 0, false, false, 1, 0},
    };
    for (const Case& c : cases) {
        USwitchBase* control = makeSwitch(c.style, 0, c.max, c.value);
        // The looks are set as flags directly, so frame choice is tested apart from mouse
        // handling.
        control->setFlag(UView::kActiveLook, c.pressed);
        control->setFlag(UView::kMouseOverLook, c.over);
        EXPECT_EQ(c.groups, control->getGroupCount()) << c.style << " " << c.value;
        EXPECT_EQ(c.frame, control->getFrameIndex()) << c.style << " " << c.value;
    }
    USwitchBase* disabled = makeSwitch(USwitchBase::kToggle, 0, 1, 1);
    value->setEnabled(false);
    // While disabled the value 1 is ignored and the off group is used, so the drawing shows no on
    // state.
    EXPECT_EQ(0, disabled->getGroupIndex());
}

TEST_F(USwitchTest, RolloverTakesTheMouseOverLookOnlyWithItsStyle)
{
    USwitchBase* plain = makeSwitch(USwitchBase::kToggle, 0, 1);
    EXPECT_FALSE(plain->onMouseEnter(inside));
    EXPECT_FALSE(plain->hasFlag(UView::kMouseOverLook));
    // Leaving is taken with or without the rollover style; only entering depends on it.
    EXPECT_TRUE(plain->onMouseLeave(inside));
    USwitchBase* rollover = makeSwitch(USwitchBase::kToggle | USwitchBase::kRollover, 0, 1);
    EXPECT_TRUE(rollover->onMouseEnter(inside));
    // Look 2 is the mouse-over look, the same 2 that leads to frame 5 for a toggle that is on.
    EXPECT_EQ(2, rollover->getLookState());
    EXPECT_TRUE(rollover->onMouseLeave(inside));
    EXPECT_EQ(0, rollover->getLookState());
}

TEST_F(USwitchTest, TheBitmapSwitchTakesOneFrameAndIgnoresTheWheel)
{
    CmRef<UDIBitmap> strip = makeStrip(16, 12, 4);
    USwitch* control = place(new USwitch(URect(5, 6, 100, 100), strip.get(), USwitchBase::kToggle));
    // Only the corner of the given rectangle is kept. The size comes from the strip: 16 wide, and
    // 48 rows shared by the toggle's four frames make 12 high.
    EXPECT_EQ(URect(5, 6, 21, 18), control->getFrame());
    EXPECT_EQ(12, control->getFrameHeight());
    FMessage wheel("Wheel");
    wheel.setInt("Distance", 1);
    EXPECT_EQ(0, control->handleMessage(wheel));
    EXPECT_EQ(0, control->getValue());
}

TEST_F(USwitchTest, APixelHitTestLetsPressesOnTransparentPixelsThrough)
{
    CmRef<UDIBitmap> strip = makeStrip(10, 10, 4);
    // The current frame (0) is transparent in its left half.
    for (int32 y = 0; y < 10; ++y)
        for (int32 x = 0; x < 5; ++x)
            strip->getRowFromTop(y)[x * 4 + 3] = 0;
    USwitch* control = place(new USwitch(URect(0, 0, 10, 10), strip.get(), USwitchBase::kToggle | USwitchBase::kPixelHitTest));
    // The order of the presses matters: at value 0 frame 0 is tested, with its transparent left
    // half, but after the toggle below the current frame is 2, which is opaque throughout.
    EXPECT_FALSE(press(control, UPoint(2, 5)));
    EXPECT_EQ(0, control->getValue());
    EXPECT_TRUE(press(control, UPoint(7, 5)));
    EXPECT_EQ(1, control->getValue());
    // Beyond the strip nothing is read and the press is taken.
    EXPECT_FALSE(control->isTransparentAt(UPoint(50, 50)));
}

namespace {

// What the custom switch handed its drawing function.
struct CustomDrawCall
{
    URect rect;
    bool pressed;
    UValue* value;
};
// The drawing function is a plain function without a context argument, so its calls are gathered
// here; each use has to clear the list first.
std::vector<CustomDrawCall> customDrawCalls;

// Notes the call and fills the top-left 3 x 3 pixels red.
void drawRedCorner(UDrawPort* port, const URect& rect, bool pressed, UValue* value)
{
    customDrawCalls.push_back({rect, pressed, value});
    port->setBrush(UBrush(UColor(uint32(0xFF0000))));
    port->fillRect(URect(rect.left, rect.top, rect.left + 3, rect.top + 3));
}

} // namespace

TEST_F(USwitchTest, TheCustomSwitchDrawsItsStripThenTheCallersFunction)
{
    drawtest::Canvas canvas(64, 64);
    window->setDrawDevice(canvas.device.get());
    CmRef<UDIBitmap> strip = makeStrip(16, 12, 4); // toggle frames: off 10, off pressed 20, on 30, on pressed 40
    // Hides the fixture's member of the same name; all the rows share this value, which stays at
    // 0.
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    struct Case
    {
        const char* name;
        bool withStrip;
        bool withFunction;
        bool pressed;
        uint32 corner; // the pixel the function paints
        uint32 middle; // a pixel only the strip paints
    };
    // Pixel (11, 11) is (1, 1) within the switch, inside the red corner; (18, 16) is (8, 6), which
    // the function leaves alone. Grey 10 reads as 0x0A0A0A and grey 20 as 0x141414. Red at the
    // corner with the strip present proves that the function draws last.
    const Case cases[] = {
        {"strip and function", true, true, false, 0xFF0000, 0x0A0A0A},
        {"pressed", true, true, true, 0xFF0000, 0x141414},
        {"strip only", true, false, false, 0x0A0A0A, 0x0A0A0A},
        {"function only", false, true, false, 0xFF0000, drawtest::kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        customDrawCalls.clear();
        canvas.clear(drawtest::kWhite);
        UCustomSwitch* control = place(new UCustomSwitch(URect(10, 10, 26, 22), value, c.withFunction ? drawRedCorner : nullptr,
                                                         USwitchBase::kToggle, c.withStrip ? strip.get() : nullptr));
        EXPECT_TRUE(control->isTypeOf("UCustomSwitch"));
        EXPECT_TRUE(control->isTypeOf("USwitch"));
        EXPECT_TRUE(control->isTypeOf("USwitchBase"));
        control->setFlag(UView::kActiveLook, c.pressed);
        control->draw(URect(0, 0, 16, 12));
        EXPECT_EQ(c.corner, canvas.pixel(11, 11));
        EXPECT_EQ(c.middle, canvas.pixel(18, 16));
        ASSERT_EQ(c.withFunction ? 1u : 0u, customDrawCalls.size());
        if (c.withFunction) {
            // The function gets the rectangle in the switch's own coordinates, starting at 0, 0,
            // not at its place in the window.
            EXPECT_EQ(URect(0, 0, 16, 12), customDrawCalls[0].rect);
            EXPECT_EQ(c.pressed, customDrawCalls[0].pressed);
            EXPECT_EQ(value.get(), customDrawCalls[0].value);
        }
        window->removeView(control);
        // Taking the switch out of the window leaves a reference with the test, which is dropped
        // here so that each row ends with its switch gone.
        control->release();
    }
    // A function set later is the one called.
    UCustomSwitch* later = place(new UCustomSwitch(URect(10, 10, 26, 22), nullptr, 0, strip.get()));
    customDrawCalls.clear();
    later->setDrawFunction(drawRedCorner);
    later->draw(URect(0, 0, 16, 12));
    ASSERT_EQ(1u, customDrawCalls.size());
    EXPECT_EQ(0, customDrawCalls[0].value->getValue());
    // The canvas is local while the window belongs to the fixture, so the device is detached
    // before the canvas goes.
    window->setDrawDevice(nullptr);
}

TEST_F(USwitchTest, TheBlinkSwitchBlinksOnIdlePassesWhileOnAndTheBlinkValueOff)
{
    CmRef<UIntValue> own = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    CmRef<UIntValue> blink = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    // With immediate signals setValue reaches the switch before it returns, so isBlinking can be
    // checked on the next line without delivering deferred changes.
    own->setImmediateSignal(true);
    blink->setImmediateSignal(true);
    own->setValue(1);
    UBlinkSwitch* control = place(new UBlinkSwitch(URect(0, 0, 20, 20), nullptr, own, blink));
    EXPECT_TRUE(control->isBlinking());
    struct Moment
    {
        uint32 tick;
        bool pressed;
    };
    // The ticks fit a cycle of 500 with the pressed look in its later part: 5250 leaves 250 and is
    // still normal, 5251 leaves 251 and is pressed, 5500 leaves 0 and is normal again.
    for (const Moment& m : {Moment{5000, false}, Moment{5250, false}, Moment{5251, true}, Moment{5499, true},
                            Moment{5500, false}}) {
        input.ticks = m.tick;
        FMessage idle("Idle");
        EXPECT_EQ(1, control->handleMessage(idle));
        EXPECT_EQ(m.pressed, control->hasFlag(UView::kActiveLook)) << m.tick;
    }
    // 5300 leaves 300, in the pressed part, so the check below proves that stopping clears the
    // look instead of freezing it.
    input.ticks = 5300;
    FMessage idle("Idle");
    control->handleMessage(idle);
    blink->setValue(1);
    EXPECT_FALSE(control->isBlinking());
    EXPECT_FALSE(control->hasFlag(UView::kActiveLook));
    blink->setValue(0);
    // Blinking resumes by itself because the switch's own value has been 1 throughout.
    EXPECT_TRUE(control->isBlinking());
    own->setValue(0);
    EXPECT_FALSE(control->isBlinking());
}

TEST_F(USwitchTest, ABlinkSwitchOutlivesItsBlinkValueAsAPlainToggle)
{
    CmRef<UIntValue> own = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    // Held by a plain pointer so that the test can end its life in mid-run.
    UIntValue* blink = new UIntValue(0, 1);
    own->setImmediateSignal(true);
    blink->setImmediateSignal(true);
    own->setValue(1);
    UBlinkSwitch* control = place(new UBlinkSwitch(URect(0, 0, 20, 20), nullptr, own, blink));
    EXPECT_TRUE(control->isBlinking());
    // The last reference goes here: the switch watches its blink value without keeping it alive,
    // and must forget the pointer when it goes.
    blink->release();
    EXPECT_EQ(nullptr, control->getBlinkValue());
    EXPECT_FALSE(control->isBlinking());
    // The controller's idle pass no longer reaches it; a press still toggles at once.
    controller()->idle(false);
    EXPECT_TRUE(press(control, inside));
    EXPECT_EQ(0, own->getValue());
}

TEST_F(USwitchTest, TheStripFrameOfValueAndPressIsDrawnOverTheWholeSwitch)
{
    drawtest::Canvas canvas(64, 64);
    window->setDrawDevice(canvas.device.get());
    CmRef<UDIBitmap> strip = makeStrip(16, 12, 4);
    CmRef<UIntValue> own = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    // The given rectangle is empty; the strip makes the switch 16 x 12, covering x 8 to 23 and y 4
    // to 15.
    USwitch* control = place(new USwitch(URect(8, 4, 8, 4), own, strip.get(), USwitchBase::kToggle));
    struct Case
    {
        int32 value;
        bool pressed;
        uint32 grey;
    };
    for (const Case& c : {Case{0, false, 10}, Case{0, true, 20}, Case{1, false, 30}, Case{1, true, 40}}) {
        own->setValue(c.value);
        control->setFlag(UView::kActiveLook, c.pressed);
        URect local;
        control->draw(control->getLocalRect(local));
        // Repeats the grey in all three colour bytes: 20 becomes 0x141414.
        const uint32 expected = c.grey << 16 | c.grey << 8 | c.grey;
        // The first and last pixels of the switch prove that the frame fills it; the two just past
        // the right and bottom edges must stay white.
        EXPECT_EQ(expected, canvas.pixel(8, 4)) << c.value << c.pressed;
        EXPECT_EQ(expected, canvas.pixel(23, 15)) << c.value << c.pressed;
        EXPECT_EQ(drawtest::kWhite, canvas.pixel(24, 15));
        EXPECT_EQ(drawtest::kWhite, canvas.pixel(23, 16));
    }
    // A disabled value draws the frame greyed, not as it stands.
    own->setValue(1);
    control->setFlag(UView::kActiveLook, false);
    own->setEnabled(false);
    URect local;
    control->draw(control->getLocalRect(local));
    // Disabled, the switch falls back to frame 0, grey 10. Neither that plain grey nor the white
    // background may appear, which leaves a changed rendering of the frame.
    EXPECT_NE(uint32(0x0A0A0A), canvas.pixel(10, 6));
    EXPECT_NE(drawtest::kWhite, canvas.pixel(10, 6));
    window->setDrawDevice(nullptr);
}

TEST_F(USwitchTest, MenuModesPopUpTheValuesChoicesUnderTheSwitch)
{
    struct Case
    {
        int32 mode;
        int32 expected;
    };
    for (const Case& c : {Case{USwitchBase::kMenu, 2}, Case{USwitchBase::kActionMenu, 0}}) {
        std::vector<UPoint> shownAt;
        UOptionMenu::ChoicePopup previous =
            UOptionMenu::setChoicePopup([&shownAt](const UPoint& where, const UChoiceList&) {
                shownAt.push_back(where);
                return 2;
            });
        USwitchBase* control = makeSwitch(c.mode, 0, 3);
        EXPECT_TRUE(press(control, inside));
        // The replacement captures shownAt by reference, so the former popup must be back before
        // this turn of the loop ends.
        UOptionMenu::setChoicePopup(previous);
        // The lower left corner of the switch, (0, 20) in its own coordinates, which localToScreen
        // converts in place.
        UPoint corner(0, control->getHeight());
        control->localToScreen(corner);
        ASSERT_EQ(1u, shownAt.size()) << c.mode;
        EXPECT_EQ(corner, shownAt[0]);
        EXPECT_EQ(c.expected, value->getValue()) << c.mode;
        ASSERT_FALSE(target->valuesSeen.empty()) << c.mode;
        // Both modes tell the target 2 last. The action menu then returns to 0 without telling it,
        // so the value and the last notification differ on purpose.
        EXPECT_EQ(2, target->valuesSeen.back()) << c.mode;
        EXPECT_FALSE(control->hasFlag(UView::kActiveLook));
    }
}

TEST_F(USwitchTest, TheStateTextSwitchShowsTheOnOrOffTextByStyleWordAndLook)
{
    struct Case
    {
        int32 style;
        int32 value;
        bool pressed;
        const char* shown;
    };
    // In style 1 the press shows the text of the opposite state: value 0 pressed gives "Play",
    // value 1 pressed gives "Stop". The whole style word counts: 1 shows a text at value 1, but
    // 0x401 shows none.
    const Case cases[] = {
        {0, 0, false, "Stop"}, {0, 0, true, "Play"}, {4, 0, true, "Play"},
        {1, 0, true, "Play"},  {1, 1, false, "Play"}, {1, 1, true, "Stop"},
        {2, 0, false, "Stop"}, {0x401, 1, false, nullptr}, {3, 1, false, nullptr},
    };
    for (const Case& c : cases) {
        CmRef<UIntValue> own = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
        own->setValue(c.value);
        UStateTextSwitch* control = place(new UStateTextSwitch(URect(0, 0, 40, 20), nullptr, "Stop", "Play", own, c.style));
        control->setFlag(UView::kActiveLook, c.pressed);
        const char* shown = control->getShownText(nullptr);
        if (c.shown)
            EXPECT_STREQ(c.shown, shown) << c.style << " " << c.value << " " << c.pressed;
        else
            EXPECT_EQ(nullptr, shown) << c.style;
    }
}

TEST_F(USwitchTest, TogglesAndOnSwitchesRunTheSkinsSwitchEventsBeforeTheValueChanges)
{
    struct Case
    {
        const char* name;
        int32 style;
        int32 presses;
        bool returnKey;
        std::vector<std::string> log;
    };
    // The number is the value while the event runs, still the old one: a toggle going on logs "on
    // at 0". The on switch fires again at 1 although nothing will change.
    const Case cases[] = {
        {"toggle", USwitchBase::kToggle, 3, false, {"on at 0", "off at 1", "on at 0"}},
        {"on", USwitchBase::kOn, 2, false, {"on at 0", "on at 1"}},
        {"button", USwitchBase::kButton, 1, false, {}},
        {"off", USwitchBase::kOff, 1, false, {}},
        {"the Return key fires neither", USwitchBase::kToggle, 1, true, {}},
    };
    UIEventCollection* events = UIEventCollection::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One log for each row; the handlers point to it, so the switch that carries them has to
        // go before the row ends.
        std::vector<std::string> log;
        USwitchBase* control = makeSwitch(c.style, 0, 1);
        events->addHandler(control, UIEventCollection::kSwitchOn, new SwitchEventRecorder("on", value, &log));
        events->addHandler(control, UIEventCollection::kSwitchOff, new SwitchEventRecorder("off", value, &log));
        for (int32 i = 0; i < c.presses; ++i) {
            if (c.returnKey)
                returnKey(control);
            else
                press(control, inside);
        }
        EXPECT_EQ(c.log, log);
        control->getParent()->removeView(control);
        control->decRef();
        // After the last reference is dropped, control serves only as the key for the lookup and
        // must not be used as an object.
        EXPECT_FALSE(events->hasHandlers(control)) << "the switch took its handlers along";
    }
}

TEST_F(USwitchTest, TheActionIsInterpretedOnEveryChangeOnlyWithItsStyle)
{
    struct Case
    {
        const char* name;
        int32 style;
        int32 presses;
        std::vector<std::string> log;
    };
    // Changes are signalled deferred and gathered: the button's 0 to 1 to 0 within one press gives
    // one signal and so one interpretation. A second press on an on switch leaves the value at 1
    // and signals nothing.
    const Case cases[] = {
        {"toggle with the style", USwitchBase::kToggle | USwitchBase::kActionOnChange, 2,
         {"H:Interpret Transport/Loop", "H:Interpret Transport/Loop"}},
        {"button: on and back off in one change signal", USwitchBase::kButton | USwitchBase::kActionOnChange, 1,
         {"H:Interpret Transport/Loop"}},
        {"on again changes nothing", USwitchBase::kOn | USwitchBase::kActionOnChange, 2, {"H:Interpret Transport/Loop"}},
        {"without the style", USwitchBase::kToggle, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cmdtest::ManagerScope scope;
        std::vector<std::string> log;
        cmdtest::ScriptedHandler handler(&log, "H", 1);
        scope.addHandler(&handler);
        USwitchBase* control = makeSwitch(c.style, 0, 1);
        control->setAction("Transport", "Loop");
        for (int32 i = 0; i < c.presses; ++i) {
            press(control, inside);
            // Delivered after each press; otherwise the two changes of the toggle could merge into
            // a single signal.
            FDependencies::instance()->deliverDeferred();
        }
        EXPECT_EQ(c.log, log);
        control->getParent()->removeView(control);
        control->decRef();
    }
}

TEST_F(USwitchTest, SetActionRenamesTheOneActionAndACopyHoldsItsOwnReference)
{
    USwitchBase* control = makeSwitch(USwitchBase::kToggle, 0, 1);
    EXPECT_EQ(control->getAction(), nullptr);
    control->setAction("Edit", "Undo");
    GAction* action = control->getAction();
    ASSERT_NE(action, nullptr);
    control->setAction("View", "Zoom");
    // The same object as before: setAction renames the existing action, so pointers already handed
    // out stay valid and see the new name.
    EXPECT_EQ(control->getAction(), action);
    EXPECT_STREQ(action->getCategory().text(), "View");
    EXPECT_STREQ(action->getName().text(), "Zoom");

    CmRef<USwitchBase> copy = CmRef<USwitchBase>::adopt(cmCast<USwitchBase>(control->clone()));
    ASSERT_NE(copy.get(), nullptr);
    // The clone shares the action instead of copying it, so a later rename through either switch
    // would show in both.
    EXPECT_EQ(copy->getAction(), action);
    control->getParent()->removeView(control);
    control->decRef(); // the original goes with its reference
    // The action is still there after the original is gone, which needs the copy to hold a
    // reference of its own.
    EXPECT_STREQ(copy->getAction()->getName().text(), "Zoom");
}
