#include "core/CmRef.h"
#include "ui/controls/values/UFloatValue.h"
#include "ui/controls/sliders/UKnob.h"
#include "ui/controls/sliders/UPopupSlider.h"
#include "ui/controls/sliders/USlider.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "core/containers/CmLinkedList.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/views/layout/UFrame.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(UPopupSlider, ThePopupIsCentredOnTheAnchorAndKeptOnTheScreen)
{
    struct Case
    {
        const char* what;
        UPoint anchor;
        URect screen;
        bool vertical;
        UPoint expected;
    };
    const UPoint tall(20, 150);
    const UPoint wide(150, 20);
    const Case cases[] = {
        {"vertical, centred", UPoint(300, 400), URect(0, 0, 1024, 768), true, UPoint(300, 325)},
        {"vertical, near the bottom", UPoint(300, 740), URect(0, 0, 1024, 768), true, UPoint(300, 618)},
        {"vertical, above the top", UPoint(300, 20), URect(0, 0, 1024, 768), true, UPoint(300, 0)},
        {"horizontal, centred", UPoint(300, 400), URect(0, 0, 1024, 768), false, UPoint(225, 400)},
        {"horizontal, at the right edge", UPoint(1000, 400), URect(0, 0, 1024, 768), false, UPoint(874, 400)},
        {"horizontal, left of the screen", UPoint(10, 400), URect(0, 0, 1024, 768), false, UPoint(0, 400)},
        // A screen whose origin is not (0, 0): the popup stays within its own coordinates.
        {"vertical, monitor above the primary", UPoint(300, -1000), URect(-200, -1080, 1920, 1080), true,
         UPoint(300, -1075)},
        {"vertical, top of a monitor above", UPoint(300, -1070), URect(-200, -1080, 1920, 1080), true,
         UPoint(300, -1080)},
        {"vertical, bottom of a lower screen", UPoint(300, 1070), URect(-200, -1080, 1920, 1080), true,
         UPoint(300, 930)},
        {"horizontal, left monitor", UPoint(-150, 400), URect(-1280, 0, 1920, 1080), false, UPoint(-225, 400)},
        {"horizontal, left edge of a left monitor", UPoint(-1270, 400), URect(-1280, 0, 1920, 1080), false,
         UPoint(-1280, 400)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, UPopupSlider::placeAt(c.anchor, c.vertical ? tall : wide, c.screen, c.vertical))
            << c.what;
}

namespace {

// Popups on a real display: a window of the program with a compact slider, the press played by the
// scripted input.
class OnScreenPopupSlider : public gesturetest::GestureFixture
{
protected:
    int32 countPopups()
    {
        CmLinkedList found;
        controller()->getDesktop()->collectWindows("UPopupSlider", found);
        return found.getCount();
    }
};

} // namespace

TEST_F(OnScreenPopupSlider, WithoutATemplateThePopupHoldsASchemeSliderInset)
{
    struct Case
    {
        int32 orientation;
        URect size;
        URect sliderFrame;
        int32 sliderStyle;
    };
    const Case cases[] = {
        {UPopupSlider::kVertical, URect(0, 0, 20, 150), URect(3, 3, 17, 147), USlider::kVertical},
        {UPopupSlider::kHorizontal, URect(0, 0, 150, 20), URect(3, 3, 147, 17),
         USlider::kHorizontal | USlider::kNoReverse},
    };
    for (const Case& c : cases) {
        auto value = CmRef<UFloatValue>::adopt(new UFloatValue());
        UPopupSlider* popup = new UPopupSlider(value, c.orientation);
        URect size;
        popup->getLocalRect(size);
        EXPECT_EQ(c.size, size);
        USlider* slider = cmCast<USlider>(popup->getSlider());
        ASSERT_NE(nullptr, slider);
        EXPECT_EQ(c.sliderFrame, slider->getFrame());
        EXPECT_EQ(c.sliderStyle, slider->getStyle());
        EXPECT_EQ(static_cast<UValue*>(value), slider->getValueObject());
        // A frame of the scheme's part 2 lies around it over the whole popup.
        ASSERT_EQ(2, popup->countChildren());
        UFrame* frame = cmCast<UFrame>(popup->getChild(1));
        ASSERT_NE(nullptr, frame);
        EXPECT_EQ(c.size, frame->getFrame());
        EXPECT_EQ(2, frame->getStyle());
        popup->close();
    }
}

TEST_F(OnScreenPopupSlider, TheSkinsTemplateOfTheOrientationGivesTheContentAndTheSlider)
{
    UIWizard skin;
    ASSERT_TRUE(skin.loadDescriptionText(
        "<skin><templates>"
        "<template name='PopupSliderVertical' size='0,0,30,120'>"
        "<slider name='popupSlider' style='vertical' size='5,5,20,110'/></template>"
        // A template without the slider of that name gives no content.
        "<template name='PopupSliderHorizontal' size='0,0,120,30'>"
        "<slider name='other' style='horizontal' size='5,5,110,20'/></template>"
        "</templates></skin>"));
    UIWizard* previous = UIWizard::setCurrent(&skin);
    auto value = CmRef<UFloatValue>::adopt(new UFloatValue());

    UPopupSlider* popup = new UPopupSlider(value, UPopupSlider::kVertical);
    URect size;
    EXPECT_EQ(URect(0, 0, 30, 120), popup->getLocalRect(size));
    ASSERT_EQ(1, popup->countChildren());
    UView* content = popup->getChild(0);
    EXPECT_TRUE(content->isTypeOf("UBaseView"));
    USlider* slider = cmCast<USlider>(popup->getSlider());
    ASSERT_NE(nullptr, slider);
    EXPECT_EQ(content, slider->getParent());
    EXPECT_EQ(static_cast<UValue*>(value), slider->getValueObject()) << "the name binds the popup's value";
    popup->close();

    popup = new UPopupSlider(value, UPopupSlider::kHorizontal);
    EXPECT_EQ(URect(0, 0, 150, 20), popup->getLocalRect(size));
    ASSERT_EQ(2, popup->countChildren());
    EXPECT_EQ(popup, popup->getSlider()->getParent()) << "the scheme's slider instead";
    popup->close();
    UIWizard::setCurrent(previous);
}

TEST_F(OnScreenPopupSlider, APressPutsTheCursorOnTheHandleDragsAndBringsTheCursorBack)
{
    auto value = CmRef<UFloatValue>::adopt(new UFloatValue());
    value->setNormalized(0.5f);
    // A compact horizontal slider 60 by 8 opens a horizontal popup centred 5 pixels below it.
    USlider* compact = place(new USlider(URect(100, 100, 160, 108), USlider::kHorizontal | USlider::kPopup, value));
    // An open popup is closed by the new one.
    UPopupSlider* earlier = new UPopupSlider(value, UPopupSlider::kVertical);
    valuetest::Watcher earlierGoes(earlier);

    const UPoint press(30, 4);
    UPoint pressScreen = press;
    compact->localToScreen(pressScreen);
    UPoint placed;
    int32 popupsDuring = -1;
    uint32 placedAt = 0;
    input.cursor = pressScreen;
    input.down[VK_LBUTTON] = true;
    UController::setMouseDown(pressScreen, 1);
    input.onTick = [&](uctest::ScriptedInput& in) {
        if (popupsDuring < 0 && in.cursor != pressScreen) {
            placed = in.cursor; // where the popup put the cursor
            placedAt = in.ticks;
            popupsDuring = countPopups();
        }
        if (popupsDuring >= 0 && in.ticks - placedAt >= 20)
            in.cursor = UPoint(placed.h + 35, placed.v);
        if (popupsDuring >= 0 && in.ticks - placedAt >= 40)
            in.down[VK_LBUTTON] = false;
    };
    EXPECT_TRUE(compact->onMouseDown(press));
    input.onTick = nullptr;

    EXPECT_EQ(1, earlierGoes.destroys);
    EXPECT_EQ(1, popupsDuring);
    EXPECT_EQ(0, countPopups());
    // The popup's left edge lies 75 pixels left of the anchor (30, 13); its slider (at 3, 3 in it, 144
    // wide, handle 16) shows 0.5 with the handle's middle at 3 + 8 + 64 - 1 = 74, and the cursor sits
    // there, half the popup's height below the slider's top.
    UPoint anchor(30, 13);
    compact->localToScreen(anchor);
    EXPECT_EQ(UPoint(anchor.h - 75 + 74, anchor.v + 13), placed);
    // Dragged 35 of the 128 pixels of travel from the middle, grabbed 7 pixels into the handle.
    EXPECT_NEAR(float(71 + 35 - 7) / 128.0f, value->getNormalized(), 1e-4);
    EXPECT_EQ(pressScreen, input.cursor); // back where the press was
}

TEST_F(OnScreenPopupSlider, AValueWithTagOneClosesThePopup)
{
    auto value = CmRef<UFloatValue>::adopt(new UFloatValue());
    UPopupSlider* popup = new UPopupSlider(value, UPopupSlider::kVertical);
    valuetest::Watcher watcher(popup);
    auto other = CmRef<UFloatValue>::adopt(new UFloatValue());
    popup->update(other, 1); // tag 0: stays
    EXPECT_EQ(1, countPopups());
    other->setTag(1);
    popup->update(other, 1);
    EXPECT_EQ(0, countPopups());
    EXPECT_EQ(1, watcher.destroys);
}

TEST_F(OnScreenPopupSlider, KnobsOpenTheVerticalPopupOnAltOrWithThePopupStyle)
{
    struct Case
    {
        int16 style;
        int32 modifiers;
        int32 popups;
    };
    const Case cases[] = {{0, 2, 1}, {UKnob::kPopupSlider, 0, 1}, {0, 0, 0}, {0, 3, 0}};
    for (const Case& c : cases) {
        auto value = CmRef<UFloatValue>::adopt(new UFloatValue());
        UKnob* knob = place(new UKnob(URect(100, 100, 140, 140), c.style, value));
        int32 popups = 0;
        input.cursor = UPoint(120, 120);
        input.down[VK_LBUTTON] = true;
        setKeys(c.modifiers);
        UController::setMouseDown(input.cursor, 1);
        const uint32 start = input.ticks;
        input.onTick = [&](uctest::ScriptedInput& in) {
            popups = std::max(popups, countPopups());
            if (in.ticks - start >= 20)
                in.down[VK_LBUTTON] = false;
        };
        EXPECT_TRUE(knob->onMouseDown(UPoint(20, 20)));
        input.onTick = nullptr;
        setKeys(0);
        EXPECT_EQ(c.popups, popups) << c.style << " " << c.modifiers;
        EXPECT_EQ(0, countPopups());
        if (c.popups) {
            // A vertical popup: 20 wide, its slider vertical.
            EXPECT_EQ(UPoint(120, 120), input.cursor); // the cursor came back
        }
    }
}

// The popup of a control takes the template of the skin manager that built the control's view, also while
// another skin manager is current.
TEST_F(OnScreenPopupSlider, AControlsPopupComesFromTheSkinOfTheSkinManagerThatBuiltIt)
{
    auto current = CmRef<UIWizard>::adopt(new UIWizard());
    ASSERT_TRUE(current->loadDescriptionText("<skin><templates><template name='x'/></templates></skin>"));
    auto building = CmRef<UIWizard>::adopt(new UIWizard());
    ASSERT_TRUE(building->loadDescriptionText(
        "<skin><templates>"
        "<template name='panel' size='0,0,200,200'/>"
        "<template name='PopupSliderVertical' size='0,0,30,120'>"
        "<slider name='popupSlider' style='vertical' size='5,5,20,110'/></template>"
        "</templates></skin>"));
    UIWizard* previous = UIWizard::setCurrent(current.get());
    struct Case
    {
        const char* name;
        bool inBuiltView;
        int32 width;
    };
    const Case cases[] = {{"in a view the other skin manager built", true, 30}, {"in no built view", false, UPopupSlider::kThickness}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = CmRef<UFloatValue>::adopt(new UFloatValue());
        UView* holder = c.inBuiltView ? building->createView("panel", nullptr, nullptr) : new UView(URect(0, 0, 200, 200));
        ASSERT_NE(holder, nullptr);
        holder->setFrame(URect(100, 100, 300, 300), false);
        place(holder);
        UKnob* knob = new UKnob(URect(0, 0, 40, 40), UKnob::kPopupSlider, value);
        holder->addView(knob);
        int32 width = 0;
        input.cursor = UPoint(120, 120);
        input.down[VK_LBUTTON] = true;
        UController::setMouseDown(input.cursor, 1);
        const uint32 start = input.ticks;
        input.onTick = [&](uctest::ScriptedInput& in) {
            CmLinkedList found;
            controller()->getDesktop()->collectWindows("UPopupSlider", found);
            if (found.getCount() > 0)
                width = static_cast<UView*>(found.at(0))->getWidth();
            if (in.ticks - start >= 20)
                in.down[VK_LBUTTON] = false;
        };
        EXPECT_TRUE(knob->onMouseDown(UPoint(20, 20)));
        input.onTick = nullptr;
        EXPECT_EQ(c.width, width);
        window->removeView(holder);
        holder->decRef();
    }
    UIWizard::setCurrent(previous);
}
