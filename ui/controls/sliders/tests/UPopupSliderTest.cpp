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

TEST(UPopupSlider, ThePopupLiesAtTheAnchorAcrossTheTrackWithItsHandleInLineWithThePointerAndOnTheScreen)
{
    struct Case
    {
        const char* what;
        UPoint anchor;
        UPoint pointer;
        UPoint handle; // the handle's centre in the popup
        URect screen;
        bool vertical;
        UPoint expected;
    };
    const UPoint tall(20, 150);
    const UPoint wide(150, 20);
    const URect screen(0, 0, 1024, 768);
    const Case cases[] = {
        {"vertical, handle in line", UPoint(300, 400), UPoint(250, 420), UPoint(10, 70), screen, true, UPoint(300, 350)},
        {"vertical, near the bottom", UPoint(300, 740), UPoint(280, 740), UPoint(10, 20), screen, true, UPoint(300, 618)},
        {"vertical, above the top", UPoint(300, 20), UPoint(280, 20), UPoint(10, 100), screen, true, UPoint(300, 0)},
        {"vertical, anchor past the right edge", UPoint(1015, 400), UPoint(990, 400), UPoint(10, 70), screen, true,
         UPoint(1004, 330)},
        {"horizontal, handle in line", UPoint(300, 400), UPoint(310, 380), UPoint(74, 13), screen, false,
         UPoint(236, 400)},
        {"horizontal, at the right edge", UPoint(1000, 400), UPoint(1000, 390), UPoint(10, 13), screen, false,
         UPoint(874, 400)},
        {"horizontal, left of the screen", UPoint(10, 400), UPoint(10, 390), UPoint(74, 13), screen, false,
         UPoint(0, 400)},
        {"horizontal, anchor below the bottom", UPoint(300, 760), UPoint(310, 750), UPoint(74, 13), screen, false,
         UPoint(236, 748)},
        // A screen whose origin is not (0, 0): the popup stays within its own coordinates.
        {"vertical, monitor above the primary", UPoint(300, -1000), UPoint(290, -1000), UPoint(10, 75),
         URect(-200, -1080, 1920, 1080), true, UPoint(300, -1075)},
        {"vertical, top of a monitor above", UPoint(300, -1070), UPoint(290, -1070), UPoint(10, 75),
         URect(-200, -1080, 1920, 1080), true, UPoint(300, -1080)},
        {"vertical, bottom of a lower screen", UPoint(300, 1070), UPoint(290, 1070), UPoint(10, 75),
         URect(-200, -1080, 1920, 1080), true, UPoint(300, 930)},
        {"horizontal, left monitor", UPoint(-150, 400), UPoint(-150, 390), UPoint(75, 13),
         URect(-1280, 0, 1920, 1080), false, UPoint(-225, 400)},
        {"horizontal, left edge of a left monitor", UPoint(-1270, 400), UPoint(-1270, 390), UPoint(75, 13),
         URect(-1280, 0, 1920, 1080), false, UPoint(-1280, 400)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, UPopupSlider::placeAt(c.anchor, c.pointer, c.handle, c.vertical ? tall : wide,
                                                    c.screen, c.vertical))
            << c.what;
}

TEST(UPopupSlider, TheTrackMapPutsTheHandleAtThePressAndEachEndOfTheTrackWithinTheScreen)
{
    struct Case
    {
        const char* what;
        int32 pointer, screenStart, screenEnd, handle, roomStart, roomEnd;
        int32 screen;   // a place of the pointer along the track
        int32 expected; // the slider's point there
    };
    const Case cases[] = {
        {"room on both sides: the pointer's pace", 500, 0, 1024, 70, 64, 64, 530, 100},
        {"room on both sides, the other way", 500, 0, 1024, 70, 64, 64, 470, 40},
        {"the press itself moves nothing", 20, 0, 1024, 138, 128, 0, 20, 138},
        {"near the start edge the edge reaches the track's start", 20, 0, 1024, 138, 128, 0, 0, 10},
        {"halfway to the start edge, halfway along", 20, 0, 1024, 138, 128, 0, 10, 74},
        {"away from the near edge at the pointer's pace", 20, 0, 1024, 138, 128, 0, 40, 158},
        {"near the end edge the last pixel reaches the track's end", 1010, 0, 1024, 10, 0, 128, 1023, 138},
        {"a screen that does not start at 0", -1270, -1280, 0, 138, 128, 0, -1280, 10},
        {"a pointer on the outermost pixel keeps its pace", 0, 0, 1024, 138, 128, 0, 5, 143},
    };
    for (const Case& c : cases) {
        const UPopupSlider::TrackMap map =
            UPopupSlider::TrackMap::make(c.pointer, c.screenStart, c.screenEnd, c.handle, c.roomStart, c.roomEnd);
        EXPECT_EQ(c.expected, map.along(c.screen)) << c.what;
    }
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

// The pointer is never moved while the button is held (under X that would end the press's hold on the
// mouse): the popup comes to the pointer, the drag moves the value by the pointer's movement from the
// press on, with no jump, also where the screen's edge keeps the handle away from the pointer (there the
// pointer's room up to the edge covers the handle's way to that end); after the release the cursor goes
// back to the press point.
TEST_F(OnScreenPopupSlider, APressOpensThePopupInLineWithThePointerDragsWithoutMovingItAndBringsTheCursorBack)
{
    struct Case
    {
        const char* what;
        float start;
        int32 pointerH; // the pointer's screen column at the press (the compact slider's own when < 0)
        int32 handleH;  // the handle's centre in the popup: 3 + the handle's left + 8 - 1
        int32 drag;     // pixels along the track
        float expected;
    };
    const Case cases[] = {
        {"in line with the pointer", 0.5f, -1, 3 + 64 + 7, 35, 0.5f + 35.0f / 128.0f},
        // 20 pixels of room left of the pointer cover the handle's 128: each pixel moves it 6.4.
        {"held off by the screen's left edge", 1.0f, 20, 3 + 128 + 7, -10, 0.5f},
        {"pushed to the screen's left edge", 1.0f, 20, 3 + 128 + 7, -20, 0.0f},
        {"held off by the edge, dragged away from it", 1.0f, 20, 3 + 128 + 7, 35, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto value = CmRef<UFloatValue>::adopt(new UFloatValue());
        value->setNormalized(c.start);
        // A compact horizontal slider 60 by 8 opens a horizontal popup 5 pixels below it.
        USlider* compact =
            place(new USlider(URect(100, 100, 160, 108), USlider::kHorizontal | USlider::kPopup, value));
        // An open popup is closed by the new one.
        UPopupSlider* earlier = new UPopupSlider(value, UPopupSlider::kVertical);
        valuetest::Watcher earlierGoes(earlier);

        const UPoint press(30, 4);
        UPoint pressScreen = press;
        compact->localToScreen(pressScreen);
        if (c.pointerH >= 0)
            pressScreen.h = c.pointerH;
        UPoint scripted = pressScreen; // where the person has the pointer
        int32 movedWhileHeld = 0;
        int32 popupsDuring = -1;
        UPoint popupAt;
        float valueAtOpen = -1.0f;
        uint32 openedAt = 0;
        input.cursor = pressScreen;
        input.down[VK_LBUTTON] = true;
        UController::setMouseDown(pressScreen, 1);
        input.onTick = [&](uctest::ScriptedInput& in) {
            if (in.cursor != scripted && in.down[VK_LBUTTON])
                ++movedWhileHeld;
            if (popupsDuring < 0 && countPopups() == 1 && earlierGoes.destroys == 1) {
                CmLinkedList found;
                controller()->getDesktop()->collectWindows("UPopupSlider", found);
                static_cast<UWindow*>(found.at(0))->getPosition(popupAt);
                popupsDuring = countPopups();
                valueAtOpen = value->getNormalized();
                openedAt = in.ticks;
            }
            if (popupsDuring >= 0 && in.ticks - openedAt >= 20)
                scripted = UPoint(pressScreen.h + c.drag, pressScreen.v);
            if (popupsDuring >= 0 && in.ticks - openedAt >= 40)
                in.down[VK_LBUTTON] = false;
            in.cursor = scripted;
        };
        EXPECT_TRUE(compact->onMouseDown(press));
        input.onTick = nullptr;

        EXPECT_EQ(1, earlierGoes.destroys);
        EXPECT_EQ(1, popupsDuring);
        EXPECT_EQ(0, countPopups());
        EXPECT_EQ(0, movedWhileHeld) << "the pointer moved while the button was held";
        // Across the track at the anchor, 5 pixels below the compact slider (30, 13); along it the handle's
        // centre in line with the pointer, kept on the screen.
        UPoint anchor(30, 13);
        compact->localToScreen(anchor);
        EXPECT_EQ(UPoint(std::max(0, pressScreen.h - c.handleH), anchor.v), popupAt);
        EXPECT_FLOAT_EQ(c.start, valueAtOpen) << "the press itself changed nothing";
        EXPECT_NEAR(c.expected, value->getNormalized(), 1e-4);
        EXPECT_EQ(pressScreen, input.cursor); // back where the press was
        window->removeView(compact);
        compact->decRef();
    }
}

// A popup that goes while the button is still held leaves the pointer where the person has it.
TEST_F(OnScreenPopupSlider, APopupThatGoesWhileTheButtonIsHeldLeavesThePointerAlone)
{
    auto value = CmRef<UFloatValue>::adopt(new UFloatValue());
    UPopupSlider* popup = new UPopupSlider(value, UPopupSlider::kVertical);
    popup->saveCursor(UPoint(200, 200));
    input.cursor = UPoint(500, 600);
    input.down[VK_LBUTTON] = true;
    popup->close();
    EXPECT_EQ(UPoint(500, 600), input.cursor);
    input.down[VK_LBUTTON] = false;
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
