// The tree viewer in a window without a native window: its rows and geometry, keys, clicks on names and
// expand boxes, modifier clicks, the "Edit" commands and drops between two viewers.
#include "app/commands/GAction.h"
#include "app/commands/GActionProcessor.h"
#include "app/commands/GActionProcessorBase.h"
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmCountedWork.h"
#include "core/tests/CmWorkGrowth.h"
#include "core/tests/CmTripwireTestSupport.h"
#include "edit/controllers/GEditController.h"
#include "edit/controllers/GEditUnitController.h"
#include "edit/treeview/GTreeSelection.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/treeview/tests/TreeViewerTestSupport.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UDragPack.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/tables/UColumnList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace treeviewtest;

namespace {

typedef std::vector<std::string> Names;

int32 command(GTreeViewer* viewer, const char* name, bool interpret)
{
    auto action = CmRef<GAction>::adopt(new GAction("Edit", name));
    auto message = CmRef<FMessage>::adopt(new FMessage(interpret ? "Interpret" : "CanInterpret"));
    message->setObject("Action", action, false);
    return viewer->handleMessage(*message);
}

} // namespace

class GTreeViewerRows : public TreeViewerFixture
{
};

TEST_F(GTreeViewerRows, RowsFollowExpansionAndTheOptions)
{
    struct Case
    {
        uint32 options;
        Names rows;
    } cases[] = {
        {0, {"Root", "Bass", "Drums", "Keys", "Lead"}},
        {GTreeViewerBase::kHideRoot, {"Bass", "Drums", "Keys", "Lead"}},
        {0x1, {"Root", "Bass", "Drums", "Keys"}}, // leaves hidden
        {GTreeViewerBase::kAllExpanded,
         {"Root", "Bass", "Bass 1", "Bass 2", "Drums", "Kick", "Snare", "Toms", "Tom 1", "Keys", "Lead"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        tree->expandAll(false);
        GTreeViewer* viewer = makeViewer(c.options);
        EXPECT_EQ(c.rows, rows(viewer));
        window->removeView(viewer);
    }
}

TEST_F(GTreeViewerRows, GeometryOfRowsBoxesAndContent)
{
    GTreeViewer* viewer = makeViewer(0);
    EXPECT_EQ(6 + 16 * 2, viewer->getRowTop(2));
    EXPECT_EQ(2, viewer->getRowAt(6 + 16 * 2 + 15));
    URect rect;
    ASSERT_TRUE(viewer->getEntryRectOfRow(1, rect)); // "Bass", a folder at depth 1 with its icon
    EXPECT_EQ(25 + 6, rect.left);
    EXPECT_EQ(22, rect.top);
    EXPECT_GT(rect.right, rect.left + 20 + 4);
    ASSERT_TRUE(viewer->getEntryRectOfRow(4, rect)); // "Lead", a leaf without icon
    URect lead = rect;
    EXPECT_EQ(URect(31 - 19, 6 + 64 + 3, 31 - 10, 6 + 64 + 12), GTreeViewer::expandBoxOf(31, 6 + 64));
    // The content: five rows, and never smaller than the parent.
    URect content;
    viewer->computeContentSize(content);
    EXPECT_EQ(2 * (6 + 8 * 5), content.getHeight());
    viewer->sizeToContent(true, true);
    EXPECT_GE(viewer->getHeight(), window->getHeight());
    // Both grid options: no margins.
    GTreeViewer* grid = makeViewer(GTreeViewerBase::kColumnLines | GTreeViewerBase::kRowLines);
    ASSERT_TRUE(grid->getEntryRectOfRow(4, rect));
    EXPECT_EQ(lead.left - 6, rect.left);
    EXPECT_EQ(lead.top - 6, rect.top);
    // With the root hidden, one row less.
    GTreeViewer* hidden = makeViewer(GTreeViewerBase::kHideRoot);
    hidden->computeContentSize(content);
    EXPECT_EQ(2 * (6 + 8 * 4), content.getHeight());
}

// The bounds of the selection join the name rectangles of its shown entries.
TEST_F(GTreeViewerRows, TheSelectionBoundsJoinTheSelectedEntries)
{
    GTreeViewer* viewer = makeViewer(GTreeViewerBase::kMultiSelect);
    tree->setExpanded(entry("Drums"), true);
    ASSERT_EQ((Names{"Root", "Bass", "Drums", "Kick", "Snare", "Toms", "Keys", "Lead"}), rows(viewer));
    // Entries of one level: the viewer keeps no other together.
    const Names cases[] = {{}, {"Bass"}, {"Bass", "Lead"}, {"Toms", "Kick"}, {"Lead", "Bass", "Keys"}};
    for (const Names& names : cases) {
        SCOPED_TRACE(names.empty() ? "none" : names.front());
        viewer->getSelection()->removeAll();
        int32 left = 0, top = 0, right = 0, bottom = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            ASSERT_TRUE(viewer->selectEntry(entry(names[i].c_str()), true));
            URect rect;
            ASSERT_TRUE(viewer->getEntryRectOfRow(viewer->getEntryRow(entry(names[i].c_str())), rect));
            left = i == 0 ? rect.left : std::min(left, rect.left);
            top = i == 0 ? rect.top : std::min(top, rect.top);
            right = i == 0 ? rect.right : std::max(right, rect.right);
            bottom = i == 0 ? rect.bottom : std::max(bottom, rect.bottom);
        }
        ASSERT_EQ(names, selected(viewer));
        URect bounds(1, 1, 1, 1);
        EXPECT_TRUE(viewer->getSelectionBounds(viewer->getSelection(), bounds));
        EXPECT_EQ(URect(left, top, right, bottom), bounds);
    }
}

// The bounds of a selection of n shown rows, and of ten times as many, come from one walk over the rows.
TEST_F(GTreeViewerRows, TheSelectionBoundsOfManyRowsTakeOneWalk)
{
    GTreeViewer* viewer = makeViewer(GTreeViewerBase::kMultiSelect);
    GTreeSelection* selection = viewer->getTreeSelection();
    ASSERT_NE(selection, nullptr);
    const auto work = [&](int32 count) {
        selection->removeAll();
        GTreeEntry* folder = tree->addNamedEntry(tree->getRoot(), ("n" + std::to_string(count)).c_str(), -1);
        std::vector<GTreeEntry*> made;
        for (int32 i = 0; i < count; ++i)
            made.push_back(tree->addNamedEntry(folder, ("e" + std::to_string(i)).c_str(), -1));
        tree->setExpanded(folder, true);
        for (GTreeEntry* e : made)
            EXPECT_TRUE(selection->add(e));
        const int64 before = cmElementVisits();
        URect bounds;
        EXPECT_TRUE(viewer->getSelectionBounds(selection, bounds));
        const int64 visits = cmElementVisits() - before;
        EXPECT_EQ(viewer->getRowTop(viewer->getEntryRow(made.front())), bounds.top);
        EXPECT_EQ(viewer->getRowTop(viewer->getEntryRow(made.back())) + GTreeViewerBase::kRowHeight, bounds.bottom);
        tree->setExpanded(folder, false);
        return int64_t(visits);
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 300, 10, shown)) << shown;
}

// A refill of a folder lets go of the selected entries below it in one pass: for n selected entries in the
// folder, and ten times as many, the entries visited grow at most as n log n.
TEST_F(GTreeViewerRows, ARefillLetsGoOfTheSelectedEntriesBelowItInOnePass)
{
    GTreeViewer* viewer = makeViewer(GTreeViewerBase::kMultiSelect);
    GTreeSelection* selection = viewer->getTreeSelection();
    ASSERT_NE(selection, nullptr);
    GTreeEntry* keys = entry("Keys");
    tree->setExpanded(keys, true);
    const auto work = [&](int32 count) {
        std::vector<std::string>& names = library.children["Keys"];
        names.clear();
        for (int32 i = 0; i < count; ++i)
            names.push_back("k" + std::to_string(i));
        informer->entryChanged(keys, true, true);
        EXPECT_EQ(count, keys->countSubEntries(false));
        for (GTreeEntry* e = keys->getFirstSubEntry(); e; e = e->nextSibling())
            EXPECT_TRUE(selection->add(e));
        selection->add(entry("Lead"));
        const int64 before = cmElementVisits();
        informer->entryChanged(keys, true, true);
        const int64 visits = cmElementVisits() - before;
        EXPECT_EQ((Names{"Lead"}), selected(viewer));
        selection->removeAll();
        return int64_t(visits);
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 300, 10, shown)) << shown;
}

// A delete of n selected rows, and of ten times as many, finds the first of them in one walk over the rows;
// that row is shown after the informer took the entries.
TEST_F(GTreeViewerRows, ADeleteFindsTheFirstSelectedRowInOneWalk)
{
    GTreeViewer* viewer = makeViewer(GTreeViewerBase::kMultiSelect);
    GTreeSelection* selection = viewer->getTreeSelection();
    ASSERT_NE(selection, nullptr);
    informer->deleteAnswer = 1; // the informer takes them itself
    const auto work = [&](int32 count) {
        selection->removeAll();
        GTreeEntry* folder = tree->addNamedEntry(tree->getRoot(), ("n" + std::to_string(count)).c_str(), -1);
        std::vector<GTreeEntry*> made;
        for (int32 i = 0; i < count; ++i)
            made.push_back(tree->addNamedEntry(folder, ("e" + std::to_string(i)).c_str(), -1));
        tree->setExpanded(folder, true);
        // Selected last first, so that the first row is the last one selected.
        for (auto e = made.rbegin(); e != made.rend(); ++e)
            EXPECT_TRUE(selection->add(*e));
        const int64 before = cmElementVisits();
        EXPECT_EQ(1, command(viewer, "Delete", true));
        const int64 visits = cmElementVisits() - before;
        EXPECT_EQ(count, informer->deleteAsked);
        EXPECT_EQ(made.front(), viewer->getCurrentEntry());
        tree->setExpanded(folder, false);
        return int64_t(visits);
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 300, 10, shown)) << shown;
}

// A tree viewer takes its visible columns once per paint or per placement of the tree column, not by a walk
// over the columns before each one: for 50 columns and ten times as many the counted work grows at most as
// n log n.
TEST_F(GTreeViewerRows, WideColumnListsPaintAndPlaceTheTreeColumnInWorkThatGrowsWithTheColumns)
{
    struct Case
    {
        const char* what;
        std::function<void(GTreeViewer*, int32 columns)> run;
    };
    const Case cases[] = {
        {"a paint with column lines",
         [&](GTreeViewer* viewer, int32 columns) {
             informer->cellsDrawn = 0;
             viewer->draw(URect(0, 0, 2 * columns, 120));
             EXPECT_EQ((columns - 1) * viewer->getRowCount(), informer->cellsDrawn);
         }},
        {"the name of a row in the last column, and a hit on it",
         [&](GTreeViewer* viewer, int32 columns) {
             URect rect;
             ASSERT_TRUE(viewer->getEntryRectOfRow(1, rect));
             EXPECT_GE(rect.left, 2 * (columns - 1));
             EXPECT_LT(rect.left, 2 * (columns - 1) + 64);
             GTreeEntry* hit = nullptr;
             int32 index = -1;
             EXPECT_TRUE(viewer->hitTestEntry(UPoint(rect.left + 2, rect.top + 8), hit, index));
             EXPECT_EQ(1, index);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto work = [&](int32 n) {
            informer->treeColumn = n - 1;
            // The window holds every column, so that none is clipped away.
            window->setFrame(URect(0, 0, 2 * n + 100, 400));
            drawtest::Canvas canvas(2 * n + 100, 120);
            window->setDrawDevice(canvas.device.get());
            GTreeViewer* viewer = makeViewer(GTreeViewerBase::kColumnLines | GTreeViewerBase::kLastColumnLine,
                                             URect(0, 0, 2 * n + 100, 120));
            auto list = CmRef<UColumnList>::adopt(new UColumnList(3));
            for (int32 i = 0; i < n; ++i)
                list->addColumn(2, "c");
            viewer->setColumnList(list);
            const int64_t work = cmListWorkOf([&](int32) { c.run(viewer, n); }, n);
            window->removeView(viewer);
            viewer->release();
            window->setDrawDevice(nullptr);
            return work;
        };
        std::string shown;
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 50, 10, shown)) << shown;
    }
}

TEST_F(GTreeViewerRows, AnEntryWithoutNameHasNoRectangle)
{
    // An entry over an object the informer does not name.
    auto stranger = CmRef<CmArray>::adopt(new CmArray(0, 1));
    GTreeViewer* viewer = makeViewer(0);
    GTreeEntry* unnamed = tree->addObject(tree->getRoot(), stranger, nullptr, -1);
    ASSERT_NE(nullptr, unnamed);
    GTreeRow row(-1, unnamed);
    ASSERT_TRUE(viewer->locateRow(row));
    URect rect;
    EXPECT_FALSE(viewer->getEntryRect(row, rect));
    // A click on its row selects nothing.
    EXPECT_FALSE(click(viewer, UPoint(40, viewer->getRowTop(row.row) + 8)));
    EXPECT_TRUE(selected(viewer).empty());
}

class GTreeViewerInput : public TreeViewerFixture
{
};

TEST_F(GTreeViewerInput, ArrowKeysMoveExpandCollapseAndStopAtTheEnds)
{
    GTreeViewer* viewer = makeViewer(0);
    EXPECT_TRUE(key(viewer, UKeyCode::kKeyDown));
    EXPECT_EQ("Root", currentName(viewer));
    key(viewer, UKeyCode::kKeyDown);
    EXPECT_EQ("Bass", currentName(viewer));
    // Right expands a collapsed folder, then moves down.
    key(viewer, UKeyCode::kKeyRight);
    EXPECT_TRUE(entry("Bass")->isExpanded());
    EXPECT_EQ("Bass", currentName(viewer));
    key(viewer, UKeyCode::kKeyRight);
    EXPECT_EQ("Bass 1", currentName(viewer));
    // Left on a leaf selects its parent; on an expanded folder collapses it.
    key(viewer, UKeyCode::kKeyLeft);
    EXPECT_EQ("Bass", currentName(viewer));
    key(viewer, UKeyCode::kKeyLeft);
    EXPECT_FALSE(entry("Bass")->isExpanded());
    EXPECT_EQ((Names{"Bass"}), selected(viewer));
    // End, Home, and PgDown / PgUp stop at the last and the first row.
    key(viewer, UKeyCode::kKeyEnd);
    EXPECT_EQ("Lead", currentName(viewer));
    key(viewer, UKeyCode::kKeyPageDown);
    EXPECT_EQ("Lead", currentName(viewer));
    key(viewer, UKeyCode::kKeyPageUp);
    EXPECT_EQ("Root", currentName(viewer));
    key(viewer, UKeyCode::kKeyUp);
    EXPECT_EQ("Root", currentName(viewer));
    // Left on the root: nothing.
    key(viewer, UKeyCode::kKeyLeft);
    EXPECT_EQ("Root", currentName(viewer));
    // Other modifier combinations are not taken.
    EXPECT_FALSE(key(viewer, UKeyCode::kKeyDown, UKeyCode::kCtrl));
}

TEST_F(GTreeViewerInput, ShiftArrowsExtendAndShrinkAMultipleSelection)
{
    GTreeViewer* viewer = makeViewer(GTreeViewerBase::kMultiSelect);
    viewer->showEntryRow(entry("Bass"), false, false);
    key(viewer, UKeyCode::kKeyDown, UKeyCode::kShift);
    key(viewer, UKeyCode::kKeyDown, UKeyCode::kShift);
    EXPECT_EQ((Names{"Bass", "Drums", "Keys"}), selected(viewer));
    key(viewer, UKeyCode::kKeyUp, UKeyCode::kShift);
    EXPECT_EQ((Names{"Bass", "Drums"}), selected(viewer));
    // Without multiple selection Shift is not taken.
    GTreeViewer* single = makeViewer(0);
    EXPECT_FALSE(key(single, UKeyCode::kKeyDown, UKeyCode::kShift));
}

TEST_F(GTreeViewerInput, ReturnNotifiesTheWindowOrTogglesOrAsksTheInformer)
{
    GTreeViewer* notifying = makeViewer(GTreeViewerBase::kNotifyWindow);
    notifying->showEntryRow(entry("Bass"), false, false);
    EXPECT_FALSE(key(notifying, UKeyCode::kKeyReturn));
    window->removeView(notifying);

    GTreeViewer* viewer = makeViewer(0);
    viewer->showEntryRow(entry("Drums"), false, false);
    informer->takeClicks = true;
    EXPECT_TRUE(key(viewer, UKeyCode::kKeyReturn));
    ASSERT_EQ(1u, informer->clicks.size());
    EXPECT_EQ("Drums", informer->clicks[0].name);
    EXPECT_EQ(0, informer->clicks[0].flags);
    EXPECT_FALSE(entry("Drums")->isExpanded());
    // Clicks off: Return toggles the current entry.
    informer->setOptions(GTreeInformer::kNoClicks);
    key(viewer, UKeyCode::kKeyReturn);
    EXPECT_TRUE(entry("Drums")->isExpanded());
    EXPECT_EQ(1u, informer->clicks.size());
}

TEST_F(GTreeViewerInput, ClicksSelectToggleBoxesAndEmptyTheSelectionBelowTheRows)
{
    GTreeViewer* viewer = makeViewer(GTreeViewerBase::kMultiSelect);
    EXPECT_TRUE(click(viewer, nameAt(viewer, 2)));
    EXPECT_EQ((Names{"Drums"}), selected(viewer));
    EXPECT_EQ("Drums", currentName(viewer));
    EXPECT_GT(informer->selectionChanges, 0);
    // The expand box of "Drums" (depth 1, row 2).
    URect box = GTreeViewer::expandBoxOf(viewer->getRowLeft(1), viewer->getRowTop(2));
    click(viewer, UPoint(box.left + 4, box.top + 4));
    EXPECT_TRUE(entry("Drums")->isExpanded());
    EXPECT_EQ((Names{"Root", "Bass", "Drums", "Kick", "Snare", "Toms", "Keys", "Lead"}), rows(viewer));
    // Ctrl adds and removes single entries of the same folder; Shift selects the range.
    click(viewer, nameAt(viewer, 1), UKeyCode::kCtrl);
    EXPECT_EQ((Names{"Drums", "Bass"}), selected(viewer));
    click(viewer, nameAt(viewer, 2), UKeyCode::kCtrl);
    EXPECT_EQ((Names{"Bass"}), selected(viewer));
    click(viewer, nameAt(viewer, 1));
    click(viewer, nameAt(viewer, 7), UKeyCode::kShift);
    EXPECT_EQ((Names{"Bass", "Drums", "Keys", "Lead"}), selected(viewer));
    // A plain click on a member (beside its name) makes it the only one; a click below the rows empties
    // the selection.
    URect keys;
    ASSERT_TRUE(viewer->getEntryRectOfRow(6, keys));
    click(viewer, UPoint(keys.left + 5, keys.top + 8));
    EXPECT_EQ((Names{"Keys"}), selected(viewer));
    EXPECT_FALSE(click(viewer, UPoint(20, viewer->getRowTop(20))));
    EXPECT_TRUE(selected(viewer).empty());
    EXPECT_EQ(nullptr, viewer->getCurrentEntry());
}

TEST_F(GTreeViewerInput, ASelectionDragEndsWhenTrackingIsEnded)
{
    struct Case
    {
        bool endOnChange;
        Names expected;
    };
    const Case cases[] = {{false, Names{"Bass", "Drums", "Keys", "Lead"}}, {true, Names{"Bass", "Drums"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endOnChange);
        GTreeViewer* viewer = makeViewer(GTreeViewerBase::kMultiSelect);
        informer->endTrackingOnChange = false;
        click(viewer, nameAt(viewer, 1));
        // Shift-press on "Drums" and drag down to "Lead"; the first change of the selection may end it.
        informer->endTrackingOnChange = c.endOnChange;
        play(viewer, {{0, nameAt(viewer, 2), true, UKeyCode::kShift},
                      {40, nameAt(viewer, 4), true, UKeyCode::kShift},
                      {80, nameAt(viewer, 4), false, UKeyCode::kShift}});
        informer->endTrackingOnChange = false;
        EXPECT_EQ(c.expected, selected(viewer));
        window->removeView(viewer);
        viewer->release();
    }
}

TEST_F(GTreeViewerInput, ASelectionDragEndsWithItsPressWhereverAndHoweverThatEnds)
{
    for (gesturetest::PressEnd end : gesturetest::kPressEnds) {
        SCOPED_TRACE(gesturetest::nameOf(end));
        GTreeViewer* viewer = makeViewer(GTreeViewerBase::kMultiSelect);
        CmRef<GTreeViewer> held(viewer);
        click(viewer, nameAt(viewer, 1));
        // Shift-press on "Drums", down to "Keys"; the press ends there, and the pointer goes on to "Lead"
        // while the buttons' state reads held.
        const std::vector<UPoint> path = {nameAt(viewer, 2), nameAt(viewer, 3), nameAt(viewer, 4)};
        setKeys(UKeyCode::kShift);
        apply(viewer, {0, path[0], true, UKeyCode::kShift});
        UPoint screen = path[0];
        viewer->localToScreen(screen);
        UController::setMouseDown(screen, 1);
        const uint32 start = input.ticks;
        CmRef<UView> removed;
        bool ended = false;
        Names atEnd;
        input.onTick = [&](uctest::ScriptedInput& in) {
            const uint32 t = in.ticks - start;
            UPoint now = path[t < 40 ? 0 : t < 100 ? 1 : 2];
            viewer->localToScreen(now);
            in.cursor = now;
            in.down[VK_LBUTTON] = t < 1500;
            if (!ended && t >= 60) {
                ended = true;
                atEnd = selected(viewer);
                gesturetest::endPress(in, end, viewer, removed);
            }
        };
        viewer->onMouseDown(path[0]);
        const uint32 returned = input.ticks - start;
        input.onTick = nullptr;
        input.down[VK_LBUTTON] = false;
        input.pointerQueue.clear();
        setKeys(0);
        EXPECT_TRUE(ended);
        EXPECT_LT(returned, 1500u) << "the drag ended with the press";
        EXPECT_EQ(Names({"Bass", "Drums", "Keys"}), atEnd);
        EXPECT_EQ(atEnd, selected(viewer)) << "the selection stays where the end left it";
        EXPECT_EQ(nullptr, input.captured) << "the mouse is given back";
        if (!removed) {
            window->removeView(viewer);
            viewer->release();
        }
    }
}

// A Shift-drag from "Drums" down to "Lead" and back, let go on "Keys": taken as it comes or all at once
// late, the selection runs to the row of the release.
TEST_F(GTreeViewerInput, ASelectionDragTakenLateEndsAtTheRowOfTheRelease)
{
    for (bool late : {false, true}) {
        SCOPED_TRACE(late ? "late" : "as it comes");
        GTreeViewer* viewer = makeViewer(GTreeViewerBase::kMultiSelect);
        click(viewer, nameAt(viewer, 1));
        setKeys(UKeyCode::kShift);
        playQueued(viewer, nameAt(viewer, 2), {nameAt(viewer, 3), nameAt(viewer, 4), nameAt(viewer, 3)}, late);
        setKeys(0);
        EXPECT_EQ(Names({"Bass", "Drums", "Keys"}), selected(viewer));
        window->removeView(viewer);
        viewer->release();
    }
}

TEST_F(GTreeViewerInput, ARubberBandIsDrawnWhileTheMouseIsHeldAndErasedAfter)
{
    // The same drag from "Bass" down to "Keys" with and without the band, each into its own canvas.
    struct Run
    {
        std::vector<uint32> held, after;
        Names selection;
        UPoint from, to;
    };
    auto snapshot = [](drawtest::Canvas& canvas) {
        std::vector<uint32> pixels;
        for (int32 y = 0; y < canvas.height(); ++y)
            for (int32 x = 0; x < canvas.width(); ++x)
                pixels.push_back(canvas.pixel(x, y));
        return pixels;
    };
    // Entries are not dragged, so a press on a name and a move select.
    informer->setOptions(GTreeInformer::kNoDrag);
    auto run = [&](uint32 options) {
        Run r;
        drawtest::Canvas canvas(200, 120);
        window->setDrawDevice(canvas.device.get());
        GTreeViewer* viewer = makeViewer(options | GTreeViewerBase::kMultiSelect, URect(0, 0, 200, 120));
        r.from = nameAt(viewer, 1);
        r.to = UPoint(r.from.h + 30, viewer->getRowTop(3) + 10);
        dragAndHold(viewer, r.from, r.to, [&] { r.held = snapshot(canvas); });
        r.after = snapshot(canvas);
        r.selection = selected(viewer);
        window->removeView(viewer);
        viewer->release();
        window->setDrawDevice(nullptr);
        return r;
    };
    const Run plain = run(0);
    const Run band = run(GTreeViewerBase::kRubberSelect);
    EXPECT_EQ((Names{"Bass", "Drums", "Keys"}), plain.selection);
    EXPECT_EQ(plain.selection, band.selection);
    EXPECT_EQ(plain.held, plain.after);
    // Held: the band's frame from the press point to the mouse is inverted, nothing else differs.
    int32 inverted = 0;
    URect bounds;
    for (size_t i = 0; i < band.held.size(); ++i) {
        if (band.held[i] == band.after[i])
            continue;
        const int32 x = int32(i % 200), y = int32(i / 200);
        EXPECT_EQ(0xFFFFFFu, (band.held[i] ^ band.after[i]) & 0xFFFFFF) << x << "," << y;
        bounds = inverted++ ? URect(std::min(bounds.left, x), std::min(bounds.top, y), std::max(bounds.right, x),
                                    std::max(bounds.bottom, y))
                            : URect(x, y, x, y);
        const bool onFrame = x == band.from.h || x == band.to.h || x == band.to.h - 1 || y == band.from.v ||
                             y == band.to.v || y == band.to.v - 1;
        EXPECT_TRUE(onFrame) << x << "," << y;
    }
    EXPECT_GT(inverted, (band.to.h - band.from.h) + (band.to.v - band.from.v));
    EXPECT_EQ(band.from.h, bounds.left);
    EXPECT_EQ(band.from.v, bounds.top);
    EXPECT_GE(bounds.right, band.to.h - 1);
    EXPECT_GE(bounds.bottom, band.to.v - 1);
    // Released: the band is gone and the rows look as they do after the same drag without it.
    EXPECT_EQ(plain.after, band.after);
}

TEST_F(GTreeViewerInput, CollapsingTheFolderOfTheCurrentEntryMakesItCurrent)
{
    GTreeViewer* viewer = makeViewer(0);
    tree->setExpanded(entry("Bass"), true);
    viewer->showEntryRow(entry("Bass 2"), false, false);
    URect box = GTreeViewer::expandBoxOf(viewer->getRowLeft(1), viewer->getRowTop(1));
    click(viewer, UPoint(box.left + 4, box.top + 4));
    EXPECT_FALSE(entry("Bass")->isExpanded());
    EXPECT_EQ("Bass", currentName(viewer));
    EXPECT_EQ((Names{"Bass"}), selected(viewer));
}

// Two viewers over one tree: a refill around one viewer's open folder makes that folder its current
// entry; the other viewer keeps its current entry, open folder and selection, whichever hears it first.
TEST_F(GTreeViewerInput, EachViewerKeepsItsOwnPlaceThroughARefill)
{
    for (bool refilledFirst : {true, false}) {
        SCOPED_TRACE(refilledFirst ? "refilled viewer first" : "refilled viewer second");
        GTreeViewer* first = makeViewer(0, URect(0, 0, 200, 300));
        GTreeViewer* second = makeViewer(0, URect(200, 0, 400, 300));
        GTreeViewer* refilled = refilledFirst ? first : second;
        GTreeViewer* other = refilledFirst ? second : first;
        tree->setExpanded(entry("Drums"), true);
        tree->setExpanded(entry("Toms"), true);
        refilled->showEntryRow(entry("Tom 1"), false, false);
        other->showEntryRow(entry("Bass"), false, false);
        GTreeEntry* otherFolder = other->getOpenFolder();
        informer->entryChanged(entry("Drums"), true, true);
        EXPECT_EQ("Drums", currentName(refilled));
        EXPECT_EQ((Names{"Drums"}), selected(refilled));
        EXPECT_EQ(entry("Drums"), refilled->getOpenFolder());
        EXPECT_EQ("Bass", currentName(other));
        EXPECT_EQ((Names{"Bass"}), selected(other));
        EXPECT_EQ(otherFolder, other->getOpenFolder());
        window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 400, 400), 0)); // the viewers go
    }
}

namespace gtreeviewertest {

// A viewer whose own update, as the informer tells it of a change, lets go of a viewer (its window's
// reference).
class ReleasingViewer : public GTreeViewer
{
public:
    using GTreeViewer::GTreeViewer;
    void update(CmObject* subject, int32 code) override
    {
        GTreeViewer::update(subject, code);
        if (UView* going = victim) {
            victim = nullptr;
            going->getParent()->removeView(going);
            going->release();
        }
    }
    UView* victim = nullptr;
};

} // namespace gtreeviewertest

// The informer tells the viewers attached when a change came; one that a viewer's update released is not
// told afterwards (a later viewer) or is held until it has been told (the viewer itself).
TEST_F(GTreeViewerInput, AViewerReleasedWhileTheInformerTellsTheViewersIsNotTouchedAfterwards)
{
    struct Case
    {
        const char* name;
        bool itself;
        bool refill;
    };
    const Case cases[] = {{"a later viewer, a change", false, false},
                          {"a later viewer, a refill", false, true},
                          {"the viewer itself, a change", true, false},
                          {"the viewer itself, a refill", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CmTripwireSet tripwires;
        auto first = place(new Tripwired<gtreeviewertest::ReleasingViewer>(URect(0, 0, 200, 300), informer, 0u));
        auto second = place(new Tripwired<GTreeViewer>(URect(200, 0, 400, 300), informer, 0u));
        tree->setExpanded(entry("Drums"), true);
        first->victim = c.itself ? static_cast<UView*>(first) : second;
        informer->entryChanged(entry("Drums"), true, c.refill);
        EXPECT_EQ(1, tripwires.ended()) << "the released viewer is gone once the viewers were told";
        EXPECT_EQ(0, tripwires.touches()) << "nothing touched it after its end";
        EXPECT_EQ(1, informer->countViewers());
        window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 400, 400), 0)); // the other viewer goes
    }
}

TEST_F(GTreeViewerInput, TypedLettersSelectTheRowWhoseNameTheyBegin)
{
    GTreeViewer* viewer = makeViewer(GTreeViewerBase::kTypeAhead);
    viewer->showEntryRow(entry("Bass"), false, false);
    struct Case
    {
        const char* typed;
        const char* current; // after the last letter
    } cases[] = {{"l", "Lead"}, {"ke", "Keys"}, {"Dr", "Drums"}, {"bz", "Bass"}};
    for (const Case& c : cases) {
        for (const char* letter = c.typed; *letter; ++letter)
            viewer->onKeyDown(UKeyCode(*letter, 0, 0));
        viewer->onKeyDown(UKeyCode(0, 0, 0)); // a key without a letter ends the typing
        EXPECT_EQ(c.current, currentName(viewer)) << c.typed;
        EXPECT_EQ((Names{c.current}), selected(viewer)) << c.typed;
    }
    // Without the option letters select nothing.
    GTreeViewer* plain = makeViewer(0, URect(200, 0, 400, 300));
    plain->showEntryRow(entry("Bass"), false, false);
    plain->onKeyDown(UKeyCode('l', 0, 0));
    EXPECT_EQ("Bass", currentName(plain));
}

TEST_F(GTreeViewerInput, RevealAndSelectEntriesReplaceTheSelectionAndMakeTheFirstCurrent)
{
    GTreeViewer* viewer = makeViewer(GTreeViewerBase::kMultiSelect);
    tree->setExpanded(entry("Bass"), true);
    tree->setExpanded(entry("Drums"), true); // filled, then closed again
    tree->setExpanded(entry("Drums"), false);
    GTreeEntry* secondKick = tree->addObject(entry("Keys"), library.model("Kick"), nullptr, -1);
    ASSERT_NE(nullptr, secondKick);
    ASSERT_TRUE(viewer->revealObject(library.model("Kick")));
    EXPECT_EQ((Names{"Kick", "Kick"}), selected(viewer));
    EXPECT_EQ(entry("Kick"), viewer->getCurrentEntry());
    EXPECT_FALSE(entry("Bass")->isExpanded()); // the rest of the tree collapsed
    EXPECT_TRUE(entry("Drums")->isExpanded());
    EXPECT_TRUE(entry("Keys")->isExpanded());
    EXPECT_FALSE(viewer->revealObject(library.model("Nowhere"))) << "an object no entry shows";
    EXPECT_EQ((Names{"Kick", "Kick"}), selected(viewer));

    CmLinkedList several;
    several.add(entry("Lead"));
    several.add(entry("Bass"));
    viewer->selectEntries(several, true);
    EXPECT_EQ("Lead", currentName(viewer));
    EXPECT_EQ((Names{"Lead", "Bass"}), selected(viewer));
    CmLinkedList one;
    one.add(entry("Snare"));
    viewer->selectEntries(one, false);
    EXPECT_EQ("Snare", currentName(viewer));
    EXPECT_EQ((Names{"Snare"}), selected(viewer));
    CmLinkedList none;
    viewer->selectEntries(none, true);
    EXPECT_EQ("Snare", currentName(viewer));
}

TEST_F(GTreeViewerInput, ADoubleClickReachesTheInformerAndTogglesWhenItDeclines)
{
    GTreeViewer* viewer = makeViewer(0);
    const UPoint drums = nameAt(viewer, 2);
    click(viewer, drums);
    // The second press of a double click (the controller has seen the next press waiting).
    UPoint screen = drums;
    viewer->localToScreen(screen);
    UController::setMouseDown(screen, 1);
    UController::setDoubleClickState(2);
    viewer->onMouseDown(drums);
    UController::setDoubleClickState(-1);
    ASSERT_FALSE(informer->clicks.empty());
    EXPECT_EQ(GTreeInformer::kDoubleClick, informer->clicks.back().flags);
    EXPECT_TRUE(entry("Drums")->isExpanded());
}

TEST_F(GTreeViewerInput, MouseOverIsReportedOnlyWithItsOption)
{
    GTreeViewer* quiet = makeViewer(0);
    quiet->onMouseMove(nameAt(quiet, 1));
    EXPECT_TRUE(informer->hovered.empty());
    GTreeViewer* viewer = makeViewer(GTreeViewerBase::kMouseOver);
    viewer->onMouseMove(nameAt(viewer, 1));
    viewer->onMouseLeave(UPoint(0, 0));
    EXPECT_EQ((std::vector<int32>{1, -1}), informer->hovered);
}

class GTreeViewerCommands : public TreeViewerFixture
{
};

TEST_F(GTreeViewerCommands, SelectAllSelectsTheSiblingsAndSelectNoneEmpties)
{
    GTreeViewer* single = makeViewer(0);
    EXPECT_EQ(0, command(single, "Select All", false));
    window->removeView(single);
    GTreeViewer* viewer = makeViewer(GTreeViewerBase::kMultiSelect);
    EXPECT_EQ(0, command(viewer, "Select None", false));
    viewer->showEntryRow(entry("Drums"), false, false);
    EXPECT_EQ(1, command(viewer, "Select All", false));
    EXPECT_EQ(2, command(viewer, "Select All", true));
    EXPECT_EQ((Names{"Drums", "Bass", "Keys", "Lead"}), selected(viewer));
    EXPECT_EQ(1, command(viewer, "Select None", true));
    EXPECT_TRUE(selected(viewer).empty());
    // The root (no parent, with a data object) as the first selected entry: nothing.
    viewer->showEntryRow(entry("Root"), false, false);
    command(viewer, "Select All", true);
    EXPECT_EQ((Names{"Root"}), selected(viewer));
}

TEST_F(GTreeViewerCommands, DeleteRemovesTheSelectionAndSelectsTheRowThatTookItsPlace)
{
    GTreeViewer* viewer = makeViewer(0);
    EXPECT_EQ(0, command(viewer, "Delete", false));
    viewer->showEntryRow(entry("Drums"), false, false);
    EXPECT_EQ(1, command(viewer, "Delete", false));
    EXPECT_EQ(1, command(viewer, "Delete", true));
    EXPECT_EQ(1, informer->deleteAsked);
    EXPECT_EQ(nullptr, entry("Drums"));
    EXPECT_EQ((Names{"Keys"}), selected(viewer));
    // The informer cancels.
    informer->deleteAnswer = 5;
    command(viewer, "Delete", true);
    EXPECT_NE(nullptr, entry("Keys"));
}

TEST_F(GTreeViewerCommands, CopyAndPasteNeedTheInformersOption)
{
    GTreeViewer* viewer = makeViewer(0);
    viewer->showEntryRow(entry("Bass"), false, false);
    EXPECT_EQ(-1, command(viewer, "Copy", false));
    EXPECT_EQ(-1, command(viewer, "Paste", false));
    informer->setOptions(GTreeInformer::kCopyPaste);
    EXPECT_EQ(1, command(viewer, "Copy", false));
    EXPECT_EQ(1, command(viewer, "Copy", true));
    // The copied model pasted into "Keys".
    viewer->showEntryRow(entry("Keys"), false, false);
    EXPECT_EQ(1, command(viewer, "Paste", false));
    EXPECT_EQ(1, command(viewer, "Paste", true));
    FDependencies::instance()->deliverDeferred();
    GTreeEntry* keys = entry("Keys");
    ASSERT_TRUE(keys->hasSubEntries());
    EXPECT_EQ(library.model("Bass"), keys->getFirstSubEntry()->getDataObject());
    // "Open" goes to the informer with flag 4.
    EXPECT_EQ(1, command(viewer, "Open", true));
    ASSERT_FALSE(informer->clicks.empty());
    EXPECT_EQ(GTreeInformer::kOpenCommand, informer->clicks.back().flags);
}

// Return asks the informer about column 0 and "Open" about its tree column, each with the entry's row as
// wide as that column where the viewer has columns ("Name" 120 and "Size" 60 wide).
TEST_F(GTreeViewerCommands, TheInformerIsAskedWithTheEntrysCellInTheColumn)
{
    struct Case
    {
        const char* what;
        bool columns;
        int32 treeColumn;
        bool open;
        int32 left, right; // -1: the entry's own
    } cases[] = {
        {"Return without columns", false, 1, false, -1, -1},
        {"Open without columns", false, 1, true, -1, -1},
        {"Return with columns", true, 1, false, 0, 120},
        {"Open with columns", true, 1, true, 120, 180},
        {"Open in the first column", true, 0, true, 0, 120},
    };
    informer->takeClicks = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        informer->treeColumn = c.treeColumn;
        GTreeViewer* viewer = makeViewer(0);
        if (c.columns) {
            auto list = CmRef<UColumnList>::adopt(new UColumnList(3));
            list->addColumn(120, "Name");
            list->addColumn(60, "Size");
            viewer->setColumnList(list);
        }
        viewer->showEntryRow(entry("Drums"), false, false);
        URect shown;
        ASSERT_TRUE(viewer->getEntryRectOfRow(viewer->getEntryRow(entry("Drums")), shown));
        informer->clicks.clear();
        if (c.open)
            EXPECT_EQ(1, command(viewer, "Open", true));
        else
            EXPECT_TRUE(key(viewer, UKeyCode::kKeyReturn));
        ASSERT_EQ(1u, informer->clicks.size());
        const LibraryInformer::Click& click = informer->clicks.back();
        EXPECT_EQ("Drums", click.name);
        EXPECT_EQ(c.open ? c.treeColumn : 0, click.column);
        EXPECT_EQ(c.open ? int32(GTreeInformer::kOpenCommand) : int32(GTreeInformer::kClick), click.flags);
        EXPECT_EQ(shown.top, click.cell.top);
        EXPECT_EQ(shown.bottom, click.cell.bottom);
        EXPECT_EQ(c.left < 0 ? shown.left : c.left, click.cell.left);
        EXPECT_EQ(c.right < 0 ? shown.right : c.right, click.cell.right);
        window->removeView(viewer);
    }
}

// Drops into folders the informer has not filled run through the application's action processor.
class GTreeViewerDrops : public TreeViewerFixture
{
protected:
    void SetUp() override
    {
        TreeViewerFixture::SetUp();
        GActionProcessorBase::setDefaultProcessor(&processor);
    }
    void TearDown() override
    {
        GActionProcessorBase::setDefaultProcessor(nullptr);
        processor.clear();
        TreeViewerFixture::TearDown();
    }
    // Drags the selection of the source viewer over the point of the target viewer and drops it there.
    int32 dragTo(GTreeViewer* source, GTreeViewer* target, const UPoint& where, bool* accepted = nullptr)
    {
        auto pack = CmRef<UDragPack>::adopt(new UDragPack(source->getSelection(), source, 0));
        const bool over = target->handleDrop(where, pack);
        if (accepted)
            *accepted = over;
        return target->onDrop(where, pack);
    }

    GActionProcessor processor;
};

TEST_F(GTreeViewerDrops, EntriesMoveWithinTheViewerIntoFoldersOnly)
{
    GTreeViewer* viewer = makeViewer(0);
    viewer->showEntryRow(entry("Lead"), false, false);
    EXPECT_EQ(1, dragTo(viewer, viewer, nameAt(viewer, 2))); // onto "Drums"
    EXPECT_EQ(entry("Drums"), entry("Lead")->getParentEntry());
    EXPECT_EQ(nullptr, informer->getDropTarget());
    // Onto its own parent: refused.
    tree->setExpanded(entry("Drums"), true);
    viewer->showEntryRow(entry("Lead"), false, false);
    EXPECT_EQ(0, dragTo(viewer, viewer, nameAt(viewer, 2)));
    // A folder into its own branch: refused.
    viewer->showEntryRow(entry("Drums"), false, false);
    tree->setExpanded(entry("Toms"), true);
    EXPECT_EQ(0, dragTo(viewer, viewer, nameAt(viewer, viewer->getEntryRow(entry("Toms")))));
    // The root: refused.
    viewer->showEntryRow(entry("Root"), false, false);
    EXPECT_EQ(0, dragTo(viewer, viewer, nameAt(viewer, 1)));
}

// Over a row that takes nothing, the rows above it are asked upwards: for n such rows below a folder, and
// ten times as many, the rows are found in one walk.
TEST_F(GTreeViewerDrops, TheRowsAboveADropAreFoundInOneWalk)
{
    GTreeViewer* viewer = makeViewer(GTreeViewerBase::kMultiSelect);
    viewer->getSelection()->add(entry("Lead"));
    const auto work = [&](int32 count) {
        // Named leaves hold nothing and take nothing; the folder above them takes no model either.
        GTreeEntry* folder = tree->addNamedEntry(tree->getRoot(), ("n" + std::to_string(count)).c_str(), -1);
        for (int32 i = 0; i < count; ++i)
            tree->addNamedEntry(folder, ("e" + std::to_string(i)).c_str(), -1);
        tree->setExpanded(folder, true);
        const int32 lastRow = viewer->getRowCount() - 1;
        auto pack = CmRef<UDragPack>::adopt(new UDragPack(viewer->getSelection(), viewer, 0));
        const int64 before = cmElementVisits();
        EXPECT_TRUE(viewer->handleDrop(UPoint(10, viewer->getRowTop(lastRow) + 8), pack));
        const int64 visits = cmElementVisits() - before;
        GTreeEntry* target = informer->getDropTarget();
        EXPECT_TRUE(target && viewer->getEntryRow(target) < viewer->getEntryRow(folder));
        informer->setDropTarget(nullptr);
        tree->setExpanded(folder, false);
        return int64_t(visits);
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 300, 10, shown)) << shown;
}

TEST_F(GTreeViewerDrops, AForeignDropInsertsCopiesWhereTheInformerAccepts)
{
    Library other;
    other.children["Other"] = {"Pad"};
    auto otherTree = CmRef<GTree>::adopt(new GTree(nullptr, other.model("Other"), GTree::kRetainData));
    auto otherInformer = CmRef<LibraryInformer>::adopt(new LibraryInformer(otherTree, other, 0));
    GTreeViewer* source = place(new GTreeViewer(URect(200, 0, 400, 300), otherInformer, 0));
    source->showEntryRow(otherTree->findObject(other.model("Pad")), false, false);
    GTreeViewer* viewer = makeViewer(0);
    // "Keys" refuses; the row above it ("Drums") takes the drop.
    informer->refusedTarget = "Keys";
    bool accepted = false;
    EXPECT_EQ(2, dragTo(source, viewer, nameAt(viewer, 3), &accepted));
    EXPECT_TRUE(accepted);
    EXPECT_NE(nullptr, tree->findObject(other.model("Pad")));
    EXPECT_EQ(entry("Drums"), tree->findObject(other.model("Pad"))->getParentEntry());
    // Only the row under the mouse with its option: refused.
    GTreeViewer* strict = makeViewer(GTreeViewerBase::kDropOnRowOnly);
    EXPECT_EQ(0, dragTo(source, strict, nameAt(strict, strict->getEntryRow(entry("Keys"))), &accepted));
    EXPECT_FALSE(accepted);
    // Below the last row the root is the target.
    EXPECT_EQ(2, dragTo(source, viewer, UPoint(20, viewer->getRowTop(30))));
    EXPECT_NE(nullptr, tree->getRoot()->findSubEntry(other.model("Pad")));
    // The source's entry stays where it was.
    EXPECT_NE(nullptr, otherTree->findObject(other.model("Pad")));
}

// The drag image of the viewer's own drag is hidden while a drop target's cell is redrawn under it.
TEST_F(GTreeViewerDrops, TheOwnDragImageIsHiddenAroundEachRedrawOfTheDropTarget)
{
    struct Recorder : UDragFeedback
    {
        Recorder(std::vector<std::string>& log, GTreeInformer* informer, GTreeEntry* drums)
            : log(log), informer(informer), drums(drums)
        {
        }
        void show(UDragPack*, UView*) override { note("show"); }
        void hide(UDragPack*, UView*) override { note("hide"); }
        void update(UDragPack*, UView*, const UPoint&) override {}
        void note(const char* what)
        {
            GTreeEntry* target = informer->getDropTarget();
            log.push_back(std::string(what) + " " + (!target ? "-" : target == drums ? "Drums" : "other"));
        }
        std::vector<std::string>& log;
        GTreeInformer* informer;
        GTreeEntry* drums;
    };
    GTreeViewer* viewer = makeViewer(0);
    GTreeViewer* other = makeViewer(0, URect(200, 0, 400, 300));
    viewer->showEntryRow(entry("Lead"), false, false);
    other->showEntryRow(entry("Lead"), false, false);
    std::vector<std::string> log;
    for (GTreeViewer* source : {viewer, other}) {
        SCOPED_TRACE(source == viewer ? "own drag" : "drag from another viewer");
        auto pack = CmRef<UDragPack>::adopt(new UDragPack(source->getSelection(), source, 0));
        pack->setFeedback(new Recorder(log, informer, entry("Drums")));
        pack->showFeedback();
        log.clear();
        EXPECT_TRUE(viewer->handleDrop(nameAt(viewer, 2), pack)); // "Drums"
        EXPECT_TRUE(viewer->handleDrop(nameAt(viewer, 2), pack)); // the same target: nothing redrawn
        viewer->onDragLeave(nameAt(viewer, 2), pack);
        EXPECT_EQ(nullptr, informer->getDropTarget());
        EXPECT_TRUE(pack->hasFlag(UDragPack::kFeedbackShown));
        if (source == viewer)
            EXPECT_EQ((std::vector<std::string>{"hide -", "show Drums", "hide Drums", "show Drums"}), log);
        else
            EXPECT_TRUE(log.empty());
        pack->hideFeedback();
    }
}

// Home: a (a1, a2), b, entries of the tree's own over models the informer does not know (it fills none
// of them), edited through the application's action processor.
class GTreeViewerUndo : public GTreeViewerDrops
{
protected:
    void SetUp() override
    {
        GTreeViewerDrops::SetUp();
        own = CmRef<GTree>::adopt(new GTree(nullptr, mine.model("Home"), GTree::kRetainData));
        ownInformer = CmRef<LibraryInformer>::adopt(new LibraryInformer(own, unknown, 0));
        GTreeEntry* root = own->getRoot();
        GTreeEntry* a = own->addObject(root, mine.model("a"), nullptr, -1);
        own->addObject(a, mine.model("a1"), nullptr, -1);
        own->addObject(a, mine.model("a2"), nullptr, -1);
        own->addObject(root, mine.model("b"), nullptr, -1);
        own->setExpanded(a, true);
    }
    void TearDown() override
    {
        editor = nullptr;
        window = nullptr;
        ownInformer = nullptr;
        own = nullptr;
        GTreeViewerDrops::TearDown();
    }
    GTreeEntry* named(const char* path) { return own->findByPath(path, '/', own->getRoot(), true); }
    Library mine, unknown;
    Names below(const char* path)
    {
        Names names;
        GTreeEntry* parent = path ? named(path) : own->getRoot();
        for (GTreeEntry* e = parent ? parent->getFirstSubEntry() : nullptr; e; e = e->nextSibling())
            names.push_back(LibraryInformer::nameOf(e));
        return names;
    }
    std::string undoDescription()
    {
        GAction* action = processor.getUndoAction();
        return action ? action->getDescription().text() : "";
    }

    // An editor with a history of its own; its unit controller takes viewers.
    GEditUnitController* makeEditor()
    {
        editor = CmRef<GEditController>::adopt(new GEditController());
        editorHistory = new GActionProcessor();
        editor->setActionProcessor(editorHistory);
        auto unit = new GEditUnitController();
        editor->addUnitController(unit);
        return unit;
    }

    CmRef<GTree> own;
    CmRef<LibraryInformer> ownInformer;
    CmRef<GEditController> editor;
    GActionProcessor* editorHistory = nullptr; // the editor's
};

TEST_F(GTreeViewerUndo, DeleteMoveAndInsertOfOwnEntriesAreOneUndoStepEach)
{
    GTreeViewer* viewer = place(new GTreeViewer(URect(0, 0, 200, 300), ownInformer, GTreeViewerBase::kMultiSelect));
    // Delete of two entries: one step, undone in their old order.
    viewer->showEntryRow(named("a/a1"), false, false);
    viewer->selectEntry(named("a/a2"), true);
    ASSERT_EQ(1, command(viewer, "Delete", true));
    EXPECT_EQ(Names{}, below("a"));
    EXPECT_EQ("Remove", undoDescription());
    processor.undo();
    EXPECT_EQ((Names{"a1", "a2"}), below("a"));
    processor.redo();
    EXPECT_EQ(Names{}, below("a"));
    processor.undo();

    // A drag within the viewer moves "b" into "a"; undo puts it back.
    viewer->showEntryRow(named("b"), false, false);
    EXPECT_EQ(1, dragTo(viewer, viewer, nameAt(viewer, viewer->getEntryRow(named("a")))));
    EXPECT_EQ((Names{"a1", "a2", "b"}), below("a"));
    EXPECT_EQ("Move", undoDescription());
    processor.undo();
    EXPECT_EQ((Names{"a1", "a2"}), below("a"));
    EXPECT_EQ((Names{"a", "b"}), below(nullptr));

    // A drop from the library viewer inserts a new entry for its model into "b".
    GTreeViewer* source = place(new GTreeViewer(URect(200, 0, 400, 300), informer, 0));
    source->showEntryRow(entry("Lead"), false, false);
    EXPECT_EQ(2, dragTo(source, viewer, nameAt(viewer, viewer->getEntryRow(named("b")))));
    EXPECT_EQ((Names{"Lead"}), below("b"));
    EXPECT_EQ("Insert", undoDescription());
    processor.undo();
    EXPECT_EQ(Names{}, below("b"));
    processor.redo();
    EXPECT_EQ((Names{"Lead"}), below("b"));
    EXPECT_NE(nullptr, entry("Lead")); // the source keeps its entry

    // Pasted into "a": one more step.
    informer->setOptions(GTreeInformer::kCopyPaste);
    ownInformer->setOptions(GTreeInformer::kCopyPaste);
    source->showEntryRow(entry("Bass"), false, false);
    ASSERT_EQ(1, command(source, "Copy", true));
    viewer->showEntryRow(named("a"), false, false);
    EXPECT_EQ(1, command(viewer, "Paste", true));
    EXPECT_EQ((Names{"a1", "a2", "Bass"}), below("a"));
    EXPECT_EQ("Insert", undoDescription());
    processor.undo();
    EXPECT_EQ((Names{"a1", "a2"}), below("a"));
}

// In an editor the viewer's edits are undone in the editor's own history, never the application's.
TEST_F(GTreeViewerUndo, EditsInAnEditorGoToTheEditorsHistory)
{
    GEditUnitController* unit = makeEditor();
    GTreeViewer* viewer = place(new GTreeViewer(URect(0, 0, 200, 300), ownInformer, 0));
    unit->addViewer(viewer);
    ASSERT_EQ(editor.get(), viewer->getEditController());

    viewer->showEntryRow(named("b"), false, false);
    ASSERT_EQ(1, command(viewer, "Delete", true));
    EXPECT_EQ((Names{"a"}), below(nullptr));
    EXPECT_EQ(nullptr, processor.getUndoAction()) << "recorded in the application's history";
    ASSERT_NE(nullptr, editorHistory->getUndoAction());
    editorHistory->undo();
    EXPECT_EQ((Names{"a", "b"}), below(nullptr));
    unit->removeViewer(viewer);
}

TEST_F(GTreeViewerUndo, EntriesTheInformerFillsAndRunsWithoutProcessorLeaveNoHistory)
{
    // Entries the informer filled are edited directly: nothing to undo.
    GTreeViewer* library = makeViewer(0);
    library->showEntryRow(entry("Lead"), false, false);
    ASSERT_EQ(1, command(library, "Delete", true));
    EXPECT_EQ(nullptr, entry("Lead"));
    EXPECT_EQ(nullptr, processor.getUndoAction());
    // Without any action processor own entries are not touched.
    GActionProcessorBase::setDefaultProcessor(nullptr);
    GTreeViewer* viewer = place(new GTreeViewer(URect(200, 0, 400, 300), ownInformer, 0));
    viewer->showEntryRow(named("b"), false, false);
    EXPECT_EQ(1, command(viewer, "Delete", true));
    EXPECT_EQ((Names{"a", "b"}), below(nullptr));
}

// A new folder is one undoable step in the history the viewer edits in, shown, selected and open for its
// name; a person names it and undoes it there.
TEST_F(GTreeViewerUndo, ANewFolderIsOneStepWithItsNameEditOpen)
{
    GEditUnitController* unit = makeEditor();
    GTreeViewer* plain = place(new GTreeViewer(URect(0, 0, 200, 300), ownInformer, 0));
    GTreeViewer* edited = place(new GTreeViewer(URect(200, 0, 400, 300), ownInformer, 0));
    unit->addViewer(edited);

    struct Case
    {
        GTreeViewer* viewer;
        GActionProcessor* history;
        GActionProcessor* untouched;
    } cases[] = {{plain, &processor, editorHistory}, {edited, editorHistory, &processor}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewer == plain ? "application" : "editor");
        ASSERT_TRUE(c.viewer->newFolder(named("b")));
        EXPECT_EQ((Names{"New Folder"}), below("b"));
        GTreeEntry* folder = named("b")->getFirstSubEntry();
        EXPECT_EQ(folder, c.viewer->getCurrentEntry());
        EXPECT_TRUE(c.viewer->isEntrySelected(folder));
        ASSERT_NE(nullptr, c.history->getUndoAction());
        EXPECT_STREQ("Create Folder", c.history->getUndoAction()->getDescription().text());
        EXPECT_EQ(nullptr, c.untouched->getUndoAction());
        UTextEdit* edit = cmCast<UTextEdit>(c.viewer->getEditControl());
        ASSERT_NE(nullptr, edit);
        CmCString text;
        edit->getEditText(text);
        EXPECT_STREQ("New Folder", text.text());
        edit->getValueObject()->setString("Takes");
        edit->CmObject::signal(1);
        FMessenger::instance()->dispatchPosted();
        EXPECT_EQ((Names{"Takes"}), below("b"));
        c.history->undo();
        EXPECT_EQ(Names{}, below("b"));
        c.history->redo();
        EXPECT_EQ(Names{"Takes"}, below("b"));
        c.history->undo();
    }
    EXPECT_FALSE(plain->newFolder(nullptr));
    unit->removeViewer(edited);
}

class GTreeViewerRename : public TreeViewerFixture
{
protected:
    UTextEdit* editOf(GTreeViewer* viewer) { return cmCast<UTextEdit>(viewer->getEditControl()); }
    // Types the text into the open edit and ends it as the edit control does (its value disabled when
    // cancelled), then lets the posted notice close it.
    void finish(GTreeViewer* viewer, const char* text, bool cancel)
    {
        // Held as the edit control holds itself through its end: the commit may close it.
        CmRef<UTextEdit> edit(editOf(viewer));
        ASSERT_NE(nullptr, edit.get());
        CmRef<UValue> value(edit->getValueObject());
        if (cancel)
            value->setEnabled(false);
        else
            value->setString(text);
        edit->CmObject::signal(1);
        if (cancel)
            value->setEnabled(true);
        FMessenger::instance()->dispatchPosted();
    }
};

TEST_F(GTreeViewerRename, ReturnOpensAnEditOverTheNameThatRenamesThroughTheInformer)
{
    GTreeViewer* viewer = makeViewer(0);
    viewer->showEntryRow(entry("Lead"), false, false);
    key(viewer, UKeyCode::kKeyReturn);
    UTextEdit* edit = editOf(viewer);
    ASSERT_NE(nullptr, edit);
    CmCString text;
    edit->getEditText(text);
    EXPECT_STREQ("Lead", text.text());
    EXPECT_GE(edit->getFrame().getWidth(), 60);
    finish(viewer, "Solo", false);
    EXPECT_EQ(nullptr, viewer->getEditControl());
    EXPECT_EQ((Names{"Solo"}), informer->renames);
    EXPECT_STREQ("Solo", library.model("Lead")->getName());
    EXPECT_EQ((std::vector<int32>{0}), informer->edits);
    // Refused by the informer: the name stays.
    informer->acceptRenames = false;
    key(viewer, UKeyCode::kKeyReturn);
    finish(viewer, "Other", false);
    EXPECT_STREQ("Solo", library.model("Lead")->getName());
}

// An informer whose rename refills the folder frees the edited entry: the viewer goes on over the new
// entries and touches nothing that was freed.
TEST_F(GTreeViewerRename, ARenameThatRefillsTheFolderLeavesTheViewerOverTheNewEntries)
{
    tree->setFlags(tree->getFlags() | GTree::kSortEntries);
    GTreeViewer* viewer = makeViewer(0);
    tree->setExpanded(entry("Bass"), true);
    viewer->showEntryRow(entry("Bass 1"), false, false);
    informer->onRename = [this](GTreeEntry* renamed) { tree->refreshEntry(renamed->getParentEntry()); };
    key(viewer, UKeyCode::kKeyReturn);
    ASSERT_NE(nullptr, viewer->getEditControl());
    finish(viewer, "Bass One", false);
    EXPECT_EQ(nullptr, viewer->getEditControl());
    EXPECT_STREQ("Bass One", library.model("Bass 1")->getName());
    ASSERT_NE(nullptr, tree->findObject(library.model("Bass 1")));
    EXPECT_EQ(entry("Bass"), tree->findObject(library.model("Bass 1"))->getParentEntry());
    informer->onRename = nullptr;
    viewer->showEntryRow(entry("Bass 2"), false, false);
    key(viewer, UKeyCode::kKeyReturn);
    finish(viewer, "Bass Two", false);
    EXPECT_STREQ("Bass Two", library.model("Bass 2")->getName());
}

// The informer's rename refills a folder above the renamed entry, which frees the entry's own folder: the
// commit goes on with the held entry and asks nothing of the freed folder.
TEST_F(GTreeViewerRename, ARenameThatRefillsAFolderAboveTheEntryAsksNothingOfTheFreedFolder)
{
    CmTripwireSet tripwires;
    tree->setFlags(tree->getFlags() | GTree::kSortEntries);
    GTreeViewer* viewer = makeViewer(0);
    GTreeEntry* drums = entry("Drums");
    tree->setExpanded(drums, true);
    // Toms as an entry whose end leaves a tripwire in its place, with Tom 1 in it.
    ASSERT_TRUE(drums->removeSubEntry(entry("Toms")));
    auto toms = new Tripwired<GTreeEntry>(tree.get(), nullptr, drums, library.model("Toms"));
    ASSERT_TRUE(drums->addSubEntry(tree, toms, -1));
    ASSERT_NE(nullptr, toms->createSubEntry(tree, nullptr, library.model("Tom 1"), -1));
    tree->setExpanded(toms, true);
    viewer->sizeToContent(true, true);
    informer->onRename = [this, drums](GTreeEntry*) { informer->entryChanged(drums, false, true); };
    viewer->showEntryRow(entry("Tom 1"), false, false);
    key(viewer, UKeyCode::kKeyReturn);
    ASSERT_NE(nullptr, viewer->getEditControl());
    finish(viewer, "Tom One", false);
    informer->onRename = nullptr;
    EXPECT_EQ(nullptr, viewer->getEditControl());
    EXPECT_STREQ("Tom One", library.model("Tom 1")->getName());
    EXPECT_EQ(1, tripwires.ended()) << "the refill freed the folder";
    EXPECT_EQ(0, tripwires.touches()) << "nothing asked the freed folder";
    GTreeEntry* refilled = tree->findObject(library.model("Toms"));
    ASSERT_NE(nullptr, refilled);
    EXPECT_EQ(drums, refilled->getParentEntry());
}

TEST_F(GTreeViewerRename, ACancelledEditChangesNothingAndAnEntryWithoutDataTakesItsName)
{
    GTreeEntry* own = tree->addNamedEntry(tree->getRoot(), "Mine", -1);
    GTreeViewer* viewer = makeViewer(0);
    viewer->showEntryRow(own, false, false);
    key(viewer, UKeyCode::kKeyReturn);
    finish(viewer, "Ignored", true);
    EXPECT_EQ(nullptr, viewer->getEditControl());
    EXPECT_STREQ("Mine", own->getName());
    EXPECT_TRUE(informer->edits.empty());
    key(viewer, UKeyCode::kKeyReturn);
    finish(viewer, "Ours", false);
    EXPECT_STREQ("Ours", own->getName());
    EXPECT_TRUE(informer->renames.empty());
}

TEST_F(GTreeViewerRename, ALateNoticeOfAnEarlierEditLeavesTheNextOneOpen)
{
    GTreeViewer* viewer = makeViewer(0);
    viewer->showEntryRow(entry("Lead"), false, false);
    ASSERT_TRUE(viewer->startEntryRename(entry("Lead")));
    const int32 first = viewer->getEditControl()->getTag();
    ASSERT_TRUE(viewer->startEntryRename(entry("Keys")));
    const int32 second = viewer->getEditControl()->getTag();
    EXPECT_EQ(first - 1, second);
    auto late = CmRef<FMessage>::adopt(new FMessage("ResetEditControl"));
    late->setInt("Tag", first);
    EXPECT_EQ(1, viewer->handleMessage(*late));
    EXPECT_NE(nullptr, viewer->getEditControl());
    // No rename with the informer's option; a second click on the selected name opens one otherwise.
    viewer->setEditControl(nullptr);
    informer->setOptions(GTreeInformer::kNoRename);
    click(viewer, nameAt(viewer, 4));
    click(viewer, nameAt(viewer, 4));
    EXPECT_EQ(nullptr, viewer->getEditControl());
    informer->setOptions(0);
    click(viewer, nameAt(viewer, 4));
    EXPECT_NE(nullptr, viewer->getEditControl());
}
