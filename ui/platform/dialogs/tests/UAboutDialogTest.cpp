// The about box and splash: the program's about picture, the box without picture, the box styles, the
// splash's fade on the scripted clock and its showing without activation, status texts, and clicks and drags on the box in its modal run.
#include "core/CmRef.h"
#include "ui/platform/dialogs/UAboutDialog.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/display/UImage.h"
#include "ui/views/text/ULabel.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace uabouttest {

using ResponderScope = uctest::ModalResponderScope;

// Resource id of the program's about picture, which the first test below measures as 128 x 128
// pixels at 24 bits.
const int32 kAboutPicture = 1000;

// Adds a measure of the native window to the controller fixture, so that sizes are checked against
// what the system made and not against the framework's own numbers.
class AboutDialogTest : public uctest::ControllerFixture
{
protected:
    // GetClientRect puts the left and top at 0, so right and bottom are the width and height.
    static UPoint clientSize(UWindow* window)
    {
        RECT r;
        GetClientRect(window->getWindowHandle(), &r);
        return UPoint(r.right, r.bottom);
    }
};

// Without a frame the client area has exactly the size of the picture, and the picture is the
// box's single child.
TEST_F(AboutDialogTest, TheProgramsPictureFillsTheBox)
{
    auto box = CmRef<UAboutDialog>::adopt(new UAboutDialog(false, "About", kAboutPicture, false));
    EXPECT_EQ(UPoint(128, 128), clientSize(box.get()));
    ASSERT_EQ(1, box->countChildren());
    ASSERT_TRUE(box->getFirstChild()->isTypeOf("UImage"));
    UBitmap* picture = static_cast<UImage*>(box->getFirstChild())->getBitmap();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(128, picture->getWidth());
    EXPECT_EQ(128, picture->getHeight());
    EXPECT_EQ(24, picture->getDepth());
    EXPECT_EQ(0, GetWindowLongA(box->getWindowHandle(), GWL_STYLE) & WS_CAPTION) << "no frame";
    EXPECT_FALSE(box->isSplash());
}

// Both ways to end up without a picture, a resource id that finds none and a null bitmap, have to
// give the same 300 x 200 box with a label. The box asks for no frame here, yet gets a caption.
TEST_F(AboutDialogTest, WithoutPictureTheBoxShowsTheApplicationsNameInANormalCaption)
{
    struct Case
    {
        const char* name;
        bool useResource;
    };
    for (const Case& c : {Case{"a missing resource", true}, Case{"no bitmap given", false}}) {
        SCOPED_TRACE(c.name);
        auto box = CmRef<UAboutDialog>::adopt(c.useResource ? new UAboutDialog(true, "About", 9999, false)
                                                            : new UAboutDialog(true, "About", nullptr, false));
        EXPECT_EQ(UPoint(300, 200), clientSize(box.get()));
        // WS_CAPTION consists of two bits, so the masked style is compared with the whole value; a
        // window with just a thin border would pass a test for non-zero.
        EXPECT_EQ(uint32(WS_CAPTION), GetWindowLongA(box->getWindowHandle(), GWL_STYLE) & WS_CAPTION);
        // Neither bit may remain: the fallback box needs its frame and a filled background behind
        // the label.
        EXPECT_EQ(0u, box->getStyle() & (UWindow::kFrameless | UWindow::kNoBackgroundFill));
        ASSERT_EQ(1, box->countChildren());
        ASSERT_TRUE(box->getFirstChild()->isTypeOf("ULabel"));
        EXPECT_STREQ(UController::getApplicationName().text(), box->getFirstChild()->getTitle().text());
        EXPECT_TRUE(box->isSplash());
    }
}

// Runs the four combinations of splash and framed and compares the framework's style as well as
// the native one. The close box comes with the system menu, so a framed splash has a caption but
// no WS_SYSMENU.
TEST_F(AboutDialogTest, FramesFollowTheKindOfBox)
{
    struct Case
    {
        bool splash;
        bool framed;
        uint32 styleBits;
        LONG caption;
        LONG systemMenu;
    };
    const Case cases[] = {
        {false, false, UAboutDialog::kUnframedStyle & ~uint32(UModalDialog::kFrameBits), 0, 0},
        {true, false, UAboutDialog::kUnframedStyle & ~uint32(UModalDialog::kFrameBits), 0, 0},
        {false, true, UAboutDialog::kFramedStyle, WS_CAPTION, WS_SYSMENU},
        {true, true, UModalDialog::kCaptionWithoutClose, WS_CAPTION, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "splash " << c.splash << " framed " << c.framed);
        auto box = CmRef<UAboutDialog>::adopt(new UAboutDialog(c.splash, "About", kAboutPicture, c.framed));
        // Checks that the expected bits are present; further bits in the style do not fail the
        // test.
        EXPECT_EQ(c.styleBits, box->getStyle() & c.styleBits);
        LONG native = GetWindowLongA(box->getWindowHandle(), GWL_STYLE);
        EXPECT_EQ(c.caption, native & WS_CAPTION);
        EXPECT_EQ(c.systemMenu, native & WS_SYSMENU);
    }
}

// Records the opacity at each scripted tick and keeps a value only when it differs from the last
// one, so the list holds one entry for each fade step.
TEST_F(AboutDialogTest, TheSplashFadesInStepByStepAndStaysOpen)
{
    uctest::ScriptedInput input;
    std::vector<float> opacities;
    auto box = CmRef<UAboutDialog>::adopt(new UAboutDialog(true, "Starting", kAboutPicture, false));
    input.onTick = [&](uctest::ScriptedInput& in) {
        // The clock moves just through this hook, 10 ms at a time, so the fade needs no real
        // waiting and its length can be measured in ticks.
        in.ticks += 10;
        if (opacities.empty() || opacities.back() != box->getOpacity())
            opacities.push_back(box->getOpacity());
    };
    uint32 start = input.ticks;
    box->open();
    // 21 steps of 40 ms make at least 840 ms on the scripted clock.
    EXPECT_GE(input.ticks - start, 21u * 40u) << "every one of the 21 steps lasts at least 40 ms";
    ASSERT_EQ(21u, opacities.size());
    // Step i has the opacity 0.05 * i: 0 at first, 0.5 at i = 10 and 1 at i = 20. The tolerance
    // takes up float rounding.
    for (size_t i = 0; i < opacities.size(); ++i)
        EXPECT_NEAR(0.05f * float(i), opacities[i], 0.0001f) << i;
    EXPECT_FLOAT_EQ(1.0f, box->getOpacity());
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(IsWindowVisible(box->getWindowHandle()));
    EXPECT_FALSE(controller()->isModalRunning()) << "a splash is not run modally";
}

// The splash never takes the activation: the window that has it keeps it.
TEST_F(AboutDialogTest, TheSplashOpensWithoutTakingTheActivation)
{
    uctest::ScriptedInput input;
    input.onTick = [](uctest::ScriptedInput& in) { in.ticks += 10; };
    // The other window belongs to the test's own thread, because SetActiveWindow and
    // GetActiveWindow work on the windows of the calling thread.
    HWND other = CreateWindowExA(0, "STATIC", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, other);
    SetActiveWindow(other);
    // Without this precondition the comparison after open would prove nothing.
    ASSERT_EQ(other, GetActiveWindow());
    auto box = CmRef<UAboutDialog>::adopt(new UAboutDialog(true, "Starting", kAboutPicture, false));
    box->open();
    EXPECT_TRUE(IsWindowVisible(box->getWindowHandle()));
    EXPECT_EQ(other, GetActiveWindow());
    box->close();
    DestroyWindow(other);
}

// A text set before there is a status view is dropped without creating one; once a label is
// registered, the text becomes its title.
TEST_F(AboutDialogTest, StatusTextsNeedAStatusView)
{
    auto box = CmRef<UAboutDialog>::adopt(new UAboutDialog(true, "Starting", kAboutPicture, false));
    box->setStatusText("Initializing: nothing");
    EXPECT_EQ(nullptr, box->getStatusView());
    UFont font;
    ULabel* status = box->addLabel(URect(4, 100, 124, 116), "", font, ULabel::kAlignLeft);
    EXPECT_EQ(box.get(), status->getParent());
    box->setStatusView(status);
    box->setStatusText("Initializing: plug-ins");
    EXPECT_STREQ("Initializing: plug-ins", status->getTitle().text());
}

// Presses the button in the first round of the modal run. A click has to end the run and leave the
// position alone; a drag has to move the box and leave it open.
TEST_F(AboutDialogTest, AClickClosesTheAboutBoxAndADragMovesIt)
{
    struct Case
    {
        const char* name;
        bool drag;
    };
    for (const Case& c : {Case{"a click", false}, Case{"a drag", true}}) {
        SCOPED_TRACE(c.name);
        uctest::ScriptedInput input;
        auto box = CmRef<UAboutDialog>::adopt(new UAboutDialog(false, "About", kAboutPicture, false));
        UPoint before, after;
        bool openAfterPress = false;
        ResponderScope scope([&](UWindow*, int32 round) {
            if (round == 0) {
                box->getPosition(before);
                // The press lies 20 pixels inside the box. The same point is given in screen
                // coordinates here and as (20, 20) in the box's own coordinates to onMouseDown.
                UPoint down(before.h + 20, before.v + 20);
                UController::setMouseDown(down, UController::kPrimaryButton);
                input.cursor = down;
                if (c.drag) {
                    input.down[VK_LBUTTON] = true;
                    int reads = 0;
                    input.onTick = [&reads, down](uctest::ScriptedInput& in) {
                        in.ticks += 50;
                        in.cursor = UPoint(down.h + 30, down.v + 12);
                        if (++reads > 6)
                            in.down[VK_LBUTTON] = false;
                    };
                }
                box->onMouseDown(UPoint(20, 20));
                box->getPosition(after);
                // Read right after the press, while a dragged box is still in its modal run; after
                // open returns the run is over in both cases.
                openAfterPress = controller()->isModalRunning();
            }
            // True for round 0 and false from round 1 on. After a drag nothing else in the script
            // ends the run.
            return round < 1;
        });
        box->incRef(); // open releases one reference
        box->open();
        EXPECT_EQ(c.drag, openAfterPress);
        // The box follows the cursor by the same distance: the cursor went from the press point to
        // 30 right and 12 down.
        if (c.drag)
            EXPECT_EQ(UPoint(before.h + 30, before.v + 12), after);
        else
            EXPECT_EQ(before, after);
        EXPECT_FALSE(controller()->isModalRunning());
    }
}

} // namespace uabouttest
