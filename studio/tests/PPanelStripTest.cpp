// The studio's device panel strip in real (hidden-frame) windows: one text button per panel, in order and
// of one width, at the right edge of the desktop; a press opens its panel; the studio makes the strip
// once, shows it again, forgets it when it goes and takes it along when the studio goes.
#include "app/commands/GAction.h"
#include "core/CmCString.h"
#include "core/FMessage.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/settings/FDefaultPool.h"
#include "studio/devices/PPanelStrip.h"
#include "studio/devices/PStudio.h"
#include "ui/controls/buttons/UTextButton.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/layout/UFrame.h"
#include "ui/views/layout/URowColumn.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace panel_strip_test {

// Counts how often its panel was made; each panel is a plain view in a document window.
struct Recipe
{
    // Serves as the name under which the panel is added, as the title of its view and as the ID
    // expected when it opens.
    const char* title;
    int32 made = 0;
};

// The studio calls this with the recipe that was passed to addDevicePanel, so the recipe has to
// outlive any opening of its panel. Each call makes a new view and counts itself, which lets the
// tests tell a panel that was never made from one made twice.
UView* makePanel(void* argument)
{
    Recipe* recipe = static_cast<Recipe*>(argument);
    ++recipe->made;
    return new UView(URect(0, 0, 120, 80), recipe->title);
}

// Keeps the panel windows that open, so that the test closes them.
class OpenedPanels : public CmObject
{
    CM_CLASS_UNREGISTERED(OpenedPanels, CmObject)
public:
    int32 handleMessage(FMessage& message) override
    {
        // Answers 0 to any other message, so that just the opening of panels is recorded.
        if (!message.isNamed("Device Panel OpenClose"))
            return 0;
        // A missing ID is stored as an empty string, which keeps both lists the same length:
        // ids[i] belongs to windows[i].
        const char* id = message.getString("ID");
        ids.push_back(id ? id : "");
        windows.push_back(cmCast<UWindow>(message.getObject("Window")));
        return 1;
    }
    std::vector<std::string> ids;
    std::vector<UWindow*> windows;
};

// Asks the desktop by class name instead of asking the studio, so it also finds a second strip or
// one that the studio has already forgotten.
int32 countStrips()
{
    CmLinkedList found;
    UDesktop::getInstance()->collectWindows("PPanelStrip", found);
    return found.getCount();
}

// The strip's column of buttons: the frame first, the column on top of it.
URowColumn* columnOf(UWindow* strip)
{
    // Any other number of children gives null, so a changed layout fails an assertion in the test
    // instead of reading the wrong child.
    return strip->countChildren() == 2 ? cmCast<URowColumn>(strip->getChild(1)) : nullptr;
}

UTextButton* buttonOf(UWindow* strip, int32 index)
{
    URowColumn* column = columnOf(strip);
    return column ? cmCast<UTextButton>(column->getChild(index)) : nullptr;
}

UPoint clientSizeOf(UWindow* window)
{
    RECT client;
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    GetClientRect(window->getWindowHandle(), &client);
    return UPoint(client.right, client.bottom);
}

class PanelStripTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        // The stored place has to go before a strip is made, or a strip would open where an
        // earlier one was closed.
        forgetPlacement();
        studio = new PStudio();
        studio->addPanelListener(&opened);
    }
    void TearDown() override
    {
        // A test may have released the studio already and set the pointer to null. Otherwise the
        // studio goes first and takes the strip with it, before the panel windows are closed.
        if (studio)
            studio->release();
        // The document windows of the panels are the caller's.
        for (UWindow* window : opened.windows) {
            // A test may have closed the window already; the reference still has to be given back
            // in either case.
            if (window->isAttached())
                window->close();
            window->release();
        }
        ControllerFixture::TearDown();
        // Needed again here, because a strip that closed during the test or with the studio has
        // stored its place.
        forgetPlacement();
    }
    // A closed strip keeps its place under its class name; each test starts from the first placement.
    static void forgetPlacement() { FDefaultPool::instance()->removeDefaults("PPanelStrip", 0); }
    // The studio gets pointers to the vector's elements, so the vector must not grow or move
    // afterwards. A failed ASSERT leaves this helper but not the test that called it.
    void addPanels(std::vector<Recipe>& recipes)
    {
        for (Recipe& recipe : recipes)
            ASSERT_TRUE(studio->addDevicePanel(recipe.title, &makePanel, &recipe));
    }

    PStudio* studio = nullptr;
    OpenedPanels opened;
};

TEST_F(PanelStripTest, ListsThePanelsInOrderAsButtonsOfOneWidthAtTheRightEdge)
{
    // The longest name is in the middle, so a width taken from the first or the last button would
    // be wrong.
    std::vector<Recipe> recipes = {{"Mix"}, {"A Rather Long Panel Name For The Strip"}, {"Editor Panel"}};
    addPanels(recipes);
    studio->showPanels();
    PPanelStrip* strip = studio->getPanelStrip();
    ASSERT_NE(nullptr, strip);
    EXPECT_STREQ("PPanelStrip", strip->getClassName());
    EXPECT_TRUE(strip->isClass("PPanelStrip"));
    EXPECT_TRUE(strip->isTypeOf("UPanel"));
    EXPECT_STREQ("Devices", strip->getTitle().text());
    ASSERT_NE(nullptr, strip->getWindowHandle());
    EXPECT_TRUE(IsWindowVisible(strip->getWindowHandle()));

    URowColumn* column = columnOf(strip);
    ASSERT_NE(nullptr, column);
    ASSERT_EQ(3, column->countChildren());
    int32 widest = 0;
    for (int32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        UTextButton* button = buttonOf(strip, i);
        ASSERT_NE(nullptr, button);
        EXPECT_STREQ(recipes[size_t(i)].title, button->getTitle().text());
        // The tag carries the panel's index: 1000 for the first, 1002 for the third. The strip
        // gets back from the tag to the panel when a button is pressed.
        EXPECT_EQ(1000 + i, button->getTag());
        // The strip is the target of each button's value; this is how a press reaches its update
        // method.
        EXPECT_EQ(static_cast<CmObject*>(strip), button->getValueObject()->getTarget());
        // A button needs its title width plus 25, but at least 100: a title of 60 gives 100, one
        // of 200 gives 225. The largest result applies to all the buttons.
        widest = std::max(widest, std::max(100, button->getTitleWidth() + 25));
    }
    // Makes sure that the long name really decides the width; if all the names fitted in 100, the
    // check below would prove little.
    EXPECT_GT(widest, 100) << "the long name is wider than a plain button";
    for (int32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(widest, buttonOf(strip, i)->getWidth());
        if (i > 0) {
            EXPECT_GT(buttonOf(strip, i)->getFrame().top, buttonOf(strip, i - 1)->getFrame().top);
        }
    }

    // The background frame lies under the column, the window's client area is the column.
    UFrame* background = cmCast<UFrame>(strip->getChild(0));
    ASSERT_NE(nullptr, background);
    // The background has the size of the column but starts at the window's origin, wherever the
    // column itself lies.
    URect expected = column->getFrame();
    expected.moveTo(UPoint(0, 0));
    EXPECT_EQ(expected, background->getFrame());
    EXPECT_GE(column->getWidth(), widest);
    EXPECT_EQ(UPoint(column->getWidth(), column->getHeight()), clientSizeOf(strip));

    RECT outer;
    GetWindowRect(strip->getWindowHandle(), &outer);
    const URect screen = UDesktop::getScreenRect();
    // The window's left edge is the screen's right edge minus the column width, so on a screen
    // ending at 1920 a column of 230 starts at 1690. Its top is 100 below the screen's top.
    EXPECT_EQ(UPoint(screen.right - column->getWidth(), screen.top + 100), UPoint(outer.left, outer.top));
}

TEST_F(PanelStripTest, WithoutPanelsTheStripIsAnEmptyFrameAtTheRightEdge)
{
    studio->showPanels();
    PPanelStrip* strip = studio->getPanelStrip();
    ASSERT_NE(nullptr, strip);
    URowColumn* column = columnOf(strip);
    ASSERT_NE(nullptr, column);
    EXPECT_EQ(0, column->countChildren());
    EXPECT_TRUE(cmCast<UFrame>(strip->getChild(0)));
    // Even without buttons the column keeps some width, so the strip does not shrink to nothing
    // and can still be placed at the edge.
    EXPECT_GT(column->getWidth(), 0);
    EXPECT_EQ(UPoint(column->getWidth(), column->getHeight()), clientSizeOf(strip));
    RECT outer;
    GetWindowRect(strip->getWindowHandle(), &outer);
    EXPECT_EQ(UDesktop::getScreenRect().right - column->getWidth(), outer.left);
}

TEST_F(PanelStripTest, PressingAButtonOpensItsPanel)
{
    std::vector<Recipe> recipes = {{"First"}, {"Second"}, {"Third"}};
    addPanels(recipes);
    studio->showPanels();
    PPanelStrip* strip = studio->getPanelStrip();
    ASSERT_NE(nullptr, strip);
    UTextButton* second = buttonOf(strip, 1);
    ASSERT_NE(nullptr, second);
    ASSERT_NE(nullptr, second->getControlHandle());
    // BM_CLICK acts like a mouse click on the button, and SendMessage returns after it has been
    // handled, so the results can be checked at once.
    SendMessageA(second->getControlHandle(), BM_CLICK, 0, 0);
    // Showing the strip makes no panels; a panel is made when its button is pressed.
    EXPECT_EQ(0, recipes[0].made);
    EXPECT_EQ(1, recipes[1].made);
    EXPECT_EQ(0, recipes[2].made);
    ASSERT_EQ(1u, opened.ids.size());
    EXPECT_EQ("Second", opened.ids[0]);
    ASSERT_NE(nullptr, opened.windows[0]);
    EXPECT_TRUE(opened.windows[0]->isVisible());
    EXPECT_STREQ("Second", opened.windows[0]->getTitle().text());
}

TEST_F(PanelStripTest, OnlyValuesTaggedFromOneThousandAskForAPanel)
{
    std::vector<Recipe> recipes = {{"First"}, {"Second"}, {"Third"}};
    addPanels(recipes);
    studio->showPanels();
    PPanelStrip* strip = studio->getPanelStrip();
    ASSERT_NE(nullptr, strip);
    struct Case
    {
        int32 tag;
        int32 code;
        int32 panel; // -1: none opens
    };
    // With three panels, the tags 1000 to 1002 are valid. The rows try a tag just below that
    // range, one just above it and zero, and a change code other than 1.
    const Case cases[] = {
        {999, 1, -1},  // below the first button's tag
        {0, 1, -1},
        {1002, 1, 2},  // the third panel
        {1000, 7, 0},  // the change code does not matter
        {1003, 1, -1}, // no such panel
    };
    // A running total, because the recorded openings are not cleared between rows: a row that
    // opens nothing must leave it unchanged.
    size_t openings = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        UValue value;
        value.setTag(c.tag);
        // Called directly with a bare value, without a button or a click, so that tags no button
        // has can be tried.
        strip->update(&value, c.code);
        if (c.panel >= 0) {
            ++openings;
            ASSERT_EQ(openings, opened.ids.size());
            EXPECT_EQ(recipes[size_t(c.panel)].title, opened.ids.back());
        }
        EXPECT_EQ(openings, opened.ids.size());
    }
    // Something that is no value is not looked at.
    CmObject other;
    // 1002 would be a valid panel tag, but here it is the change code and the sender is no UValue.
    // It must not be taken for a tag.
    strip->update(&other, 1002);
    EXPECT_EQ(openings, opened.ids.size());
    EXPECT_EQ(1, recipes[2].made);
    EXPECT_EQ(1, recipes[0].made);
    EXPECT_EQ(0, recipes[1].made);
}

TEST_F(PanelStripTest, TheStudioMakesTheStripOnceAndShowsItAgain)
{
    std::vector<Recipe> recipes = {{"Mixer"}};
    addPanels(recipes);
    // The strip is made on the first request to show the panels, not together with the studio.
    EXPECT_EQ(nullptr, studio->getPanelStrip());
    studio->showPanels();
    PPanelStrip* strip = studio->getPanelStrip();
    ASSERT_NE(nullptr, strip);
    EXPECT_EQ(1, countStrips());

    // Another window comes to the front; showing the panels activates the same strip.
    UWindow* other = new UDocWindow(URect(20, 20, 220, 120), UWindow::kCaption, "Other");
    other->show();
    other->activateWindow();
    // The strip must have lost the activation first; otherwise finding it active afterwards would
    // prove nothing.
    EXPECT_FALSE(strip->isActive());
    studio->showPanels();
    EXPECT_EQ(strip, studio->getPanelStrip());
    EXPECT_TRUE(strip->isActive());
    EXPECT_EQ(1, countStrips());
    other->close();
    other->release();

    // The "Show Panels" command of the "Devices" menu does the same.
    GAction action("Devices", "Show Panels");
    FMessage interpret("Interpret");
    interpret.setObject("Action", &action, false);
    // The command reaches the studio as an "Interpret" message that carries the action; 1 means
    // that it was handled. The strip must be the same object as before, not a new one.
    EXPECT_EQ(1, studio->handleMessage(interpret));
    EXPECT_EQ(strip, studio->getPanelStrip());
    EXPECT_EQ(1, countStrips());
}

TEST_F(PanelStripTest, AClosedStripIsForgottenAndMadeAgain)
{
    std::vector<Recipe> recipes = {{"Mixer"}};
    addPanels(recipes);
    studio->showPanels();
    PPanelStrip* strip = studio->getPanelStrip();
    ASSERT_NE(nullptr, strip);
    // The handle is taken before the close, because the strip must not be used through its pointer
    // afterwards.
    HWND handle = strip->getWindowHandle();
    // The person closes it.
    SendMessageA(handle, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(handle));
    // The studio has to clear its pointer when the strip closes, or the next showPanels would work
    // on a window that has gone.
    EXPECT_EQ(nullptr, studio->getPanelStrip());
    EXPECT_EQ(0, countStrips());

    studio->showPanels();
    ASSERT_NE(nullptr, studio->getPanelStrip());
    EXPECT_EQ(1, countStrips());
    // The panels belong to the studio, not to the strip, so the new strip lists them without their
    // being added again.
    ASSERT_NE(nullptr, buttonOf(studio->getPanelStrip(), 0));
    EXPECT_STREQ("Mixer", buttonOf(studio->getPanelStrip(), 0)->getTitle().text());
}

TEST_F(PanelStripTest, TheStripGoesWhenTheStudioClosesOrGoes)
{
    struct Case
    {
        const char* how;
        bool release; // else the open studio closes
    };
    const Case cases[] = {{"closing", false}, {"release", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // A row that follows a release needs a new studio, and the listener has to be added to it
        // again. After a close the same studio is opened once more.
        if (!studio) {
            studio = new PStudio();
            studio->addPanelListener(&opened);
        }
        ASSERT_TRUE(studio->open());
        studio->showPanels();
        ASSERT_NE(nullptr, studio->getPanelStrip());
        // Taken while the strip exists; after a release neither the studio nor the strip can be
        // asked for it.
        HWND handle = studio->getPanelStrip()->getWindowHandle();
        ASSERT_TRUE(IsWindow(handle));
        if (c.release) {
            studio->release();
            // Keeps TearDown from releasing the studio a second time.
            studio = nullptr;
        } else {
            EXPECT_TRUE(studio->close());
            // Can be checked for a closed studio, which still exists; after a release, the window
            // handle and the count below have to do.
            EXPECT_EQ(nullptr, studio->getPanelStrip());
        }
        EXPECT_FALSE(IsWindow(handle));
        EXPECT_EQ(0, countStrips());
    }
}

} // namespace panel_strip_test
