// Context menus as the person sees them pop up: items, command items, action items, submenus and items
// with icons gathered from a view and its parents, hidden items and stray separators left out, and an
// action item that hands its action to the menu's owner.
#include "app/UContextMenu.h"
#include "app/commands/GAction.h"
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/menus/UMenu.h"
#include "app/tests/CommandTestSupport.h"
#include "app/tests/MenuTestSupport.h"
#include "app/tests/NativePopupSupport.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/platform/bitmaps/UIconBitmap.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Texts;

// A view that adds what the test gives it and answers as told; it takes the "Interpret" of action items.
class ContributingView : public UView
{
    CM_CLASS_UNREGISTERED(ContributingView, UView)
public:
    ContributingView(const URect& frame, const char* name) : UView(frame, name) {}
    // Messages arrive here by name. The view handles two of them and answers 0 to the rest, so an
    // unexpected message neither changes the lists nor cancels anything.
    int32 handleMessage(FMessage& message) override
    {
        if (message.isNamed("ContextMenu")) {
            // The test for a set function lets a view take part in the gathering without adding
            // anything; calling an empty std::function would throw.
            if (contribute)
                contribute(*cmCast<UContextMenu>(message.getObject("ContextMenu")));
            return answer;
        }
        if (message.isNamed("Interpret")) {
            GAction* action = cmCast<GAction>(message.getObject("Action"));
            // The "-" stands in for a missing object or one that is no GAction, so such a message
            // shows up as a difference in the list instead of crashing the test.
            interpreted.push_back(action ? action->getName().text() : "-");
            return 1;
        }
        return 0;
    }
    std::function<void(UContextMenu&)> contribute;
    // What "ContextMenu" is answered with. The default 0 lets the menu go on; -1 makes show()
    // return false without a popup.
    int32 answer = 0;
    Texts interpreted;
};

class ContextMenuTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 300, 300), 0, "window"));
        outer = new ContributingView(URect(10, 10, 210, 210), "outer");
        inner = new ContributingView(URect(20, 30, 120, 130), "inner");
        window->addView(outer);
        outer->addView(inner);
    }
    void TearDown() override
    {
        // Lets the window go before the base fixture takes down its own state. Left to the
        // member's destructor, the release would come only after TearDown had finished.
        window = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    cmdtest::ManagerScope commands;
    CmRef<UWindow> window;
    ContributingView* outer = nullptr;
    ContributingView* inner = nullptr;
};

} // namespace

TEST_F(ContextMenuTest, SubmenusIconsAndCommandItemsPopUpAndHiddenItemsStayOut)
{
    menutest::MenuTarget target;
    auto icon = CmRef<UIconBitmap>::adopt(new UIconBitmap(UPoint(16, 16), 1));
    commands.manager()->addCommand("Edit", "Copy", "Copy it");
    // The function runs inside show() and captures by reference, so the target, the icon and the
    // command scope must outlive that call.
    inner->contribute = [&](UContextMenu& menu) {
        UMenu* sub = new UMenu("More");
        sub->addItem("Deep", 7, &target);
        EXPECT_EQ(sub, menu.addItemObject(sub));
        EXPECT_EQ(nullptr, menu.addItemObject(nullptr));
        menu.addItem("With icon", 2, &target, icon.get());
        menu.addItem("Hidden", 3, &target)->setHidden(true);
        UCommandMenuItem* copy = menu.addCommandItem("Edit", "Copy");
        EXPECT_STREQ("Copy", copy->getTitle().text()) << "without a title the command's name";
        EXPECT_EQ(commands.manager()->findCommand("Edit", "Copy"), copy->getTarget());
        UMenu* empty = new UMenu("Empty");
        menu.addItemObject(empty);
    };
    // The parent takes part but adds nothing, which is how a separator with no items after it can
    // arise.
    outer->contribute = [&](UContextMenu&) {};
    // Answers the popup with the command of "Deep", an entry of the submenu, so the choice has to
    // be traced back to a nested item.
    popuptest::PopupAnswer popups([](HMENU menu) { return popuptest::commandTitled(menu, "Deep"); });
    UContextMenu menu("Popup Menu", window.get());
    EXPECT_TRUE(menu.show(inner, false));
    EXPECT_EQ(1, popups.count);
    EXPECT_EQ((Texts{"More >", "With icon", "Copy"}), popups.texts)
        << "the hidden item, the empty submenu and the separator before nothing stay out";
    // The log line holds the message, the item's title and its tag, here the 7 given to addItem.
    EXPECT_EQ((std::vector<std::string>{"MenuSelect:Deep:7"}), target.log);
}

TEST_F(ContextMenuTest, ActionItemsInterpretTheirActionWithTheOwner)
{
    auto first = CmRef<GAction>::adopt(new GAction("Edit", "First"));
    auto second = CmRef<GAction>::adopt(new GAction("Edit", "Second"));
    inner->contribute = [&](UContextMenu& menu) {
        menu.addActionItem(first.get(), "First");
        menu.addActionItem(second.get(), "Second");
    };
    // The view is the owner here.
    UContextMenu menu("Popup Menu", outer);
    popuptest::PopupAnswer popups([](HMENU handle) { return popuptest::commandTitled(handle, "Second"); });
    EXPECT_TRUE(menu.show(inner, false));
    // "Second" was the second action added, so its tag is 1 and it leads to the second stored
    // action, which the owner gets as "Interpret".
    EXPECT_EQ((Texts{"Second"}), outer->interpreted);
    EXPECT_EQ(2, menu.getActionCount());

    struct Case
    {
        int64 tag;
        int32 answer;
        Texts interpreted;
    };
    // Two actions are stored, so 0 and 1 are the valid indexes. 65537 is 0x10001, whose low 16
    // bits give 1; 2 is one past the end; 32768 is 0x8000, which reads as -32768. An index outside
    // the range answers 0 and sends nothing to the owner.
    const Case cases[] = {
        {0, 1, {"First"}},
        {65536 + 1, 1, {"Second"}}, // read through its low 16 bits
        {2, 0, {}},
        {32768, 0, {}}, // negative as a 16-bit number
        {-1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // The list still holds the action from the popup or from the case before.
        outer->interpreted.clear();
        FMessage select("MenuSelect");
        select.setInt("Tag", c.tag);
        EXPECT_EQ(c.answer, menu.handleMessage(select));
        EXPECT_EQ(c.interpreted, outer->interpreted);
    }
    FMessage other("MenuCanSelect");
    EXPECT_EQ(0, menu.handleMessage(other));
    UContextMenu ownerless;
    ownerless.addActionItem(first.get(), "Lost");
    FMessage select("MenuSelect");
    select.setInt("Tag", 0);
    // Tag 0 is a valid index here, so the answer 0 comes from the missing owner and not from the
    // range check.
    EXPECT_EQ(0, ownerless.handleMessage(select));
}

TEST_F(ContextMenuTest, AReceiverThatCancelsSuppressesTheMenu)
{
    // The menu gets a visible item, so the false result below cannot come from an empty menu.
    inner->contribute = [](UContextMenu& menu) { menu.addItem("A", 1, nullptr); };
    // The cancel comes from the parent while the inner view answers 0, so one cancelling view in
    // the chain is enough.
    outer->answer = -1;
    popuptest::PopupAnswer popups;
    UContextMenu menu("Popup Menu", window.get());
    EXPECT_FALSE(menu.show(inner, false));
    EXPECT_EQ(0, popups.count);
}
