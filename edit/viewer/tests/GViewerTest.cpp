/*
 * Drives a viewer with clicks, keys, mouse moves, drags and messages, then checks its answers and
 * what reached the objects around it. Scripted collaborators make this visible: a press reaches
 * the tool's createManipulator, the make function set by the test supplies the gesture, and
 * counters and vectors record what followed. These records pile up across clicks, so a test that
 * compares exact numbers clears them or takes a reading first. Some tests also change shared
 * state, such as the cross-hair settings, the controller's modifiers, the mouse-down point and the
 * clipboard, and they put it back at their end because later tests start from it.
 */
#include "app/commands/GAction.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "edit/controllers/GEditController.h"
#include "edit/controllers/GEditUnitController.h"
#include "edit/crosshair/UCrossHairCursor.h"
#include "edit/manipulators/GManipulator.h"
#include "edit/modifiers/tests/ModifierTestSupport.h"
#include "edit/selection/GSelection.h"
#include "edit/tools/GTool.h"
#include "edit/viewer/GViewer.h"
#include "edit/viewer/tests/ViewerTestSupport.h"
#include "ui/controls/values/UScrollValue.h"
#include "ui/platform/input/UClipboard.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UDragPack.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/views/tables/UScrollView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

using viewertest::Box;
using viewertest::BoxViewer;
using viewertest::ViewerFixture;

namespace {

// A gesture of the test's choosing: its track and apply answers, and the calls it got.
class ScriptedManipulator : public GManipulator
{
    CM_CLASS_UNREGISTERED(ScriptedManipulator, GManipulator)
public:
    ScriptedManipulator(GViewer* target, const UPoint& start) : GManipulator(target, start, 0) {}
    bool track() override
    {
        ++tracks;
        return trackAnswer;
    }
    bool apply() override
    {
        ++applies;
        return applyAnswer;
    }
    // Static because the gesture is made inside the click and the test keeps no pointer to it. The
    // numbers add up over all instances until a test sets them to zero.
    static int tracks, applies;
    // With both answers left at true a gesture runs through and the click answers true; tests that
    // care about something else rely on that.
    bool trackAnswer = true;
    bool applyAnswer = true;
};
int ScriptedManipulator::tracks = 0;
int ScriptedManipulator::applies = 0;

class ScriptedTool : public GTool
{
    CM_CLASS_UNREGISTERED(ScriptedTool, GTool)
public:
    // The kind is what getSelectionKind reports, and 0 fits a selection of any kind in the cases
    // below. The flags go straight into the inherited field, which is how a test asks for
    // GTool::kCrossHair.
    explicit ScriptedTool(int32 kind = 0, uint32 toolFlags = 0) : kind(kind) { flags = toolFlags; }
    GManipulator* createManipulator(GViewer* viewer, const UPoint& where) override
    {
        // Noted before make is consulted, so a press is recorded even when no gesture comes of it.
        // An empty make gives null, and the click then answers false.
        pressedAt.push_back(where);
        pressedIn.push_back(viewer);
        return make ? make(viewer, where) : nullptr;
    }
    bool finishManipulation(GManipulator* manipulator) override
    {
        // Counts, then lets the base do the real work, so the click's result still comes from
        // GTool. A gesture with its own finisher does not come through here.
        ++finishes;
        return GTool::finishManipulation(manipulator);
    }
    // The flag is kept beside the point because the tests tell a move over the viewer (true) from
    // the call that follows the mouse leaving it (false).
    void mouseMoved(const UPoint& where, bool inside) override { moves.push_back(std::make_pair(where, inside)); }
    int32 getSelectionKind() override { return kind; }

    int32 kind;
    std::function<GManipulator*(GViewer*, const UPoint&)> make;
    std::vector<UPoint> pressedAt;
    std::vector<GViewer*> pressedIn;
    std::vector<std::pair<UPoint, bool>> moves;
    int finishes = 0;
};

// Notes what the viewers tell their edit controller.
class NotedController : public GEditController
{
    CM_CLASS_UNREGISTERED(NotedController, GEditController)
public:
    // Keeps the values in the order of the calls, so one gesture that asks for the hook shows up
    // as the pair true, false.
    void reservedHookB(bool on) override { hooks.push_back(on); }
    int32 handleMessage(FMessage& message) override
    {
        messages.push_back(message.getName());
        return GEditController::handleMessage(message);
    }
    std::vector<bool> hooks;
    std::vector<std::string> messages;
};

// A viewer whose own manipulator comes from the test.
class NestedViewer : public BoxViewer
{
    CM_CLASS_UNREGISTERED(NestedViewer, BoxViewer)
public:
    NestedViewer(const URect& frame, const char* name) : BoxViewer(frame), name(name) {}
    // Ignores the tool it is given, so a gesture from here proves that this viewer was asked
    // itself. The noted point is in this viewer's own coordinates; null sends the press back to
    // the enclosing viewer's tool.
    GManipulator* createManipulator(GTool*, const UPoint& where) override
    {
        asked.push_back(where);
        return answers ? new ScriptedManipulator(this, where) : nullptr;
    }
    std::string name;
    bool answers = true;
    std::vector<UPoint> asked;
};

// A selection of another kind.
class KindSelection : public GSelectionList
{
    CM_CLASS_UNREGISTERED(KindSelection, GSelectionList)
public:
    KindSelection(GViewer* owner, int32 kind) : GSelectionList(owner), kind(kind) {}
    // The kind travels through isMultiple, which returns a number and not just yes or no.
    // Installing a tool weighs it against the tool's getSelectionKind.
    int32 isMultiple() const override { return kind; }
    int32 kind;
};

// A viewer whose selections have the kind the test sets.
class KindViewer : public BoxViewer
{
    CM_CLASS_UNREGISTERED(KindViewer, BoxViewer)
public:
    explicit KindViewer(int32 kind) : BoxViewer(URect(0, 0, 50, 50)), kind(kind) {}
    // Runs on the first getSelection and again when a new tool forces a replacement, so made is 1
    // for a kept selection and 2 for a replaced one.
    GSelection* createSelection() override
    {
        ++made;
        return new KindSelection(this, kind);
    }
    int32 kind;
    int made = 0;
};

// A modifier key arrives with a code but without a character: the first argument is 0. The same
// code with a character, as in UKeyCode('a', 54, 0), is an ordinary key.
UKeyCode modifierKey(uint8 code) { return UKeyCode(0, code, 0); }

} // namespace

TEST_F(ViewerFixture, APressRunsTheToolsGestureAndTakesItsResult)
{
    // The fixture's viewer starts without a tool, so there is nothing to make a gesture and the
    // press goes unhandled.
    EXPECT_FALSE(click(viewer, UPoint(5, 5)));

    auto tool = CmRef<ScriptedTool>::adopt(new ScriptedTool());
    viewer->setTool(tool);
    EXPECT_FALSE(click(viewer, UPoint(5, 5)));

    struct Case
    {
        bool track, apply, viewerApplies, finisher, finisherAnswer;
        int applies, finishes;
        bool result;
    };
    // Lives outside the loop because setFinisher is given its bare address: it has to exist for as
    // long as a gesture may call it.
    struct AnswerFinisher : GManipulationFinisher
    {
        bool answer = false;
        bool finish(GManipulator*) override { return answer; }
    } finisher;
    // The second row tracks to the end, is applied and finished once, and its false from apply
    // becomes the click's answer. In the fourth, the finisher takes over: neither apply nor the
    // tool's finishManipulation runs, both counts stay 0, and the finisher's false is returned
    // although apply would have said true.
    const Case cases[] = {
        {false, true, false, false, false, 0, 0, true}, // a cancelled gesture applies nothing
        {true, false, false, false, false, 1, 1, false},
        {true, true, false, false, false, 1, 1, true},
        {true, true, false, true, false, 0, 0, false}, // the finisher's answer stands
        {true, true, false, true, true, 0, 0, true},
    };
    for (const Case& c : cases) {
        // Both captures are references and c belongs to this pass of the loop, so the function is
        // good for this pass's click; it is replaced before the next one.
        tool->make = [&c, &finisher](GViewer* v, const UPoint& where) {
            auto* m = new ScriptedManipulator(v, where);
            m->trackAnswer = c.track;
            m->applyAnswer = c.apply;
            finisher.answer = c.finisherAnswer;
            if (c.finisher)
                m->setFinisher(&finisher);
            return m;
        };
        ScriptedManipulator::applies = 0;
        tool->finishes = 0;
        viewer->messages.clear();
        EXPECT_EQ(c.result, click(viewer, UPoint(5, 5)));
        EXPECT_EQ(c.applies, ScriptedManipulator::applies);
        EXPECT_EQ(c.finishes, tool->finishes);
        // Expected in every row, the cancelled one included: the message says that the gesture is
        // over, not that it changed anything.
        EXPECT_EQ(std::vector<std::string>({"ManipulatorFinished"}), viewer->messages);
    }
    // A null gesture built with false answers false without tracking.
    ScriptedManipulator::tracks = 0;
    tool->make = [](GViewer*, const UPoint&) { return new GNullManipulator(false); };
    EXPECT_FALSE(click(viewer, UPoint(5, 5)));
    tool->make = [](GViewer*, const UPoint&) { return new GNullManipulator(true); };
    EXPECT_TRUE(click(viewer, UPoint(5, 5)));
    viewer->setTool(nullptr);
}

TEST_F(ViewerFixture, TheEditControllerHearsOfGesturesThatAskForIt)
{
    auto controller = CmRef<NotedController>::adopt(new NotedController());
    GEditUnitController* unit = new GEditUnitController();
    controller->addUnitController(unit);
    auto frame = CmRef<GEditFrame>::adopt(new GEditFrame(URect(0, 0, 100, 100), unit));
    // The viewer is not a child of this frame, so it joins the unit by hand. From then on it finds
    // its edit controller through the unit.
    unit->addViewer(viewer);
    EXPECT_EQ(controller.get(), viewer->getEditController());

    auto tool = CmRef<ScriptedTool>::adopt(new ScriptedTool());
    viewer->setTool(tool);
    tool->make = [](GViewer* v, const UPoint& where) { return new ScriptedManipulator(v, where); };
    click(viewer, UPoint(5, 5));
    EXPECT_EQ(std::vector<bool>({true, false}), controller->hooks);
    tool->make = [](GViewer* v, const UPoint& where) {
        auto* m = new ScriptedManipulator(v, where);
        // Clearing the flags takes away the request for the controller's hook, so the count stays
        // at the two calls of the first click.
        m->setFlags(0);
        return m;
    };
    click(viewer, UPoint(5, 5));
    EXPECT_EQ(2u, controller->hooks.size());
    viewer->setTool(nullptr);
    // The viewer belongs to the fixture and outlives the local controller and frame, so it has to
    // leave the unit before they go.
    unit->removeViewer(viewer);
    EXPECT_EQ(nullptr, viewer->getUnitController());
}

TEST_F(ViewerFixture, ANestedViewerUnderThePressDecidesFirst)
{
    auto tool = CmRef<ScriptedTool>::adopt(new ScriptedTool());
    tool->make = [](GViewer* v, const UPoint& where) { return new ScriptedManipulator(v, where); };
    viewer->setTool(tool);
    // Two viewers at the same depth under the point, and a deeper one inside the second.
    NestedViewer* first = new NestedViewer(URect(20, 20, 120, 120), "first");
    NestedViewer* second = new NestedViewer(URect(50, 50, 150, 150), "second");
    NestedViewer* deeper = new NestedViewer(URect(0, 0, 90, 90), "deeper");
    viewer->addView(first);
    viewer->addView(second);
    second->addView(deeper);

    // The point lies in first, in second, and at (10, 20) of second also in deeper. The sibling
    // added first is asked, not the deepest viewer, and gets the point less its own corner: (60 -
    // 20, 70 - 20) = (40, 50).
    EXPECT_TRUE(click(viewer, UPoint(60, 70)));
    ASSERT_EQ(1u, first->asked.size());
    EXPECT_EQ(UPoint(40, 50), first->asked[0]);
    EXPECT_TRUE(second->asked.empty());
    EXPECT_TRUE(deeper->asked.empty());
    EXPECT_TRUE(tool->pressedAt.empty());

    // When the nested viewer answers null, the outer viewer's tool is asked with the outer coordinates.
    first->answers = false;
    // After first declines, second is not tried although it lies under the point too: its list
    // holds a single entry after the click further down.
    EXPECT_TRUE(click(viewer, UPoint(60, 70)));
    ASSERT_EQ(1u, tool->pressedAt.size());
    EXPECT_EQ(UPoint(60, 70), tool->pressedAt[0]);
    EXPECT_EQ(viewer, tool->pressedIn[0]);

    // Only the second viewer under the point: the nested one inherits the outer tool.
    EXPECT_EQ(tool.get(), deeper->getTool());
    // 130 is past first's right edge at 120. In second the point becomes (80, 80), which deeper
    // covers as well, but second is asked before its child and its override answers at once.
    EXPECT_TRUE(click(viewer, UPoint(130, 130)));
    ASSERT_EQ(1u, second->asked.size());
    EXPECT_EQ(UPoint(80, 80), second->asked[0]);
    viewer->setTool(nullptr);
}

TEST_F(ViewerFixture, InstallingAToolOfAnotherSelectionKindReplacesTheSelection)
{
    struct Case
    {
        int32 selectionKind, toolKind;
        uint32 options;
        bool replaced;
    };
    // A tool of kind 0 makes no demand and an equal kind fits. A selection of kind 1 shares no bit
    // with a tool of kind 2 and is replaced, unless kKeepSelection is set; kind 3 does share bit 2
    // and stays.
    const Case cases[] = {{1, 0, 0, false}, {1, 1, 0, false}, {1, 2, 0, true}, {1, 2, GViewer::kKeepSelection, false},
                          {3, 2, 0, false}};
    for (const Case& c : cases) {
        auto kindViewer = CmRef<KindViewer>::adopt(new KindViewer(c.selectionKind));
        // Has to come before setTool, which is where kKeepSelection is looked at.
        kindViewer->setOptions(c.options);
        Box* box = kindViewer->add("a", URect(0, 0, 5, 5));
        // Holding the first selection keeps its memory in use, so a replacement cannot land at the
        // same address and pass for the old one in the pointer comparison.
        CmRef<GSelection> before(kindViewer->getSelection());
        before->add(box);
        auto tool = CmRef<ScriptedTool>::adopt(new ScriptedTool(c.toolKind));
        kindViewer->setTool(tool);
        EXPECT_EQ(tool.get(), kindViewer->getOwnTool());
        EXPECT_EQ(kindViewer.get(), tool->getViewer());
        EXPECT_TRUE(kindViewer->hasFlag(UView::kFocusable));
        EXPECT_EQ(c.replaced, kindViewer->peekSelection() != before.get()) << c.selectionKind << " " << c.toolKind;
        EXPECT_EQ(c.replaced ? 2 : 1, kindViewer->made);
        // A replacement starts empty: the box is not carried over to the selection of the new
        // kind.
        EXPECT_EQ(c.replaced ? 0 : 1, kindViewer->getSelection()->getCount());
        EXPECT_EQ(c.replaced ? 1 : 0, kindViewer->willChange);
        // The tool announces itself with its current option (0 without options).
        EXPECT_EQ(std::vector<int32>({0}), kindViewer->configured);
        // Installing the same tool again must not take another reference: the count of 2 is the
        // test's own and the viewer's.
        kindViewer->setTool(tool);
        EXPECT_EQ(2, tool->getRefCount());
        // Undoes both directions of the link: the tool forgets the viewer, and the viewer gives
        // its reference back, leaving the test's.
        kindViewer->setTool(nullptr);
        EXPECT_EQ(nullptr, tool->getViewer());
        EXPECT_EQ(1, tool->getRefCount());
    }
}

TEST_F(ViewerFixture, ModifierKeysReachOnlyTheToolTheViewerOwns)
{
    auto tool = CmRef<ScriptedTool>::adopt(new ScriptedTool());
    viewer->setTool(tool);
    BoxViewer* inner = new BoxViewer(URect(0, 0, 50, 50));
    viewer->addView(inner);
    tool->setModifiers(UController::kShift | UController::kAlt | UController::kCtrl);
    // inner has no tool of its own. getTool would find the outer viewer's, but the key must not go
    // that way, so all three bits stay set.
    inner->onKeyUp(modifierKey(54));
    EXPECT_EQ(uint32(UController::kShift | UController::kAlt | UController::kCtrl), tool->getModifiers());

    struct Case
    {
        UKeyCode key;
        uint32 left;
    };
    // The rows build on each other. From 7, the key with a character changes nothing, Shift takes
    // off 1 and leaves 6, Alt takes off 2 and leaves 4, Ctrl takes off 4 and leaves 0. The second
    // Ctrl finds its bit already clear, so the tool is not refreshed either.
    const Case cases[] = {{UKeyCode('a', 54, 0), 7}, {modifierKey(54), 6}, {modifierKey(56), 4}, {modifierKey(55), 0},
                          {modifierKey(55), 0}};
    // The refresh after a change happens at the mouse, so the mouse is put over the viewer first.
    pointAt(viewer, UPoint(20, 20));
    for (const Case& c : cases) {
        const size_t movesBefore = tool->moves.size();
        const uint32 before = tool->getModifiers();
        viewer->onKeyUp(c.key);
        EXPECT_EQ(c.left, tool->getModifiers());
        // A change refreshes the tool at the mouse.
        EXPECT_EQ(before != c.left ? movesBefore + 1 : movesBefore, tool->moves.size());
    }
    viewer->setTool(nullptr);
}

TEST_F(ViewerFixture, TheMouseOverTheViewerKeepsTheToolAndTheCrossHairInStep)
{
    // The settings are shared by all viewers; the first half of the test needs the cross-hair
    // switched off.
    UCrossHairCursor::resetSettings();
    // The flag says that the tool wants a cross-hair. It takes the flag and the global setting
    // together for one to appear.
    auto tool = CmRef<ScriptedTool>::adopt(new ScriptedTool(0, GTool::kCrossHair));
    viewer->setTool(tool);
    controller()->setModifiers(UController::kShift);
    // Entering hands the modifiers already held on the controller to the tool, which has seen no
    // key press for them.
    EXPECT_TRUE(viewer->onMouseEnter(UPoint(30, 40)));
    EXPECT_EQ(uint32(UController::kShift), tool->getModifiers());
    // The setting is off: no cross-hair.
    EXPECT_EQ(nullptr, viewer->getCrossHair());

    UCrossHairCursor::setEnabled(true);
    viewer->onMouseEnter(UPoint(30, 40));
    ASSERT_NE(nullptr, viewer->getCrossHair());
    EXPECT_TRUE(viewer->getCrossHair()->isShown());
    EXPECT_EQ(UPoint(30, 40), viewer->getCrossHair()->getPosition());
    EXPECT_EQ(2, viewer->getCrossHair()->getMaskWidth());
    // The move updates tool and cross-hair and still answers false, unlike entering and leaving,
    // which answer true.
    EXPECT_FALSE(viewer->onMouseMove(UPoint(35, 45)));
    EXPECT_EQ(UPoint(35, 45), viewer->getCrossHair()->getPosition());
    ASSERT_FALSE(tool->moves.empty());
    EXPECT_TRUE(tool->moves.back().second);

    // The controller still reports Shift, yet the tool's modifiers go to 0: they count just while
    // the mouse is over the viewer.
    EXPECT_TRUE(viewer->onMouseLeave(UPoint(400, 400)));
    EXPECT_EQ(nullptr, viewer->getCrossHair());
    EXPECT_EQ(0u, tool->getModifiers());
    EXPECT_FALSE(tool->moves.back().second);

    // A tool change away from the cross-hair tool takes the cross-hair away.
    viewer->onMouseEnter(UPoint(30, 40));
    ASSERT_NE(nullptr, viewer->getCrossHair());
    viewer->setTool(nullptr);
    EXPECT_EQ(nullptr, viewer->getCrossHair());
    controller()->setModifiers(0);
    UCrossHairCursor::resetSettings();
}

TEST_F(ViewerFixture, TheViewersOfAUnitMirrorTheCrossHairAsAVerticalLine)
{
    auto controller = CmRef<NotedController>::adopt(new NotedController());
    GEditUnitController* unit = new GEditUnitController();
    controller->addUnitController(unit);
    GEditFrame* frame = place(new GEditFrame(URect(0, 220, 300, 400), unit));
    BoxViewer* top = new BoxViewer(URect(0, 0, 300, 50));
    BoxViewer* bottom = new BoxViewer(URect(20, 60, 300, 150));
    top->setOptions(GViewer::kTakesUnitTool);
    frame->addView(top);
    frame->addView(bottom);
    // Here joining goes through attached, not addViewer: the viewer finds the unit by way of the
    // frame around it.
    top->attached();
    bottom->attached();
    ASSERT_EQ(unit, top->getUnitController());
    ASSERT_EQ(unit, bottom->getUnitController());
    EXPECT_EQ(2, unit->getViewers().getCount());

    // The unit's tool reaches only the viewer that takes tools, as a copy.
    auto tool = CmRef<ScriptedTool>::adopt(new ScriptedTool());
    unit->setTool(tool);
    ASSERT_NE(nullptr, top->getOwnTool());
    EXPECT_NE(tool.get(), top->getOwnTool());
    EXPECT_EQ(nullptr, bottom->getOwnTool());

    // With fromUnit false the viewer tells the unit, which passes the cross-hair on to the other
    // viewer.
    top->showCrossHair(UPoint(40, 10), nullptr, false, false);
    ASSERT_NE(nullptr, bottom->getCrossHair());
    EXPECT_TRUE(bottom->getCrossHair()->isVerticalOnly());
    EXPECT_FALSE(top->getCrossHair()->isVerticalOnly());
    // The position is converted between the viewers: bottom starts at (20, 60) in the frame, so
    // (40, 10) in top becomes (20, -50). The row is above bottom's area, while the column still
    // means the same place, which is why the mirror is a vertical line.
    EXPECT_EQ(UPoint(20, -50), bottom->getCrossHair()->getPosition());
    top->moveCrossHair(UPoint(60, 12), nullptr, false);
    EXPECT_EQ(UPoint(40, -48), bottom->getCrossHair()->getPosition());
    // Room for both areas of a cross-hair; a vertical-only one leaves the second empty.
    URect areas[2];
    bottom->getCrossHair()->getAreas(areas);
    EXPECT_TRUE(areas[1].isEmpty());
    top->hideCrossHair(false);
    EXPECT_EQ(nullptr, bottom->getCrossHair());
    EXPECT_EQ(nullptr, top->getCrossHair());

    // The focus makes the unit active and the viewer its front viewer.
    bottom->onFocusGained();
    // bottom joined after top, so finding it at index 0 shows that the focus moved it to the
    // front.
    EXPECT_EQ(bottom, unit->getViewAt(0));
    EXPECT_EQ(unit, controller->getActiveUnit());

    // Leaving the window leaves the unit.
    bottom->removed(frame);
    frame->removeView(bottom);
    EXPECT_EQ(nullptr, bottom->getUnitController());
    EXPECT_EQ(1, unit->getViewers().getCount());
    // Taking the view out of the frame leaves a reference with the caller, which is given back
    // here once the checks on bottom are done.
    bottom->release();
    top->setTool(nullptr);
}

TEST_F(ViewerFixture, ADropOfTheOwnSelectionMovesOrDuplicatesByTheDragAndDropKeys)
{
    modifiertest::GlobalPoolAside aside; // no "Drag & Drop" set: Alt copies, Shift+Alt shares, Ctrl constrains
    Box* box = viewer->add("a", URect(40, 30, 80, 60));
    viewer->getSelection()->add(box);
    struct Case
    {
        int32 modifiers;
        const char* name;
        bool light;
        int32 result;
    };
    // The result tells a duplicate (2) from a move (1). Alt decides between them, and Shift with
    // Alt adds the light copy. Ctrl changes neither the name of the action nor, in these drops,
    // the destination.
    const Case cases[] = {{UController::kShift | UController::kAlt, "Duplicate", true, 2},
                          {UController::kAlt, "Duplicate", false, 2},
                          {UController::kCtrl, "Move", false, 1},
                          {UController::kCtrl | UController::kAlt, "Duplicate", false, 2},
                          {0, "Move", false, 1}};
    UPoint down(50, 40);
    // The mouse-down point is kept in screen coordinates. The drop works out from it how far
    // inside the selection the drag began, so it must be set before the first pack is dropped.
    viewer->localToScreen(down);
    UController::setMouseDown(down, 1);
    for (const Case& c : cases) {
        // Naming the viewer as the source is what makes this a drop of its own selection. The
        // action is just noted and the box stays where it is, so every row can expect the same
        // coordinates.
        UDragPack pack(viewer->getSelection(), viewer, UDragPack::kOptCopy);
        pack.setReferenceObject(box);
        controller()->setModifiers(c.modifiers);
        viewer->noted.clear();
        EXPECT_EQ(c.result, viewer->onDrop(UPoint(150, 100), &pack)) << c.modifiers;
        ASSERT_EQ(1u, viewer->noted.size());
        const viewertest::Noted& n = viewer->noted[0];
        EXPECT_EQ("Edit", n.category);
        EXPECT_EQ(c.name, n.name);
        // A plain duplicate or a move carries no LightCopy entry at all, so presence is tested and
        // not a value.
        EXPECT_EQ(c.light ? 1u : 0u, n.ints.count("LightCopy"));
        // The grab offset (10 right of the selection's left) comes off both x coordinates; y stays the
        // raw mouse row.
        EXPECT_EQ(UPoint(40, 40), n.points.at("Origin"));
        EXPECT_EQ(UPoint(140, 100), n.points.at("Destination"));
        EXPECT_EQ(URect(40, 30, 80, 60), n.rects.at("Pack Size"));
        EXPECT_EQ(box, n.objects.at("RefObject"));
    }
    controller()->setModifiers(0);

    // A viewer that keeps the vertical free takes the grab offset off y too and holds the top at 0.
    viewer->setOptions(GViewer::kFreeVertical);
    {
        UDragPack pack(viewer->getSelection(), viewer, UDragPack::kOptCopy);
        viewer->noted.clear();
        viewer->onDrop(UPoint(150, 5), &pack);
        ASSERT_EQ(1u, viewer->noted.size());
        EXPECT_EQ(UPoint(40, 30), viewer->noted[0].points.at("Origin"));
        // The press at y 40 was 10 below the selection's top at 30. A drop at row 5 would put the
        // top at 5 - 10 = -5, which is held at 0.
        EXPECT_EQ(UPoint(140, 0), viewer->noted[0].points.at("Destination"));
    }
    viewer->setOptions(0);
    // A handler that does not take the action: nothing moved.
    viewer->interpretAnswer = 0;
    {
        UDragPack pack(viewer->getSelection(), viewer, UDragPack::kOptCopy);
        EXPECT_EQ(0, viewer->onDrop(UPoint(150, 100), &pack));
    }
    // A drag of another view is not the viewer's to drop.
    {
        UDragPack pack(viewer->getSelection(), nullptr, UDragPack::kOptCopy);
        EXPECT_EQ(0, viewer->onDrop(UPoint(150, 100), &pack));
    }
    // The mouse-down record is static and would otherwise lend its grab offset to later tests.
    UController::setMouseDown(UPoint(0, 0), 0);
}

TEST_F(ViewerFixture, TheDropTestAsksForTheObjectsOfADraggedSelection)
{
    auto source = CmRef<BoxViewer>::adopt(new BoxViewer(URect(0, 0, 100, 100)));
    Box* a = source->add("a", URect(0, 0, 10, 10));
    Box* b = source->add("b", URect(20, 0, 30, 10));
    source->getSelection()->add(a);
    source->getSelection()->add(b);
    {
        UDragPack own(nullptr, viewer, 0);
        // A pack that comes from the viewer itself passes the test without a look at its items;
        // this one has none.
        EXPECT_TRUE(viewer->handleDrop(UPoint(1, 1), &own));
    }
    {
        UDragPack pack(source->getSelection(), source, 0);
        EXPECT_FALSE(viewer->handleDrop(UPoint(1, 1), &pack));
        // One acceptable object is enough: a is still refused, but b makes the whole selection
        // droppable.
        viewer->droppable = "b";
        EXPECT_TRUE(viewer->handleDrop(UPoint(1, 1), &pack));
    }
    {
        // A selection without owner gives nothing to drop.
        auto orphan = CmRef<GSelectionList>::adopt(new GSelectionList());
        orphan->add(b);
        UDragPack pack(orphan, source, 0);
        // False although b is in the selection and acceptable: the objects are obtained through
        // the selection's owner, and this one has none.
        EXPECT_FALSE(viewer->handleDrop(UPoint(1, 1), &pack));
    }
    {
        // Plain items are asked from the last to the first; an empty package is accepted.
        UDragPack empty(nullptr, source, 0);
        EXPECT_TRUE(viewer->handleDrop(UPoint(1, 1), &empty));
        UDragPack items(a, source, 0);
        items.addItem(b);
        EXPECT_TRUE(viewer->handleDrop(UPoint(1, 1), &items));
        // Matches neither item, so the search runs through both of them before the answer is
        // false.
        viewer->droppable = "none";
        EXPECT_FALSE(viewer->handleDrop(UPoint(1, 1), &items));
    }
}

TEST_F(ViewerFixture, TheEditCommandsAreAvailableByTheSelectionAndTheClipboard)
{
    // Builds the question a menu would ask. The qualified call goes to GViewer's own handler past
    // any override in the fixture's viewer. The answer is 1 for available, 0 for not available or
    // not known, and -1 when the message carries no action.
    auto ask = [this](const char* category, const char* name, bool withAction = true) {
        auto action = CmRef<GAction>::adopt(new GAction(category, name));
        FMessage message("CanInterpret");
        if (withAction)
            message.setObject("Action", action.get(), false);
        return viewer->GViewer::handleMessage(message);
    };
    EXPECT_EQ(-1, ask("Edit", "Delete", false));
    EXPECT_EQ(0, ask("Edit", "Delete"));
    EXPECT_EQ(0, ask("Edit", "Copy"));
    // Needs no selection, unlike Delete, Cut and Copy, which are refused until an object is
    // selected.
    EXPECT_EQ(1, ask("Edit", "Select All"));
    EXPECT_EQ(0, ask("Edit", "Cut"));
    viewer->getSelection()->add(viewer->add("a", URect(0, 0, 5, 5)));
    for (const char* name : {"Delete", "Cut", "Copy", "Select None"})
        EXPECT_EQ(1, ask("Edit", name)) << name;
    EXPECT_EQ(0, ask("Edit", "Undo"));
    // The name alone is not enough: Delete is available under "Edit" at this point but not under
    // another category.
    EXPECT_EQ(0, ask("File", "Delete"));

    UClipboard* clipboard = UClipboard::getInstance();
    ASSERT_NE(nullptr, clipboard);
    // The qualified call runs the base package's version in place of any override in UClipboard.
    // The clipboard is a single shared instance, so it is emptied before the first question and
    // again after the last.
    clipboard->UDataPackage::removeAll();
    EXPECT_EQ(0, ask("Edit", "Paste"));
    auto text = CmRef<CmString>::adopt(new CmString("item"));
    clipboard->UDataPackage::addItem(text);
    EXPECT_EQ(1, ask("Edit", "Paste"));
    clipboard->UDataPackage::removeAll();

    FMessage other("Interpret");
    EXPECT_EQ(0, viewer->GViewer::handleMessage(other));
}

TEST_F(ViewerFixture, ScrollingToAnObjectSetsTheScrollValuesWhenItLiesOutside)
{
    BoxViewer* content = new BoxViewer(URect(0, 0, 1000, 1000));
    UScrollView* scroller = place(new UScrollView(URect(0, 0, 200, 150), 0x3, 0, content, 0));
    ASSERT_EQ(content->getScrollView(), scroller);
    Box* inside = content->add("inside", URect(10, 10, 20, 20));
    Box* right = content->add("right", URect(500, 10, 520, 20));
    Box* below = content->add("below", URect(10, 600, 20, 620));
    URect visible;
    // The edge is read back and not assumed to be 200, so the test does not depend on how much
    // width the scroll view leaves to its content.
    content->getVisibleRect(visible);
    Box* onEdge = content->add("edge", URect(visible.right, 10, visible.right + 5, 20));
    UScrollValue* h = scroller->getHorizontalValue();
    UScrollValue* v = scroller->getVerticalValue();
    ASSERT_NE(nullptr, h);
    ASSERT_NE(nullptr, v);
    const int32 h0 = h->getValue(), v0 = v->getValue();

    content->scrollToObject(inside, true, true);
    // The box begins exactly at the visible right edge. That does not count as outside, so the
    // horizontal value must stay where it was.
    content->scrollToObject(onEdge, true, true);
    EXPECT_EQ(h0, h->getValue());
    // The box is 500 to the right, well outside, but with the horizontal direction switched off
    // the value must not move. The next call allows it and the value changes.
    content->scrollToObject(right, false, true);
    EXPECT_EQ(h0, h->getValue());
    content->scrollToObject(right, true, true);
    EXPECT_NE(h0, h->getValue());
    content->scrollToObject(below, true, true);
    EXPECT_NE(v0, v->getValue());
}
