// The editor's tools as a person meets them: the tool group of a skin's "toolGroup" view (one button per
// tool, a hidden one without a place), the tool box that "Popup Tools" or a right click opens (the right
// click lets a view below that takes the context menu have it), the tool commands of a context menu and
// the preference that switches the right click.
#include "app/UContextMenu.h"
#include "app/commands/GAction.h"
#include "app/commands/GCommand.h"
#include "app/menus/UMenuItem.h"
#include "app/menus/UNativeMenu.h"
#include "app/preferences/GPrefBoolValue.h"
#include "app/preferences/GPreferenceManager.h"
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "edit/controllers/GEditController.h"
#include "edit/controllers/GEditUnitController.h"
#include "edit/tools/GEditTools.h"
#include "edit/tools/GSelectTool.h"
#include "edit/tools/GToolButton.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "platform/startup/FInitializer.h"
#include "platform/tests/FInitializerLookup.h"
#include "ui/controls/buttons/URadioGroup.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/USkinClasses.h"
#include "ui/skin/tests/UISkinTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A skin with the tool button bitmaps (four stacked states each) and a tool bar template.
class ToolSkin
{
public:
    ToolSkin()
    {
        files = CmRef<UIMemoryFileSystem>::adopt(new UIMemoryFileSystem());
        // Four states above one another make 96 high a button of 24 by 24, and 128 below a button
        // of 32 by 32. The files are kept under names with a backslash, while the skin text writes
        // the paths with a slash.
        files->files["img\\tool.bmp"] = bmpFile(24, 96);
        files->files["img\\option.bmp"] = bmpFile(32, 128);
        // 161 is no multiple of four, so the test of the tool box takes the button size from
        // getButtonSize() instead of writing it down.
        files->files["img\\box.bmp"] = bmpFile(41, 161);
        const std::string text = "<skin><resources>"
                                 "<bitmap name=\"bmToolButton\" path=\"img/tool.bmp\"/>"
                                 "<bitmap name=\"bmOptionToolButton\" path=\"img/option.bmp\"/>"
                                 "<bitmap name=\"bmOnOffButtonToolBox\" path=\"img/box.bmp\"/>"
                                 "</resources><templates><template name=\"bar\" size=\"0,0,300,40\">"
                                 "<view name=\"toolGroup\" size=\"5,3,0,0\"/></template></templates></skin>";
        // The reader is given a pointer into text, which therefore has to stay in place until the
        // parse below is done.
        UIDescriptionReader reader(text.c_str(), int32(text.size()));
        EXPECT_TRUE(reader.parse(nullptr));
        skin = CmRef<UIDescription>::adopt(reader.take(true));
        // Set before the skin is installed, so that its bitmaps can be found as soon as a view
        // asks for one.
        skin->setFileSystem(files.get(), nullptr);
        UIWizard* wizard = UIWizard::getInstance();
        // The wizard only lends its current skin, so a counted reference is taken here, before the
        // next line replaces it. Adopting the pointer would give back a reference this class was
        // never handed.
        previous = CmRef<UIDescription>(wizard->peekDescription());
        wizard->setDescription(skin.get());
    }
    // Puts back the earlier skin, or none if there was none. The members are destroyed after this
    // body, so the test skin is still alive while it is being replaced.
    ~ToolSkin() { UIWizard::getInstance()->setDescription(previous.get()); }

    CmRef<UIMemoryFileSystem> files;
    CmRef<UIDescription> skin;
    CmRef<UIDescription> previous;
};

// A unit with a select tool, a draw tool with two options, a hidden curve tool and a size tool.
struct FourTools
{
    // The list indices are 0 select, 1 draw, 2 the hidden curve tool and 3 size. The gap at 2 is
    // what the tests rely on to tell a tool's index from its place among the shown buttons.
    FourTools()
    {
        unit = new GEditUnitController();
        unit->addTool(new GSelectTool());
        draw = new GDrawTool();
        // The icon belongs to the option and not to the tool, and "Coarse" has none. Members are
        // initialized before this body runs, so the icon already exists here.
        draw->addOption("Fine", 1, fineIcon, nullptr);
        draw->addOption("Coarse", 2, nullptr, nullptr);
        unit->addTool(draw);
        GLineTool* curve = new GLineTool();
        curve->setFlags(curve->getFlags() | GTool::kHidden);
        unit->addTool(curve);
        unit->addTool(new GSizeTool());
        controller->addUnitController(unit);
    }
    int32 index() const { return controller->getToolIndex()->getValue(); }

    CmRef<UBitmap> fineIcon = CmRef<UBitmap>::adopt(new UBitmap(UPoint(8, 8)));
    CmRef<GEditController> controller = CmRef<GEditController>::adopt(new GEditController());
    GEditUnitController* unit;
    GDrawTool* draw;
};

// Counts the menus that pop up and chooses nothing.
class CountMenus
{
public:
    CountMenus()
    {
        // The responder takes the place of the real menu tracking, which would wait for a person.
        // The 0 it returns means that no entry was chosen. It captures this, so the object must
        // stay where it is until the destructor has put the previous responder back.
        previous = UNativeMenu::setTrackResponder([this](HMENU, const UPoint&) {
            ++opened;
            return 0;
        });
    }
    ~CountMenus() { UNativeMenu::setTrackResponder(previous); }
    int opened = 0;

private:
    UNativeMenu::TrackResponder previous;
};

// A view that takes the context menu with one entry of its own.
class MenuTakingView : public UView
{
    CM_CLASS_UNREGISTERED(MenuTakingView, UView)
public:
    explicit MenuTakingView(const URect& frame) : UView(frame) {}
    // Answers 1 for the context menu even if the message carries no menu. The added entry gives
    // the menu something to show, so that it really pops up and can be counted. Other messages
    // take the base class's way.
    int32 handleMessage(FMessage& message) override
    {
        if (!message.isNamed("ContextMenu"))
            return UView::handleMessage(message);
        if (UContextMenu* menu = cmCast<UContextMenu>(message.getObject("ContextMenu")))
            menu->addItem("Own Entry", 1, nullptr);
        return 1;
    }
};

// Closes the open tool boxes; true when there was one.
bool closeToolBoxes()
{
    // Without a controller or a desktop there can be no box, and the answer is false. Tests use
    // the answer as the question whether a box was open; asking also closes it, so the next check
    // starts with none.
    UDesktop* desktop = UController::getInstance() ? UController::getInstance()->getDesktop() : nullptr;
    return desktop && desktop->closeWindowsOfType("GToolPopup");
}

// The category is fixed to "Tool"; the answer is the controller's own, with 1 for done or
// possible.
int32 toolCommand(GEditController* controller, const char* message, const char* name)
{
    FMessage m(message);
    m.setObject("Action", new GAction("Tool", name), true);
    return controller->handleMessage(m);
}

} // namespace

TEST(GEditController, TheToolGroupHasAButtonPerToolInListOrderAndAHiddenToolTakesNoPlace)
{
    uctest::TestApplication app(UController::kHiddenFrame);
    {
        // The inner scope removes the skin again, so that the second part below runs without it
        // while the application goes on.
        ToolSkin skin;
        FourTools f;
        // The rectangle is empty and gives the place only, 10 across and 20 down; the size comes
        // from the buttons.
        auto group = CmRef<URadioGroup>::adopt(f.controller->createToolGroup(URect(10, 20, 10, 20)));
        ASSERT_TRUE(group);
        // The hidden tool has a button and a member too, so a member's number equals its tool's
        // index.
        ASSERT_EQ(4, group->countChildren());
        ASSERT_EQ(4, group->countMembers());
        // A button's left edge is its own width times the number of shown buttons before it: 1 *
        // 32 = 32 for the draw tool and 2 * 24 = 48 for the size tool, since the hidden one does
        // not count.
        struct Expected
        {
            const char* toolClass;
            URect frame;
        } expected[] = {
            {"GSelectTool", URect(0, 0, 24, 24)}, // no options: "bmToolButton", a quarter of its height
            {"GDrawTool", URect(32, 0, 64, 32)},  // options: "bmOptionToolButton", second slot
            {"GLineTool", URect(48, 0, 48, 0)},   // hidden: no size, the third slot stays free
            {"GSizeTool", URect(48, 0, 72, 24)},
        };
        for (int32 i = 0; i < 4; ++i) {
            SCOPED_TRACE(expected[i].toolClass);
            GToolButton* button = cmCast<GToolButton>(group->getChild(i));
            ASSERT_NE(nullptr, button);
            EXPECT_STREQ(expected[i].toolClass, button->getTool()->getClassName());
            EXPECT_EQ(expected[i].frame, button->getFrame());
        }
        // The buttons reach 72 to the right and 32 down, which from (10, 20) gives 82 and 52.
        EXPECT_EQ(URect(10, 20, 82, 52), group->getFrame()) << "sized to its buttons";

        // The group, the value and the tools stay one: a button selects its tool, the value its button.
        group->getMember(3)->setValue(group->getMember(3)->getMax());
        // From button to tool the change is there at once. The other way needs the deferred
        // notices delivered below before the buttons follow the index.
        EXPECT_EQ(3, f.index());
        EXPECT_STREQ("GSizeTool", f.unit->getCurrentTool()->getClassName());
        f.controller->setToolIndex(1);
        FDependencies::instance()->deliverDeferred(); // as the message loop does
        // A member at its maximum is the pressed button and one at its minimum a released one, so
        // this pair shows the selection moving from the size tool to the draw tool.
        EXPECT_EQ(group->getMember(1)->getMax(), group->getMember(1)->getValue());
        EXPECT_EQ(group->getMember(3)->getMin(), group->getMember(3)->getValue());
    }
    {
        // Without a skin the buttons are 30 x 30; without tools there is no group.
        FourTools f;
        auto group = CmRef<URadioGroup>::adopt(f.controller->createToolGroup(URect(0, 0, 0, 0)));
        ASSERT_TRUE(group);
        // Two shown buttons of 30 come before it, so it starts at 60: the hidden tool is passed
        // over without a skin as well.
        EXPECT_EQ(URect(60, 0, 90, 30), group->getChild(3)->getFrame());
        auto empty = CmRef<GEditController>::adopt(new GEditController());
        // Two ways to have no tools: first a controller without any unit, then one whose unit has
        // an empty list. Both give null and not an empty group.
        EXPECT_EQ(nullptr, empty->createToolGroup(URect(0, 0, 10, 10)));
        empty->addUnitController(new GEditUnitController());
        EXPECT_EQ(nullptr, empty->createToolGroup(URect(0, 0, 10, 10)));
    }
}

TEST(GEditController, PopupToolsOpensTheToolBoxAndAnswersTheQuestion)
{
    uctest::TestApplication app(UController::kHiddenFrame);
    ToolSkin skin;
    FourTools f;
    EXPECT_EQ(1, toolCommand(f.controller.get(), "CanInterpret", "Popup Tools"));
    // False here proves that the question opened no box; the true after the command then belongs
    // to that command alone.
    EXPECT_FALSE(closeToolBoxes()) << "asking opens nothing";
    EXPECT_EQ(1, toolCommand(f.controller.get(), "Interpret", "Popup Tools"));
    EXPECT_TRUE(closeToolBoxes());

    // Without a skin the box cannot show itself and leaves nothing open.
    UIWizard::getInstance()->setDescription(nullptr);
    // The command still counts as handled, although no box comes up.
    EXPECT_EQ(1, toolCommand(f.controller.get(), "Interpret", "Popup Tools"));
    EXPECT_FALSE(closeToolBoxes());
    // The test's own reference is the only one left, so neither the closed box nor the one that
    // failed to show still holds the controller.
    EXPECT_EQ(1, f.controller->getRefCount());
}

TEST(GEditController, TheToolBoxButtonsSelectTheirOwnToolsPastAHiddenOne)
{
    uctest::TestApplication app(UController::kHiddenFrame);
    ToolSkin skin;
    FourTools f;
    // The box shows the three shown tools; the button after the hidden tool selects the tool after it.
    GToolPopup* popup = new GToolPopup(f.controller.get(), false);
    ASSERT_EQ(3, popup->countChildren());
    std::vector<int32> tags;
    for (int32 i = 0; i < popup->countChildren(); ++i)
        tags.push_back(static_cast<UControl*>(popup->getChild(i))->getValueObject()->getTag());
    // A tag is the tool's index in the unit's list and not the button's position: the third button
    // carries 3, because index 2 is the hidden tool.
    EXPECT_EQ((std::vector<int32>{0, 1, 3}), tags);
    // The buttons stand side by side at their own size, none over its neighbour.
    URect size;
    GToolButton::getButtonSize(skin.skin->getBitmap("bmOnOffButtonToolBox", true), size);
    for (int32 i = 0; i < popup->countChildren(); ++i)
        EXPECT_EQ(URect(i * size.getWidth(), 0, (i + 1) * size.getWidth(), size.getHeight()),
                  popup->getChild(i)->getFrame()) << i;
    // A pressed button posts "Select Tool" with its tag (ToolButtons tests the posting).
    FMessage select("Select Tool");
    // The third button's tag, 3. Had the box numbered its buttons by position, this would select
    // the hidden curve tool.
    select.setInt("Index", tags[2]);
    EXPECT_EQ(1, f.controller->handleMessage(select));
    EXPECT_EQ(3, f.index());
    EXPECT_STREQ("GSizeTool", f.unit->getCurrentTool()->getClassName());
    // An index outside the tool list (negative or past the last) is answered and changes nothing.
    for (int64 outside : {-1LL, -1000LL, 4LL, 0x100000000LL}) {
        select.setInt("Index", outside);
        EXPECT_EQ(1, f.controller->handleMessage(select)) << outside;
        EXPECT_EQ(3, f.index()) << outside;
        EXPECT_STREQ("GSizeTool", f.unit->getCurrentTool()->getClassName()) << outside;
    }
    popup->close();
}

TEST(GEditController, ASkinsToolGroupViewIsBuiltForTheEditorAndForItsUnits)
{
    uctest::TestApplication app(UController::kHiddenFrame);
    // The view kind is registered by a start-up hook that need not have run in the test program.
    // If it is missing, the hook is found by name and called by hand, just once, as the
    // registration stays for later tests.
    if (!UViewClass::isRegistered("toolGroup")) {
        FInitializer* hook = fstartup_test::findInitializer("GEditController");
        ASSERT_NE(nullptr, hook) << "the program registers the view kind at start-up";
        EXPECT_TRUE(hook->getFunction()());
    }
    ASSERT_TRUE(UViewClass::isRegistered("toolGroup"));
    ToolSkin skin;
    FourTools f;
    struct Case
    {
        const char* name;
        // Null in the third row until the lone unit exists; it is filled in below the table.
        UHandler* handler;
        bool group;
    } cases[] = {
        {"the edit controller", f.controller.get(), true},
        {"a unit of the editor", f.unit, true},
        {"a unit of no editor", nullptr, false},
    };
    // Not added to any controller, so there is no tool index its buttons could share and no group
    // is expected for it.
    auto lone = CmRef<GEditUnitController>::adopt(new GEditUnitController());
    cases[2].handler = lone.get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bar = CmRef<UView>::adopt(UIWizard::getInstance()->createView("bar", c.handler, nullptr));
        ASSERT_TRUE(bar);
        UView* child = bar->countChildren() > 0 ? bar->getChild(0) : nullptr;
        EXPECT_EQ(c.group, child && child->isTypeOf("URadioGroup"));
        if (c.group && child) {
            EXPECT_EQ(4, child->countChildren());
            // The element stands at 5, 3 with no size of its own. The buttons add 72 and 32, which
            // gives the right edge 77 and the lower edge 35.
            EXPECT_EQ(URect(5, 3, 77, 35), child->getFrame()) << "at the element's place, fitted to the buttons";
            // The group works on the controller's own index object and not on a copy, so group and
            // editor cannot disagree about the tool.
            EXPECT_EQ(f.controller->getToolIndex(), static_cast<UControl*>(child)->getValueObject());
        }
    }
}

TEST(GEditController, ARightClickOpensTheToolBoxWhenTheSettingAndTheModifiersAskForIt)
{
    uctest::TestApplication app(UController::kHiddenFrame);
    ToolSkin skin;
    // The modifiers can turn the setting around: Ctrl opens the box though the setting is off, and
    // Shift keeps it shut though it is on. If a view below takes the menu, the answer is still 1,
    // but one menu opens and no box. In the last row there are two tools, one in each unit, which
    // gives no single unit a choice.
    struct Case
    {
        const char* name;
        bool setting;
        int32 modifiers;
        bool toolChoice;
        bool viewTakesMenu;
        int32 answer;
        bool toolBox;
        int menus;
    } cases[] = {
        {"setting off, Ctrl held", false, UController::kCtrl, true, false, 1, true, 0},
        {"setting off, plain click", false, 0, true, false, 0, false, 0},
        {"setting on, plain click", true, 0, true, false, 1, true, 0},
        {"setting on, Shift held", true, UController::kShift, true, false, 0, false, 0},
        {"a view below takes the menu", true, 0, true, true, 1, false, 1},
        {"no unit with two tools", true, 0, false, false, 0, false, 0},
    };
    // The setting is static and shared by all editors, so it is kept here and put back after the
    // last case.
    const bool setting = GEditController::getPopupToolboxOnRightClick();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = CmRef<GEditController>::adopt(new GEditController());
        GEditUnitController* unit = new GEditUnitController();
        unit->addTool(new GSelectTool());
        GEditUnitController* other = new GEditUnitController();
        if (c.toolChoice)
            unit->addTool(new GDrawTool());
        else
            other->addTool(new GDrawTool());
        controller->addUnitController(unit);
        controller->addUnitController(other);
        GEditFrame* frame = new GEditFrame(URect(0, 0, 200, 150), unit);
        auto window = CmRef<UDocWindow>::adopt(new UDocWindow(URect(50, 50, 250, 200), UWindow::kSizable, "Editor"));
        window->setControllerHandler(controller.get());
        window->addView(frame);
        UView* below = frame;
        if (c.viewTakesMenu) {
            // Lies inside the unit's frame and is named as the view under the mouse, so it gets
            // its chance at the context menu before the tool box opens.
            below = new MenuTakingView(URect(10, 10, 60, 60));
            frame->addView(below);
        }
        window->show();

        // Setting and modifiers are in place before the click is handled, since the answer depends
        // on both.
        GEditController::setPopupToolboxOnRightClick(c.setting);
        UController::getInstance()->setModifiers(c.modifiers);
        // Made anew for each case, so its count starts at 0. It also keeps a real menu from
        // opening and waiting in the middle of the test.
        CountMenus menus;
        FMessage click("RightMouseClick");
        click.setObject("Window", window.get(), false);
        click.setObject("MouseView", below, false);
        EXPECT_EQ(c.answer, controller->handleMessage(click));
        EXPECT_EQ(c.toolBox, closeToolBoxes());
        EXPECT_EQ(c.menus, menus.opened);
        // Asked after the box has been closed: the mark for an open tool box must not outlast the
        // box.
        EXPECT_FALSE(GEditController::isToolboxPopupActive());

        UController::getInstance()->setModifiers(0);
        // Parts the window from the controller before the close, so that the controller, which the
        // test owns, has no say in it.
        window->setController(nullptr);
        const bool override = UWindow::setCloseOverride(true);
        window->close();
        UWindow::setCloseOverride(override);
    }
    GEditController::setPopupToolboxOnRightClick(setting);
}

TEST(GEditController, AContextMenuGetsACommandPerShownToolWithItsOptionsIcon)
{
    uctest::TestApplication app(UController::kHiddenFrame);
    FourTools f;
    UContextMenu menu;
    f.controller->addToolCommands(&menu);
    // The icon is that of the tool's current option: the draw tool starts at "Fine", which has
    // one. The select tool has no options and so no icon.
    struct Expected
    {
        const char* name;
        const char* title;
        CmObject* icon;
    } expected[] = {
        {"Select Tool", GSelectTool().getTitle(), nullptr},
        {"Draw Tool", GDrawTool().getTitle(), f.fineIcon.get()},
    };
    // The hidden curve tool is left out, and so is the size tool, which has no command name.
    ASSERT_EQ(2, menu.getItemCount());
    for (int32 i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].name);
        UMenuItem* item = menu.getItem(i);
        EXPECT_STREQ(expected[i].title, item->getTitle().text());
        EXPECT_EQ(expected[i].icon, item->getIcon());
        GCommand* command = cmCast<GCommand>(item->getTarget());
        ASSERT_NE(nullptr, command);
        EXPECT_STREQ("Tool", command->getCategory().text());
        EXPECT_STREQ(expected[i].name, command->getName().text());
        // The item's command reaches the controller's tool commands.
        EXPECT_EQ(1, toolCommand(f.controller.get(), "Interpret", command->getName().text()));
        // The loop position equals the tool index only because the two tools offered are the first
        // two in the list.
        EXPECT_EQ(i, f.index());
    }

    // One tool offers no choice: nothing is added.
    auto single = CmRef<GEditController>::adopt(new GEditController());
    GEditUnitController* unit = new GEditUnitController();
    unit->addTool(new GSelectTool());
    single->addUnitController(unit);
    UContextMenu none;
    single->addToolCommands(&none);
    EXPECT_EQ(0, none.getItemCount());
}

TEST(GEditController, TheToolboxPreferenceIsOfferedOnceRegisteredAndSetsTheRightClick)
{
    // Begins without stored settings, so that the values found further down come from the
    // registration and not from an earlier run.
    FDefaultPool::instance()->removeDefaults("GEditor", 0);
    const bool setting = GEditController::getPopupToolboxOnRightClick();
    GEditController::setPopupToolboxOnRightClick(false);
    GPreferenceManager* before = GPreferenceManager::getInstance();
    // Takes the manager away for the first call. The earlier one is kept in before and put back as
    // soon as the registration has been tried with a manager.
    GPreferenceManager::setInstance(nullptr);
    GEditController::registerToolboxPreference(); // no manager: nothing to register

    auto manager = CmRef<GPreferenceManager>::adopt(new GPreferenceManager());
    GPreferenceManager::setInstance(manager);
    const char* path[] = {"Editing", "Tools", "Popup Toolbox on right Click", nullptr};
    EXPECT_EQ(nullptr, manager->findPreference(path));
    GEditController::registerToolboxPreference();
    // The program's manager returns before the first ASSERT, which would leave the test early and
    // keep the test's manager installed. From here on the test uses its own manager directly.
    GPreferenceManager::setInstance(before);

    GPrefBoolValue* item = cmCast<GPrefBoolValue>(manager->findPreference(path));
    ASSERT_NE(nullptr, item);
    // The defaults removed at the start exist again: registering has created them and written the
    // current setting, 0.
    FDefaults* stored = FDefaultPool::instance()->getDefaults("GEditor", 0, false);
    ASSERT_NE(nullptr, stored);
    EXPECT_EQ(0, stored->getIntValue("Popup Toolbox"));

    // The change is made on a separate edit value and reaches the right click only with
    // applyValues(). Storing is a further step, saveSettings().
    UValue* edit = item->prepareEditValue();
    edit->setValue(1);
    item->applyValues();
    EXPECT_TRUE(GEditController::getPopupToolboxOnRightClick());
    item->viewClosed();
    EXPECT_TRUE(item->saveSettings());
    EXPECT_EQ(1, stored->getIntValue("Popup Toolbox"));
    // Changes the stored number behind the preference's back, so that the false that follows can
    // only come from loading it.
    stored->setInt("Popup Toolbox", 0);
    item->loadSettings();
    EXPECT_FALSE(GEditController::getPopupToolboxOnRightClick()) << "a stored setting reaches the editors";
    GEditController::setPopupToolboxOnRightClick(setting);
    FDefaultPool::instance()->removeDefaults("GEditor", 0);
}
