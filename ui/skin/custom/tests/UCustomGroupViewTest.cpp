// The group views of extended custom views (nested rows and columns that give and take room and limit
// the window's size) and items that float in windows of their own.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/settings/FDefaultPool.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/custom/UCustomGroupView.h"
#include "ui/skin/custom/UCustomSettingsItem.h"
#include "ui/skin/custom/UCustomView.h"
#include "ui/skin/custom/UExtCustomViewSettings.h"
#include "ui/skin/custom/UFloatingItemController.h"
#include "ui/skin/tests/UISkinTestSupport.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ucustomgrouptest {

const char* const kSkin =
    "<skin><resources>"
    "<customsettings name='grp' style='extended|separators'>"
    "<customitem name='g1' title='G1' group='left'/>"
    "<customitem name='g2' title='G2' group='left' style='hidden'/>"
    "<customitem name='g3' title='G3' group='right' style='sizable'/>"
    "<customitem name='g4' title='G4' group='right' style='hidden'/>"
    "<customitem name='fl' title='Float' style='floating'/>"
    "<customitem name='named' title='Named' style='floating|hidden'/>"
    "<customitem name='ghost' title='Ghost' style='floating|hidden'/>"
    "<customgroup name='main'/>"
    "<customgroup name='left' parent='main' style='vertical'/>"
    "<customgroup name='right' parent='main' style='vertical'/>"
    "</customsettings>"
    "<customsettings name='pair' style='extended|separators'>"
    "<customitem name='p1' title='P1' group='row' style='sizable'/>"
    "<customitem name='p2' title='P2' group='row' style='sizable'/>"
    "<customgroup name='row'/>"
    "</customsettings>"
    "</resources><templates>"
    "<template name='g1' size='0,0,40,20'/><template name='g2' size='0,0,40,30'/>"
    "<template name='g3' size='0,0,50,20' sizelimit='30,10,200,100'/><template name='g4' size='0,0,50,10'/>"
    "<template name='fl' size='0,0,60,40'/><template name='named' size='0,0,60,40' title='Mixer'/>"
    "<template name='host' size='0,0,10,10'><customview name='grp'/></template>"
    "<template name='p1' size='0,0,60,20' sizelimit='20,10,200,100'/>"
    "<template name='p2' size='0,0,60,20' sizelimit='30,10,200,100'/>"
    "<template name='pairhost' size='0,0,10,10'><customview name='pair'/></template>"
    "</templates></skin>";

class Controller : public UHandler
{
public:
    CmObject* getObjectByName(const char*) override { return nullptr; }
};

UCustomGroupView* groupView(UExtCustomViewSettings* settings, const char* name)
{
    UCustomSettingsGroup* group = settings->findGroup(name);
    return group ? static_cast<UCustomGroupView*>(group->getView()) : nullptr;
}

} // namespace ucustomgrouptest

namespace ucgt = ucustomgrouptest;

class UCustomGroupViewTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        skin.reset(new UIWizardSkinScope(ucgt::kSkin));
        FDefaultPool::instance()->removeDefaults("grp", 0);
        host.assignAdopt(static_cast<UBaseView*>(UIWizard::getInstance()->createView("host", &handler, nullptr)));
        ASSERT_TRUE(host);
        host->setSettingsName("CustomGroupViewTestHost");
        window = host->setWindowState(UBaseView::kDocument, true, true);
        ASSERT_NE(window, nullptr);
        view = static_cast<UCustomView*>(uctest::findViewOfClass(host.get(), "UCustomView"));
        ASSERT_NE(view, nullptr);
        settings = static_cast<UExtCustomViewSettings*>(view->getSettings());
    }
    void TearDown() override
    {
        if (host)
            host->closeWindow();
        host.reset();
        controller()->flushMessages();
        FDefaultPool::instance()->removeDefaults("grp", 0);
        skin.reset();
        uctest::ControllerFixture::TearDown();
    }
    UPoint clientSize()
    {
        UPoint size;
        window->getWindowSize(size);
        return size;
    }
    UExtCustomSettingsItem* item(const char* name)
    {
        return static_cast<UExtCustomSettingsItem*>(settings->findItem(name));
    }

    std::unique_ptr<UIWizardSkinScope> skin;
    ucgt::Controller handler;
    CmRef<UBaseView> host;
    UWindow* window = nullptr;
    UCustomView* view = nullptr;
    UExtCustomViewSettings* settings = nullptr;
};

TEST_F(UCustomGroupViewTest, GroupsNestAndGrowOrShrinkTheWindowWhenItemsComeAndGo)
{
    UCustomGroupView* main = ucgt::groupView(settings, "main");
    UCustomGroupView* left = ucgt::groupView(settings, "left");
    UCustomGroupView* right = ucgt::groupView(settings, "right");
    ASSERT_TRUE(main && left && right);
    EXPECT_EQ(view->getFirstChild(), main);
    EXPECT_EQ(left->getParent(), main);
    EXPECT_EQ(right->getParent(), main);
    EXPECT_EQ(main->getFrame(), URect(0, 0, 90, 20));
    EXPECT_EQ(left->getFrame(), URect(0, 0, 40, 20));
    EXPECT_EQ(right->getFrame(), URect(40, 0, 90, 20));
    EXPECT_TRUE(left->isVertical());
    EXPECT_FALSE(main->isVertical());
    EXPECT_EQ(item("g1")->getVisibilityValue().getValue(), 1);
    EXPECT_EQ(item("g2")->getVisibilityValue().getValue(), 0);
    const UPoint before = clientSize();

    // A group without sizable items grows, and the window with it.
    settings->setItemVisible(item("g2"), true);
    EXPECT_EQ(left->getFrame(), URect(0, 0, 40, 50));
    EXPECT_EQ(item("g2")->getView()->getFrame(), URect(0, 20, 40, 50));
    EXPECT_EQ(main->getFrame().getHeight(), 50);
    EXPECT_EQ(clientSize().v, before.v + 30);
    EXPECT_EQ(item("g2")->getVisibilityValue().getValue(), 1);

    // Hidden again, it gives the room back.
    settings->setItemVisible(item("g2"), false);
    EXPECT_EQ(left->getFrame().getHeight(), 20);
    EXPECT_EQ(main->getFrame().getHeight(), 20);
    EXPECT_EQ(clientSize().v, before.v);
    EXPECT_EQ(item("g2")->getView(), nullptr);
}

TEST_F(UCustomGroupViewTest, ASizableItemGivesRoomWhenItCanGiveAllOfIt)
{
    UCustomGroupView* left = ucgt::groupView(settings, "left");
    UCustomGroupView* right = ucgt::groupView(settings, "right");
    settings->setItemVisible(item("g2"), true); // the row is 50 high now, "g3" is stretched across
    ASSERT_EQ(right->getFrame().getHeight(), 50);
    // "g3" (sizable, at least 10 high) gives the 10 "g4" needs.
    settings->setItemVisible(item("g4"), true);
    EXPECT_EQ(item("g4")->getView()->getFrame().getHeight(), 10);
    EXPECT_EQ(right->getFrame().getHeight(), 50);
    EXPECT_EQ(left->getFrame().getHeight(), 50);
}

TEST_F(UCustomGroupViewTest, LimitsAddAlongAndNarrowAcrossAndBoundedWindowsCannotBeMaximized)
{
    // Limits are (minimum width, minimum height, maximum width, maximum height).
    URect limits(10, 20, 0x7FFFFFF0, 40);
    UCustomGroupView::addLimitsClamped(limits, 5, -30, 100, 2);
    EXPECT_EQ(limits, URect(15, -10, 0x7FFFFFFF, 42));

    UCustomGroupView* main = ucgt::groupView(settings, "main");
    URect computed;
    main->computeSizeLimits(computed);
    // The left column is fixed at 40 x 20; the right one holds "g3", sizable between 30 x 10 and 200 x 100.
    EXPECT_EQ(computed.left, 70);
    EXPECT_EQ(computed.top, 10);
    EXPECT_EQ(computed.right, 200);
    EXPECT_EQ(computed.bottom, 20);
    EXPECT_EQ(window->getStyle() & UWindow::kMaximizable, 0u);

    URect frame(0, 0, 5, 500);
    UCustomGroupView::constrainFrame(frame, URect(30, 10, 200, 100));
    EXPECT_EQ(frame, URect(0, 0, 30, 100));
    UCustomGroupView::constrainFrame(frame, URect(0, 0, 0, 0));
    EXPECT_EQ(frame, URect(0, 0, 30, 100));
}

TEST_F(UCustomGroupViewTest, TheSizeCursorNeedsExactlyTwoNeighboursAtThePoint)
{
    UCustomGroupView* main = ucgt::groupView(settings, "main");
    UView* first = nullptr;
    UView* second = nullptr;
    EXPECT_TRUE(main->findSeparator(UPoint(40, 10), &first, &second));
    EXPECT_EQ(first, ucgt::groupView(settings, "left"));
    EXPECT_EQ(second, ucgt::groupView(settings, "right"));
    EXPECT_FALSE(main->findSeparator(UPoint(20, 10)));
    EXPECT_FALSE(main->findSeparator(UPoint(200, 10)));
}

TEST_F(UCustomGroupViewTest, FloatingItemsLiveInWindowsOfTheirOwnAndHideWhenTheyClose)
{
    UDesktop* desktop = UDesktop::getInstance();
    ASSERT_NE(desktop, nullptr);
    // Built shown, "fl" floats at once in a window titled with the application's name and its title.
    UView* floating = item("fl")->getView();
    ASSERT_NE(floating, nullptr);
    UWindow* own = floating->getWindow();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, window);
    EXPECT_EQ(std::string(own->getTitle().text()), std::string(uctest::testAppName()) + " - Float");
    EXPECT_EQ(own->getSettingsName(), CmCString("grp\\fl\\Floating"));
    EXPECT_EQ(item("fl")->getVisibilityValue().getValue(), 1);
    ASSERT_TRUE(own->getController() && own->getController()->isTypeOf("UFloatingItemController"));
    auto controllerOfItem = static_cast<UFloatingItemController*>(own->getController());
    EXPECT_TRUE(controllerOfItem->testCondition("isFloatingItem"));
    EXPECT_EQ(controllerOfItem->getSubHandler("floating"), controllerOfItem->getWindowController());
    EXPECT_EQ(controllerOfItem->getWindowController()->getWindow(), own);
    EXPECT_EQ(ucgt::groupView(settings, "main")->countChildren(), 2); // not inside the view

    // Closing the window hides the item; showing it opens the window again.
    own->close();
    EXPECT_TRUE(item("fl")->isHidden());
    EXPECT_EQ(item("fl")->getView(), nullptr);
    EXPECT_EQ(item("fl")->getVisibilityValue().getValue(), 0);
    settings->setItemVisible(item("fl"), true);
    ASSERT_NE(item("fl")->getView(), nullptr);
    EXPECT_FALSE(item("fl")->isHidden());

    // A template with a title keeps it; a missing template opens nothing.
    settings->setItemVisible(item("named"), true);
    ASSERT_NE(item("named")->getView(), nullptr);
    EXPECT_STREQ(item("named")->getView()->getWindow()->getTitle().text(), "Mixer");
    const int32 windows = desktop->countWindows();
    settings->setItemVisible(item("ghost"), true);
    EXPECT_TRUE(item("ghost")->isHidden());
    EXPECT_EQ(desktop->countWindows(), windows);

    // Hiding through the settings closes the window.
    settings->setItemVisible(item("named"), false);
    EXPECT_TRUE(item("named")->isHidden());
    EXPECT_EQ(desktop->countWindows(), windows - 1);

    // The custom view and its settings go: the floating window closes by itself, later.
    CmRef<UWindow> stillOpen(item("fl")->getView()->getWindow());
    host->closeWindow();
    host.reset();
    controller()->flushMessages();
    EXPECT_EQ(desktop->findWindowForController(controllerOfItem), nullptr);
    EXPECT_FALSE(stillOpen->hasFlag(UView::kVisible));
}

namespace ucustomgrouptest {

// Input for the separator drag: each time the drag asks for the mouse button it is held, with the
// pointer at the next of the points (in the view's coordinates), until the points run out.
class DragInput : public uctest::ScriptedInput
{
public:
    DragInput(UView* view, std::vector<UPoint> points) : view(view), points(points) {}
    bool isKeyDown(int32 virtualKey) override
    {
        if (virtualKey != VK_LBUTTON)
            return ScriptedInput::isKeyDown(virtualKey);
        if (next >= points.size())
            return false;
        UPoint screen(points[next++]);
        view->localToScreen(screen);
        cursor = screen;
        return true;
    }
    UView* view;
    std::vector<UPoint> points;
    size_t next = 0;
};

} // namespace ucustomgrouptest

// Two sizable items side by side, "p1" at least 20 wide and "p2" at least 30, each 60 wide at first.
TEST_F(UCustomGroupViewTest, ASeparatorDragStopsWhereEitherNeighbourMeetsItsLimitsAndKeepsTheRowsEnd)
{
    FDefaultPool::instance()->removeDefaults("pair", 0);
    auto pairHost =
        CmRef<UBaseView>::adopt(static_cast<UBaseView*>(UIWizard::getInstance()->createView("pairhost", &handler, nullptr)));
    ASSERT_TRUE(pairHost);
    pairHost->setSettingsName("CustomGroupViewTestPairHost");
    ASSERT_NE(nullptr, pairHost->setWindowState(UBaseView::kDocument, true, true));
    auto pairView = static_cast<UCustomView*>(uctest::findViewOfClass(pairHost.get(), "UCustomView"));
    ASSERT_NE(nullptr, pairView);
    auto pairSettings = static_cast<UExtCustomViewSettings*>(pairView->getSettings());
    UCustomGroupView* row = ucgt::groupView(pairSettings, "row");
    ASSERT_NE(nullptr, row);
    UView* p1 = static_cast<UExtCustomSettingsItem*>(pairSettings->findItem("p1"))->getView();
    UView* p2 = static_cast<UExtCustomSettingsItem*>(pairSettings->findItem("p2"))->getView();
    ASSERT_TRUE(p1 && p2);
    const URect start1(p1->getFrame()), start2(p2->getFrame());
    ASSERT_EQ(60, start1.getWidth());
    ASSERT_EQ(start1.right, start2.left);
    const int32 rowEnd = start2.right;

    struct Case
    {
        int32 from;              // the width of "p1" before the drag
        std::vector<int32> path; // the pointer's distances from the separator while the button is held
        int32 width1;            // of "p1" afterwards; "p2" takes the rest up to the row's end
    } cases[] = {
        {60, {10}, 70},          {60, {-25}, 35},          {60, {10, 20, 30}, 90}, {60, {50}, 90},
        {60, {10, 60, 80}, 90},  {60, {-50}, 20},          {60, {-30, -45, -60}, 20},
        // Past a limit the edge waits until the pointer comes back to it.
        {60, {80, 70}, 90},      {60, {-60, -30}, 30},     {60, {40, 0}, 60},
        // A view already below its minimum is not pushed further, nor made to jump back.
        {10, {-5}, 10},          {10, {5}, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + ::testing::PrintToString(c.path));
        const int32 separator = start1.left + c.from;
        p1->setFrame(URect(start1.left, start1.top, separator, start1.bottom), false);
        p2->setFrame(URect(separator, start2.top, rowEnd, start2.bottom), false);
        std::vector<UPoint> points;
        for (int32 distance : c.path)
            points.push_back(UPoint(separator + distance, 10));
        ucgt::DragInput input(row, points);
        EXPECT_TRUE(row->onMouseDown(UPoint(separator, 10)));
        EXPECT_EQ(URect(start1.left, start1.top, start1.left + c.width1, start1.bottom), p1->getFrame());
        EXPECT_EQ(URect(start1.left + c.width1, start2.top, rowEnd, start2.bottom), p2->getFrame());
    }
    pairHost->closeWindow();
    pairHost.reset();
    controller()->flushMessages();
    FDefaultPool::instance()->removeDefaults("pair", 0);
}

TEST_F(UCustomGroupViewTest, AMaximizedWindowWhoseLimitsAreBoundedIsRestoredToItsMinimumSize)
{
    UCustomGroupView* main = ucgt::groupView(settings, "main");
    URect bounded;
    window->getSizeLimits(bounded);
    ASSERT_LT(bounded.right, int32(UCustomGroupView::kUnbounded));
    const URect customFrame(view->getFrame());
    // Maximized while it could be (as the limits were unbounded).
    window->setMaximizable(true);
    window->setMaximized(true);
    ASSERT_TRUE(window->isMaximized());

    FMessage update(UCustomGroupView::kUpdateSizeLimits);
    EXPECT_EQ(1, main->handleMessage(update));
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(0u, window->getStyle() & UWindow::kMaximizable);
    URect limits;
    window->getSizeLimits(limits);
    EXPECT_EQ(bounded, limits) << "the limits of the groups, not the lifted ones";
    UPoint size;
    window->getWindowSize(size);
    EXPECT_EQ(UPoint(limits.left, limits.top), size) << "the minimum size";
    EXPECT_EQ(customFrame.left, view->getFrame().left);
    EXPECT_EQ(customFrame.top, view->getFrame().top);

    // Not maximized, the same limits leave the window's size alone.
    window->setWindowSize(UPoint(limits.left + 10, limits.top));
    EXPECT_EQ(1, main->handleMessage(update));
    window->getWindowSize(size);
    EXPECT_EQ(UPoint(limits.left + 10, limits.top), size);
}

// A group of many items, built from the stored settings with a window: the limits of the group and the
// separators between its items find each item's own entry without walking the others.
class UCustomGroupManyItemsTest : public uctest::ControllerFixture
{
protected:
    // The skin of n items in one row, every third sizable, and the work of building and attaching it, of
    // the group's limits and of finding the separator after each item.
    int64 work(int32 n)
    {
        std::string skin = "<skin><resources><customsettings name='many' style='extended|separators'>";
        std::string templates;
        for (int32 i = 0; i < n; ++i) {
            const std::string name = "m" + std::to_string(i);
            const bool sizable = i % 3 == 0;
            skin += "<customitem name='" + name + "' title='M' group='row'" + (sizable ? " style='sizable'" : "") + "/>";
            templates += "<template name='" + name + "' size='0,0," + std::to_string(20 + i % 7) + "," +
                         std::to_string(10 + i % 5) + "'" + (sizable ? " sizelimit='10,5,300,100'" : "") + "/>";
        }
        skin += "<customgroup name='row'/></customsettings></resources><templates>" + templates +
                "<template name='manyhost' size='0,0,10,10'><customview name='many'/></template></templates></skin>";
        UIWizardSkinScope scope(skin);
        FDefaultPool::instance()->removeDefaults("many", 0);
        const int64 before = cmElementVisits() + cmNodeSteps();
        auto host = CmRef<UBaseView>::adopt(
            static_cast<UBaseView*>(UIWizard::getInstance()->createView("manyhost", &handler, nullptr)));
        EXPECT_TRUE(host);
        if (!host)
            return 0;
        host->setSettingsName("CustomGroupManyItemsHost");
        EXPECT_NE(host->setWindowState(UBaseView::kDocument, true, true), nullptr);
        auto view = static_cast<UCustomView*>(uctest::findViewOfClass(host.get(), "UCustomView"));
        UCustomGroupView* row = view ? ucgt::groupView(static_cast<UExtCustomViewSettings*>(view->getSettings()), "row") : nullptr;
        EXPECT_NE(row, nullptr);
        if (row) {
            EXPECT_EQ(n, row->countChildren());
            URect limits;
            row->computeSizeLimits(limits);
            EXPECT_GT(limits.left, 0);
            for (int32 i = 0; i + 1 < row->countChildren(); i += std::max(1, n / 20))
                EXPECT_TRUE(row->findSeparator(UPoint(row->getChild(i)->getFrame().right, 3)));
        }
        const int64 done = cmElementVisits() + cmNodeSteps() - before + n;
        host->closeWindow();
        host.reset();
        controller()->flushMessages();
        FDefaultPool::instance()->removeDefaults("many", 0);
        return done;
    }

    ucgt::Controller handler;
};

TEST_F(UCustomGroupManyItemsTest, TheWorkOfAGroupGrowsWithItsItems)
{
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN([this](int32 n) { return work(n); }, 30, 10, shown)) << shown;
}
