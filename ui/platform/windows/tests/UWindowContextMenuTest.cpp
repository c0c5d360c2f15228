// Context menus of windows: the items the views under a secondary press (or the focus view, for the
// context-menu key) add on their way up, where each receiver sees the menu, and what the chosen item's
// target is told. The native popup is answered as a person would pick an entry.
#include "app/UContextMenu.h"
#include "app/tests/NativePopupSupport.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace uwindowcontextmenu {

typedef std::vector<std::string> Log;

// Adds its items to a context menu, notes where it saw the menu and answers as told; logs the
// commands it gets.
class MenuView : public UView
{
    CM_CLASS_UNREGISTERED(MenuView, UView)
public:
    MenuView(const URect& frame, const char* name, Log* log) : UView(frame, name), log(log) {}

    int32 handleMessage(FMessage& message) override
    {
        const std::string name = getTitle().text();
        if (message.isNamed("ContextMenu")) {
            UContextMenu* menu = cmCast<UContextMenu>(message.getObject("ContextMenu"));
            UPoint* at = cmCast<UPoint>(message.getObject("Where"));
            UView* base = cmCast<UView>(message.getObject("BaseView"));
            log->push_back("menu:" + name + " base:" + (base ? base->getTitle().text() : "-") +
                           (message.getObject("Window") ? " window" : ""));
            if (at)
                where = *at;
            if (menu)
                menuTitle = menu->getMenu()->getTitle().text();
            for (const std::string& item : items)
                if (UMenuItem* added = menu->addItem(item.c_str(), int32(items.size()), this))
                    added->setEnabled(item != "disabled");
            return answer;
        }
        if (message.isNamed("MenuSelect")) {
            UMenuItem* item = cmCast<UMenuItem>(message.getObject("MenuItem"));
            log->push_back("select:" + name + " tag:" + std::to_string(message.getInt("Tag")) + " item:" +
                           (item ? item->getTitle().text() : "-"));
            return 1;
        }
        return 0;
    }
    bool onMouseDown(const UPoint& where) override
    {
        if (UView::onMouseDown(where))
            return true;
        log->push_back("press:" + std::string(getTitle().text()));
        return takesPress;
    }

    Log* log;
    std::vector<std::string> items;
    int32 answer = 0;
    bool takesPress = false;
    UPoint where;
    std::string menuTitle;
};

// Answers the popups by the position the test chose (-1: none) and notes what they showed.
struct PopupRecorder
{
    PopupRecorder() : answer([this](HMENU menu) { return popuptest::commandAt(menu, chosen); }) {}
    int& count() { return answer.count; }
    const UPoint& at() const { return answer.at; }
    const std::vector<std::string>& titles() const { return answer.texts; }

    int32 chosen = -1;
    popuptest::PopupAnswer answer;
};

// Answers "RightMouseClick" as told.
class ClickController : public CmObject
{
    CM_CLASS_UNREGISTERED(ClickController, CmObject)
public:
    explicit ClickController(Log* log) : log(log) {}
    int32 handleMessage(FMessage& message) override
    {
        if (!message.isNamed("RightMouseClick"))
            return 0;
        UView* view = cmCast<UView>(message.getObject("MouseView"));
        log->push_back(std::string("click:") + (view ? view->getTitle().text() : "-"));
        return answer;
    }
    Log* log;
    int32 answer = 0;
};

// A window without native window (its points are screen points) with an outer view holding an inner one.
class WindowContextMenu : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 300, 300), 0, "window"));
        outer = new MenuView(URect(10, 10, 210, 210), "outer", &log);
        inner = new MenuView(URect(20, 30, 120, 130), "inner", &log);
        window->addView(outer);
        outer->addView(inner);
        window->show();
    }
    void TearDown() override
    {
        window = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    // A secondary press at the window point, the pointer there.
    bool rightPress(const UPoint& inWindow)
    {
        UPoint screen(inWindow);
        window->localToScreen(screen);
        input.cursor = screen;
        input.down[VK_RBUTTON] = true;
        UController::setMouseDown(screen, UController::kSecondaryButton);
        const bool taken = window->onMouseDown(inWindow);
        input.down[VK_RBUTTON] = false;
        return taken;
    }

    uctest::ScriptedInput input;
    PopupRecorder popups;
    Log log;
    CmRef<UWindow> window;
    MenuView* outer = nullptr;
    MenuView* inner = nullptr;
};

} // namespace uwindowcontextmenu

using namespace uwindowcontextmenu;

TEST_F(WindowContextMenu, TheViewsUnderASecondaryPressFillTheMenuThatPopsUpAtTheMouse)
{
    inner->items = {"Cut", "Copy"};
    outer->items = {"Paste"};
    popups.chosen = 3; // after the separator between the two views' items
    EXPECT_TRUE(rightPress(UPoint(50, 60)));
    EXPECT_EQ(1, popups.count());
    EXPECT_EQ("Popup Menu", inner->menuTitle);
    EXPECT_EQ(UPoint(50, 60), popups.at());
    EXPECT_EQ((Log{"Cut", "Copy", "~-~", "Paste"}), popups.titles());
    // Each receiver saw the menu's point in its own coordinates.
    EXPECT_EQ(UPoint(20, 20), inner->where);
    EXPECT_EQ(UPoint(40, 50), outer->where);
    EXPECT_EQ((Log{"menu:inner base:inner window", "menu:outer base:inner window", "select:outer tag:1 item:Paste"}),
              log);
}

TEST_F(WindowContextMenu, WhatTheReceiversAnswerDecidesWhetherTheMenuPopsUp)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> innerItems, outerItems;
        int32 innerAnswer, outerAnswer;
        int32 chosen;
        bool shown;
        Log titles;
        Log selected; // the log's entries after the collection
    } cases[] = {
        // A parent that adds nothing leaves no separator behind.
        {"parent adds nothing", {"A", "B"}, {}, 2, 0, 1, true, {"A", "B"}, {"select:inner tag:2 item:B"}},
        {"first view ends the collection", {"A"}, {"B"}, 1, 0, 0, true, {"A"}, {"select:inner tag:1 item:A"}},
        {"a later receiver cancels", {"A"}, {}, 0, -1, 0, false, {}, {}},
        {"nothing chosen", {"A"}, {}, 0, 0, -1, true, {"A"}, {}},
        {"a disabled item is not carried out", {"disabled"}, {}, 0, 0, 0, true, {"disabled"}, {}},
        {"no items", {}, {}, 0, 0, 0, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inner->items = c.innerItems;
        outer->items = c.outerItems;
        inner->answer = c.innerAnswer;
        outer->answer = c.outerAnswer;
        popups.chosen = c.chosen;
        popups.count() = 0;
        popups.answer.texts.clear();
        log.clear();
        UContextMenu menu("Popup Menu", window.get());
        EXPECT_EQ(c.shown || c.innerAnswer == 1, menu.show(inner, true));
        EXPECT_EQ(c.shown ? 1 : 0, popups.count());
        EXPECT_EQ(c.titles, popups.titles());
        Log selected;
        for (const std::string& entry : log)
            if (entry.rfind("select:", 0) == 0)
                selected.push_back(entry);
        EXPECT_EQ(c.selected, selected);
    }
}

TEST_F(WindowContextMenu, SecondaryPressesGoToTheViewsThatTakeThemThenToTheControllerThenToTheMenu)
{
    inner->items = {"A"};
    auto controller = CmRef<ClickController>::adopt(new ClickController(&log));
    struct Case
    {
        const char* name;
        bool innerTakesSecondary;
        bool innerTakes;
        bool withController;
        int32 controllerAnswer;
        Log expected;
        int popups;
    } cases[] = {
        {"a view that takes secondary presses", true, true, true, 1, {"press:inner"}, 0},
        {"it may leave the press", true, false, true, 1, {"press:inner", "press:outer", "click:inner"}, 0},
        {"the controller handles the click", false, false, true, 1, {"click:inner"}, 0},
        {"else the menu", false, false, true, 0,
         {"click:inner", "menu:inner base:inner window", "menu:outer base:inner window"}, 1},
        {"no controller", false, false, false, 0, {"menu:inner base:inner window", "menu:outer base:inner window"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        popups.count() = 0;
        inner->setFlag(UView::kOwnSecondaryClick, c.innerTakesSecondary);
        inner->takesPress = c.innerTakes;
        controller->answer = c.controllerAnswer;
        window->setController(c.withController ? controller.get() : nullptr);
        rightPress(UPoint(50, 60));
        EXPECT_EQ(c.expected, log);
        EXPECT_EQ(c.popups, popups.count());
    }
    window->setController(nullptr);
}

TEST_F(WindowContextMenu, TheContextMenuKeyOpensTheFocusViewsMenuAtItsCorner)
{
    inner->items = {"A"};
    window->setFocusView(inner);
    EXPECT_TRUE(window->onKeyDown(UKeyCode(0, UKeyCode::kKeyAppKey)));
    EXPECT_EQ(1, popups.count());
    EXPECT_EQ(UPoint(30, 40), popups.at()); // the inner view's top-left corner on the screen
    EXPECT_EQ(UPoint(0, 0), inner->where);

    // Without a focus view the window's own menu: nobody adds items, so nothing pops up and the key
    // goes on to the views.
    window->setFocusView(nullptr);
    log.clear();
    EXPECT_FALSE(window->onKeyDown(UKeyCode(0, UKeyCode::kKeyAppKey)));
    EXPECT_EQ(1, popups.count());
    EXPECT_TRUE(log.empty());
}
