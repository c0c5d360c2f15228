// Every kind of control over the widest range an integer value allows, at its ends and in its middle:
// building leaves the value exactly as it was and tells nobody, asks for a bounded number of texts, and a
// turn of the wheel moves the value the way it was turned, never round past an end.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/buttons/URadioGroup.h"
#include "ui/controls/menus/UComboBox.h"
#include "ui/controls/menus/UOptionMenu.h"
#include "ui/controls/sliders/UKnob.h"
#include "ui/controls/sliders/UScrollBar.h"
#include "ui/controls/sliders/USlider.h"
#include "ui/controls/sliders/UUpDownBox.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/controls/text/UTextDisplay.h"
#include "ui/controls/text/UValueBox.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/views/tables/UListBox.h"

#include <gtest/gtest.h>

#include <functional>

namespace ucontrolwiderangetest {

// An integer over the whole int32 range that counts the texts asked of it.
class CountedValue : public UIntValue
{
    CM_CLASS_UNREGISTERED(CountedValue, UIntValue)
public:
    CountedValue() : UIntValue(INT32_MIN, INT32_MAX) {}
    void getStringForValue(int32 v, CmCString& out) const override
    {
        ++asked;
        UIntValue::getStringForValue(v, out);
    }
    void toString(CmCString& out) const override
    {
        ++asked;
        UIntValue::toString(out);
    }
    mutable int64 asked = 0;
};

class UControlWideRangeTest : public gesturetest::GestureFixture
{
protected:
    void SetUp() override
    {
        gesturetest::GestureFixture::SetUp();
        scheme = gesturetest::installKnownScheme();
        scheme->initFonts();
    }
    void TearDown() override
    {
        UScheme::setCurrent(nullptr);
        gesturetest::GestureFixture::TearDown();
    }
    CmRef<UScheme> scheme;
};

TEST_F(UControlWideRangeTest, EveryControlKindBuildsAndTurnsOverTheWholeInt32Range)
{
    const URect frame(0, 0, 160, 120);
    auto choices = CmRef<UStringValue>::adopt(new UStringValue());
    struct Kind
    {
        const char* name;
        std::function<UView*(UValue*)> make;
        int64 textsAtMost; // asked for by the build (a text for another value counts its own text too)
        int32 up;          // the way a turn up moves the value: 1, or -1 where it moves down the list
    };
    const Kind kinds[] = {
        {"slider", [&](UValue* v) { return new USlider(frame, 0, v); }, 20, 1},
        {"knob", [&](UValue* v) { return new UKnob(frame, 0, v); }, 20, 1},
        {"value box", [&](UValue* v) { return new UValueBox(frame, 0, v, nullptr, -1); }, 20, 1},
        {"up/down box", [&](UValue* v) { return new UUpDownBox(frame, 0, v, nullptr); }, 20, 1},
        {"scroll bar", [&](UValue* v) { return new UScrollBar(frame, true, v); }, 20, -1},
        {"option menu", [&](UValue* v) { return new UOptionMenu(frame, 0, v, nullptr, -1); }, 20, -1},
        {"combo box", [&](UValue* v) { return new UComboBox(frame, 0, choices, v, nullptr, -1); }, 20, 1},
        {"text display", [&](UValue* v) { return new UTextDisplay(frame, 0, v, nullptr, -1); }, 20, 1},
        {"radio group", [&](UValue* v) { return new URadioGroupControl(frame, 0, v, nullptr); },
         2 * URadioGroupControl::kMaxButtons + 20, 1},
        {"list box", [&](UValue* v) { return new UListBox(frame, 0, nullptr, v); }, 200, 1},
    };
    for (const Kind& kind : kinds) {
        for (int32 at : {INT32_MIN, 0, INT32_MAX}) {
            SCOPED_TRACE(testing::Message() << kind.name << " at " << at);
            auto value = CmRef<CountedValue>::adopt(new CountedValue());
            value->setValue(at);
            valuetest::Watcher watcher(value);
            watcher.delivered();
            watcher.changes = 0;
            value->asked = 0;
            UView* control = kind.make(value);
            window->addView(control);
            EXPECT_EQ(at, value->getValue()) << "building never moves the value";
            EXPECT_EQ(0, watcher.delivered());
            EXPECT_LE(value->asked, kind.textsAtMost);
            for (int64 distance : {1, -1}) {
                const int32 before = value->getValue();
                FMessage wheel("Wheel");
                wheel.setInt("Axis", 1);
                wheel.setInt("Distance", distance);
                control->handleMessage(wheel);
                watcher.delivered();
                const int64 moved = (int64(value->getValue()) - before) * kind.up;
                if (distance > 0)
                    EXPECT_GE(moved, 0) << "turned up";
                else
                    EXPECT_LE(moved, 0) << "turned down";
                EXPECT_LE(moved < 0 ? -moved : moved, (int64(1) << 32) / 50) << "a step, not a turn round the range";
            }
            window->removeAllViews();
        }
    }
}

} // namespace ucontrolwiderangetest
