// Window layouts, window factories and the window manager: the stored form of layouts (stacking entries
// that name no state are left out), capture and restore of document windows through their factories
// (recorded order, closing the managed windows a layout lacks, scaling to a smaller screen), the
// numbered layout commands, and the settings file, which a file that does not read never replaces.
#include "app/commands/GAction.h"
#include "app/tests/KeyCommandTestSupport.h"
#include "app/windows/UWindowFactory.h"
#include "app/windows/UWindowLayout.h"
#include "app/windows/UWindowManager.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "persistence/attributes/FAttributes.h"
#include "platform/UAlert.h"
#include "persistence/settings/FSettingsFile.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "ui/platform/UController.h"
#include "ui/platform/UDesktop.h"
#include "ui/platform/UPoint.h"
#include "ui/platform/URect.h"
#include "ui/platform/UWindow.h"
#include "ui/platform/UWindowPlane.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// A document window of a kind, noting when it is asked to close (it stays).
class KindWindow : public UWindow
{
    CM_CLASS_UNREGISTERED(KindWindow, UWindow)
public:
    KindWindow(const char* kind, const URect& frame) : UWindow(frame, UWindow::kSizable), kind(kind) {}
    bool canClose() override
    {
        ++closeRequests;
        return false;
    }
    std::string kind;
    int32 closeRequests = 0;
};

class KindFactory : public UWindowFactory
{
    CM_CLASS_UNREGISTERED(KindFactory, UWindowFactory)
public:
    explicit KindFactory(const char* kind) : kind(kind) {}
    const char* getFactoryId() override { return kind.c_str(); }
    bool isFactoryOf(UWindow* window) override
    {
        return window->isTypeOf("KindWindow") && static_cast<KindWindow*>(window)->kind == kind;
    }
    bool acceptsWindow(UWindow*, int32) override { return true; }
    UWindow* createWindow(int32) override
    {
        auto window = new KindWindow(kind.c_str(), URect(0, 0, 100, 80));
        UController::getInstance()->getDesktop()->getDocumentPlane()->addView(window);
        created.push_back(window);
        return window;
    }
    std::string kind;
    std::vector<KindWindow*> created;
};

class WindowLayouts : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        UWindowManager::destroyInstance();
        score = CmRef<KindFactory>::adopt(new KindFactory("Score"));
        mixer = CmRef<KindFactory>::adopt(new KindFactory("Mixer"));
    }
    void TearDown() override
    {
        UWindowPlane* plane = documents();
        while (plane && plane->countChildren() > 0) {
            UView* window = plane->getWindowAt(0);
            plane->removeView(window);
            window->release();
        }
        UWindowManager::destroyInstance();
        score = nullptr;
        mixer = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    UWindowPlane* documents() { return controller()->getDesktop()->getDocumentPlane(); }
    // A window of the kind in the document plane at the place, behind the others.
    KindWindow* open(const char* kind, int32 x, int32 y)
    {
        auto window = new KindWindow(kind, URect(0, 0, 100, 80));
        window->setPosition(UPoint(x, y));
        documents()->addView(window);
        return window;
    }
    std::vector<std::string> frontToBack()
    {
        std::vector<std::string> kinds;
        for (int32 i = 0; i < documents()->countChildren(); ++i)
            kinds.push_back(static_cast<KindWindow*>(documents()->getWindowAt(i))->kind);
        return kinds;
    }
    // A stored layout of two states with the stacking entries given.
    static CmRef<FAttributes> storedLayout(const std::vector<int32>& zOrder)
    {
        auto stored = CmRef<FAttributes>::adopt(new FAttributes());
        stored->setCString("Name", "Stored", true);
        stored->addToObjectList("Window States", new UWindowState("Score"), true);
        stored->addToObjectList("Window States", new UWindowLayout("not a state"), true);
        stored->addToObjectList("Window States", new UWindowState("Mixer"), true);
        for (int32 position : zOrder)
            stored->addToIntList("Z-Order", position);
        return stored;
    }

    CmRef<KindFactory> score, mixer;
};

} // namespace

TEST_F(WindowLayouts, FactoriesRegisterAsTheyAreMadeAndTheFirstOfAnIdWins)
{
    UWindowManager* manager = UWindowManager::getInstance();
    EXPECT_EQ(2, manager->countFactories());
    auto shadow = CmRef<KindFactory>::adopt(new KindFactory("Score"));
    EXPECT_EQ(score.get(), manager->findFactoryById("Score"));
    manager->removeFactory(score);
    EXPECT_EQ(shadow.get(), manager->findFactoryById("Score"));
    EXPECT_EQ(nullptr, manager->findFactoryById("score"));
    KindWindow* window = open("Mixer", 0, 0);
    EXPECT_EQ(mixer.get(), manager->findFactoryForWindow(window));
    manager->removeFactory(shadow);
}

TEST_F(WindowLayouts, TheStoredFormKeepsStatesOrderAndOnlyTheKeysThatHoldSomething)
{
    auto layout = CmRef<UWindowLayout>::adopt(new UWindowLayout("Mixing"));
    auto stored = storedLayout({1, 0});
    layout->restoreAttributes(*stored);
    ASSERT_EQ(2, layout->countStates()); // the item of another class is left out
    EXPECT_EQ((std::vector<int32>{1, 0}), layout->getZOrder());
    EXPECT_STREQ("Stored", layout->getName().text());
    auto written = CmRef<FAttributes>::adopt(new FAttributes());
    layout->storeAttributes(*written);
    EXPECT_FALSE(written->findMember("ScreenWidth"));
    EXPECT_FALSE(written->findMember("ScreenHeight"));
    EXPECT_FALSE(written->findMember("Locked"));
    EXPECT_EQ(-1, written->getInt64Value("ID"));
    auto again = CmRef<UWindowLayout>::adopt(new UWindowLayout());
    again->restoreAttributes(*written);
    EXPECT_EQ(2, again->countStates());
    EXPECT_EQ("Mixer", std::string(again->getState(1)->getFactoryId().text()));
    EXPECT_EQ((std::vector<int32>{1, 0}), again->getZOrder());
    EXPECT_EQ(0, again->getScreenWidth());
    EXPECT_FALSE(again->isLocked());
}

TEST_F(WindowLayouts, StackingEntriesThatNameNoStateAreLeftOut)
{
    auto layout = CmRef<UWindowLayout>::adopt(new UWindowLayout());
    auto stored = storedLayout({7, -1, 1, 2, 0, 1, 0});
    layout->restoreAttributes(*stored);
    EXPECT_EQ((std::vector<int32>{1, 0}), layout->getZOrder());
    // Restoring it asks only real states for windows.
    EXPECT_TRUE(layout->restore(0));
}

TEST_F(WindowLayouts, ARestoreBringsBackTheRecordedWindowsInTheirOrderAndAsksTheOthersToClose)
{
    open("Score", 10, 20);
    open("Mixer", 200, 40);
    auto layout = CmRef<UWindowLayout>::adopt(new UWindowLayout("Two"));
    ASSERT_TRUE(layout->capture(0));
    ASSERT_EQ(2, layout->countStates());
    EXPECT_EQ((std::vector<int32>{0, 1}), layout->getZOrder());
    URect frame;
    CmCString id;
    // Front-most first: the mixer window opened last is in front.
    ASSERT_TRUE(layout->getStateFrame(0, frame, id));
    EXPECT_STREQ("Mixer", id.text());
    EXPECT_EQ(200, frame.left);
    // The score factory goes; a new mixer window is open that the layout lacks.
    UWindowManager::getInstance()->removeFactory(score);
    KindWindow* extra = open("Mixer", 5, 5);
    EXPECT_TRUE(layout->restore(0));
    ASSERT_EQ(1u, mixer->created.size());
    UPoint at;
    mixer->created[0]->getPosition(at);
    EXPECT_EQ(UPoint(200, 40), at);
    EXPECT_GT(extra->closeRequests, 0);
}

TEST_F(WindowLayouts, ARestoredWindowIsScaledToASmallerScreenOnly)
{
    auto state = CmRef<UWindowState>::adopt(new UWindowState("Score"));
    KindWindow* window = open("Score", 400, 300);
    ASSERT_TRUE(state->store(score, window, 0));
    UWindowLayout::scaleWindow(window, state, 1280.0 / 1600, 1024.0 / 1200);
    UPoint at;
    window->getPosition(at);
    EXPECT_EQ(UPoint(320, 256), at);
    // A minimized window keeps its place.
    state->getAttributes()->setInt("Minimized", 1);
    UWindowLayout::scaleWindow(window, state, 0.5, 0.5);
    window->getPosition(at);
    EXPECT_EQ(UPoint(320, 256), at);
}

TEST_F(WindowLayouts, NumberedLayoutCommandsActivateOnlyWhenInitializedAndEnabled)
{
    UWindowManager* manager = UWindowManager::getInstance();
    auto action = CmRef<GAction>::adopt(new GAction("Window Layout", "Layout 2"));
    auto interpret = CmRef<FMessage>::adopt(new FMessage("Interpret"));
    interpret->setObject("Action", action, false);
    EXPECT_EQ(-1, manager->handleMessage(*interpret));
    UWindowManager::initialize();
    EXPECT_EQ(0, manager->handleMessage(*interpret));
    manager->enableWorkspaces();
    open("Score", 0, 0);
    manager->newLayout();
    manager->newLayout();
    manager->setCurrentLayout(nullptr);
    EXPECT_EQ(1, manager->handleMessage(*interpret));
    EXPECT_EQ(1, manager->getCurrentLayoutIndex());
    for (const char* name : {"Layout", "Layout x", "Layout 0", "Layout 9"}) {
        manager->setCurrentLayout(nullptr);
        auto other = CmRef<GAction>::adopt(new GAction("Window Layout", name));
        interpret->setObject("Action", other, false);
        EXPECT_EQ(1, manager->handleMessage(*interpret)) << name;
        EXPECT_EQ(-1, manager->getCurrentLayoutIndex()) << name;
    }
    // Menu tags 4 and up name the layouts by index.
    auto select = CmRef<FMessage>::adopt(new FMessage("MenuSelect"));
    select->setInt("Tag", 4);
    EXPECT_EQ(1, manager->handleMessage(*select));
    EXPECT_EQ(0, manager->getCurrentLayoutIndex());
    manager->disableWorkspaces();
    EXPECT_EQ(-1, manager->handleMessage(*select));
}

class WindowLayoutFile : public WindowLayouts
{
protected:
    void SetUp() override
    {
        WindowLayouts::SetUp();
        static int counter = 0;
        previousFolderName = FFolderLocations::getApplicationFolderName();
        FFolderLocations::setApplicationFolderName(
            ("layouts-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter)).c_str());
        CmCString folder;
        ASSERT_TRUE(FFolderLocations::getFolder(1, folder));
        userFolder = folder.text();
        UWindowManager::initialize();
    }
    void TearDown() override
    {
        FNPath folder(userFolder.c_str(), FPath::kFolder);
        FNFileSystem::instance()->removeFolder(&folder, true);
        FFolderLocations::setApplicationFolderName(previousFolderName.text());
        WindowLayouts::TearDown();
    }
    FNPath userPath(const char* name) const
    {
        return FNPath(name, FNPath(userFolder.c_str(), FPath::kFolder), FPath::kFile);
    }
    CmCString previousFolderName;
    std::string userFolder;
};

TEST_F(WindowLayoutFile, LayoutsLastThroughTheSettingsFileAndAnUnreadableFileChangesNothing)
{
    UWindowManager* manager = UWindowManager::getInstance();
    open("Score", 30, 40);
    manager->newLayout();
    manager->setUseLayoutIds(true);
    ASSERT_TRUE(UWindowManager::saveLayouts());
    manager->removeLayout(0);
    manager->setUseLayoutIds(false);
    ASSERT_TRUE(UWindowManager::loadLayouts());
    ASSERT_EQ(1, manager->getLayoutCount());
    EXPECT_STREQ("Layout 1", manager->getLayoutName(0));
    EXPECT_TRUE(manager->hasFlag(UWindowManager::kUseLayoutIds));
    EXPECT_EQ(1, manager->getLayout(0)->countStates());

    // A file that does not read: the layouts stay, and the next save leaves the file alone.
    ASSERT_TRUE(keytest::writeFile(userPath("Window Layouts.xml"), "<Layouts><Layouts"));
    UAlert::ShowHook previous = UAlert::setShowHook([](const char*) {});
    EXPECT_FALSE(UWindowManager::loadLayouts());
    UAlert::setShowHook(previous);
    EXPECT_EQ(1, manager->getLayoutCount());
    manager->clearModified();
    EXPECT_FALSE(UWindowManager::saveLayouts());
    EXPECT_EQ("<Layouts><Layouts", keytest::readFile(userPath("Window Layouts_unreadable.xml")));
}
