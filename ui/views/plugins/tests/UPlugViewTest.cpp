// Component views in a host window, and host views in a component's window, over the stand-in view
// components.
#include "core/FMessage.h"
#include "ui/platform/windows/UChildWindow.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/plugins/UHostPlugView.h"
#include "ui/views/plugins/UPlugCall.h"
#include "ui/views/plugins/UPlugView.h"
#include "ui/views/tests/StandinViewSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace uplugviewtest {

using standinviews_test::make;

class FocusView : public UView
{
    CM_CLASS_UNREGISTERED(FocusView, UView)
public:
    FocusView() : UView(URect(0, 0, 10, 10), "focus") { setFocusable(true); }
    void onFocusLost() override { ++lost; }
    int32 lost = 0;
};

class PlugViewTest : public standinviews_test::StandinViewTest
{
protected:
    void TearDown() override
    {
        if (window) {
            window->close();
            window = nullptr;
        }
        if (native)
            DestroyWindow(native);
        standinviews_test::StandinViewTest::TearDown();
    }

    // A shown host window of 300 x 200 with a panel that holds the component view and a neighbour.
    void openWindow()
    {
        window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 300, 200), 0, "host"));
        panel = new UView(URect(10, 10, 210, 110), "panel");
        window->addView(panel);
        neighbour = new UView(URect(0, 60, 50, 80), "neighbour");
        panel->addView(neighbour);
        native = CreateWindowExA(0, "STATIC", "host", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(native, nullptr);
        window->setWindowHandle(native);
    }
    // A component view from the stand-in controller's factory (the creator's reference goes to the view).
    UPlugView* newPlugView(const char* name = "Native")
    {
        FInterface* controller = make(kStandinViewControllerWords);
        auto factory = plugQuery<UPlugViewFactory>(controller);
        controller->release();
        FInterface* made = nullptr;
        const int32 rect[4] = {0, 0, 100, 50};
        factory->createView(name, rect, &made);
        factory->release();
        auto view = plugQuery<UPlugViewInterface>(made);
        made->release();
        return new UPlugView(URect(20, 5, 120, 55), "plug", view);
    }

    CmRef<UWindow> window;
    UView* panel = nullptr;
    UView* neighbour = nullptr;
    HWND native = nullptr;
};

TEST_F(PlugViewTest, AttachGivesTheComponentAChildWindowAndRemoveTakesItBack)
{
    openWindow();
    UPlugView* plug = newPlugView();
    EXPECT_TRUE(plug->isFocusable());
    panel->addView(plug);
    clearLog();
    window->show();
    ASSERT_TRUE(plug->isAttached());
    EXPECT_EQ(log().rfind("view.setFrame(frame);view.attached(window);", 0), 0u) << log();
    EXPECT_EQ(log().find("setRect"), std::string::npos); // no size yet
    EXPECT_EQ(window->getFocusView(), plug); // the window had no focus view

    HWND child = plug->getChildWindow();
    ASSERT_NE(child, nullptr);
    char text[64] = {};
    GetClassNameA(child, text, sizeof text);
    EXPECT_STREQ(text, "UPlugViewWindowClass");
    GetWindowTextA(child, text, sizeof text);
    EXPECT_STREQ(text, "Plugin View");
    EXPECT_EQ(GetParent(child), native);
    EXPECT_EQ(uint32(GetWindowLongA(child, GWL_STYLE)) & 0xFFFF0000u, 0x52000000u);
    RECT r = {};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, native, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 15);
    EXPECT_EQ(r.right - r.left, 100);
    EXPECT_EQ(r.bottom - r.top, 50);
    HWND own = static_cast<HWND>(probe->lastViewWindow());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(GetParent(own), child); // the component's content lives in the window it was given

    // Sizes reach the component as the local rectangle, and move the child window.
    clearLog();
    plug->setFrame(URect(20, 5, 140, 85));
    EXPECT_EQ(log(), "view.setRect(0,0,120,80);");
    GetWindowRect(child, &r);
    EXPECT_EQ(r.right - r.left, 120);

    clearLog();
    window->close();
    window = nullptr;
    EXPECT_EQ(log(), "view.removed;view.setFrame(null);");
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(PlugViewTest, WindowWithAFocusViewKeepsIt)
{
    openWindow();
    auto focus = new FocusView();
    window->addView(focus);
    window->setFocusView(focus);
    UPlugView* plug = newPlugView();
    panel->addView(plug);
    window->show();
    EXPECT_EQ(window->getFocusView(), focus);

    // A click inside the component's window moves the keyboard focus to the component view.
    SendMessageA(plug->getChildWindow(), WM_PARENTNOTIFY, WM_LBUTTONDOWN, 0);
    EXPECT_EQ(window->getFocusView(), plug);
    EXPECT_EQ(focus->lost, 1);
    SendMessageA(plug->getChildWindow(), WM_PARENTNOTIFY, WM_CREATE, 0); // other notices do nothing
    EXPECT_EQ(window->getFocusView(), plug);
}

TEST_F(PlugViewTest, KeysWheelIdleAndFocusGoToTheComponent)
{
    UPlugView* plug = newPlugView();
    auto held = CmRef<UPlugView>::adopt(plug);
    struct Wheel
    {
        int64 distance;
        int32 handled;
        const char* logged;
    } wheels[] = {{3, 1, "view.onWheel(3.0);"}, {-2, 0, "view.onWheel(-2.0);"}};
    for (const Wheel& w : wheels) {
        clearLog();
        FMessage wheel("Wheel");
        wheel.setInt("Distance", w.distance);
        EXPECT_EQ(plug->handleMessage(wheel), w.handled);
        EXPECT_EQ(log(), w.logged);
    }
    clearLog();
    FMessage idle("Idle"), other("Other");
    EXPECT_EQ(plug->handleMessage(idle), 1);
    EXPECT_EQ(plug->handleMessage(other), 0);
    EXPECT_TRUE(plug->onKeyDown(UKeyCode('A', 0, 0)));
    EXPECT_FALSE(plug->onKeyDown(UKeyCode('B', 4, UKeyCode::kCtrl)));
    EXPECT_TRUE(plug->onKeyUp(UKeyCode('A', 0, 1)));
    plug->onFocusGained();
    plug->onFocusLost();
    EXPECT_EQ(log(), "view.onIdle;view.onKeyDown(65,0,0);view.onKeyDown(66,4,4);view.onKeyUp(65,0,1);view.setFocus(1);"
                     "view.setFocus(0);");

    // A component that faults in its key and wheel handling fails those calls, not the program.
    auto faulting = CmRef<UPlugView>::adopt(newPlugView("Faulting"));
    EXPECT_FALSE(faulting->onKeyDown(UKeyCode('A', 0, 0)));
    FMessage wheel("Wheel");
    wheel.setInt("Distance", 1);
    EXPECT_EQ(faulting->handleMessage(wheel), 0);
}

TEST_F(PlugViewTest, ComponentResizeGrowsEveryAncestor)
{
    openWindow();
    UPlugView* plug = newPlugView();
    panel->addView(plug);
    window->show();
    const URect panelBefore = panel->getFrame();
    const URect windowBefore = window->getFrame();

    // Through the frame the component was given.
    EXPECT_EQ(probe->askFrameForSize(300, 200), 0);
    EXPECT_EQ(plug->getFrame(), URect(20, 5, 320, 205));
    EXPECT_EQ(panel->getFrame(), URect(panelBefore.left, panelBefore.top, panelBefore.right + 200, panelBefore.bottom + 150));
    RECT client = {};
    GetClientRect(native, &client);
    EXPECT_EQ(client.right, windowBefore.getWidth() + 200); // the root window grew too
    EXPECT_EQ(client.bottom, windowBefore.getHeight() + 150);
    EXPECT_EQ(neighbour->getFrame(), URect(0, 60, 50, 80)); // the other children stay

    // The same size again changes nothing; another view or no rect is refused.
    const URect windowNow = window->getFrame();
    EXPECT_EQ(probe->askFrameForSize(300, 200), 0);
    EXPECT_EQ(window->getFrame(), windowNow);
    const int32 rect[4] = {0, 0, 10, 10};
    EXPECT_EQ(plug->getFramePart()->resizeView(nullptr, rect), kResultFalse);
    EXPECT_EQ(plug->getFramePart()->resizeView(plug->getComponentView(), nullptr), kResultFalse);

    // The component resizes its own window: the view follows.
    ASSERT_TRUE(probe->resizeOwnWindow(150, 90));
    EXPECT_EQ(plug->getFrame(), URect(20, 5, 170, 95));
    EXPECT_EQ(panel->getFrame().getWidth(), panelBefore.getWidth() + 50);

    // The frame part counts on the view.
    void* found = nullptr;
    const int32 before = plug->getRefCount();
    ASSERT_EQ(plug->queryInterface(plugIid<UPlugFrameInterface>().bytes(), &found), kResultOk);
    EXPECT_EQ(found, plug->getFramePart());
    EXPECT_EQ(plug->getRefCount(), before + 1);
    plug->release();
}

TEST_F(PlugViewTest, HostViewInAComponentWindow)
{
    native = CreateWindowExA(0, "STATIC", "component", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(native, nullptr);
    auto inner = new UView(URect(0, 0, 80, 30), "inner");
    auto host = CmRef<UHostPlugView>::adopt(new UHostPlugView(inner));
    UPlugViewExInterface* part = host->getInterface();

    int32 rect[4] = {};
    ASSERT_EQ(part->getRect(rect), kResultOk); // before attached: the view's size
    EXPECT_EQ(rect[2], 80);
    EXPECT_EQ(rect[3], 30);
    struct Detached
    {
        const char* call;
        tresult result;
    } detached[] = {
        {"removed", part->removed()},
        {"setRect", part->setRect(rect)},
        {"setFocus", part->setFocus(true)},
        {"onKeyDown", part->onKeyDown('A', 0, 0)},
        {"onIdle", part->onIdle()},
    };
    const tresult expected[] = {kResultFailed, kResultFailed, kResultFailed, kResultFalse, kResultOk};
    for (size_t i = 0; i < sizeof detached / sizeof detached[0]; ++i)
        EXPECT_EQ(detached[i].result, expected[i]) << detached[i].call;

    ASSERT_EQ(part->attached(native), kResultOk);
    EXPECT_EQ(part->attached(native), kResultFailed); // already attached
    UChildWindow* child = host->getChildWindow();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getParentHandle(), native);
    EXPECT_EQ(inner->getParent(), child);
    EXPECT_EQ(inner->getAttach(), int32(UView::kAttachAll));
    EXPECT_EQ(part->setRect(nullptr), kInvalidArgument);
    const int32 bigger[4] = {0, 0, 120, 60};
    EXPECT_EQ(part->setRect(bigger), kResultOk);
    ASSERT_EQ(part->getRect(rect), kResultOk);
    EXPECT_EQ(rect[2], 120);
    EXPECT_EQ(part->removed(), kResultOk);
    EXPECT_EQ(host->getChildWindow(), nullptr);
    EXPECT_EQ(inner->getParent(), nullptr);

    // Wrapping the interface again gives the host view back.
    part->addRef();
    UView* back = UPlugView::wrapComponentView(part);
    EXPECT_EQ(back, inner);
    back->release();

    // A component's own view becomes a new view sized by the component.
    FInterface* controller = make(kStandinViewControllerWords);
    auto factory = plugQuery<UPlugViewFactory>(controller);
    controller->release();
    FInterface* made = nullptr;
    factory->createView("Native", rect, &made);
    factory->release();
    auto wrapped = CmRef<UView>::adopt(UPlugView::wrapComponentView(plugQuery<UPlugViewInterface>(made)));
    made->release();
    ASSERT_TRUE(wrapped);
    EXPECT_TRUE(wrapped->isClass("UPlugView"));
    EXPECT_EQ(wrapped->getFrame(), URect(0, 0, 120, 80));
}

} // namespace uplugviewtest
