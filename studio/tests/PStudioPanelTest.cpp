// The studio's device panels in real (hidden-frame) windows: the three window kinds, the listeners'
// notice, toggling between opening, activating and closing, and the menu tags that toggle them.
#include "app/commands/GAction.h"
#include "app/commands/GCommandManager.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "persistence/settings/FDefaultPool.h"
#include "studio/devices/PStudio.h"
#include "studio/devices/PStudioPanelEntry.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/windows/UPanel.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// A document window that refuses to close unless the program quits.
class StubbornWindow : public UDocWindow
{
    CM_CLASS_UNREGISTERED (StubbornWindow, UDocWindow)
public:
    StubbornWindow() : UDocWindow(URect(20, 20, 220, 120), UWindow::kCaption, "Stubborn") {}
    // Toggling asks this before closing, so the window survives a toggle until the controller is
    // quitting.
    bool canClose() override { return false; }
};

// What a panel's creation function makes, and how often it was asked.
struct PanelRecipe
{
    // Kept as the first member because the tests write PanelRecipe{kind} and leave `made` at 0.
    enum Kind { kPlainView, kBaseView, kPanelWindow, kStubbornWindow, kNothing } kind;
    int32 made = 0;
};

// The base view's settings group; no stored window kind, so it opens as a document window.
const char* const kEditorSettings = "StudioPanelTest Editor";

// The creation function handed to addDevicePanel together with the address of a recipe. The entry
// passes that address back on every request, so a recipe must stay in place for as long as its
// panel can be toggled.
UView* makePanel(void* argument)
{
    PanelRecipe* recipe = static_cast<PanelRecipe*>(argument);
    // Counted before the kind is looked at, so a recipe that yields no view still shows that it
    // was asked.
    ++recipe->made;
    switch (recipe->kind) {
    case PanelRecipe::kPlainView:
        return new UView(URect(0, 0, 120, 80), "Mixer");
    case PanelRecipe::kBaseView: {
        UBaseView* view = new UBaseView(URect(0, 0, 200, 100), UWindow::kSystemMenu | UWindow::kSizable, "Editor");
        // Ties the view to the settings group that SetUp and TearDown empty, so that no stored
        // window kind decides how it opens.
        view->setSettingsName(kEditorSettings);
        return view;
    }
    case PanelRecipe::kPanelWindow:
        // The frame from (10, 10) to (110, 60) gives the 100 by 50 client size that the window
        // test expects.
        return new UPanel(URect(10, 10, 110, 60), UWindow::kCaption, "Palette");
    case PanelRecipe::kStubbornWindow:
        return new StubbornWindow();
    case PanelRecipe::kNothing:
        break;
    }
    return nullptr;
}

// Records the panel notices it hears.
class PanelListener : public CmObject
{
    CM_CLASS_UNREGISTERED (PanelListener, CmObject)
public:
    int32 handleMessage(FMessage& message) override
    {
        // Other messages are answered with 0 and leave no trace, so the lists hold panel notices
        // only.
        if (!message.isNamed("Device Panel OpenClose"))
            return 0;
        const char* id = message.getString("ID");
        // A missing ID is kept as an empty text, so that both lists grow by one for each notice
        // and index i means the same notice in both.
        ids.push_back(id ? id : "");
        // Stored as a bare pointer without a reference of its own; a test that goes on using the
        // window passes it to keep().
        windows.push_back(message.getObject("Window"));
        return 1;
    }
    std::vector<std::string> ids;
    std::vector<CmObject*> windows;
};

// Each test gets a fresh studio with a listener attached. Windows the studio opens must go through
// keep(), directly or by way of the listener's list, or TearDown cannot close them before the
// controller goes.
class StudioPanelTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        // A window kind stored under this group by an earlier run would change how the base view
        // opens, so the group is emptied before the test and again after it.
        FDefaultPool::instance()->removeDefaults(kEditorSettings, 0);
        studio = new PStudio();
        studio->addPanelListener(&listener);
    }
    void TearDown() override
    {
        // The order matters: the studio goes first, while the listener it knows is still alive,
        // then the windows, and the controller last.
        studio->release();
        for (const Kept& kept : made) {
            // Many tests close windows by toggling, and those are no longer attached; only the
            // ones still open are closed here.
            if (kept.window->isAttached())
                kept.window->close();
            // A caller-owned window carries two references at this point, the one handed over by
            // the studio and the one keep() added. A base view's window carries only the second as
            // far as the test is concerned.
            if (kept.callerOwned)
                kept.window->release();
            kept.window->release(); // the test's own
        }
        ControllerFixture::TearDown();
        FDefaultPool::instance()->removeDefaults(kEditorSettings, 0);
    }
    // Keeps a window the studio made so that the test closes and releases it (the controller must not
    // be torn down under open windows).
    // A base view's window belongs to the view, which gives it back when the window closes; the other
    // windows the studio makes are the caller's.
    UWindow* keep(UWindow* window)
    {
        // Null passes straight through, so a call can wrap the toggle's answer and leave the check
        // to the ASSERT after it.
        if (!window)
            return window;
        // A window that is already recorded is not recorded again: a second entry would release
        // the caller's single reference twice.
        for (const Kept& kept : made)
            if (kept.window == window)
                return window;
        // Recognised by its content: exactly one child, and that child a UBaseView. A document
        // window around a plain view also has one child, but of another type, and counts as the
        // caller's.
        const bool baseView = window->countChildren() == 1 && cmCast<UBaseView>(window->getChild(0));
        // The test's own reference keeps the object usable after closing, which lets tests ask a
        // closed window for its handle.
        window->incRef();
        made.push_back(Kept{window, !baseView});
        return window;
    }
    struct Kept
    {
        UWindow* window;
        bool callerOwned;
    };

    PStudio* studio = nullptr;
    PanelListener listener;
    std::vector<Kept> made;
};

TEST_F(StudioPanelTest, EachKindOfViewGetsItsWindowAndTheListenersHearOfIt)
{
    struct Case
    {
        PanelRecipe::Kind kind;
        const char* name;
        const char* windowClass;
        const char* title;
        UPoint clientSize;
    };
    const Case cases[] = {
        {PanelRecipe::kPlainView, "Mixer Panel", "UDocWindow", "Mixer", UPoint(120, 80)},
        {PanelRecipe::kBaseView, "Editor Panel", "UDocWindow", "Editor", UPoint(200, 100)},
        {PanelRecipe::kPanelWindow, "Palette Panel", "UPanel", "Palette", UPoint(100, 50)},
    };
    std::vector<PanelRecipe> recipes;
    for (const Case& c : cases)
        recipes.push_back(PanelRecipe{c.kind});
    // Addresses of elements are handed out only after the vector is complete. Adding a recipe
    // later could move the others and leave the entries with dangling arguments.
    for (size_t i = 0; i < recipes.size(); ++i)
        ASSERT_TRUE(studio->addDevicePanel(cases[i].name, &makePanel, &recipes[i]));
    for (size_t i = 0; i < recipes.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        UWindow* window = keep(studio->toggleDevicePanelByName(c.name));
        ASSERT_NE(nullptr, window);
        EXPECT_EQ(1, recipes[i].made);
        EXPECT_TRUE(window->isTypeOf(c.windowClass));
        EXPECT_STREQ(c.title, window->getTitle().text());
        EXPECT_TRUE(window->isVisible());
        ASSERT_NE(nullptr, window->getWindowHandle());
        RECT client;
        GetClientRect(window->getWindowHandle(), &client);
        // The client rectangle starts at (0, 0), so its right and bottom edges are its width and
        // height.
        EXPECT_EQ(c.clientSize, UPoint(client.right, client.bottom));
        // A panel window is itself the view that was made, so there is no inner child to measure;
        // for the other kinds the child must fill the client area.
        if (c.kind != PanelRecipe::kPanelWindow) {
            ASSERT_EQ(1, window->countChildren());
            EXPECT_EQ(URect(0, 0, c.clientSize.h, c.clientSize.v), window->getChild(0)->getFrame());
        }
        ASSERT_EQ(i + 1, listener.ids.size());
        EXPECT_EQ(c.name, listener.ids.back());
        EXPECT_EQ(static_cast<CmObject*>(window), listener.windows.back());
    }
    // The plain view's window: the studio's own style and place.
    UWindow* plain = cmCast<UWindow>(listener.windows[0]);
    EXPECT_EQ(0xFFu, plain->getStyle());
    POINT origin = {0, 0};
    // Turns the client area's corner into screen coordinates, so the (100, 100) below is the place
    // of the content and not of the window's frame.
    ClientToScreen(plain->getWindowHandle(), &origin);
    EXPECT_EQ(UPoint(100, 100), UPoint(origin.x, origin.y));
}

TEST_F(StudioPanelTest, TogglingActivatesAnInactiveWindowClosesAnActiveOneAndOpensAClosedOneAgain)
{
    PanelRecipe mixer{PanelRecipe::kPlainView};
    PanelRecipe editor{PanelRecipe::kBaseView};
    studio->addDevicePanel("Mixer Panel", &makePanel, &mixer);
    studio->addDevicePanel("Editor Panel", &makePanel, &editor);
    UWindow* first = keep(studio->toggleDevicePanel(0));
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(first->isActive()) << "a shown panel window is active";
    // Opening the editor takes the activation away from the mixer, which sets up the first of the
    // three toggles below.
    UWindow* second = keep(studio->toggleDevicePanel(1));
    ASSERT_NE(nullptr, second);
    EXPECT_FALSE(first->isActive());

    // Inactive: activated, the same window answered, nothing made.
    EXPECT_EQ(first, studio->toggleDevicePanel(0));
    EXPECT_TRUE(first->isActive());
    EXPECT_EQ(1, mixer.made);
    // Active: closed.
    EXPECT_EQ(nullptr, studio->toggleDevicePanel(0));
    EXPECT_EQ(nullptr, first->getWindowHandle());
    // Closed: made and opened again.
    UWindow* again = keep(studio->toggleDevicePanel(0));
    ASSERT_NE(nullptr, again);
    // The test still holds the closed window, so its address cannot have been reused, and a
    // different pointer really means a new window.
    EXPECT_NE(first, again);
    EXPECT_EQ(2, mixer.made);
    EXPECT_TRUE(again->isVisible());
    // The three are mixer, editor and mixer again; the toggle that only activated adds none.
    EXPECT_EQ(3u, listener.ids.size()) << "every opening is announced, activation is not";
}

TEST_F(StudioPanelTest, APanelWindowClosesAtOnceAndARefusingWindowOnlyWhenTheProgramQuits)
{
    PanelRecipe palette{PanelRecipe::kPanelWindow};
    PanelRecipe stubborn{PanelRecipe::kStubbornWindow};
    PanelRecipe mixer{PanelRecipe::kPlainView};
    studio->addDevicePanel("Palette Panel", &makePanel, &palette);
    studio->addDevicePanel("Stubborn Panel", &makePanel, &stubborn);
    studio->addDevicePanel("Mixer Panel", &makePanel, &mixer);

    UWindow* panel = keep(studio->toggleDevicePanel(0));
    ASSERT_NE(nullptr, panel);
    keep(studio->toggleDevicePanel(2)); // another window becomes the active one
    EXPECT_FALSE(panel->isActive());
    EXPECT_EQ(nullptr, studio->toggleDevicePanel(0)) << "a panel is closed even when inactive";
    EXPECT_EQ(nullptr, panel->getWindowHandle());

    UWindow* refusing = keep(studio->toggleDevicePanel(1));
    ASSERT_NE(nullptr, refusing);
    ASSERT_TRUE(refusing->isActive());
    // The toggle answers null even though the window stays open, so null alone does not prove a
    // close; the window handle checked next does.
    EXPECT_EQ(nullptr, studio->toggleDevicePanel(1));
    EXPECT_NE(nullptr, refusing->getWindowHandle()) << "the window refused";
    controller()->quit();
    EXPECT_EQ(nullptr, studio->toggleDevicePanel(1));
    EXPECT_EQ(nullptr, refusing->getWindowHandle()) << "quitting overrides the refusal";
    // Neither the refused nor the successful close asked the creation function for another window.
    EXPECT_EQ(1, stubborn.made);
}

TEST_F(StudioPanelTest, MenuTagsNamesAndCountsReachTheEntries)
{
    PanelRecipe nothing{PanelRecipe::kNothing};
    PanelRecipe mixer{PanelRecipe::kPlainView};
    // The three refused registrations leave no entry behind, which is why the count below is 2 and
    // the mixer has index 1.
    EXPECT_FALSE(studio->addDevicePanel("", &makePanel, &mixer));
    EXPECT_FALSE(studio->addDevicePanel(nullptr, &makePanel, &mixer));
    EXPECT_FALSE(studio->addDevicePanel("No Function", nullptr, &mixer));
    ASSERT_TRUE(studio->addDevicePanel("Empty Panel", &makePanel, &nothing));
    ASSERT_TRUE(studio->addDevicePanel("Mixer Panel", &makePanel, &mixer));
    EXPECT_EQ(2, studio->countDevicePanels());
    CmCString name;
    EXPECT_TRUE(studio->getDevicePanelName(1, name));
    EXPECT_STREQ("Mixer Panel", name.text());
    EXPECT_FALSE(studio->getDevicePanelName(2, name));
    EXPECT_FALSE(studio->getDevicePanelName(-1, name));

    EXPECT_EQ(nullptr, studio->toggleDevicePanelByName("Unknown Panel"));
    EXPECT_EQ(nullptr, studio->toggleDevicePanelByName("mixer panel")) << "names compare exactly";
    EXPECT_EQ(nullptr, studio->toggleDevicePanel(2));
    EXPECT_EQ(nullptr, studio->toggleDevicePanel(0)) << "no view, no window";
    // The function was asked once and gave no view; the attempt is not announced to the listeners
    // either.
    EXPECT_EQ(1, nothing.made);
    EXPECT_TRUE(listener.ids.empty());

    struct Case
    {
        int64 tag;
        int32 answer;
        // A running total, not a count per row, so the rows depend on their order: the first opens
        // the mixer and the rest must leave it at 1.
        int32 mixerMade;
    };
    // The entry's index is added to 0x12000: 0x12001 toggles entry 1, the mixer. 0x12005 is still
    // answered with 1 although only entries 0 and 1 exist, since the tag belongs to this menu.
    // 0x2001 ends in the same digits as the first tag but is not taken, so the higher digit counts
    // too.
    const Case cases[] = {
        {0x12001, 1, 1},  // opens the mixer
        {0x13001, 0, 1},  // another menu
        {0x12005, 1, 1},  // no such entry
        {0x2001, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        FMessage select("MenuSelect");
        select.setInt("Tag", c.tag);
        EXPECT_EQ(c.answer, studio->handleMessage(select));
        EXPECT_EQ(c.mixerMade, mixer.made);
    }
    ASSERT_EQ(1u, listener.windows.size());
    // The message answers only a number, so the opened window has to be fetched from the
    // listener's list.
    keep(cmCast<UWindow>(listener.windows[0]));

    // A listener that left hears nothing; removing the devices empties the entries.
    studio->removePanelListener(&listener);
    EXPECT_EQ(nullptr, studio->toggleDevicePanel(1)) << "the active mixer closes";
    keep(studio->toggleDevicePanel(1));
    // The mixer was opened once more just above, yet the list stays at the single notice from the
    // menu tag.
    EXPECT_EQ(1u, listener.ids.size());
    EXPECT_TRUE(studio->removeAllDevices());
    EXPECT_EQ(0, studio->countDevicePanels());
}

TEST(StudioPanelEntry, AViewThatGoesIsForgotten)
{
    PanelRecipe recipe{PanelRecipe::kPlainView};
    PStudioPanelEntry* entry = new PStudioPanelEntry("Mixer Panel", &makePanel, &recipe);
    EXPECT_EQ(nullptr, entry->getView());
    UView* view = entry->createView();
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(view, entry->getView());
    // This single release ends the view, so the entry holds no reference of its own and has to
    // drop its pointer when the view goes.
    view->release();
    EXPECT_EQ(nullptr, entry->getView());
    entry->release();
}

} // namespace

TEST_F(StudioPanelTest, DevicesCommandsTogglePanelsByName)
{
    PanelRecipe mixer{PanelRecipe::kPlainView};
    ASSERT_TRUE(studio->addDevicePanel("Mixer Panel", &makePanel, &mixer));
    struct Case
    {
        const char* message;
        const char* category;
        const char* name;
        int32 answer;
        int32 mixerMade;
    };
    // An answer of 1 says that the command was taken, not that a panel opened: "Unknown Panel"
    // gets 1 while the mixer's total stays 0. The total runs on from row to row, so the row that
    // opens the mixer comes last.
    const Case cases[] = {
        {"Interpret", "Edit", "Mixer Panel", 0, 0},       // another category
        {"Interpret", "Devices", "Setup", 0, 0},          // not the studio's
        {"Interpret", "Devices", "Show Panels", 1, 0},    // shows the panel strip
        {"CanInterpret", "Devices", "Mixer Panel", 0, 0}, // the studio does not answer availability
        {"Interpret", "Devices", "Unknown Panel", 1, 0},  // taken, no such panel
        {"Interpret", "Devices", "Mixer Panel", 1, 1},    // opens the mixer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message) + " " + c.category + "/" + c.name);
        GAction action(c.category, c.name);
        FMessage message(c.message);
        message.setObject("Action", &action, false);
        EXPECT_EQ(c.answer, studio->handleMessage(message));
        EXPECT_EQ(c.mixerMade, mixer.made);
    }
    FMessage noAction("Interpret");
    // Without an action in the message there is no category to compare, so it is left to others.
    EXPECT_EQ(0, studio->handleMessage(noAction));
    EXPECT_NE(nullptr, studio->getPanelStrip()) << "\"Show Panels\" made the strip";
    ASSERT_EQ(1u, listener.windows.size());
    keep(cmCast<UWindow>(listener.windows[0]));
}

TEST_F(StudioPanelTest, AnOpenStudioTakesItsCommandsFromTheDispatchChain)
{
    PanelRecipe mixer{PanelRecipe::kPlainView};
    ASSERT_TRUE(studio->addDevicePanel("Mixer Panel", &makePanel, &mixer));
    GCommandManager* commands = GCommandManager::getInstance();
    GAction action("Devices", "Mixer Panel");
    EXPECT_EQ(0, action.interpret()); // a closed studio is no handler
    EXPECT_TRUE(studio->open());
    EXPECT_TRUE(commands->hasHandler(studio));
    // Here the command reaches the studio through the command manager rather than by a direct
    // handleMessage, which works only between open() and close().
    EXPECT_EQ(1, action.interpret());
    EXPECT_EQ(1, mixer.made);
    ASSERT_EQ(1u, listener.windows.size());
    keep(cmCast<UWindow>(listener.windows[0]));
    EXPECT_TRUE(studio->close());
    EXPECT_FALSE(commands->hasHandler(studio));
    // A studio that goes while open leaves no handler behind.
    PStudio* other = new PStudio();
    EXPECT_TRUE(other->open());
    EXPECT_TRUE(commands->hasHandler(other));
    // This is the only reference, so the studio is destroyed while still open and has to take
    // itself off the command manager's list.
    other->release();
    EXPECT_FALSE(commands->hasHandler(other));
}
