// The windows browser: its tree of the open windows (rebuilt after every opening and closing), the
// double click that activates a window, the buttons over the selected, cascaded or all windows, "Close
// Windows" in mode "All" with the browser among the windows, the dialog's "OK", the window's remembered
// placement, and opening it again.
#include "app/windows/GWindowsBrowser.h"
#include "app/windows/GWindowsInformer.h"
#include "core/CmRef.h"
#include "core/FMessenger.h"
#include "core/containers/CmLinkedList.h"
#include "edit/treeview/GTreeViewerBase.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds either the calls noted by the windows or the entry names of a tree. Tests compare it as a
// whole, so the order and the number of strings count as well as their text.
typedef std::vector<std::string> Log;

// A document window that logs what the browser asks of it.
class NotedWindow : public UDocWindow
{
    CM_CLASS_UNREGISTERED(NotedWindow, UDocWindow)
public:
    // The log is borrowed, not owned: it must outlive the window, and null turns the noting off.
    NotedWindow(const char* title, Log* log) : UDocWindow(URect(10, 10, 210, 160), UWindow::kSizable, title), log(log)
    {
    }
    void setMinimized(bool on) override
    {
        // Noted before the base class acts. The suffix reads the static follow switch at the
        // moment of the call, which is how a test sees a switch that is on only while a command
        // runs.
        note(on ? "minimize" : "restore", UWindow::isFollowMinimize() ? " cascaded" : "");
        UDocWindow::setMinimized(on);
    }
    void setMaximized(bool on) override
    {
        note(on ? "maximize" : "unmaximize");
        UDocWindow::setMaximized(on);
    }
    // Only notes the call; the base class is not called, so an activation in a test changes
    // nothing else.
    void activateWindow() override { note("activate"); }
    void close() override
    {
        // Looks for browser windows on the desktop while this window is still closing, so the
        // noted text tells which of the two went first.
        CmLinkedList browsers;
        UDesktop::getInstance()->collectWindows("GWindowsBrowserWindow", browsers);
        note("close", browsers.getCount() > 0 ? " before the browser" : " after the browser");
        UDocWindow::close();
    }

private:
    void note(const char* what, const char* how = "")
    {
        if (log)
            log->push_back(std::string(getTitle().text()) + " " + what + how);
    }
    Log* log;
};

class WindowsBrowser : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        // Placement kept from an earlier run would change the size and position the browser opens
        // with, so each test starts without the group.
        FDefaultPool::instance()->removeDefaults("GWindowsBrowser", 0);
    }
    void TearDown() override
    {
        // The windows go first: a closing browser writes its placement into the defaults, which
        // are removed next, and the closing still needs what the base fixture tears down.
        closeAll();
        FDefaultPool::instance()->removeDefaults("GWindowsBrowser", 0);
        uctest::ControllerFixture::TearDown();
    }
    NotedWindow* open(const char* title)
    {
        NotedWindow* window = new NotedWindow(title, &log);
        window->show();
        return window;
    }
    static void closeAll()
    {
        CmLinkedList windows;
        GWindowsInformer::collectTopLevelWindows(windows);
        // The former value is kept and put back after the loop, because the switch is static and
        // would otherwise carry over into later tests. As a variable name, override is legal; it
        // is special only in member declarations.
        const bool override = UWindow::setCloseOverride(true);
        for (int32 i = 0; i < windows.getCount(); ++i)
            static_cast<UWindow*>(windows.at(i))->close();
        UWindow::setCloseOverride(override);
        FMessenger::instance()->dispatchPosted();
    }
    // The names of the tree's entries, depth first, indented by their depth below the desktop.
    static Log entries(GWindowsInformer* informer)
    {
        Log names;
        CmLinkedList windows;
        informer->collectWindows(windows);
        for (int32 i = 0; i < windows.getCount(); ++i) {
            UWindow* window = static_cast<UWindow*>(windows.at(i));
            std::string name;
            // Adds two spaces for each ancestor below the desktop: a window owned by "First" has
            // one and becomes "  Owned", while a top-level window gets no indent.
            for (UWindow* up = window->getParentWindow(); up && !up->isTypeOf("UDesktop"); up = up->getParentWindow())
                name += "  ";
            // getEntryName answers null for an object that is not a window, and null must not be
            // appended to a string; the list holds windows only.
            names.push_back(name + informer->getEntryName(window));
        }
        return names;
    }
    static GTreeEntry* entryOf(GWindowsInformer* informer, UWindow* window)
    {
        // Look the entry up again after messages were dispatched instead of keeping it, since a
        // rebuild of the tree may have replaced it.
        return informer->getTree()->findObject(window);
    }
    static void press(GWindowsBrowserView* view, int32 tag)
    {
        // Stands in for a button: a temporary value is aimed at the view with the command's tag,
        // and setting it to its maximum sends that command as a pressed button would. It lives
        // only for this call.
        auto value = CmRef<UValue>::adopt(new UValue());
        value->setTarget(view, tag, false);
        value->setIntValue(value->getMax());
    }

    Log log;
};

} // namespace

TEST_F(WindowsBrowser, TheTreeListsTheWindowsWithTheirOwnedWindowsAndFollowsOpeningAndClosing)
{
    NotedWindow* first = open("First");
    NotedWindow* second = open("Second");
    UWindow* owned = new UWindow(URect(0, 0, 50, 50), 0, "Owned");
    first->addChildWindow(owned);
    auto informer = CmRef<GWindowsInformer>::adopt(new GWindowsInformer());
    // The newest window comes first, and an owned window directly follows its owner. The
    // parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((Log{"Second", "First", "  Owned"}), entries(informer.get()));
    UBitmap* icon = nullptr;
    EXPECT_EQ(int32(GTreeInformer::kNoIcon), informer->getIcon(first, 0, icon));
    EXPECT_EQ(nullptr, informer->getEntryName(informer.get())) << "not a window";
    // Fails only if canRename agrees while kNoRename is not set; either refusal is enough.
    EXPECT_FALSE(informer->canRename(first) && !informer->hasOption(GTreeInformer::kNoRename));
    EXPECT_TRUE(informer->hasOption(GTreeInformer::kNoRename | GTreeInformer::kNoDrag));

    // Opening, closing and retitling rebuild the tree.
    NotedWindow* third = open("Third");
    // The rebuild is posted, not done at once, so the messages must be dispatched before the tree
    // is read.
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ((Log{"Third", "Second", "First", "  Owned"}), entries(informer.get()));
    second->requestClose();
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ((Log{"Third", "First", "  Owned"}), entries(informer.get()));
    // Detached before it is released, so that "First" is not left with a child that is gone. The
    // one dispatch below covers this change and the new title.
    first->removeChildWindow(owned);
    owned->release();
    third->setTitle("Renamed");
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ((Log{"Renamed", "First"}), entries(informer.get()));
}

TEST_F(WindowsBrowser, ADoubleClickActivatesTheWindowAndASingleClickDoesNot)
{
    NotedWindow* window = open("Target");
    auto informer = CmRef<GWindowsInformer>::adopt(new GWindowsInformer());
    GTreeEntry* entry = entryOf(informer.get(), window);
    ASSERT_NE(nullptr, entry);
    struct Case
    {
        int32 flags;
        // The expected result of entryClicked, which also decides whether an activation must
        // appear in the log.
        bool taken;
    } cases[] = {{GTreeInformer::kClick, false},
                 {GTreeInformer::kDoubleClick | GTreeInformer::kCellMove, false},
                 {GTreeInformer::kDoubleClick, true}};
    for (const Case& c : cases) {
        log.clear();
        EXPECT_EQ(c.taken, informer->entryClicked(entry, URect(), 0, nullptr, c.flags)) << c.flags;
        EXPECT_EQ(c.taken ? Log{"Target activate"} : Log{}, log) << c.flags;
    }
    EXPECT_FALSE(informer->entryClicked(informer->getTree()->getRoot(), URect(), 0, nullptr, GTreeInformer::kDoubleClick))
        << "the desktop's entry";
}

TEST_F(WindowsBrowser, TheButtonsActOnTheSelectedTheCascadedOrAllWindows)
{
    NotedWindow* first = open("First");
    NotedWindow* second = open("Second");
    auto view = CmRef<GWindowsBrowserView>::adopt(new GWindowsBrowserView(URect(0, 0, 350, 350), false));
    GWindowsInformer* informer = view->getInformer();
    GTreeViewerBase* viewer = view->getViewer();
    ASSERT_NE(nullptr, viewer);
    // Static state again, restored at the end of the test. It is set after the last ASSERT, so no
    // early return can skip the restoring.
    const bool follow = UWindow::setFollowMinimize(false);

    // One selected maximized window is minimized as it is; two are un-maximized first.
    viewer->selectEntry(entryOf(informer, first), true);
    log.clear();
    press(view.get(), GWindowsBrowserView::kMinimize);
    EXPECT_EQ((Log{"First minimize"}), log);
    // Adds to the selection: "First" stays selected, so the next commands act on both windows.
    viewer->selectEntry(entryOf(informer, second), true);
    log.clear();
    press(view.get(), GWindowsBrowserView::kMinimize);
    // Each window is finished before the next one starts; the un-maximizing is not done for both
    // in advance.
    EXPECT_EQ((Log{"First unmaximize", "First minimize", "Second unmaximize", "Second minimize"}), log);
    log.clear();
    press(view.get(), GWindowsBrowserView::kRestore);
    EXPECT_EQ((Log{"First restore", "Second restore"}), log) << "in the order of the selection";

    // "Cascaded" sets the cascade switch for the command only.
    view->getModeValue()->setIntValue(GWindowsBrowserView::kCascaded);
    // Leaves "First" as the only selected window.
    viewer->selectEntry(entryOf(informer, second), false);
    log.clear();
    press(view.get(), GWindowsBrowserView::kRestore);
    EXPECT_EQ((Log{"First restore cascaded"}), log);
    EXPECT_FALSE(UWindow::isFollowMinimize());

    // "All" takes every window of the tree, selected or not.
    view->getModeValue()->setIntValue(GWindowsBrowserView::kAll);
    // Now nothing is selected, so both windows in the log below can come only from the mode. They
    // appear in the tree's order, newest first, unlike the selection's order above.
    viewer->selectEntry(entryOf(informer, first), false);
    log.clear();
    press(view.get(), GWindowsBrowserView::kRestore);
    EXPECT_EQ((Log{"Second restore", "First restore"}), log);

    // Nothing selected: nothing happens.
    view->getModeValue()->setIntValue(GWindowsBrowserView::kSelected);
    log.clear();
    press(view.get(), GWindowsBrowserView::kMinimize);
    press(view.get(), GWindowsBrowserView::kClose);
    EXPECT_EQ(Log{}, log);
    UWindow::setFollowMinimize(follow);
}

TEST_F(WindowsBrowser, CloseWindowsInModeAllClosesEveryWindowAndTheBrowserLast)
{
    open("First");
    open("Second");
    GWindowsBrowser::open();
    FMessenger::instance()->dispatchPosted();
    CmLinkedList browsers;
    UDesktop::getInstance()->collectWindows("GWindowsBrowserWindow", browsers);
    ASSERT_EQ(1, browsers.getCount());
    GWindowsBrowserView* view = static_cast<GWindowsBrowserWindow*>(browsers.at(0))->getBrowserView();
    view->getModeValue()->setIntValue(GWindowsBrowserView::kAll);
    log.clear();
    press(view, GWindowsBrowserView::kClose);
    // The browser closes during this dispatch at the latest, so the view must not be used after
    // it.
    FMessenger::instance()->dispatchPosted();
    // The browser is not a NotedWindow and leaves no line of its own; its closing shows in the
    // empty list of windows below.
    EXPECT_EQ((Log{"Second close before the browser", "First close before the browser"}), log);
    CmLinkedList left;
    GWindowsInformer::collectTopLevelWindows(left);
    EXPECT_EQ(0, left.getCount()) << "the browser closed too";
}

TEST_F(WindowsBrowser, TheWindowRemembersItsPlacementAndOpensOnce)
{
    GWindowsBrowser::registerDefaults();
    FDefaults* group = FDefaultPool::instance()->getDefaults("GWindowsBrowser", 0, true);
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(350, group->getIntValue("Width"));
    EXPECT_EQ(-1, group->getIntValue("XPos"));

    GWindowsBrowser::open();
    GWindowsBrowser::open(); // the open one is activated
    CmLinkedList browsers;
    UDesktop::getInstance()->collectWindows("GWindowsBrowserWindow", browsers);
    ASSERT_EQ(1, browsers.getCount());
    GWindowsBrowserWindow* window = static_cast<GWindowsBrowserWindow*>(browsers.at(0));
    UPoint size;
    window->getWindowSize(size);
    EXPECT_EQ(350, size.h);
    EXPECT_EQ(350, size.v);
    window->setPosition(UPoint(40, 60));
    window->setWindowSize(UPoint(420, 380));
    // Closing is what stores the placement; moving and resizing alone are not checked to do so.
    window->requestClose();
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(40, group->getIntValue("XPos"));
    EXPECT_EQ(60, group->getIntValue("YPos"));
    EXPECT_EQ(420, group->getIntValue("Width"));
    EXPECT_EQ(380, group->getIntValue("Height"));

    struct Case
    {
        int32 x;
        // A negative XPos sets the stored size aside too: with -1, 420 and 380 in the group, the
        // window opens at 350 by 350. YPos is not set in the loop and is still 60 from the closing
        // above.
        UPoint position, size; // expected; a negative x: centred, not checked
    } cases[] = {{40, UPoint(40, 60), UPoint(420, 380)}, {-1, UPoint(-1, 0), UPoint(350, 350)}};
    for (const Case& c : cases) {
        // Set anew in each round, because closing the browser writes its own placement over these
        // values.
        group->setInt("XPos", c.x);
        group->setInt("Width", 420);
        group->setInt("Height", 380);
        GWindowsBrowser::open();
        // The list still holds the browser of the earlier opening, which is closed by now.
        browsers.removeAll();
        UDesktop::getInstance()->collectWindows("GWindowsBrowserWindow", browsers);
        ASSERT_EQ(1, browsers.getCount());
        window = static_cast<GWindowsBrowserWindow*>(browsers.at(0));
        UPoint position;
        window->getPosition(position);
        window->getWindowSize(size);
        if (c.position.h >= 0) {
            EXPECT_EQ(c.position.h, position.h);
            EXPECT_EQ(c.position.v, position.v);
        }
        EXPECT_EQ(c.size.h, size.h) << c.x;
        EXPECT_EQ(c.size.v, size.v) << c.x;
        // Without closing, the next round would only activate this window instead of opening one
        // from the new values.
        window->requestClose();
        FMessenger::instance()->dispatchPosted();
    }
}

TEST_F(WindowsBrowser, TheDialogsOkActivatesTheFirstSelectedWindowAfterItClosed)
{
    NotedWindow* first = open("First");
    // Stands before "First" in the tree, so activating "First" proves that the selection counts
    // and not the top entry.
    open("Second");
    for (bool select : {false, true}) {
        // A new dialog for each round, so no selection carries over.
        auto dialog = CmRef<GWindowsBrowserDialog>::adopt(new GWindowsBrowserDialog());
        GWindowsBrowserView* view = dialog->getBrowserView();
        if (select)
            view->getViewer()->selectEntry(entryOf(view->getInformer(), first), true);
        log.clear();
        press(view, GWindowsBrowserView::kOk);
        EXPECT_EQ(Log{}, log) << "not while the dialog is up";
        // The activation is posted by "OK" and arrives here; without a selection nothing is
        // activated.
        FMessenger::instance()->dispatchPosted();
        EXPECT_EQ(select ? Log{"First activate"} : Log{}, log);
    }
}
