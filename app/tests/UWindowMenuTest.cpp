// The window menu of a menu bar: its fixed items, the window entries that the owner window's child
// windows get (ten at most, the rest waiting in the overflow), the separator above them, and the bar's
// commands over the listed windows.
#include "app/menus/UMenuBar.h"
#include "app/menus/UWindowMenu.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmLinkedList.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Titles;

// An owned window that may refuse to close and logs minimize and restore.
class OwnedWindow : public UWindow
{
    CM_CLASS_UNREGISTERED(OwnedWindow, UWindow)
public:
    // The log may be null, and then note() records nothing. It is borrowed, so it has to outlive
    // the window; the fixture passes its own member.
    OwnedWindow(const char* title, std::vector<std::string>* log) : UWindow(URect(0, 0, 40, 40), 0, title), log(log) {}
    bool canClose() override { return !refuses; }
    // Neither this override nor setMaximized calls the base class, so the window's real state does
    // not change. A test sees which calls arrived and in what order, not their effect.
    void setMinimized(bool on) override { note(on ? "minimize" : "restore"); }
    void setMaximized(bool on) override { note(on ? "maximize" : "unmaximize"); }
    void note(const char* what)
    {
        if (log)
            log->push_back(std::string(getTitle().text()) + " " + what);
    }
    bool refuses = false;
    std::vector<std::string>* log;
};

// In separate windows (the test's window mode) a window's window menu lives in its own bar and lists
// the windows it owns.
class WindowMenu : public uctest::ControllerFixture
{
protected:
    // The window menu is created before the owner takes the bar, so the bar is complete when it is
    // attached. owner is a plain pointer that TearDown has to close.
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        owner = new UDocWindow(URect(0, 0, 300, 200), UWindow::kSizable, "Owner");
        bar = CmRef<UMenuBar>::adopt(new UMenuBar());
        ASSERT_TRUE(bar->createWindowMenu());
        owner->setMenuBar(bar.get());
    }
    // The owned windows leave the owner before it closes, and the close override is switched on
    // just for that close and then put back. A test may already have removed some of these
    // windows, so removeChildWindow is also called here for windows the owner no longer has.
    void TearDown() override
    {
        for (OwnedWindow* window : windows) {
            owner->removeChildWindow(window);
            window->release();
        }
        windows.clear();
        owner->setMenuBar(nullptr);
        const bool override = UWindow::setCloseOverride(true);
        owner->close();
        UWindow::setCloseOverride(override);
        bar = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    // The reference from new stays with the fixture until TearDown releases it. That keeps the
    // returned pointer usable after the window has been closed or removed from its owner.
    OwnedWindow* own(const char* title)
    {
        OwnedWindow* window = new OwnedWindow(title, &log);
        windows.push_back(window);
        owner->addChildWindow(window);
        return window;
    }
    // The titles after the fixed items.
    Titles listed() const
    {
        Titles titles;
        UWindowMenu* menu = bar->getWindowMenu();
        // Starting at the fixed count puts the separator above the windows at index 0 of the
        // result and the first window at index 1.
        for (int32 i = menu->getFixedCount(); i < menu->getItemCount(); ++i)
            titles.push_back(menu->getItemAt(i)->getTitle().text());
        return titles;
    }
    // Hands the bar the message directly, without opening a menu. The result is 1 when the bar
    // takes the tag and -1 when it refuses.
    int32 select(int32 tag)
    {
        FMessage message("MenuSelect");
        message.setInt("Tag", tag);
        return bar->handleMessage(message);
    }

    UDocWindow* owner = nullptr;
    CmRef<UMenuBar> bar;
    std::vector<OwnedWindow*> windows;
    // One log for all owned windows, so the order of calls across windows shows.
    std::vector<std::string> log;
};

} // namespace

TEST_F(WindowMenu, TheMenuIsBuiltOnceWithItsFixedItems)
{
    EXPECT_FALSE(bar->createWindowMenu()) << "one window menu per bar";
    UWindowMenu* menu = bar->getWindowMenu();
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(bar->getMenuAt(bar->getMenuCount() - 1), menu);
    EXPECT_STREQ("Window", menu->getTitle().text());
    Titles fixed;
    std::vector<int32> tags;
    for (int32 i = 0; i < menu->getItemCount(); ++i) {
        fixed.push_back(menu->getItemAt(i)->getTitle().text());
        tags.push_back(menu->getItemAt(i)->getTag());
    }
    EXPECT_EQ((Titles{"Close", "Close All", "Minimize All", "Restore All", "~-~", "Tile Horizontally",
                      "Tile Vertically", "Cascade", "~-~", "Windows..."}),
              fixed);
    // Tags match the titles above by position: Minimize All is -1000 and Restore All -999, and
    // both separators carry 0.
    EXPECT_EQ((std::vector<int32>{-997, -998, -1000, -999, 0, -994, -993, -992, 0, -996}), tags);
    EXPECT_EQ(menu->getItemCount(), menu->getFixedCount());
    EXPECT_EQ(bar.get(), menu->getItemAt(0)->getTarget());

    // Without a window menu the bar refuses the choice.
    auto plain = CmRef<UMenuBar>::adopt(new UMenuBar());
    FMessage message("MenuSelect");
    message.setInt("Tag", UWindowMenu::kCloseAll);
    EXPECT_EQ(-1, plain->handleMessage(message));
    EXPECT_EQ(1, select(12345)) << "an unknown tag is still the bar's";
}

TEST_F(WindowMenu, TheEleventhWindowWaitsUntilOneOfTheFirstTenGoes)
{
    for (int32 i = 1; i <= 11; ++i)
        own(("W" + std::to_string(i)).c_str());
    Titles expected{"~-~"};
    for (int32 i = 1; i <= 10; ++i)
        expected.push_back("W" + std::to_string(i));
    EXPECT_EQ(expected, listed());
    ASSERT_EQ(1, bar->getWindowMenu()->getOverflow().getCount());

    // windows[2] is W3, found at index 3 of the expected titles because the separator takes index
    // 0. W11 then joins at the end, not in the gap.
    owner->removeChildWindow(windows[2]);
    expected.erase(expected.begin() + 3);
    expected.push_back("W11");
    EXPECT_EQ(expected, listed());
    EXPECT_EQ(0, bar->getWindowMenu()->getOverflow().getCount());

    // windows[4] is W5. With W3 gone the list reads separator, W1, W2, W4, W5, which puts it at
    // index 4.
    windows[4]->setTitle("Renamed");
    EXPECT_EQ("Renamed", listed()[4]);

    // Closing the last listed window takes the separator with it.
    for (OwnedWindow* window : windows)
        owner->removeChildWindow(window);
    EXPECT_EQ(Titles{}, listed());
}

TEST_F(WindowMenu, CloseAllGoesOnPastAWindowThatRefuses)
{
    own("A");
    own("B")->refuses = true;
    own("C");
    EXPECT_EQ(1, select(UWindowMenu::kCloseAll));
    // A and C are gone although B, between them, refused. The separator stays as long as one
    // window is listed.
    EXPECT_EQ((Titles{"~-~", "B"}), listed());
}

TEST_F(WindowMenu, MinimizeAllUnmaximizesEveryListedWindowFirst)
{
    own("A");
    own("B");
    EXPECT_EQ(1, select(UWindowMenu::kMinimizeAll));
    // Two passes over the windows: all are unmaximized before the first one is minimized.
    EXPECT_EQ((std::vector<std::string>{"A unmaximize", "B unmaximize", "A minimize", "B minimize"}), log);
    log.clear();
    EXPECT_EQ(1, select(UWindowMenu::kRestoreAll));
    EXPECT_EQ((std::vector<std::string>{"A restore", "B restore"}), log);
}
