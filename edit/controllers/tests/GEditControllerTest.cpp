// The edit controller and its units: the active unit as units come and go, the frame with its tool bar,
// the fixed minimum size, the Edit commands through the editor's own action processor (or none), the
// units' answers (2: performed and recorded by the controller), the close request, the tool commands
// and the stored tool state, which never selects outside the tool list; the window values, the units'
// "Controller" items in the window's stored attributes (stored files are outside input), the History
// question and the cursor command names.
#include "app/commands/GAction.h"
#include "app/commands/GActionProcessor.h"
#include "app/commands/GActionProcessorBase.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "edit/controllers/GEditController.h"
#include "edit/controllers/GEditUnitController.h"
#include "edit/tools/GEditTools.h"
#include "edit/tools/GSelectTool.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FMemoryStream.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Entries have the form "name what". Tests compare a whole Log with an expected one, so a call too
// many, a missing call and a wrong order fail alike.
typedef std::vector<std::string> Log;

// A unit that answers messages as told and logs what it hears.
class ScriptedUnit : public GEditUnitController
{
    CM_CLASS_UNREGISTERED(ScriptedUnit, GEditUnitController)
public:
    // The log is borrowed and has to outlive the unit; a null log switches the notes off. The
    // answer 0 is the default, so a unit made without one leaves messages unhandled.
    ScriptedUnit(const char* name, Log* log, int32 answer = 0) : name(name), log(log), answer(answer) {}
    // Gives the same fixed answer to whatever message arrives, so what the controller returns
    // beyond that answer is the controller's own doing.
    int32 handleMessage(FMessage& message) override
    {
        note(message.getName());
        return answer;
    }
    // Notes the change first and then lets the base class keep the link; without the base call the
    // unit would not know its controller.
    void setEditController(GEditController* controller) override
    {
        note(controller ? "controller" : "no controller");
        GEditUnitController::setEditController(controller);
    }
    void updateWindowTitle(bool active) override { note(active ? "active" : "inactive"); }
    // The order is height first, then width, while UPoint holds h as the width and v as the
    // height. A width of 0 or less means the unit states no minimum, and the numbers written are
    // to be ignored.
    bool getMinimumSize(int32& height, int32& width) override
    {
        height = minimum.v;
        width = minimum.h;
        return minimum.h > 0;
    }
    // A negative height, the default, means no tool bar. A height of 0 still makes a view, which
    // lets a test see what size the frame gives a bar that brings none.
    UView* createToolbarView() override { return toolbarHeight < 0 ? nullptr : new UView(URect(0, 0, 80, toolbarHeight)); }
    UView* createView(const URect& frame) override { return new GEditFrame(frame, this); }
    bool canClose() override { return !refusesClose; }
    // Writes the title even when it is empty, but then answers false, so the caller has to go by
    // the answer and not by the text.
    bool getWindowTitle(CmCString& out) override
    {
        out = title.c_str();
        return !title.empty();
    }

    std::string name;
    Log* log;
    int32 answer;
    UPoint minimum;
    int32 toolbarHeight = -1;
    bool refusesClose = false;
    std::string title;

private:
    void note(const char* what)
    {
        if (log)
            log->push_back(name + " " + what);
    }
};

// A processor that logs what the controller asks of it.
class NotedProcessor : public GActionProcessorBase
{
    CM_CLASS_UNREGISTERED(NotedProcessor, GActionProcessorBase)
public:
    explicit NotedProcessor(Log* log) : log(log) {}
    // Notes just the action's name and takes no hold of the action, so nothing can be undone
    // through this processor; undo() and redo() are log entries only.
    void addAction(GAction* action) override { log->push_back(std::string("recorded ") + action->getName().text()); }
    void undo() override { log->push_back("undo"); }
    void redo() override { log->push_back("redo"); }
    bool isGrouping() override { return grouping; }
    Log* log;
    // Set by the test to stand for a group of actions still open, during which the controller is
    // expected to refuse an Undo.
    bool grouping = false;
};

// Wraps a fresh action in a message and returns the controller's answer unchanged: in these tests
// 1 is done or possible, 0 not handled and -1 refused. The action is handed over with the message
// and is not released here.
int32 command(GEditController* controller, const char* message, const char* category, const char* name)
{
    FMessage m(message);
    m.setObject("Action", new GAction(category, name), true);
    return controller->handleMessage(m);
}

} // namespace

TEST(GEditController, RemovingTheActiveUnitMakesTheFirstRemainingOneActive)
{
    // Declared before the controller and so destroyed after it: units that are let go during the
    // controller's teardown can still write their notes.
    Log log;
    auto controller = CmRef<GEditController>::adopt(new GEditController());
    ScriptedUnit* first = new ScriptedUnit("first", &log);
    ScriptedUnit* second = new ScriptedUnit("second", &log);
    ScriptedUnit* third = new ScriptedUnit("third", &log);
    EXPECT_TRUE(controller->addUnitController(first));
    EXPECT_TRUE(controller->addUnitController(second));
    EXPECT_TRUE(controller->addUnitController(third));
    EXPECT_FALSE(controller->addUnitController(second)) << "once";
    // The first unit added became active without a call to activate(); adding two more did not
    // change that.
    EXPECT_EQ(first, controller->getActiveUnit());
    // Makes the middle unit active, so that the removal below hits the active one and the
    // replacement can be told from the unit's neighbour. Clearing the log then drops the notes
    // made while adding and activating.
    EXPECT_TRUE(second->activate());
    log.clear();

    // The controller took over the reference that came with new. This extra one keeps the unit
    // alive past its removal: of the two references the list gives back one, and the count read
    // below is 1.
    second->incRef();
    EXPECT_TRUE(controller->removeUnitController(second));
    // The removed unit loses its controller before the first one is told that it is active. The
    // removed unit hears no "inactive" of its own.
    EXPECT_EQ((Log{"second no controller", "first active"}), log);
    EXPECT_EQ(first, controller->getActiveUnit());
    EXPECT_EQ(1, second->getRefCount()) << "the list let it go";
    EXPECT_FALSE(controller->removeUnitController(second)) << "no longer there";
    second->decRef();
    EXPECT_FALSE(controller->removeUnitController(nullptr));
    // Three were added and one removed; the refused second add, the repeated removal and the null
    // removal left the count alone.
    EXPECT_EQ(2, controller->countUnits());
}

TEST(GEditController, TheFramePutsTheToolBarAboveTheUnitsView)
{
    // Made first and so destroyed last, after the controller and the views that depend on a
    // running application.
    uctest::TestApplication app(UController::kHiddenFrame);
    Log log;
    auto controller = CmRef<GEditController>::adopt(new GEditController());
    ScriptedUnit* unit = new ScriptedUnit("unit", &log);
    // The unit's bar is 80 wide and 0 high by its own account, so the 399 by 30 found below is the
    // frame's choice and not the view's.
    unit->toolbarHeight = 0;
    controller->addUnitController(unit);
    auto base = CmRef<UBaseView>::adopt(controller->createFrame(URect(0, 0, 400, 300)));
    UView* toolbar = GEditController::findToolbar(base.get());
    ASSERT_NE(nullptr, toolbar);
    EXPECT_EQ(URect(0, 0, 399, 30), toolbar->getFrame()) << "30 high, the width less one";
    ASSERT_NE(nullptr, unit->getTarget());
    // The unit's view starts where the bar ends and keeps the frame's lower edge: of the 300 in
    // height, 30 go to the bar and 270 to the view.
    EXPECT_EQ(30, unit->getTarget()->getFrame().top);
    EXPECT_EQ(300, unit->getTarget()->getFrame().bottom);

    // Replacing the tool bar closes the gap and opens it again.
    controller->installToolbar(new UView(URect(0, 0, 10, 50)), base.get());
    // A bar that brings a height keeps it: 50 here, where the unit's bar of height 0 was given 30.
    EXPECT_EQ(50, GEditController::findToolbar(base.get())->getFrame().getHeight());
    controller->installToolbar(nullptr, base.get());
    EXPECT_EQ(nullptr, GEditController::findToolbar(base.get()));
}

TEST(GEditController, TheEditorWindowTakesTheUnitsTitleSettingsAndLimits)
{
    uctest::TestApplication app(UController::kHiddenFrame);
    Log log;
    auto controller = CmRef<GEditController>::adopt(new GEditController());
    ScriptedUnit* unit = new ScriptedUnit("unit", &log);
    unit->title = "Unit Title";
    controller->addUnitController(unit);
    UDocWindow* window = controller->createEditorWindow(URect(100, 100, 600, 500), 0);
    ASSERT_NE(nullptr, window);
    EXPECT_STREQ("Unit Title", window->getTitle().text());
    EXPECT_EQ(static_cast<CmObject*>(controller.get()), window->getController());
    EXPECT_EQ(window, controller->getWindow()) << "through the unit's frame";
    URect limits;
    // The rectangle is used as four numbers and not as a place: left and top carry the smallest
    // width and height. 300 by 150 is what the controller gives when no unit names a minimum.
    window->getSizeLimits(limits);
    EXPECT_EQ(300, limits.left);
    EXPECT_EQ(150, limits.top);
    // The name under which settings are kept is the unit's class name and not its title, so a
    // changed title does not lead to other settings.
    EXPECT_STREQ("ScriptedUnit", window->getSettingsName().text());

    // A title change of the active unit reaches the window.
    unit->title = "Renamed";
    // Changing the unit's field tells nobody. The controller has to be asked to fetch the title
    // again, which it then passes to the window.
    controller->updateWindowTitle();
    EXPECT_STREQ("Renamed", window->getTitle().text());
    // The override is static and so shared by the whole program. The old value is kept and put
    // back after the close, or later tests would run with this one's setting.
    const bool override = UWindow::setCloseOverride(true);
    window->close();
    UWindow::setCloseOverride(override);
}

TEST(GEditController, TheMinimumHeightIsFixedWhereverTheWindowStands)
{
    Log log;
    auto controller = CmRef<GEditController>::adopt(new GEditController());
    // The upper limits are one and a half times the screen, so the expectation is worked out from
    // the screen at hand. A screen of 1920 by 1080 would give 2880 by 1620.
    const URect screen = UDesktop::getScreenRect();
    for (int32 top : {0, 400, 900}) {
        // The same rectangle goes in as the window's frame and comes back as the limits. With top
        // 900 it enters as (100, 900, 600, 1400) and has to leave with top 150, as it does for top
        // 0.
        URect limits(100, top, 600, top + 500);
        EXPECT_TRUE(controller->getSizeLimits(limits));
        EXPECT_EQ(URect(300, 150, int32(screen.getWidth() * 1.5), int32(screen.getHeight() * 1.5)), limits) << top;
    }
    ScriptedUnit* unit = new ScriptedUnit("unit", &log);
    // Both numbers lie below the usual 300 and 150, so they show that a unit's minimum replaces
    // the usual one and is not merely able to raise it. As they differ, width and height mixed up
    // would show too.
    unit->minimum = UPoint(220, 90);
    controller->addUnitController(unit);
    URect limits(0, 0, 10, 10);
    controller->getSizeLimits(limits);
    EXPECT_EQ(220, limits.left);
    EXPECT_EQ(90, limits.top);
}

TEST(GEditController, EditCommandsGoToTheEditorsProcessorAndAnswerTwoRecordsTheAction)
{
    Log log;
    auto controller = CmRef<GEditController>::adopt(new GEditController());
    // The test keeps this plain pointer to switch grouping between the cases. It is used only
    // while the controller still has the processor set.
    NotedProcessor* processor = new NotedProcessor(&log);
    controller->setActionProcessor(processor);
    controller->addUnitController(new ScriptedUnit("first", &log, 2));
    controller->addUnitController(new ScriptedUnit("second", &log, 1));
    // Drops the notes that the units made while being added, so that a log compared below holds
    // one command's notes only.
    log.clear();

    // In the four Edit rows the units hear nothing: the controller answers Undo and Redo without
    // asking them. With a group open, Undo is refused with -1 and the processor's undo() is not
    // reached. The Move row answers 1, not the unit's 2, which is a request to the controller and
    // not a result for the caller.
    struct Case
    {
        const char* message;
        const char* name;
        bool grouping;
        int32 answer;
        Log heard;
    } cases[] = {
        {"CanInterpret", "Undo", false, -1, {}},
        {"Interpret", "Undo", false, 1, {"undo"}},
        {"Interpret", "Redo", false, 1, {"redo"}},
        {"Interpret", "Undo", true, -1, {}},
        // The first unit asks for the action; the second still hears it, its answer ignored.
        {"Interpret", "Move", false, 1, {"first Interpret", "second Interpret", "recorded Move"}},
    };
    for (const Case& c : cases) {
        log.clear();
        processor->grouping = c.grouping;
        // The category follows from the first letter: "Move" belongs to "Arrange", while "Undo"
        // and "Redo" belong to "Edit".
        EXPECT_EQ(c.answer, command(controller.get(), c.message, c.name[0] == 'M' ? "Arrange" : "Edit", c.name))
            << c.message << " " << c.name;
        EXPECT_EQ(c.heard, log) << c.message << " " << c.name;
    }

    // Without any processor: Undo fails and an answer 2 performs nothing.
    controller->setFlags(GEditController::kNoActionProcessor);
    EXPECT_EQ(nullptr, controller->getActionProcessor());
    log.clear();
    EXPECT_EQ(-1, command(controller.get(), "Interpret", "Edit", "Undo"));
    // The answer stays 1 although no processor can record the move. The log below has both units'
    // notes and no "recorded Move".
    EXPECT_EQ(1, command(controller.get(), "Interpret", "Arrange", "Move"));
    EXPECT_EQ((Log{"first Interpret", "second Interpret"}), log);
}

TEST(GEditController, WindowNoticesAndTheCloseRequest)
{
    Log log;
    auto controller = CmRef<GEditController>::adopt(new GEditController());
    ScriptedUnit* unit = new ScriptedUnit("unit", &log);
    controller->addUnitController(unit);
    FMessage sized("MsgWindowSized"); // no "OldSize"
    // A size notice without its old size must still be answered as handled.
    EXPECT_EQ(1, controller->handleMessage(sized));
    FMessage close("MsgCloseRequest");
    EXPECT_EQ(1, controller->handleMessage(close));
    unit->refusesClose = true;
    // The same message object is sent again and just the unit's canClose() has changed, so the
    // change from 1 to -1 comes from the unit.
    EXPECT_EQ(-1, controller->handleMessage(close));
    log.clear();
    FMessage open("Before Open");
    // The unit answers 0 to both messages that follow. For "Before Open" the controller still
    // answers 1, while for a message it does not know the unit's 0 comes through. Both reach the
    // unit, as the log shows.
    EXPECT_EQ(1, controller->handleMessage(open));
    FMessage other("Something");
    EXPECT_EQ(0, controller->handleMessage(other));
    EXPECT_EQ((Log{"unit Before Open", "unit Something"}), log);
}

namespace {

// A unit with a select tool, a draw tool of two options and a hidden line tool.
struct ToolUnit
{
    // The default member initializer below has made the controller before this body runs. The unit
    // gets its tools first and is then added, so it has the full list when it becomes the active
    // unit.
    ToolUnit()
    {
        unit = new GEditUnitController();
        unit->addTool(new GSelectTool());
        draw = new GDrawTool();
        draw->addOption("Fine", 1, nullptr, nullptr);
        draw->addOption("Coarse", 2, nullptr, nullptr);
        unit->addTool(draw);
        GLineTool* line = new GLineTool();
        // Adds the hidden flag to those already set instead of replacing them. The tool still
        // counts in the list, as index 2.
        line->setFlags(line->getFlags() | GTool::kHidden);
        unit->addTool(line);
        controller->addUnitController(unit);
    }
    int32 index() const { return controller->getToolIndex()->getValue(); }

    CmRef<GEditController> controller = CmRef<GEditController>::adopt(new GEditController());
    // Both plain pointers are borrowed: the unit belongs to the controller and the draw tool to
    // the unit, so neither is released here.
    GEditUnitController* unit;
    GDrawTool* draw;
};

} // namespace

TEST(GEditController, ToolCommandsStepThroughTheToolsAndTheirOptions)
{
    ToolUnit f;
    // The rows build on one another, each starting where the last one ended. Next Tool goes 0, 1,
    // 2 and back to 0, onto the hidden tool as well, and Previous Tool wraps from 0 to 2. Naming
    // the tool that is already selected steps its option: the second "Tool 2" gives option 1 and
    // the third wraps to 0. "Tool 10" goes beyond the three tools and selects the last.
    struct Case
    {
        const char* name;
        int32 answer;
        int32 index;  // after
        int32 option; // of the draw tool, after
    } cases[] = {
        {"Next Tool", 1, 1, 0},     {"Next Tool", 1, 2, 0},     {"Next Tool", 1, 0, 0},
        {"Previous Tool", 1, 2, 0}, {"Tool 2", 1, 1, 0},        {"Tool 2", 1, 1, 1},
        {"Tool 2", 1, 1, 0},        {"Draw Tool", 1, 1, 1},     {"Tool 1", 1, 0, 1},
        {"Tool 10", 1, 2, 1},       {"Unknown", 0, 2, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.answer, command(f.controller.get(), "Interpret", "Tool", c.name)) << c.name;
        EXPECT_EQ(c.index, f.index()) << c.name;
        EXPECT_EQ(c.option, f.draw->getCurrentOptionIndex()) << c.name;
    }
    EXPECT_EQ(1, command(f.controller.get(), "CanInterpret", "Tool", "Previous Tool"));
    EXPECT_EQ(2, f.index()) << "asking changes nothing";
}

TEST(GEditController, AStoredToolIndexOutsideTheListOrOfAHiddenToolSelectsTheFirst)
{
    ToolUnit f;
    f.controller->setToolIndex(1);
    // Applies to the tool selected one line above, the draw tool, so the index has to be set
    // before the option.
    f.controller->setToolOption(1);
    auto stored = CmRef<FAttributes>::adopt(new FAttributes());
    ASSERT_TRUE(f.controller->storeToolState(*stored));
    EXPECT_EQ(1, stored->getInt64Value("SelectedToolIndex"));
    // The option is stored under its tool's command name and by its place in the list: "Coarse"
    // was added with the value 2 but is stored as 1.
    EXPECT_EQ(1, stored->getInt64Value("Draw Tool"));

    // Moves both the tool and its option away from what was stored, so that the values found after
    // the restore can only come from it.
    f.controller->setToolIndex(0);
    f.draw->selectOptionAt(0);
    ASSERT_TRUE(f.controller->restoreToolState(*stored));
    EXPECT_EQ(1, f.index());
    EXPECT_EQ(1, f.draw->getCurrentOptionIndex());

    // Two below the list, the hidden tool, one past the last of three, and a number too large for
    // an int32. Index 2 can be reached with Next Tool, yet a stored 2 is not accepted.
    for (int64 index : {int64(-1), int64(-7), int64(2), int64(3), int64(1) << 40}) {
        // Each round starts at tool 1, so that the 0 found afterwards is the restore's choice and
        // not left from the round before.
        f.controller->setToolIndex(1);
        stored->setInt("SelectedToolIndex", index);
        stored->setInt("Draw Tool", 9); // no such option: left as it is
        EXPECT_TRUE(f.controller->restoreToolState(*stored));
        EXPECT_EQ(0, f.index()) << index;
        EXPECT_EQ(1, f.draw->getCurrentOptionIndex()) << index;
    }
    auto empty = CmRef<FAttributes>::adopt(new FAttributes());
    // With nothing stored the answer is false, unlike stored values that are out of range, which
    // are replaced or passed over with true.
    EXPECT_FALSE(f.controller->restoreToolState(*empty));
}

namespace {

// A unit that keeps a zoom factor in its "Controller" item and offers a value of its own under a name.
class ZoomUnit : public GEditUnitController
{
    CM_CLASS_UNREGISTERED(ZoomUnit, GEditUnitController)
public:
    explicit ZoomUnit(int32 zoom) : zoom(zoom) {}
    bool storeAttributes(FAttributes& attributes) override { return attributes.setInt("Zoom", zoom); }
    // Counts the call before checking anything, so a refused item is counted too. The zoom is
    // changed only after the stored value was found and lies within 1 to 16; a refusal leaves the
    // old one.
    bool restoreAttributes(FAttributes& attributes) override
    {
        ++restored;
        int32 stored = 0;
        if (!attributes.getInt32("Zoom", stored) || stored < 1 || stored > 16)
            return false;
        zoom = stored;
        return true;
    }
    CmObject* getObjectByName(const char* name) override
    {
        // The conditional binds more loosely than ||, so either name gives the value. The unit
        // claims "window.title" on purpose: the controller's own value of that name has to win.
        // The pointer is borrowed from the unit.
        return std::string(name) == "zoom" || std::string(name) == "window.title" ? own.get() : nullptr;
    }
    UView* createView(const URect& frame) override { return new GEditFrame(frame, this); }

    int32 zoom;
    int32 restored = 0;
    CmRef<UIntValue> own = CmRef<UIntValue>::adopt(new UIntValue(1, 16));
};

// Writes the attributes as XML and reads them into a new list, so that a test restores from what a
// file would hold and not from the objects it stored. The checks are EXPECT because gtest's ASSERT
// cannot be used in a function that returns a value.
CmRef<FAttributes> throughXml(FAttributes* attributes)
{
    auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
    {
        // The inner scope ends the writer before the stream is rewound, so it cannot write once
        // reading has begun.
        FAttrXmlArchive writer(stream.get(), true);
        EXPECT_TRUE(writer.writeObject("Window", attributes));
    }
    stream->rewind();
    auto read = CmRef<FAttributes>::adopt(new FAttributes());
    FAttrXmlArchive reader(stream.get(), false);
    EXPECT_TRUE(reader.readObject("Window", read.get()));
    return read;
}

void closeWindow(UWindow* window)
{
    const bool override = UWindow::setCloseOverride(true);
    window->close();
    UWindow::setCloseOverride(override);
}

} // namespace

TEST(GEditController, TheWindowValuesActOnTheEditorsWindowBeforeAnyUnitIsAsked)
{
    uctest::TestApplication app(UController::kHiddenFrame);
    auto controller = CmRef<GEditController>::adopt(new GEditController());
    ZoomUnit* unit = new ZoomUnit(1);
    controller->addUnitController(unit);
    UDocWindow* window = controller->createEditorWindow(URect(100, 100, 600, 500), 0);
    ASSERT_NE(nullptr, window);
    window->show();

    // A name that is not one of the window's reaches the unit and brings back the unit's own
    // object.
    EXPECT_EQ(unit->own.get(), controller->getObjectByName("zoom"));
    const char* names[] = {"window.minimize", "window.maximize", "window.close", "window.title", "window.opacity"};
    for (const char* name : names) {
        CmObject* value = controller->getObjectByName(name);
        ASSERT_NE(nullptr, value) << name;
        EXPECT_NE(unit->own.get(), value) << name;
    }
    // The value is fetched before the window is renamed, so the text read afterwards shows that it
    // follows the window and is no copy from the time of asking.
    UStringValue* title = cmCast<UStringValue>(controller->getObjectByName("window.title"));
    ASSERT_NE(nullptr, title);
    window->setTitle("Renamed Editor");
    CmCString text;
    title->toString(text);
    EXPECT_STREQ("Renamed Editor", text.text());

    UValue* maximize = cmCast<UValue>(controller->getObjectByName("window.maximize"));
    maximize->setValue(1);
    // The posted messages are delivered before the window is looked at, so that a change which the
    // value makes by posting has taken place.
    UController::deliverPosted();
    EXPECT_TRUE(window->isMaximized());
    maximize->setValue(0);
    UController::deliverPosted();
    EXPECT_FALSE(window->isMaximized());
    closeWindow(window);
}

TEST(GEditController, TheWindowKeepsOneControllerItemPerUnitThroughItsStoredAttributes)
{
    uctest::TestApplication app(UController::kHiddenFrame);
    auto controller = CmRef<GEditController>::adopt(new GEditController());
    // The two zooms differ, so items given back to the wrong units would show as 5 and 3.
    ZoomUnit* first = new ZoomUnit(3);
    ZoomUnit* second = new ZoomUnit(5);
    controller->addUnitController(first);
    controller->addUnitController(second);
    UDocWindow* window = controller->createEditorWindow(URect(100, 100, 600, 500), 0);
    ASSERT_NE(nullptr, window);
    auto stored = CmRef<FAttributes>::adopt(new FAttributes());
    ASSERT_TRUE(window->storeAttributes(*stored));
    EXPECT_EQ(2, stored->getListCount("Controller"));

    CmRef<FAttributes> read = throughXml(stored.get());
    first->zoom = 1;
    second->zoom = 1;
    ASSERT_TRUE(window->restoreAttributes(*read));
    EXPECT_EQ(3, first->zoom);
    EXPECT_EQ(5, second->zoom);
    // The list is read from its start again.
    first->zoom = 1;
    // Uses the same list a second time. A reading position left behind the last item would find
    // nothing, and the zoom would stay at 1.
    window->restoreAttributes(*read);
    EXPECT_EQ(3, first->zoom);
    closeWindow(window);
}

TEST(GEditController, StoredControllerItemsThatAreNoAttributeListChangeNoUnit)
{
    auto controller = CmRef<GEditController>::adopt(new GEditController());
    ZoomUnit* first = new ZoomUnit(1);
    ZoomUnit* second = new ZoomUnit(2);
    controller->addUnitController(first);
    controller->addUnitController(second);
    // Makes an attribute list with one zoom and passes its only reference on; the row that asks
    // for it hands it to the attributes under test.
    auto item = [](int64 zoom) {
        FAttributes* made = new FAttributes();
        made->setInt("Zoom", zoom);
        return made;
    };
    // The units start at 1 and 2, so these numbers in a row mean unchanged. Items go to units by
    // position: one item 7 gives 7 and 2, and with 7, 8 and 9 the third finds no unit. In the last
    // row both units are asked, but neither value lies within 1 to 16.
    struct Case
    {
        const char* name;
        // A std::function, as the rows that use item capture it, and a capturing lambda does not
        // convert to a plain function pointer.
        std::function<void(FAttributes&)> fill;
        int32 first, second;
        int32 restores; // unit restores asked in all
    } cases[] = {
        {"no member", [](FAttributes&) {}, 1, 2, 0},
        {"a number", [](FAttributes& a) { a.setInt("Controller", 7); }, 1, 2, 0},
        {"a text", [](FAttributes& a) { a.setCString("Controller", "7", true); }, 1, 2, 0},
        {"one attribute set, no list", [&](FAttributes& a) { a.setObject("Controller", item(7), true); }, 1, 2, 0},
        {"a list of numbers", [](FAttributes& a) { a.addToIntList("Controller", 7); a.addToIntList("Controller", 8); }, 1, 2, 0},
        {"one item for two units", [&](FAttributes& a) { a.addSubAttributes("Controller", item(7)); }, 7, 2, 1},
        {"three items for two units",
         [&](FAttributes& a) {
             for (int64 zoom : {7, 8, 9})
                 a.addSubAttributes("Controller", item(zoom));
         },
         7, 8, 2},
        {"items the units refuse",
         [&](FAttributes& a) {
             a.addSubAttributes("Controller", item(int64(1) << 40));
             a.addSubAttributes("Controller", item(-3));
         },
         1, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        first->zoom = 1;
        second->zoom = 2;
        first->restored = second->restored = 0;
        auto attributes = CmRef<FAttributes>::adopt(new FAttributes());
        c.fill(*attributes);
        // The answer is true in every row, also where no unit took anything, so callers cannot
        // learn from it whether an item fitted.
        EXPECT_TRUE(controller->restoreState(*attributes));
        EXPECT_EQ(c.first, first->zoom);
        EXPECT_EQ(c.second, second->zoom);
        // The sum tells a unit that was not asked from one that was asked and refused, which the
        // zoom alone cannot: "a number" gives 0 here, the refused items 2.
        EXPECT_EQ(c.restores, first->restored + second->restored);
    }
    // Restoring makes no unit.
    EXPECT_EQ(2, controller->countUnits());
}

TEST(GEditController, HistoryIsOfferedWhileTheEditorsProcessorHasSteps)
{
    auto controller = CmRef<GEditController>::adopt(new GEditController());
    Log log;
    controller->setActionProcessor(new NotedProcessor(&log));
    EXPECT_EQ(0, command(controller.get(), "CanInterpret", "Edit", "History")) << "not a history of its own";
    GActionProcessor* processor = new GActionProcessor();
    controller->setActionProcessor(processor);
    EXPECT_EQ(0, command(controller.get(), "CanInterpret", "Edit", "History"));
    auto action = CmRef<GAction>::adopt(new GAction("Arrange", "Move"));
    // Marked before it is added, so that the processor has a step to undo when History is asked
    // next.
    action->setUndoable(true);
    processor->addAction(action.get());
    EXPECT_EQ(1, command(controller.get(), "CanInterpret", "Edit", "History"));
    processor->beginGroup(true);
    // An open group gives -1, refused for now, where an empty history gave 0. Closing the group
    // makes the question answerable again.
    EXPECT_EQ(-1, command(controller.get(), "CanInterpret", "Edit", "History"));
    processor->beginGroup(false);
    // Takes back the single step. Nothing is left to undo, so the 1 that follows rests on redo
    // alone.
    processor->undo();
    EXPECT_EQ(1, command(controller.get(), "CanInterpret", "Edit", "History")) << "a step to redo";
}

TEST(GEditUnitController, CursorCommandNamesGiveTheirKeysAndTheAddFlag)
{
    // The whole name has to match: "Left " with a space behind it is unknown. "Top" gives the Home
    // key, but "Home" itself is no command, and "Add Top" is refused although "Top" is known.
    struct Case
    {
        const char* name;
        bool known;
        int32 keyCode;
        bool add;
    } cases[] = {
        {"Left", true, UKeyCode::kKeyLeft, false},    {"Add Left", true, UKeyCode::kKeyLeft, true},
        {"Right", true, UKeyCode::kKeyRight, false},  {"Add Right", true, UKeyCode::kKeyRight, true},
        {"Up", true, UKeyCode::kKeyUp, false},        {"Add Up", true, 12, true},
        {"Down", true, UKeyCode::kKeyDown, false},    {"Add Down", true, UKeyCode::kKeyDown, true},
        {"Top", true, UKeyCode::kKeyHome, false},     {"Bottom", true, UKeyCode::kKeyEnd, false},
        {"Home", false, -7, false},                   {"Add Top", false, -7, false},
        {"Left ", false, -7, false},                  {"", false, -7, false},
    };
    for (const Case& c : cases) {
        // Both start with values that show what the call writes. For an unknown name the key code
        // has to stay -7, while the add flag goes from true to false in any case.
        int32 keyCode = -7;
        bool add = true;
        EXPECT_EQ(c.known, GEditUnitController::parseCursorCommand(c.name, keyCode, add)) << c.name;
        EXPECT_EQ(c.keyCode, keyCode) << c.name;
        EXPECT_EQ(c.add, add) << c.name;
    }
    int32 keyCode = -7;
    bool add = true;
    // A null name is treated like an unknown one: refused, with the add flag cleared.
    EXPECT_FALSE(GEditUnitController::parseCursorCommand(nullptr, keyCode, add));
    EXPECT_FALSE(add);
}
