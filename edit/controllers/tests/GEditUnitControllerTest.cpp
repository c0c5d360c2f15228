// One editing unit: the selected tool reaching its viewers as copies (also viewers that join later),
// messages passed to its viewers with the answers the edit controller acts on, and the frame finding the
// viewer under the mouse by the viewers' visible rectangles.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "edit/controllers/GEditUnitController.h"
#include "edit/tools/GEditTools.h"
#include "edit/tools/GSelectTool.h"
#include "edit/tools/GTool.h"
#include "edit/viewer/GViewer.h"
#include "edit/viewer/tests/ViewerTestSupport.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using viewertest::BoxViewer;
using viewertest::ViewerFixture;

namespace {

typedef std::vector<std::string> Log;

// A viewer that answers every message as told and notes in a shared log that it heard it.
class AnsweringViewer : public GViewer
{
    CM_CLASS_UNREGISTERED(AnsweringViewer, GViewer)
public:
    AnsweringViewer(const char* name, int32 answer, bool focusable, Log* log)
        : GViewer(URect(0, 0, 10, 10), nullptr), name(name), answer(answer), log(log)
    {
        setFocusable(focusable);
    }
    int32 handleMessage(FMessage&) override
    {
        log->push_back(name);
        return answer;
    }
    std::string name;
    int32 answer;
    Log* log;
};

// A viewer that does or does not take the unit's tool.
CmRef<BoxViewer> viewerTaking(bool takesTools)
{
    auto viewer = CmRef<BoxViewer>::adopt(new BoxViewer(URect(0, 0, 50, 50)));
    viewer->setOptions(takesTools ? GViewer::kTakesUnitTool : 0);
    return viewer;
}

} // namespace

TEST(GEditUnitController, EachViewerThatTakesToolsGetsACopyOfTheSelectedToolAlsoWhenItJoinsLater)
{
    auto unit = CmRef<GEditUnitController>::adopt(new GEditUnitController());
    CmRef<BoxViewer> taking = viewerTaking(true);
    CmRef<BoxViewer> keeping = viewerTaking(false);
    auto ownTool = CmRef<GSelectTool>::adopt(new GSelectTool());
    keeping->setTool(ownTool); // set by hand: the unit leaves it alone
    unit->addViewer(taking);
    unit->addViewer(keeping);
    EXPECT_EQ(unit.get(), taking->getUnitController());

    auto draw = CmRef<GDrawTool>::adopt(new GDrawTool());
    EXPECT_TRUE(unit->setTool(draw));
    EXPECT_EQ(draw.get(), unit->getCurrentTool());
    EXPECT_EQ(2, draw->getRefCount()) << "the test's and the unit's";
    GTool* first = taking->getOwnTool();
    ASSERT_NE(nullptr, first);
    EXPECT_NE(draw.get(), first) << "a copy, not the unit's tool";
    EXPECT_STREQ("GDrawTool", first->getClassName());
    EXPECT_EQ(1, first->getRefCount()) << "only the viewer holds its copy";
    EXPECT_EQ(ownTool.get(), keeping->getOwnTool());

    // Viewers joining after the selection: one that takes tools gets its own copy at once.
    CmRef<BoxViewer> late = viewerTaking(true);
    CmRef<BoxViewer> lateKeeping = viewerTaking(false);
    unit->addViewer(late);
    unit->addViewer(lateKeeping);
    ASSERT_NE(nullptr, late->getOwnTool());
    EXPECT_STREQ("GDrawTool", late->getOwnTool()->getClassName());
    EXPECT_NE(draw.get(), late->getOwnTool());
    EXPECT_NE(first, late->getOwnTool()) << "viewers never share a tool";
    EXPECT_EQ(nullptr, lateKeeping->getOwnTool());

    // Added again, a viewer stays once and keeps its copy.
    GTool* lateCopy = late->getOwnTool();
    unit->addViewer(late);
    EXPECT_EQ(4, unit->getViewers().getCount());
    EXPECT_EQ(lateCopy, late->getOwnTool());

    // A new selection replaces every copy; no tool clears them, but not a tool set by hand.
    auto line = CmRef<GLineTool>::adopt(new GLineTool());
    unit->setTool(line);
    EXPECT_EQ(1, draw->getRefCount()) << "the unit let the old tool go";
    for (BoxViewer* viewer : {taking.get(), late.get()}) {
        ASSERT_NE(nullptr, viewer->getOwnTool());
        EXPECT_STREQ("GLineTool", viewer->getOwnTool()->getClassName());
        EXPECT_NE(line.get(), viewer->getOwnTool());
    }
    unit->setTool(nullptr);
    EXPECT_EQ(nullptr, unit->getCurrentTool());
    EXPECT_EQ(1, line->getRefCount());
    EXPECT_EQ(nullptr, taking->getOwnTool());
    EXPECT_EQ(nullptr, late->getOwnTool());
    EXPECT_EQ(ownTool.get(), keeping->getOwnTool());

    // Without a selected tool a joining viewer gets none; going, the unit tells its viewers.
    CmRef<BoxViewer> afterNone = viewerTaking(true);
    unit->addViewer(afterNone);
    EXPECT_EQ(nullptr, afterNone->getOwnTool());
    unit = nullptr;
    EXPECT_EQ(nullptr, taking->getUnitController());
    EXPECT_EQ(nullptr, afterNone->getUnitController());
    keeping->setTool(nullptr);
}

TEST(GEditUnitController, MessagesGoToTheFocusableViewerFirstAndAnAnswerTwoHoldsOverLaterOnes)
{
    struct ViewerSpec
    {
        const char* name;
        int32 answer;
        bool focusable;
    };
    struct Case
    {
        const char* message;
        std::vector<ViewerSpec> viewers; // in list order
        int32 answer;
        Log heard;
    } cases[] = {
        // The unit adds nothing to context menus and is always idle; no viewer hears either.
        {"ContextMenu", {{"a", 1, true}, {"b", 2, false}}, 0, {}},
        {"Idle", {{"a", 0, true}, {"b", 2, false}}, 1, {}},
        {"Something", {}, 0, {}},
        // The first focusable viewer decides at once with 1 or -1.
        {"Something", {{"a", 1, true}, {"b", 2, false}}, 1, {"a"}},
        {"Something", {{"a", -1, true}, {"b", 1, false}}, -1, {"a"}},
        {"Something", {{"a", 0, false}, {"b", 1, true}}, 1, {"b"}},
        // Otherwise the other viewers in order: 1 or -1 decides while no 2 came before.
        {"Something", {{"a", 0, true}, {"b", 0, false}, {"c", -1, false}, {"d", 1, false}}, -1, {"a", "b", "c"}},
        {"Something", {{"a", 0, false}, {"b", 0, true}, {"c", 1, false}}, 1, {"b", "a", "c"}},
        // Once a viewer answered 2 the others still hear the message and their answers are ignored.
        {"Something", {{"a", 2, true}, {"b", 1, false}}, 2, {"a", "b"}},
        {"Something", {{"a", 2, true}, {"b", -1, false}, {"c", 0, false}}, 2, {"a", "b", "c"}},
        {"Something", {{"a", 0, true}, {"b", 2, false}, {"c", 1, false}}, 2, {"a", "b", "c"}},
        {"Something", {{"a", 1, false}, {"b", 2, true}}, 2, {"b", "a"}},
        {"Something", {{"a", 0, true}, {"b", 0, false}}, 0, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message) + " answered " + std::to_string(c.answer));
        Log heard;
        auto unit = CmRef<GEditUnitController>::adopt(new GEditUnitController());
        std::vector<CmRef<AnsweringViewer>> viewers;
        for (const ViewerSpec& v : c.viewers) {
            viewers.push_back(CmRef<AnsweringViewer>::adopt(new AnsweringViewer(v.name, v.answer, v.focusable, &heard)));
            unit->addViewer(viewers.back());
        }
        FMessage message(c.message);
        EXPECT_EQ(c.answer, unit->handleMessage(message));
        EXPECT_EQ(c.heard, heard);
    }
}

// The frame's viewers: "left" and "right" side by side, "low" below them reaching past the frame's right
// edge (the frame clips it), and "hidden under" lying under "left" later in the list.
class GEditFrameMouse : public ViewerFixture
{
protected:
    void SetUp() override
    {
        ViewerFixture::SetUp();
        unit = CmRef<GEditUnitController>::adopt(new GEditUnitController());
        frame = place(new GEditFrame(URect(0, 220, 300, 400), unit));
        left = add(URect(0, 0, 100, 50));
        right = add(URect(100, 0, 200, 50));
        low = add(URect(250, 60, 400, 120));
        under = add(URect(0, 0, 100, 50));
    }
    void TearDown() override
    {
        unit = nullptr;
        ViewerFixture::TearDown();
    }
    BoxViewer* add(const URect& r)
    {
        auto viewer = new BoxViewer(r);
        frame->addView(viewer);
        unit->addViewer(viewer);
        return viewer;
    }
    // The viewer found with the mouse at the point of the frame.
    BoxViewer* foundAt(const UPoint& inFrame)
    {
        pointAt(frame, inFrame);
        return static_cast<BoxViewer*>(frame->findViewerUnderMouse());
    }

    CmRef<GEditUnitController> unit;
    GEditFrame* frame = nullptr;
    BoxViewer *left = nullptr, *right = nullptr, *low = nullptr, *under = nullptr;
};

TEST_F(GEditFrameMouse, TheViewerUnderTheMouseTakesItsLeftAndTopEdgesButNotItsRightAndBottomOnes)
{
    struct Case
    {
        UPoint where; // in the frame
        const char* found;
    } cases[] = {
        {UPoint(0, 0), "left"},      {UPoint(99, 49), "left"},   {UPoint(50, 25), "left"},
        {UPoint(100, 0), "right"},   {UPoint(100, 49), "right"}, {UPoint(199, 20), "right"},
        {UPoint(200, 20), nullptr},  {UPoint(50, 50), nullptr},  {UPoint(150, 50), nullptr},
        {UPoint(250, 60), "low"},    {UPoint(299, 119), "low"},  {UPoint(300, 80), nullptr},
        {UPoint(350, 80), nullptr},  {UPoint(260, 120), nullptr}, {UPoint(-1, 10), nullptr},
    };
    const std::pair<BoxViewer*, const char*> names[] = {
        {left, "left"}, {right, "right"}, {low, "low"}, {under, "hidden under"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.where.h) + "," + std::to_string(c.where.v));
        BoxViewer* found = foundAt(c.where);
        const char* name = nullptr;
        for (const auto& n : names)
            if (n.first == found)
                name = n.second;
        if (c.found)
            EXPECT_STREQ(c.found, name);
        else
            EXPECT_EQ(nullptr, found) << name;
    }
}

TEST_F(GEditFrameMouse, WithoutAUnitOrAWindowNoViewerIsUnderTheMouse)
{
    pointAt(frame, UPoint(50, 25));
    ASSERT_EQ(left, frame->findViewerUnderMouse());

    // A frame of no unit.
    auto loose = CmRef<GEditFrame>::adopt(new GEditFrame(URect(0, 0, 300, 200), nullptr));
    EXPECT_EQ(nullptr, loose->findViewerUnderMouse());

    // Out of the window: the unit has no window, neither through its frame nor through a viewer.
    window->removeView(frame);
    EXPECT_EQ(nullptr, unit->getWindow());
    EXPECT_EQ(nullptr, frame->findViewerUnderMouse());
    frame->release();
}

// A unit with many viewers reaches each without a walk over the others: adding them (each checked against
// those there), a message passed to all, the focusable one found, and taking them out from the last; for n
// viewers and ten times as many, in the order they were added.
TEST(GEditUnitController, EachViewerIsReachedWithoutAWalkOverTheOthers)
{
    const auto work = [](int32 count) {
        auto unit = CmRef<GEditUnitController>::adopt(new GEditUnitController());
        Log log, expected;
        std::vector<CmRef<AnsweringViewer>> viewers;
        for (int32 i = 0; i < count; ++i) {
            const std::string name = std::to_string(i);
            viewers.push_back(CmRef<AnsweringViewer>::adopt(new AnsweringViewer(name.c_str(), 0, i == count - 1, &log)));
            expected.push_back(name);
        }
        // The focusable one is asked first.
        std::rotate(expected.begin(), expected.end() - 1, expected.end());
        const int64 before = cmElementVisits() + cmNodeSteps();
        for (const auto& viewer : viewers)
            unit->addViewer(viewer);
        for (const auto& viewer : viewers)
            unit->addViewer(viewer);
        EXPECT_EQ(count, unit->getViewers().getCount());
        EXPECT_EQ(viewers.back().get(), unit->getFirstFocusableViewer());
        FMessage message("Test");
        EXPECT_EQ(0, unit->handleMessage(message));
        for (size_t i = viewers.size(); i-- > 0;) {
            unit->removeViewer(viewers[i]);
            EXPECT_EQ(nullptr, viewers[i]->getUnitController());
        }
        const int64 done = cmElementVisits() + cmNodeSteps() - before + count;
        EXPECT_EQ(expected, log);
        EXPECT_EQ(0, unit->getViewers().getCount());
        return int64_t(done);
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 200, 10, shown)) << shown;
}
