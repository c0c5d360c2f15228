// Host views that a component draws into, over the stand-in host view client.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "platform/components/FHostClassRegistry.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/plugins/UHostPolygon.h"
#include "ui/views/plugins/UHostView.h"
#include "ui/views/plugins/UPlugCall.h"
#include "ui/views/tests/StandinViewSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace uhostviewtest {

using standinviews_test::make;

// A child that takes every press.
class PressView : public UView
{
    CM_CLASS_UNREGISTERED(PressView, UView)
public:
    PressView() : UView(URect(0, 0, 20, 20), "press") {}
    // Counts the press and accepts it in one expression: the counter is at least 1 after the
    // increment, so the result is true.
    bool onMouseDown(const UPoint&) override { return ++presses > 0; }
    int32 presses = 0;
};

// The top of a tree that counts as shown without a window.
class ShownRoot : public UView
{
    CM_CLASS_UNREGISTERED(ShownRoot, UView)
public:
    ShownRoot() : UView(URect(0, 0, 200, 100), "root") {}
    // Lets PressesKeysWheelAndFocusGoToTheClient send presses to a view that has no UWindow above
    // it.
    bool isVisible() const override { return true; }
};

class HostViewTest : public standinviews_test::StandinViewTest
{
protected:
    void SetUp() override
    {
        standinviews_test::StandinViewTest::SetUp();
        scheme = gesturetest::installKnownScheme();
        // `made` carries the single reference to the new view. `view` and `viewInterface` are two
        // ways to reach that same object and add none, so one release in TearDown is enough.
        FInterface* made = getHostClassInstance(plugIid<UHostViewInterface>().bytes());
        ASSERT_NE(made, nullptr);
        view = static_cast<UHostView*>(castInterface(made, "UHostView"));
        ASSERT_NE(view, nullptr);
        viewInterface = static_cast<UHostViewInterface*>(made);
        client = make<UHostViewClient>(kStandinViewHostClientWords);
        ASSERT_NE(client, nullptr);
    }
    void TearDown() override
    {
        // The pointer is still null if an ASSERT stopped SetUp early. The view is let go before
        // the test's reference to the client, and the base class is torn down last because it was
        // set up first.
        if (viewInterface)
            viewInterface->release();
        plugRelease(client);
        UScheme::setCurrent(nullptr);
        standinviews_test::StandinViewTest::TearDown();
    }

    CmRef<UScheme> scheme;
    UHostView* view = nullptr;
    UHostViewInterface* viewInterface = nullptr;
    UHostViewClient* client = nullptr;
};

TEST_F(HostViewTest, RegistryMakesAViewThatRoutesSecondaryPresses)
{
    EXPECT_EQ(view->getRefCount(), 1);
    EXPECT_TRUE(view->hasFlag(UView::kOwnSecondaryClick));
    EXPECT_FALSE(view->isFocusable());
    struct Case
    {
        FUID iid;
        void* part;
    } cases[] = {
        {plugIid<UHostViewInterface>(), view->getInterface()},
        {plugIid<UHostCoordinateInterface>(), view->getCoordinateInterface()},
        {plugIid<UHostSchemeInterface>(), view->getSchemeInterface()},
    };
    // A successful query adds a reference, which makes the count 2. The release at the end brings
    // it back to 1 for the next case.
    for (const Case& c : cases) {
        void* found = nullptr;
        ASSERT_EQ(viewInterface->queryInterface(c.iid.bytes(), &found), kResultOk);
        EXPECT_EQ(found, c.part);
        EXPECT_EQ(view->getRefCount(), 2);
        static_cast<FInterface*>(found)->release();
    }
    FInterface* scheme = nullptr;
    ASSERT_EQ(viewInterface->getScheme(&scheme), kResultOk);
    EXPECT_EQ(scheme, view->getSchemeInterface());
    EXPECT_EQ(view->getRefCount(), 1); // without a reference
}

TEST_F(HostViewTest, ClientGivesItsSizeAndTakesPartInIdlePasses)
{
    // The starting frame is neither at the origin nor 64 by 32, so both the move and the new size
    // show once the client is set.
    view->setFrame(URect(5, 5, 15, 15));
    clearLog();
    EXPECT_EQ(viewInterface->setClient(client), kResultOk);
    EXPECT_EQ(view->getFrame(), URect(0, 0, 64, 32)); // as it stands: no size notice
    EXPECT_EQ(view->getWidth(), 64);
    EXPECT_EQ(log(), "");
    view->setFrame(URect(0, 0, 10, 10));
    // Had the client been taken as new, the frame would have jumped back to 64 by 32.
    EXPECT_EQ(viewInterface->setClient(client), kResultOk); // the same client: nothing
    EXPECT_EQ(view->getFrame(), URect(0, 0, 10, 10));

    clearLog();
    // The frame is off the origin on purpose: a local rectangle would have been logged as
    // 0,0,70,40. The log also fixes the order, with the new rectangle reaching the client before
    // the idle call.
    view->setFrame(URect(3, 4, 73, 44));
    view->onIdle(0);
    EXPECT_EQ(log(), "client.setRect(3,4,73,44);client.onIdle;"); // the frame, not the local rectangle

    EXPECT_EQ(viewInterface->setClient(nullptr), kResultOk);
    // Cleared after the client is taken away, so calls made during the removal itself do not
    // count.
    clearLog();
    view->onIdle(0);
    EXPECT_FALSE(view->onKeyDown(UKeyCode('A', 0, 0)));
    FMessage wheel("Wheel");
    wheel.setInt("Distance", 2);
    EXPECT_EQ(view->handleMessage(wheel), 0);
    view->onFocusGained();
    EXPECT_EQ(log(), ""); // without client nothing reaches anyone
}

TEST_F(HostViewTest, ClientDrawsBelowTheChildren)
{
    drawtest::Canvas canvas(64, 32);
    view->setFrame(URect(0, 0, 64, 32));
    // Drawing goes to the canvas, so no window is needed. The device is taken off again at the
    // end, because the canvas is a local and goes before the view does.
    view->setDrawDevice(canvas.device.get());
    canvas.clear(drawtest::kWhite);
    view->draw(URect(0, 0, 64, 32));
    EXPECT_TRUE(canvas.inked().isEmpty()); // no client: nothing

    viewInterface->setClient(client);
    view->setFrame(URect(0, 0, 64, 32));
    FInterface* made = getHostClassInstance(plugIid<UHostPolygonInterface>().bytes());
    ASSERT_NE(made, nullptr);
    auto polygon = static_cast<UHostPolygonInterface*>(made);
    // A square from (40,0) to (60,20). The pixel at (50,10) lies inside it, and (50,28) is below
    // its lower edge and stays white.
    const int32 corners[4][2] = {{40, 0}, {60, 0}, {60, 20}, {40, 20}};
    for (const auto& corner : corners)
        polygon->addPoint(corner);
    probe->giveClientPolygon(polygon);
    // The test gives up its own reference here, before the draw that uses the polygon.
    polygon->release();

    clearLog();
    canvas.clear(drawtest::kWhite);
    view->draw(URect(0, 0, 64, 32));
    EXPECT_EQ(log(), "client.draw(0,0,64,32);client.width(some);");
    EXPECT_EQ(canvas.pixel(5, 5), 0x0000FFu);
    EXPECT_EQ(canvas.pixel(25, 5), 0xFFFFFFu); // mode 3 draws nothing
    EXPECT_EQ(canvas.pixel(50, 10), 0x00FF00u);
    EXPECT_EQ(canvas.pixel(50, 28), 0xFFFFFFu);

    // A child draws over the client's drawing.
    class Cover : public UView
    {
    public:
        Cover() : UView(URect(0, 0, 10, 10), "cover") {}
        void draw(const URect&) override
        {
            UDrawPort port(this);
            port.setBrush(UBrush(UColor(uint32(0xFF0000))));
            port.fillRect(URect(0, 0, 10, 10));
        }
    };
    // The cover lies over (5,5), where the client's 0x0000FF was just found. Reading 0xFF0000
    // there now shows that children are drawn after the client.
    view->addView(new Cover());
    canvas.clear(drawtest::kWhite);
    view->draw(URect(0, 0, 64, 32));
    EXPECT_EQ(canvas.pixel(5, 5), 0xFF0000u);
    view->setDrawDevice(nullptr);
}

TEST_F(HostViewTest, PressesKeysWheelAndFocusGoToTheClient)
{
    viewInterface->setClient(client);
    auto root = CmRef<ShownRoot>::adopt(new ShownRoot());
    // addView takes over a reference, so the view gets an extra one first. The fixture's reference
    // then remains for TearDown.
    view->incRef();
    root->addView(view);
    view->setFrame(URect(0, 0, 100, 40));
    auto child = new PressView();
    // The child covers 80 to 100 across, so the press at 85 falls on it, while those at 10 and 60
    // reach the client.
    child->setFrame(URect(80, 0, 100, 20));
    view->addView(child);
    struct Press
    {
        UPoint where;
        bool handled;
        const char* logged;
    } presses[] = {
        {UPoint(10, 5), true, "client.onMouseDown(10,5,0);"},
        {UPoint(60, 5), false, "client.onMouseDown(60,5,0);"},
        {UPoint(85, 5), true, ""}, // the child takes it
    };
    for (const Press& p : presses) {
        clearLog();
        EXPECT_EQ(view->onMouseDown(p.where), p.handled) << p.where.h;
        EXPECT_EQ(log(), p.logged) << p.where.h;
    }
    EXPECT_EQ(child->presses, 1);

    clearLog();
    EXPECT_TRUE(view->onKeyDown(UKeyCode('A', 0, 0)));
    EXPECT_FALSE(view->onKeyDown(UKeyCode('B', 0, 0)));
    EXPECT_TRUE(view->onKeyUp(UKeyCode('A', 0, 2)));
    view->onFocusGained();
    view->onFocusLost();
    FMessage wheel("Wheel");
    wheel.setInt("Distance", -3);
    // The message counts as handled, where a view without a client answers 0. The integer distance
    // -3 reaches the client as the floating value -3.0.
    EXPECT_EQ(view->handleMessage(wheel), 1);
    EXPECT_EQ(log(), "client.onKeyDown(65,0,0);client.onKeyDown(66,0,0);client.onKeyUp(65,0,2);client.setFocus(1);"
                     "client.setFocus(0);client.onWheel(-3.0);");
    // removeView leaves the reference with the caller, so the extra one taken above is dropped by
    // hand.
    root->removeView(view);
    view->decRef();
}

TEST_F(HostViewTest, SchemeAndCoordinatesForTheClient)
{
    UHostSchemeInterface* part = view->getSchemeInterface();
    int32 value = -1;
    EXPECT_EQ(part->getMetric("margin", &value), kResultOk);
    EXPECT_EQ(value, scheme->getMetric(UScheme::kMetricMargin));
    EXPECT_EQ(part->getMetric("columnheaderheight", &value), kResultOk);
    EXPECT_EQ(value, scheme->getMetric(UScheme::kMetricColumnHeaderHeight));
    // Names must match exactly: a capital letter, an empty name or one extra letter is refused.
    for (const char* unknown : {"Margin", "", "margins"})
        EXPECT_EQ(part->getMetric(unknown, &value), kResultFalse) << unknown;

    uint32 colour = 0;
    EXPECT_EQ(part->getColor(UScheme::kColorText, &colour), kResultOk);
    EXPECT_EQ(colour, scheme->getColor(UScheme::kColorText).getRGB());
    // Valid colour indices run from 0 to kColorCount - 1, so both neighbours of that range are
    // tried.
    EXPECT_EQ(part->getColor(UScheme::kColorCount, &colour), kResultFalse);
    EXPECT_EQ(part->getColor(-1, &colour), kResultFalse);

    FInterface* font = nullptr;
    ASSERT_EQ(part->getFont("smallsongpos", &font), kResultOk);
    EXPECT_EQ(castInterface(font, "UFont"), &scheme->getFont(UScheme::kFontSmallSongPos));
    font->release();
    // `font` still holds the pointer released just above. A refused name must overwrite it with
    // null, or a caller could go on to use the old font.
    EXPECT_EQ(part->getFont("Label", &font), kResultFalse);
    EXPECT_EQ(font, nullptr);

    // Coordinates through the parent chain.
    auto holder = CmRef<UView>::adopt(new UView(URect(0, 0, 200, 100), "holder"));
    view->incRef();
    holder->addView(view);
    view->setFrame(URect(30, 20, 60, 40));
    // The point is changed in place: 1 + 30 = 31 and 2 + 20 = 22. The holder sits at the origin
    // and adds nothing.
    int32 point[2] = {1, 2};
    EXPECT_EQ(view->getCoordinateInterface()->localToWindow(point), kResultOk);
    EXPECT_EQ(point[0], 31);
    EXPECT_EQ(point[1], 22);
    holder->removeView(view);
    view->decRef();
}

TEST_F(HostViewTest, AttachAndRemoveTellTheClient)
{
    viewInterface->setClient(client);
    auto window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 120, 80), 0, "host view"));
    // This reference passes to the window and is dropped along with it, so no removeView or decRef
    // follows. The fixture's own reference keeps the view alive until TearDown.
    view->incRef();
    window->addView(view);
    HWND native = CreateWindowExA(0, "STATIC", "host view", WS_POPUP, 0, 0, 120, 80, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(native, nullptr);
    window->setWindowHandle(native);
    clearLog();
    window->show();
    EXPECT_TRUE(logged("client.attached(window)")) << log();
    clearLog();
    window->close();
    EXPECT_TRUE(logged("client.removed")) << log();
    // The UWindow is let go while its native handle is still valid; only then is the native window
    // destroyed.
    window = nullptr;
    DestroyWindow(native);
}

} // namespace uhostviewtest
