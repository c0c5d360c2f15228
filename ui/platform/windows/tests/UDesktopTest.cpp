// The desktop: its planes, the window searches and collections, closing, the broadcast of messages, and
// the screen and its monitors.
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "core/containers/CmArray.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using uctest::ControllerFixture;

namespace {

// A window that shows a model (it answers "ModelCompare" for it), logs the messages it gets, and may be
// told to stay in its plane when closed.
class ModelWindow : public UWindow
{
    CM_CLASS_UNREGISTERED(ModelWindow, UWindow)
public:
    // The model is kept as a plain pointer, so the caller has to keep it alive for as long as the
    // window can be asked about it.
    ModelWindow(const char* title, CmObject* model = nullptr) : UWindow(URect(0, 0, 100, 100), 0, title), model(model)
    {
    }
    // The name is logged before anything else, so "ModelCompare" queries appear in the log too.
    // They return before the callback, which therefore runs only for other messages. A window
    // without a model never matches, not even when the message carries no model either.
    int32 handleMessage(FMessage& message) override
    {
        received.push_back(message.getName());
        if (message.isNamed("ModelCompare"))
            return model && message.getObject("Model") == model ? 1 : 0;
        if (onMessage)
            onMessage();
        return 0;
    }
    void close() override
    {
        // Counted before the decision to stay open, so refused closings are counted as well.
        ++closes;
        if (!staysOpen)
            UWindow::close();
    }
    CmObject* model;
    std::vector<std::string> received;
    // Runs in the middle of a delivery, which lets a test change the planes while the desktop is
    // still broadcasting.
    std::function<void()> onMessage;
    bool staysOpen = false;
    int closes = 0;
};

} // namespace

namespace udesktoptest {

// A window of the panel type.
class UPanel : public ModelWindow
{
    // Searches by type go by the plain class name "UPanel", without the namespace. The class
    // therefore needs this exact name, and the namespace keeps it apart from others.
    CM_CLASS_UNREGISTERED(UPanel, ModelWindow)
public:
    using ModelWindow::ModelWindow;
};

} // namespace udesktoptest

namespace {

typedef udesktoptest::UPanel TestPanel;

class DesktopTest : public ControllerFixture
{
protected:
    UDesktop* desktop() { return controller()->getDesktop(); }
    // Takes over the reference of a newly made window and puts the window at the front of the
    // plane. The returned pointer is good until TearDown, because the list holds the reference.
    ModelWindow* add(ModelWindow* window, int32 plane)
    {
        windows.push_back(CmRef<ModelWindow>::adopt(window));
        desktop()->getPlane(plane)->addView(window);
        return window;
    }
    void TearDown() override
    {
        // A test may have closed or removed a window already, so each one is tried in every plane;
        // removeView just returns false where it isn't found. This comes before the list is
        // cleared, so no plane is left with a window that has been freed, and before the base
        // teardown, because the desktop is reached through the controller.
        for (auto& window : windows)
            for (int32 i = 0; i < UDesktop::kPlaneCount; ++i)
                desktop()->getPlane(i)->removeView(window.get());
        windows.clear();
        ControllerFixture::TearDown();
    }
    std::vector<CmRef<ModelWindow>> windows;
};

} // namespace

TEST_F(DesktopTest, PlanesKeepTheirWindowsFrontFirst)
{
    // The desktop's direct children are its planes, not the windows in them; countWindows adds up
    // the windows across the planes.
    ASSERT_EQ(desktop()->countChildren(), int32(UDesktop::kPlaneCount));
    EXPECT_EQ(desktop()->countWindows(), 0);
    EXPECT_EQ(desktop()->getTopDocumentWindow(), nullptr);
    EXPECT_EQ(desktop()->getBottomPanel(), nullptr);
    ModelWindow* p1 = add(new TestPanel("p1"), UDesktop::kPanelPlane);
    ModelWindow* p2 = add(new TestPanel("p2"), UDesktop::kPanelPlane);
    ModelWindow* d1 = add(new ModelWindow("d1"), UDesktop::kDocumentPlane);
    ModelWindow* m1 = add(new ModelWindow("m1"), UDesktop::kModalPlane);
    ModelWindow* f1 = add(new ModelWindow("f1"), UDesktop::kFullScreenPlane);
    EXPECT_EQ(desktop()->countWindows(), 5);
    // Each added window goes in front of the earlier ones, so p2 is on top and p1 at the bottom.
    // Bringing p1 to the front turns the order into p1, p2, and sending it back restores p2, p1.
    EXPECT_EQ(desktop()->getTopPanel(), p2);
    EXPECT_EQ(desktop()->getBottomPanel(), p1);
    EXPECT_EQ(desktop()->getTopDocumentWindow(), d1);
    EXPECT_EQ(desktop()->getTopModalWindow(), m1);
    EXPECT_EQ(desktop()->getTopFullScreenWindow(), f1);
    UWindowPlane* panels = desktop()->getPanelPlane();
    panels->bringToFront(p1);
    EXPECT_EQ(desktop()->getTopPanel(), p1);
    panels->sendToBack(p1);
    EXPECT_EQ(desktop()->getBottomPanel(), p1);
    EXPECT_TRUE(panels->containsWindow(p1));
    EXPECT_FALSE(panels->containsWindow(d1));
    // Leaving a plane takes the window out of its list only: it keeps its reference count.
    int32 count = p1->getRefCount();
    EXPECT_TRUE(panels->removeView(p1));
    // A second removal finds nothing and says so, and leaves the reference count alone.
    EXPECT_FALSE(panels->removeView(p1));
    EXPECT_EQ(p1->getRefCount(), count);
    EXPECT_EQ(p1->getParent(), nullptr);
}

// With several matches the lowest plane wins: here the popup is in plane 0, the panel in plane 2
// and the document in plane 4. The windows are added in another order, so the order of adding
// can't explain the results.
TEST_F(DesktopTest, SearchesWalkThePlanesInOrder)
{
    CmRef<CmString> model = CmRef<CmString>::adopt(new CmString("M"));
    CmRef<CmString> other = CmRef<CmString>::adopt(new CmString("N"));
    ModelWindow* document = add(new ModelWindow("Edit", model.get()), UDesktop::kDocumentPlane);
    ModelWindow* panel = add(new TestPanel("Mixer", model.get()), UDesktop::kPanelPlane);
    ModelWindow* popup = add(new ModelWindow("Popup", other.get()), UDesktop::kPopupPlane);
    // Both windows get the same settings name, so only the order of the planes decides which one
    // is found.
    document->setSettingsName("Editor");
    panel->setSettingsName("Editor");
    CmRef<CmString> controllerObject = CmRef<CmString>::adopt(new CmString("C"));
    document->setController(controllerObject.get());

    // A panel and a document both showing M: the panel (plane 2 before plane 4).
    EXPECT_EQ(desktop()->findWindowForModel(nullptr, model.get()), panel);
    EXPECT_EQ(desktop()->findWindowForModel("ModelWindow", other.get()), popup);
    // The popup shows this model but isn't a "UPanel", and the panel shows another model: type and
    // model must both match in the same window.
    EXPECT_EQ(desktop()->findWindowForModel("UPanel", other.get()), nullptr);
    // A null model sets no condition here, so the first window of the type is found.
    EXPECT_EQ(desktop()->findWindowForModel("UPanel", nullptr), panel);
    EXPECT_EQ(desktop()->findWindowBySettingsName("Editor", nullptr), panel);
    // Both windows named "Editor" show M, so asking for N as well leaves none.
    EXPECT_EQ(desktop()->findWindowBySettingsName("Editor", other.get()), nullptr);
    EXPECT_EQ(desktop()->findWindowBySettingsName("Nothing", nullptr), nullptr);
    EXPECT_EQ(desktop()->findWindowForController(controllerObject.get()), document);

    struct TitleCase
    {
        const char* title;
        UWindow* expected;
    };
    // Titles are compared with their case, so "edit" misses "Edit", and an empty title finds
    // nothing.
    const TitleCase titles[] = {{"Edit", document}, {"edit", nullptr}, {"Mixer", panel}, {"", nullptr}};
    for (const TitleCase& t : titles) {
        CmRef<CmString> text = CmRef<CmString>::adopt(new CmString(t.title));
        EXPECT_EQ(desktop()->findWindowByTitle(text.get()), t.expected) << t.title;
    }
    EXPECT_EQ(desktop()->findWindowByTitle(nullptr), nullptr);

    CmRef<CmArray> all = cmNew<CmArray>();
    // Without a type name, every window is collected.
    desktop()->collectWindows(nullptr, *all);
    EXPECT_EQ(all->getCount(), 3);
    EXPECT_EQ(all->at(0), popup); // plane 0 first
    CmRef<CmArray> panels = cmNew<CmArray>();
    desktop()->collectWindows("UPanel", *panels);
    EXPECT_EQ(panels->getCount(), 1);
    CmRef<CmArray> showing = cmNew<CmArray>();
    desktop()->collectWindowsForModel(nullptr, *showing, model.get());
    ASSERT_EQ(showing->getCount(), 2);
    EXPECT_EQ(showing->at(0), panel);
    EXPECT_EQ(showing->at(1), document);
    CmRef<CmArray> none = cmNew<CmArray>();
    // Unlike findWindowForModel, collecting with a null model gives nothing instead of dropping
    // the condition.
    desktop()->collectWindowsForModel(nullptr, *none, nullptr);
    EXPECT_EQ(none->getCount(), 0);
    for (CmArray* list : {all.get(), panels.get(), showing.get()})
        list->removeAll();
}

// The order of delivery is first in plane 0, then third and second in plane 4, because third was
// added last and is in front. While third handles the message it removes second, whose turn is
// still to come, so the desktop has to check that a window is still there before it sends to it.
// The fixture's reference keeps second alive for the last check.
TEST_F(DesktopTest, BroadcastSkipsWindowsThatLeftDuringIt)
{
    ModelWindow* first = add(new ModelWindow("first"), UDesktop::kPopupPlane);
    ModelWindow* second = add(new ModelWindow("second"), UDesktop::kDocumentPlane);
    ModelWindow* third = add(new ModelWindow("third"), UDesktop::kDocumentPlane); // front of plane 4
    third->onMessage = [&] { desktop()->getDocumentPlane()->removeView(second); };
    CmRef<FMessage> message = CmRef<FMessage>::adopt(new FMessage("Hello"));
    // The broadcast itself answers 1 although each window returns 0.
    EXPECT_EQ(desktop()->handleMessage(*message), 1);
    EXPECT_EQ(first->received, std::vector<std::string>{"Hello"});
    EXPECT_EQ(third->received, std::vector<std::string>{"Hello"});
    EXPECT_TRUE(second->received.empty());
}

TEST_F(DesktopTest, ClosingWindows)
{
    ModelWindow* a = add(new TestPanel("a"), UDesktop::kPanelPlane);
    ModelWindow* b = add(new ModelWindow("b"), UDesktop::kDocumentPlane);
    // Added after a, so it is in front in the panel plane. Closing by type keeps taking the front
    // window of the type and never gets past this one.
    ModelWindow* stubborn = add(new TestPanel("stubborn"), UDesktop::kPanelPlane);
    stubborn->staysOpen = true;

    // Closing by type stops after 1000 closings even when a window of the type stays.
    EXPECT_TRUE(desktop()->closeWindowsOfType("UPanel"));
    // The limit is what ends the loop: every round closes the same front window again, and the
    // call still returns true.
    EXPECT_EQ(stubborn->closes, 1000);
    EXPECT_EQ(a->closes, 0); // the stubborn one is in front
    EXPECT_FALSE(desktop()->closeWindowsOfType("UNothing"));

    // No closing while a modal loop runs.
    controller()->setModalRunning(true);
    // The refusal leaves all three windows in their planes, as the count after it shows. The modal
    // state has to be reset before closing can work.
    EXPECT_FALSE(desktop()->closeAllWindows());
    controller()->setModalRunning(false);
    EXPECT_EQ(desktop()->countWindows(), 3);
    // Every plane is emptied, even of a window that stays after its close.
    EXPECT_TRUE(desktop()->closeAllWindows());
    EXPECT_EQ(desktop()->countWindows(), 0);
    // This window had no closings after the search by type, so the single one comes from
    // closeAllWindows.
    EXPECT_EQ(a->closes, 1);
    EXPECT_EQ(b->closes, 1);
}

TEST_F(DesktopTest, PanelsFollowTheApplicationAndTheirParent)
{
    ModelWindow* parent = add(new ModelWindow("parent"), UDesktop::kDocumentPlane);
    ModelWindow* follower = add(new TestPanel("follower"), UDesktop::kPanelPlane);
    ModelWindow* plain = add(new TestPanel("plain"), UDesktop::kPanelPlane);
    follower->setParentWindow(parent);
    // The style makes the panel depend on its parent: showPanels(true) shows it only while the
    // parent is the active window. The plain panel has neither parent nor style and follows the
    // call alone.
    follower->setStyle(UWindow::kFollowsParentActivation);
    desktop()->showPanels(false);
    EXPECT_FALSE(follower->hasFlag(UView::kVisible));
    EXPECT_FALSE(plain->hasFlag(UView::kVisible));
    desktop()->showPanels(true);
    EXPECT_TRUE(plain->hasFlag(UView::kVisible));
    EXPECT_FALSE(follower->hasFlag(UView::kVisible)); // its parent is not the active window
    controller()->setActiveWindow(parent, true);
    // Called again because the earlier call passed over the follower while its parent was
    // inactive.
    desktop()->showPanels(true);
    EXPECT_TRUE(follower->hasFlag(UView::kVisible));
    // Takes back the activation before the fixture lets go of the parent window.
    controller()->setActiveWindow(parent, false);
}

TEST_F(DesktopTest, ScreenAndMonitors)
{
    EXPECT_GE(desktop()->updateMonitorCount(), 1);
    URect screen = UDesktop::getScreenRect();
    EXPECT_FALSE(screen.isEmpty());
    EXPECT_EQ(desktop()->getFrame(), screen);
    int32 primary = desktop()->getPrimaryMonitor();
    URect monitor, work;
    // The last argument chooses between the whole monitor (false) and its work area (true).
    ASSERT_TRUE(desktop()->getMonitorRect(primary, monitor, false));
    ASSERT_TRUE(desktop()->getMonitorRect(primary, work, true));
    EXPECT_FALSE(monitor.isEmpty());
    // The two rectangles are equal when nothing, such as a taskbar, takes space from the monitor,
    // so equality is accepted too.
    EXPECT_TRUE(monitor.rectInside(work) || monitor == work);
    URect unknown;
    // An unknown index returns false but still fills the rectangle, with the desktop's frame, so a
    // caller that ignores the result has a usable area.
    EXPECT_FALSE(desktop()->getMonitorRect(99, unknown, false));
    EXPECT_EQ(unknown, desktop()->getFrame()); // the desktop's own area
    // With a single monitor every point belongs to index 0, even one far off the screen. With
    // more, the answer depends on their layout, so nothing is checked.
    if (desktop()->getMonitorCount() == 1) {
        for (UPoint p : {UPoint(0, 0), UPoint(5000, 5000), UPoint(-100, 3)})
            EXPECT_EQ(desktop()->getMonitorAt(p), 0);
    }

    // Moved onto the monitor under the point, inside the margin.
    URect r(-50, -40, 150, 60);
    UPoint inside(monitor.left + 10, monitor.top + 10);
    // The rectangle is moved and not resized. On a monitor whose corner is at 0, 0, its left edge
    // goes from -50 to 8 and its right edge from 150 to 208, so the width stays 200.
    EXPECT_TRUE(UDesktop::moveOntoMonitorAt(inside, r, 8));
    EXPECT_EQ(r.left, monitor.left + 8);
    EXPECT_EQ(r.top, monitor.top + 8);
    EXPECT_EQ(r.getWidth(), 200);
    URect untouched(1, 2, 3, 4);
    // No monitor holds a point this far to the left, so the call returns false and must leave the
    // rectangle as it was.
    EXPECT_FALSE(UDesktop::moveOntoMonitorAt(UPoint(monitor.left - 30000, 0), untouched, 8));
    EXPECT_EQ(untouched, URect(1, 2, 3, 4));
    // Onto the nearest monitor when none holds the point: a popup anchored off every screen shows.
    for (UPoint off : {UPoint(monitor.left - 30000, monitor.top + 5), UPoint(monitor.right + 900, monitor.bottom + 900)}) {
        URect placed(off.h, off.v, off.h + 100, off.v + 50);
        UDesktop::moveOntoNearestMonitor(off, placed, 8);
        EXPECT_EQ(placed.getWidth(), 100);
        // With several monitors the nearest may be another than the primary, so the edges are
        // compared only when there is one. On a monitor of 1920 by 1080 at 0, 0, the second point
        // is (2820, 1980); the right edge may reach 1912 at most, which puts the left edge at 1812
        // or less.
        if (desktop()->getMonitorCount() == 1) {
            EXPECT_GE(placed.left, monitor.left + 8) << off.h << "," << off.v;
            EXPECT_GE(placed.top, monitor.top + 8) << off.h << "," << off.v;
            EXPECT_LE(placed.right, monitor.right - 8) << off.h << "," << off.v;
            EXPECT_LE(placed.bottom, monitor.bottom - 8) << off.h << "," << off.v;
        }
    }
    // It starts 20 inside the monitor's corner, more than the margin of 8, so there is no reason
    // to move it.
    URect kept(monitor.left + 20, monitor.top + 20, monitor.left + 120, monitor.top + 70);
    UDesktop::moveOntoNearestMonitor(UPoint(monitor.left + 20, monitor.top + 20), kept, 8);
    EXPECT_EQ(kept.left, monitor.left + 20) << "inside a monitor already: kept";

    // The main area lies in the frame's client area; a rectangle is centred in it.
    URect main = desktop()->getMainRect();
    EXPECT_FALSE(main.isEmpty());
    URect frameClient = UDesktop::getFrameClientRect();
    EXPECT_EQ(frameClient.left, 0);
    EXPECT_EQ(frameClient.top, 0);
    if (desktop()->getMonitorCount() == 1) {
        URect centred(0, 0, 100, 50);
        desktop()->centerInMainArea(centred);
        // For a client area 1000 wide and 700 high, the rectangle of 100 by 50 would start at 450,
        // 325.
        EXPECT_EQ(centred.left, (frameClient.getWidth() - 100) / 2);
        EXPECT_EQ(centred.top, (frameClient.getHeight() - 50) / 2);
    }
}

TEST_F(DesktopTest, WindowByItsNativeHandle)
{
    ModelWindow* window = add(new ModelWindow("native"), UDesktop::kDocumentPlane);
    // A real system window supplies the handle, because the test window itself is only added to a
    // plane and never shown.
    HWND native = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE, 200, 150, 120, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    HWND child = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 30, native, nullptr, nullptr,
                                 nullptr);
    window->setWindowHandle(native);
    EXPECT_EQ(desktop()->findWindowByHandle(native), window);
    // Only the window's own handle matches; the handle of a child isn't traced up to the window
    // that contains it.
    EXPECT_EQ(desktop()->findWindowByHandle(child), nullptr);
    EXPECT_EQ(desktop()->findWindowByHandle(nullptr), nullptr);
    // The handle is taken away first, so the test window never holds one that has been destroyed.
    // DestroyWindow removes the child button together with its parent.
    window->setWindowHandle(nullptr);
    DestroyWindow(native);
}
