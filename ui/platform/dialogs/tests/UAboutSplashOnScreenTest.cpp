// The about box as the application's start-up splash on a real display: the application shows it in
// showAbout, the start-up notice of an initializer draws its status text at once, and startup closes it.
#include "platform/startup/FInitializer.h"
#include "platform/startup/FStartupNotice.h"
#include "ui/platform/dialogs/UAboutDialog.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/tests/UScreenTestWindow.h"
#include "ui/views/text/ULabel.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>

namespace {

const int32 kAboutPicture = 1000;
const URect kStatusRect(4, 100, 124, 120);

// An application whose about box is its splash, with a status line over the picture.
class SplashApplication : public uctest::TestApplication
{
    CM_CLASS_UNREGISTERED(SplashApplication, uctest::TestApplication)
public:
    SplashApplication() : uctest::TestApplication(UController::kHiddenFrame) {}

    void startup() override { UApplication::startup(); }
    void showAbout(bool asSplash) override
    {
        if (!asSplash)
            return;
        UAboutDialog* box = new UAboutDialog(true, "Starting", kAboutPicture, false);
        UFont font;
        status = box->addLabel(kStatusRect, "", font, ULabel::kAlignLeft);
        box->setStatusView(status);
        box->open();
        splashHandle = box->getWindowHandle();
        setSplashWindow(box);
    }

    HWND splashHandle = nullptr;
    ULabel* status = nullptr;
};

SplashApplication* runningApp = nullptr;
std::set<uint32> coloursBefore;
std::set<uint32> coloursAfter;
std::string statusText;
bool visibleWhileStarting = false;

// The distinct colours of the status line's pixels on the screen.
std::set<uint32> coloursOfStatus(UWindow* window)
{
    std::set<uint32> colours;
    for (int32 y = kStatusRect.top; y < kStatusRect.bottom; y += 2)
        for (int32 x = kStatusRect.left; x < kStatusRect.right; x += 2)
            colours.insert(uctest::screenPixel(window->getWindowHandle(), x, y));
    return colours;
}

bool reportDevice()
{
    UWindow* splash = runningApp->getSplashWindow();
    if (splash)
        coloursBefore = coloursOfStatus(splash);
    FStartupNotice::show("Device A");
    statusText = runningApp->status->getTitle().text();
    visibleWhileStarting = IsWindowVisible(runningApp->splashHandle) != 0;
    if (splash)
        coloursAfter = coloursOfStatus(splash);
    return true;
}

} // namespace

TEST(OnScreenSplash, TheSplashShowsTheInitializingTextAndStartUpClosesIt)
{
    UApplication::setSplashTime(0);
    uctest::ScriptedInput input;
    input.onTick = [](uctest::ScriptedInput& in) { in.ticks += 20; };
    runningApp = new SplashApplication();
    UController::getInstance()->quit();
    {
        fstartup_test::StartupHooksAside aside;
        FInitializer hook(&reportDevice, "OnScreenSplashDevice");
        runningApp->UApplication::run();
    }
    EXPECT_EQ("Initializing: Device A", statusText);
    EXPECT_FALSE(coloursAfter.empty());
    EXPECT_NE(coloursBefore, coloursAfter) << "the text is drawn at once";
    EXPECT_EQ(nullptr, runningApp->getSplashWindow());
    EXPECT_TRUE(visibleWhileStarting);
    EXPECT_FALSE(IsWindow(runningApp->splashHandle)) << "startup closed the splash and let it go";
    runningApp->destroy(1);
    runningApp = nullptr;
    UApplication::setSplashTime(UApplication::kDefaultSplashTime);
}
