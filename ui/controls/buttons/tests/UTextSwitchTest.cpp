// Text switches: the face of each mode and look drawn by the scheme, the rollover face and its text
// colour, the text placed by its offset, growing to the title, presses of the switch's mode, and the
// in-place edit that a double click opens and whose closing makes the typed text the title.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/buttons/UTextSwitch.h"
#include "ui/controls/tests/PressTestSupport.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/tests/DrawTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace textswitch_test {

// These colours differ from one another and from the white canvas, so a pixel shows whether the
// label colour, the font, the rollover colour or the face was used.
const uint32 kLabelBlue = 0x0000C0;
const uint32 kFontRed = 0xC00000;
const uint32 kRolloverGreen = 0x00C000;
const uint32 kFace = 0xC0C0C0; // "buttonface" of the known scheme

// Two schemes are at work: the known one supplies faces and the label colour, and a separate
// default scheme supplies the rollover colour. The window draws into a canvas, whose pixels the
// tests then read.
class UTextSwitchTest : public presstest::PressFixture
{
protected:
    void SetUp() override
    {
        PressFixture::SetUp();
        scheme = gesturetest::installKnownScheme();
        scheme->setColor(UScheme::kColorLabelColor, UColor(kLabelBlue));
        // The default scheme is shared by the whole program, so the old one is kept here and put
        // back in TearDown.
        previousDefault = UScheme::getDefault();
        defaults = CmRef<UScheme>::adopt(new UScheme());
        defaults->setNamedColor("rolloverButton", UColor(kRolloverGreen));
        UScheme::setDefault(defaults);
        window->setDrawDevice(canvas.device.get());
    }
    void TearDown() override
    {
        // The canvas is a member of the fixture, so the window has to let go of its device before
        // the canvas is destroyed and while the window itself is still there.
        window->setDrawDevice(nullptr);
        UScheme::setDefault(previousDefault.get());
        UScheme::setCurrent(nullptr);
        PressFixture::TearDown();
    }

    // The null argument means no bitmap strip, so the scheme draws the face. The default frame is
    // 80 by 24 and lies inside the 128 by 48 canvas.
    UTextSwitch* makeSwitch(int32 style, const char* title, UValue* value, const URect& frame = URect(8, 4, 88, 28))
    {
        return place(new UTextSwitch(frame, nullptr, title, style, value));
    }
    // Clears the canvas first, so that what is found afterwards comes from this one draw call and
    // not from an earlier case.
    void drawNow(UView* view)
    {
        canvas.clear(drawtest::kWhite);
        URect local;
        view->draw(view->getLocalRect(local));
    }
    // Undoes makeSwitch: the view leaves the window first, then the remaining reference is given
    // up. The pointer must not be used afterwards.
    void drop(UView* view)
    {
        window->removeView(view);
        view->release();
    }
    // Looks for an exact match, so blended pixels at the edge of a letter do not count. The tests
    // use wide letters to get pixels in the full colour.
    bool canvasHas(uint32 rgb)
    {
        for (int32 y = 0; y < canvas.height(); ++y)
            for (int32 x = 0; x < canvas.width(); ++x)
                if (canvas.pixel(x, y) == rgb)
                    return true;
        return false;
    }

    CmRef<UScheme> scheme;
    CmRef<UScheme> defaults;
    CmRef<UScheme> previousDefault;
    drawtest::Canvas canvas{128, 48};
};

TEST_F(UTextSwitchTest, TheSchemeDrawsTheFaceOfTheModeAndLook)
{
    struct Case
    {
        int32 mode;
        int32 value;
        bool pressed;
        int32 part;
    };
    // Pressing a toggle shows the face of the opposite state: value 0 goes from part 4 to 6, and
    // value 1 from 6 to 4. The button mode shows part 5 both when pressed and when its value is 1.
    const Case cases[] = {
        {USwitchBase::kToggle, 0, false, 4}, {USwitchBase::kToggle, 1, false, 6},
        {USwitchBase::kToggle, 0, true, 6},  {USwitchBase::kToggle, 1, true, 4},
        {USwitchBase::kOn, 1, true, 4},      {USwitchBase::kOn, 1, false, 5},
        {USwitchBase::kOff, 1, false, 4},    {USwitchBase::kOff, 0, true, 4},
        {USwitchBase::kButton, 0, false, 4}, {USwitchBase::kButton, 0, true, 5},
        {USwitchBase::kButton, 1, false, 5},
    };
    // Holds the reference picture, for which the scheme is asked directly for the expected part.
    drawtest::Canvas expected{128, 48};
    for (const Case& c : cases) {
        const std::string name = "mode " + std::to_string(c.mode) + " value " + std::to_string(c.value) +
                                 (c.pressed ? " pressed" : "");
        auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
        value->setValue(c.value);
        UTextSwitch* button = makeSwitch(c.mode, "", value.get());
        // Sets the pressed look without a mouse press, so the value stays as the case gave it.
        button->setFlag(UView::kActiveLook, c.pressed);
        EXPECT_EQ(c.part, button->getFacePart()) << name;
        drawNow(button);

        window->setDrawDevice(expected.device.get());
        expected.clear(drawtest::kWhite);
        {
            // The inner block ends the port's life before the window is switched back to the other
            // canvas. The title is empty, so the face is the whole picture on both sides.
            UDrawPort port(button);
            scheme->drawPart(port, button->getSize(), c.part);
        }
        window->setDrawDevice(canvas.device.get());
        int32 differing = 0;
        for (int32 y = 0; y < canvas.height(); ++y)
            for (int32 x = 0; x < canvas.width(); ++x)
                differing += canvas.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(0, differing) << name;
        drop(button);
    }
}

TEST_F(UTextSwitchTest, RolloverFaceShowsOnlyUnderThePointerOrWhenLit)
{
    struct Case
    {
        const char* name;
        bool over;
        int32 value;
        bool fontRed;
        uint32 inside; // a face pixel away from the text
        uint32 text;   // the colour the text must show in
    };
    // The face appears when the pointer is over the switch or the value is 1. Its text takes the
    // font's colour, except that a black font counts as having no colour of its own and falls back
    // to the label colour.
    const Case cases[] = {
        {"away and off: text only, in labelcolor", false, 0, false, drawtest::kWhite, kLabelBlue},
        {"away and off, red font: the font's colour", false, 0, true, drawtest::kWhite, kFontRed},
        {"under the pointer: the rollover colour", true, 0, true, kRolloverGreen, kFontRed},
        {"on: lit", false, 1, true, kRolloverGreen, kFontRed},
    };
    for (const Case& c : cases) {
        auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
        value->setValue(c.value);
        UTextSwitch* button = makeSwitch(USwitchBase::kToggle | USwitchBase::kRollover, "WWW", value.get());
        UFont font(button->getFont());
        font.setColor(c.fontRed ? UColor(kFontRed) : UColor(UColor::kBlack));
        button->setFont(font);
        button->setFlag(UView::kMouseOverLook, c.over);
        drawNow(button);
        // The frame starts at (8, 4), so this is the point (4, 12) inside the switch, near the
        // left edge and clear of the centred title.
        EXPECT_EQ(c.inside, canvas.pixel(8 + 4, 4 + 12)) << c.name;
        EXPECT_TRUE(canvasHas(c.text)) << c.name;
        drop(button);
    }
    // Without a rollover colour in the default scheme the face takes "buttonface".
    defaults = CmRef<UScheme>::adopt(new UScheme());
    // Replaces the default scheme with one that has no named rollover colour. TearDown still
    // restores the scheme saved in SetUp.
    UScheme::setDefault(defaults);
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    UTextSwitch* button = makeSwitch(USwitchBase::kRollover, "", value.get());
    button->setFlag(UView::kMouseOverLook, true);
    drawNow(button);
    EXPECT_EQ(kFace, canvas.pixel(8 + 4, 4 + 12));
    drop(button);
}

TEST_F(UTextSwitchTest, ATextOffsetLeftAlignsTheTextFromThenOn)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    // Without a face, whatever ink is on the canvas belongs to the title, so inked() gives the
    // bounds of the text.
    UTextSwitch* button = makeSwitch(USwitchBase::kNoFace, "Go", value.get(), URect(8, 4, 108, 28));
    drawNow(button);
    const URect centred = canvas.inked();
    ASSERT_FALSE(centred.isEmpty());
    EXPECT_GT(centred.left, 8 + 30);

    button->setTextOffset(UPoint(5, 0));
    drawNow(button);
    const URect offset = canvas.inked();
    // With an offset of 5 the text should start at 8 + 5 = 13. Up to 2 pixels more are allowed for
    // the blank space before the first letter.
    EXPECT_GE(offset.left, 8 + 5);
    EXPECT_LE(offset.left, 8 + 7);
    EXPECT_EQ(UTextSwitch::kAlignLeft, button->getTextAlign());

    // A zero offset does not bring the centring back: once an offset has been set the text stays
    // left aligned, now at the very edge of the frame.
    button->setTextOffset(UPoint(0, 0));
    drawNow(button);
    EXPECT_LE(canvas.inked().left, 8 + 2);
    drop(button);
}

TEST_F(UTextSwitchTest, DisabledValuesTakePressesWithoutEffectAndCanHideTheText)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    value->setEnabled(false);
    for (int32 style : {0, int32(USwitchBase::kHideTextWhenDisabled)}) {
        UTextSwitch* button = makeSwitch(USwitchBase::kToggle | USwitchBase::kNoFace | style, "WWW", value.get());
        // The press is reported as taken although the value is disabled, and the value must stay
        // 0.
        EXPECT_TRUE(press(button, UPoint(10, 10)));
        EXPECT_EQ(0, value->getValue());
        drawNow(button);
        // There is no face, so ink means text: style 0 still shows the title, while the hiding
        // style leaves the canvas blank.
        EXPECT_EQ(style == 0, canvas.countInked() > 0) << style;
        drop(button);
    }
}

TEST_F(UTextSwitchTest, SizeToFitGrowsToTheTitleByTheAttachFlags)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    struct Case
    {
        const char* name;
        int32 attach;
        int32 width;      // of the frame at the start, left edge 100
        int32 wantedLeft; // -1: keeps the frame
    };
    // This switch is made just to get the font a new switch uses, so that the needed width is
    // measured with the right one.
    UTextSwitch* probe = makeSwitch(0, "A longer title", value.get());
    const int32 needed = UDrawPort::measureStringWidth(probe->getFont(), "A longer title") + 25;
    drop(probe);
    // With a needed width of 95, a start of 100 to 120 becomes 100 to 195, 25 to 120, or (120 - 95
    // + 100) / 2 = 62 to 157 when centred. The row of width 21 gives 63 to 158, so both an odd and
    // an even growth are divided.
    const Case cases[] = {
        {"left only: grows to the right", UView::kAttachLeft, 20, 100},
        {"right only: grows to the left", UView::kAttachRight, 20, 120 - needed},
        {"both: centred", UView::kAttachLeft | UView::kAttachRight, 20, (120 - needed + 100) / 2},
        {"none: centred", 0, 21, (121 - needed + 100) / 2},
        {"wider already: kept", UView::kAttachLeft, needed + 10, -1},
    };
    for (const Case& c : cases) {
        const URect start(100, 4, 100 + c.width, 28);
        UTextSwitch* button = makeSwitch(0, "A longer title", value.get(), start);
        button->setAttach(c.attach);
        button->sizeToFit();
        const URect& f = button->getFrame();
        if (c.wantedLeft < 0) {
            EXPECT_EQ(start, f) << c.name;
        } else {
            EXPECT_EQ(c.wantedLeft, f.left) << c.name;
            EXPECT_EQ(needed, f.getWidth()) << c.name;
            EXPECT_EQ(start.top, f.top) << c.name;
            EXPECT_EQ(start.bottom, f.bottom) << c.name;
        }
        drop(button);
    }
    // A strip decides the size: no growing.
    CmRef<UDIBitmap> strip = drawtest::solidBitmap(10, 40, 0x808080);
    // The title is far wider than the 10 pixel frame, so the unchanged frame shows that the strip
    // stops the growing, not a title that already fits.
    UTextSwitch* stripped = place(new UTextSwitch(URect(0, 0, 10, 20), strip.get(), "A longer title", 0, value.get()));
    const URect before = stripped->getFrame();
    stripped->sizeToFit();
    EXPECT_EQ(before, stripped->getFrame());
    drop(stripped);
}

TEST_F(UTextSwitchTest, TheTitleChangesOnlyTheViewAndTheCopySharesTheText)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    auto text = CmRef<UStringValue>::adopt(new UStringValue("Shared"));
    UTextSwitch* button = place(new UTextSwitch(URect(8, 4, 88, 28), nullptr, USwitchBase::kToggle, value.get(), text.get()));
    EXPECT_STREQ("Shared", button->getTitle().text());
    // The switch was built on a text object owned by the test. A new title must stay with the view
    // and leave that object, which others may share, as it was.
    button->setTitle("Other");
    EXPECT_STREQ("Other", button->getTitle().text());
    EXPECT_STREQ("Shared", text->getText().text());

    button->setTextOffset(UPoint(2, 3));
    // The clone carries over the text object, the offset and the style, but not an edit in
    // progress, since an edit control belongs to one parent.
    auto copy = CmRef<UTextSwitch>::adopt(static_cast<UTextSwitch*>(button->clone()));
    EXPECT_EQ(text.get(), copy->getTextValue());
    EXPECT_EQ(nullptr, copy->getEditControl());
    EXPECT_EQ(UPoint(2, 3), copy->getTextOffset());
    EXPECT_EQ(button->getStyle(), copy->getStyle());
    drop(button);
    // The original is already gone here. If the copy had not taken its own reference, giving it up
    // would release the text object once too often.
    copy = nullptr;
    EXPECT_STREQ("Shared", text->getText().text()); // the copy's reference was its own
}

TEST_F(UTextSwitchTest, ClassNamesAndTheWheel)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    UTextSwitch* button = makeSwitch(0, "x", value.get());
    EXPECT_STREQ("UTextSwitch", button->getClassName());
    // The check covers the class itself and its base classes, since a type query by name has to
    // succeed along the whole chain.
    for (const char* name : {"UTextSwitch", "USwitch", "USwitchBase", "UControl"})
        EXPECT_TRUE(button->isTypeOf(name)) << name;
    FMessage wheel("Wheel");
    EXPECT_EQ(0, button->handleMessage(wheel));
    drop(button);
}

//------------------------------------------------------------------------------------------------------------
// The in-place edit, in a window with a native window
//------------------------------------------------------------------------------------------------------------

class UTextSwitchEditTest : public presstest::PressFixture
{
protected:
    void SetUp() override
    {
        PressFixture::SetUp();
        window = CmRef<UWindow>::adopt(new UDocWindow(URect(40, 40, 340, 200), 0, "text switches"));
        window->show();
        value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
        // Must come after the window is replaced, so that place() puts the switch into the new
        // one.
        button = place(new UTextSwitch(URect(10, 10, 110, 30), nullptr, "Before",
                                       USwitchBase::kToggle | UTextSwitch::kEditOnDoubleClick, value.get()));
    }
    void TearDown() override
    {
        // The double click state is static and would outlive the test, so it is set back before
        // anything is torn down. One test below leaves it at 2.
        UController::setDoubleClickState(-1);
        window->close();
        PressFixture::TearDown();
    }
    // Forces the click state to 2 just for this one mouse press, so that the outcome does not
    // depend on real timing. The result tells whether the switch took the press.
    bool doubleClick()
    {
        UController::setDoubleClickState(2);
        const bool taken = button->onMouseDown(UPoint(5, 5));
        UController::setDoubleClickState(-1);
        return taken;
    }
    static HWND field(UTextEdit* edit) { return edit->getCell().getWindowHandle(); }

    CmRef<UIntValue> value;
    // Not a counted reference. A test that destroys the switch sets this to null itself.
    UTextSwitch* button = nullptr;
};

TEST_F(UTextSwitchEditTest, ASingleClickIsAPressOfTheMode)
{
    // The edit bit is also the base's act-and-pass bit: the toggle acts at once.
    UController::setDoubleClickState(1);
    press(button, UPoint(5, 5));
    EXPECT_EQ(1, value->getValue());
    EXPECT_EQ(nullptr, button->getEditControl());
}

TEST_F(UTextSwitchEditTest, ADoubleClickEditsTheTitleInPlace)
{
    ASSERT_TRUE(doubleClick());
    UTextEdit* edit = button->getEditControl();
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ(button, edit->getParent());
    EXPECT_EQ(edit, controller()->getFocusView());
    // The edit works directly on the title's text object, which is how the typed text becomes the
    // title without being copied over by the switch.
    EXPECT_EQ(button->getTextValue(), edit->getValueObject());
    EXPECT_EQ(UTextDisplay::kAlignLeft, edit->getAlignment());
    HWND handle = field(edit);
    ASSERT_NE(nullptr, handle);

    // Stands in for typing: the text is put into the native field, and the edit has to pick it up
    // when it closes.
    SetWindowTextA(handle, "After");
    edit->onFocusLost(); // the field closes and the edit tells the switch
    EXPECT_EQ(button->getEditControl(), edit) << "removed only by the posted message";
    // The edit reports its closing from within its own onFocusLost, so removing it there would
    // destroy it during a running call. The posted message does it afterwards, and edit must not
    // be used from here on.
    UController::deliverPosted();
    EXPECT_EQ(nullptr, button->getEditControl());
    EXPECT_EQ(0, button->countChildren());
    EXPECT_STREQ("After", button->getTitle().text());
    EXPECT_EQ(0, value->getValue()) << "the switch's own value is not touched";

    // A second double click edits again.
    ASSERT_TRUE(doubleClick());
    EXPECT_NE(nullptr, button->getEditControl());
}

TEST_F(UTextSwitchEditTest, WithoutTheEditStyleADoubleClickIsAPress)
{
    // The new style drops the edit bit, so the same click state of 2 must now work as an ordinary
    // toggle press from 0 to 1.
    button->setStyle(USwitchBase::kToggle);
    UController::setDoubleClickState(2);
    EXPECT_TRUE(press(button, UPoint(5, 5)));
    EXPECT_EQ(nullptr, button->getEditControl());
    EXPECT_EQ(1, value->getValue());
}

TEST_F(UTextSwitchEditTest, ASwitchDestroyedBeforeTheClosingMessageGetsNone)
{
    ASSERT_TRUE(doubleClick());
    button->getEditControl()->onFocusLost();
    FMessenger* messenger = FMessenger::instance();
    // Taken while the switch is alive. After the release it serves just as a key for looking up
    // posted messages and must not be dereferenced.
    FInterface* receiver = button;
    // Without a waiting message the later check would pass for the wrong reason.
    ASSERT_TRUE(messenger->hasPosted(receiver));
    window->removeView(button);
    button->release();
    button = nullptr;
    // Destroying the switch has to withdraw the messages posted to it, because the messenger would
    // otherwise deliver to memory that is gone.
    EXPECT_FALSE(messenger->hasPosted(receiver));
    UController::deliverPosted(); // would reach a freed switch
}

} // namespace textswitch_test
