// Rows, columns, flows, racks and slot columns filled from code one child at a time, also those whose
// children share the largest cross extent or hide past the end: after each addition every frame (and what
// is shown) is what a layout of all the children at that addition gives, and the frames set grow with the
// number of children, not its square.
#include "core/CmRef.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/attributes/FAttributes.h"
#include "ui/views/layout/UExpandView.h"
#include "ui/views/layout/URackView.h"
#include "ui/views/layout/URowColumn.h"
#include "ui/views/layout/tests/UFrameCountingView.h"
#include "ui/views/tables/USlotColumn.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

typedef URowColumnLayout L;

// The same record, laying out every child at each addition: what a row or column did before.
class EveryChildLayout : public UView
{
public:
    EveryChildLayout(const URect& frame, uint32 flags) : UView(frame), record(flags) {}
    bool addView(UView* child) override
    {
        if (!UView::addView(child))
            return false;
        record.layout(*this);
        return true;
    }
    bool insertInFront(UView* child) { return insertAt(child, 0); }
    bool insertAt(UView* child, int32 index)
    {
        if (!UView::insertView(child, index))
            return false;
        record.layout(*this);
        return true;
    }
    bool removeView(UView* child) override
    {
        if (!UView::removeView(child))
            return false;
        record.layout(*this);
        return true;
    }
    bool resizeChild(UView* child, const URect& frame, bool redraw) override
    {
        UView::resizeChild(child, frame, redraw);
        record.layout(*this);
        return true;
    }
    bool sizeChanged(const URect& oldSize) override
    {
        const bool result = UView::sizeChanged(oldSize);
        record.sizeChanged(*this, oldSize);
        return result;
    }

    URowColumnLayout record;
};

// Child i of a fill: sizes that vary, an empty frame now and then, and by the kind some children that follow
// the container's size: across its main axis only (they move when a larger child comes), along it, moving
// (at every addition), or along and across, moving and stretching.
enum Attach { kNone, kAcross, kMovingAlong, kAlong };

UView* fillChild(int32 i, Attach attach, uint32 across, int64& count)
{
    const URect r = i % 17 == 16 ? URect(3, 3, 3, 3) : URect(0, 0, 5 + i % 13, 4 + (i * 7) % 9);
    UView* child = new UFrameCountingView(r, count);
    if (attach == kAcross && i % 5 == 0)
        child->setAttach(int32(across));
    if (attach == kMovingAlong && i % 5 == 0)
        child->setAttach(int32(UView::kAttachRight | UView::kAttachBottom) & ~int32(across));
    if (attach == kAlong && i % 5 == 0)
        child->setAttach(UView::kAttachRight);
    if (attach == kAlong && i % 7 == 3)
        child->setAttach(child->getAttach() | UView::kAttachBottom);
    if (attach == kAlong && i % 11 == 1)
        child->setAttach(UView::kAttachAll);
    if (i % 19 == 4)
        child->setResizeNotify(true);
    return child;
}

struct Kind
{
    const char* name;
    uint32 flags;
    int32 cellSize;
    Attach attach;
    bool inParent;  // the container stands in a plain view that takes the size it asks for
    bool rack;

    uint32 across() const { return (flags & L::kHorizontal) ? UView::kAttachBottom : UView::kAttachRight; }
};

const Kind kinds[] = {
    {"row", L::kHorizontal, -1, kNone, false, false},
    {"column keeping its children in place while it fits", L::kVertical | L::kSuspendAttach, -1, kAlong, false, false},
    {"row with a cell size", L::kHorizontal, 9, kNone, false, false},
    {"row whose children follow its height", L::kHorizontal, -1, kAcross, false, false},
    {"column whose children follow its width", L::kVertical, -1, kAcross, true, false},
    {"rack", L::kVertical, -1, kAcross, true, true},
    {"row whose children share the largest height", L::kHorizontal | L::kSameCross, -1, kNone, false, false},
    {"column sharing the largest width, its children following it", L::kVertical | L::kSameCross, -1, kAcross, true,
     false},
    {"row sharing its height, keeping its children in place while it fits",
     L::kHorizontal | L::kSameCross | L::kSuspendAttach, -1, kAlong, false, false},
    {"flow downward, wrapping into columns", L::kHorizontal | L::kFlow, -1, kNone, false, false},
    {"row hiding the children past its end", L::kHorizontal | L::kHideOverflow, -1, kNone, false, false},
    {"column sharing its width and hiding the first child too",
     L::kVertical | L::kSameCross | L::kHideOverflow | L::kHideFirst, 9, kAcross, true, false},
    {"flow across with a cell size, its children following it", L::kVertical | L::kFlow, 9, kAcross, true, false},
};

URowColumn* makeContainer(const Kind& kind)
{
    // Flows and rows that hide keep their size: with room they wrap or hide now and then.
    const URect frame = (kind.flags & (L::kFlow | L::kHideOverflow)) ? URect(4, 5, 124, 85) : URect(4, 5, 6, 7);
    URowColumn* c = kind.rack ? new URackView(frame, nullptr) : new URowColumn(frame, int32(kind.flags));
    if (kind.rack)
        c->getLayout().setFlags(kind.flags);
    c->getLayout().marginH = 3;
    c->getLayout().marginV = 2;
    c->getLayout().spacingH = 4;
    c->getLayout().spacingV = 1;
    c->getLayout().cellSize = kind.cellSize;
    return c;
}

std::vector<URect> framesOf(const UView& view)
{
    std::vector<URect> out{view.getFrame()};
    for (int32 i = 0; i < view.countChildren(); ++i)
        out.push_back(view.getChild(i)->getFrame());
    return out;
}

// The children shown ('S') and hidden ('-').
std::string shownOf(const UView& view)
{
    std::string out;
    for (int32 i = 0; i < view.countChildren(); ++i)
        out += view.getChild(i)->hasFlag(UView::kVisible) ? 'S' : '-';
    return out;
}

// Fills the container n times; answers the frames set on the children.
int64 fill(URowColumn* container, const Kind& kind, int32 n)
{
    int64 framesSet = 0;
    for (int32 i = 0; i < n; ++i)
        container->addView(fillChild(i, kind.attach, kind.across(), framesSet));
    return framesSet;
}

TEST(UContainerFillTest, EachAdditionLeavesTheFramesALayoutOfEveryChildGives)
{
    for (Kind kind : kinds) {
        for (Attach attach : {kind.attach, kMovingAlong, kAlong}) {
            kind.attach = attach;
            auto root = CmRef<UView>::adopt(new UView(URect(0, 0, 900, 900)));
            auto alone = CmRef<URowColumn>::adopt(makeContainer(kind));
            URowColumn* container = alone.get();
            if (kind.inParent) {
                root->addView(alone.detach());
            }
            auto reference = CmRef<EveryChildLayout>::adopt(new EveryChildLayout(container->getFrame(), kind.flags));
            reference->record = container->getLayout();
            auto referenceRoot = CmRef<UView>::adopt(new UView(URect(0, 0, 900, 900)));
            EveryChildLayout* ref = reference.get();
            if (kind.inParent)
                referenceRoot->addView(reference.detach());
            int64 unused = 0;
            // Additions, the last child resized, the last child taken out, a child moved from outside.
            const std::vector<std::function<void(UView&, bool)>> steps = {
                [&](UView& c, bool) { c.resizeChild(c.getLastChild(), URect(0, 0, 30, 25), true); },
                [&](UView& c, bool) {
                    UView* last = c.getLastChild();
                    c.removeView(last);
                    last->release();
                },
                [&](UView& c, bool) { c.getChild(2)->setFrame(URect(1, 1, 40, 12), true); },
                [&](UView& c, bool reference) {
                    // Two children inserted near the end, one in the middle.
                    for (int32 at : {c.countChildren() - 1, c.countChildren() - 3, c.countChildren() / 2}) {
                        UView* child = fillChild(at, attach, kind.across(), unused);
                        if (reference)
                            static_cast<EveryChildLayout&>(c).insertAt(child, at);
                        else
                            static_cast<URowColumn&>(c).insertViewAt(child, at);
                    }
                },
            };
            for (int32 i = 0; i < 60; ++i) {
                container->addView(fillChild(i, attach, kind.across(), unused));
                ref->addView(fillChild(i, attach, kind.across(), unused));
                ASSERT_EQ(framesOf(*ref), framesOf(*container)) << kind.name << " " << attach << " after " << i;
                ASSERT_EQ(shownOf(*ref), shownOf(*container)) << kind.name << " " << attach << " after " << i;
                if (i % 10 == 0 && i > 0) {
                    const auto& step = steps[size_t(i / 10) % steps.size()];
                    step(*container, false);
                    step(*ref, true);
                    ASSERT_EQ(framesOf(*ref), framesOf(*container)) << kind.name << " " << attach << " step " << i;
                    ASSERT_EQ(shownOf(*ref), shownOf(*container)) << kind.name << " " << attach << " step " << i;
                }
            }
        }
    }
}

TEST(UContainerFillTest, FramesSetWhileFillingGrowWithTheChildren)
{
    const int32 n = 150;
    for (const Kind& kind : kinds) {
        int64 framesSet[2] = {0, 0};
        int32 following = 0;
        for (int32 size : {n, 10 * n}) {
            auto root = CmRef<UView>::adopt(new UView(URect(0, 0, 900, 900)));
            auto container = CmRef<URowColumn>::adopt(makeContainer(kind));
            if (kind.inParent) {
                container->addRef();
                root->addView(container.get());
            }
            framesSet[size == n ? 0 : 1] = fill(container.get(), kind, size);
            following = container->viewsFollowingSize()->getCount();
            if (kind.inParent)
                root->removeAllViews();
        }
        EXPECT_TRUE(cmWorkGrowsAtMostNLogN(framesSet[0], framesSet[1], n, 10))
            << kind.name << ": " << framesSet[0] << " then " << framesSet[1];
        // The size rule walks only the children that follow the size.
        int32 expected = 0;
        for (int32 i = 0; i < 10 * n; ++i) {
            int64 unused = 0;
            CmRef<UView> child = CmRef<UView>::adopt(fillChild(i, kind.attach, kind.across(), unused));
            expected += child->hasFlag(UView::kAttachAll | UView::kResizeNotification) ? 1 : 0;
        }
        EXPECT_EQ(expected, following) << kind.name;
    }
}

TEST(UContainerFillTest, InsertingNearTheEndMovesOnlyTheChildrenAfterTheInsertion)
{
    const int32 n = 150;
    for (const Kind& kind : kinds) {
        if (kind.flags & (L::kSameCross | L::kFlow))
            continue; // placed anew at every insertion
        int64 framesSet[2] = {0, 0};
        for (int32 size : {n, 10 * n}) {
            auto root = CmRef<UView>::adopt(new UView(URect(0, 0, 900, 900)));
            auto container = CmRef<URowColumn>::adopt(makeContainer(kind));
            if (kind.inParent) {
                container->addRef();
                root->addView(container.get());
            }
            int64 counted = 0;
            fill(container.get(), kind, 3);
            for (int32 i = 0; i < size; ++i) {
                UView* child = fillChild(i, kind.attach, kind.across(), counted);
                if (i % 2 == 0)
                    container->insertViewAt(child, container->countChildren() - 2);
                else
                    container->insertViewBefore(child, container->getLastChild());
            }
            framesSet[size == n ? 0 : 1] = counted;
            if (kind.inParent)
                root->removeAllViews();
        }
        EXPECT_TRUE(cmWorkGrowsAtMostNLogN(framesSet[0], framesSet[1], n, 10))
            << kind.name << ": " << framesSet[0] << " then " << framesSet[1];
    }
}

//------------------------------------------------------------------------------------------------------------
// Slot columns

// Slots 0 .. count - 1, the used ones by a list of flags; each view counts the frames it is given.
class Slots : public USlotSource
{
public:
    Slots(int32 count, int64& framesSet, bool following) : used(size_t(count), false), framesSet(framesSet), following(following) {}
    int32 getSlotCount(void*) override { return int32(used.size()); }
    bool isSlotEmpty(int32 index, void*) override { return !used[size_t(index)]; }
    UView* createSlotView(int32 index, void*) override
    {
        UView* view = new UFrameCountingView(URect(0, 0, 20 + index % 7, 10 + index % 5), framesSet);
        if (following && index % 3 == 0)
            view->setAttach(UView::kAttachRight);
        return view;
    }

    std::vector<bool> used;
    int64& framesSet;
    bool following;
};

// What the column did before: from the last slot down, each view in front and laid out, the empty slot after
// the last used one added at the end when made.
std::vector<URect> slotColumnAsBefore(Slots& slots)
{
    auto column = CmRef<EveryChildLayout>::adopt(new EveryChildLayout(URect(0, 0, 10, 10), L::kVertical));
    const int32 count = slots.getSlotCount(nullptr);
    bool usedMet = false;
    for (int32 i = count - 1; i >= 0; --i) {
        const bool empty = slots.isSlotEmpty(i, nullptr);
        if (empty && !usedMet && i != 0)
            continue;
        column->insertInFront(slots.createSlotView(i, nullptr));
        if (!usedMet && !empty) {
            usedMet = true;
            if (i != count - 1)
                column->addView(slots.createSlotView(i + 1, nullptr));
        }
    }
    return framesOf(*column);
}

TEST(UContainerFillTest, ASlotColumnShowsItsSlotsAsBeforeWithFramesSetThatGrowWithTheSlots)
{
    const int32 n = 120;
    for (bool following : {false, true}) {
        int64 built[2] = {0, 0};
        int64 updated[2] = {0, 0};
        for (int32 size : {n, 10 * n}) {
            int64 framesSet = 0;
            Slots slots(size + 5, framesSet, following);
            for (int32 i = 0; i < size; i += i % 4 == 2 ? 2 : 1)
                slots.used[size_t(i)] = true;
            int64 unused = 0;
            Slots again(size + 5, unused, following);
            again.used = slots.used;
            const std::vector<URect> before = slotColumnAsBefore(again);
            auto column = CmRef<USlotColumn>::adopt(new USlotColumn(URect(0, 0, 10, 10), nullptr, &slots));
            EXPECT_EQ(before, framesOf(*column)) << following << " " << size;
            built[size == n ? 0 : 1] = framesSet;

            // Filled one slot at a time from an empty column.
            framesSet = 0;
            Slots growing(size + 5, framesSet, following);
            auto grown = CmRef<USlotColumn>::adopt(new USlotColumn(URect(0, 0, 10, 10), nullptr, &growing));
            auto reference = CmRef<EveryChildLayout>::adopt(new EveryChildLayout(URect(0, 0, 10, 10), L::kVertical));
            reference->addView(again.createSlotView(0, nullptr));
            for (int32 i = 0; i < size; ++i) {
                growing.used[size_t(i)] = true;
                ASSERT_TRUE(grown->updateSlot(i));
                reference->addView(again.createSlotView(i + 1, nullptr));
                if (size == n) {
                    ASSERT_EQ(framesOf(*reference), framesOf(*grown)) << following << " slot " << i;
                }
            }
            EXPECT_EQ(framesOf(*reference), framesOf(*grown)) << following;
            updated[size == n ? 0 : 1] = framesSet;
        }
        EXPECT_TRUE(cmWorkGrowsAtMostNLogN(built[0], built[1], n, 10)) << following << ": " << built[0] << " then " << built[1];
        EXPECT_TRUE(cmWorkGrowsAtMostNLogN(updated[0], updated[1], n, 10)) << following << ": " << updated[0] << " then " << updated[1];
    }
}

//------------------------------------------------------------------------------------------------------------
// Many children added at once

UView* attachedChild(const URect& r, int32 bits, int64& count)
{
    UView* child = new UFrameCountingView(r, count);
    child->setAttach(bits);
    return child;
}

const int32 kL = UView::kAttachLeft;
const int32 kT = UView::kAttachTop;
const int32 kR = UView::kAttachRight;
const int32 kB = UView::kAttachBottom;

URect sized(int32 i) { return URect(0, 0, 20 + i % 7, 10 + i % 5); }

UView* movingWithWidth(int32 i, int64& count) { return attachedChild(sized(i), i % 3 == 0 ? kR : 0, count); }
UView* stretchingAcross(int32 i, int64& count) { return attachedChild(sized(i), i % 4 == 0 ? kL | kR : 0, count); }
UView* stretchingDown(int32 i, int64& count) { return attachedChild(sized(i), i % 4 == 0 ? kT | kB : 0, count); }
UView* oneStretchingAlong(int32 i, int64& count)
{
    return attachedChild(sized(i), i == 2 ? kT | kB : i % 4 == 1 ? kB : 0, count);
}
// Attached on every side once, on the far sides now and then, told of resizes, and empty children that are
// never stacked: one moving, one stretching across while it has no height.
UView* mixed(int32 i, int64& count)
{
    if (i % 17 == 16)
        return attachedChild(URect(3, 3, 3, 3), kR | kB, count);
    if (i % 13 == 12)
        return attachedChild(URect(2, 4, 30, 4), kL | kR, count);
    UView* child = attachedChild(sized(i), i == 1 ? kL | kT | kR | kB : i % 5 == 0 ? kR | kB : 0, count);
    if (i % 19 == 4)
        child->setResizeNotify(true);
    return child;
}
// Every child stretches along the row: the row doubles at each fitting, past what its frames can hold.
UView* allStretchingAlong(int32 i, int64& count) { return attachedChild(sized(i), kL | kR, count); }
// Stretching children that the first fittings of a wide column squeeze to nothing and the later widen again.
UView* squeezed(int32 i, int64& count) { return attachedChild(sized(i), i % 4 == 0 ? kL | kR : 0, count); }
// An empty child stretching on both axes: whether the stacking places it changes with the fittings.
UView* emptyStretching(int32 i, int64& count)
{
    return attachedChild(i == 3 ? URect(0, 0, 0, 0) : sized(i), i == 3 ? kL | kT | kR | kB : 0, count);
}

struct AtOnceCase
{
    const char* name;
    uint32 flags;
    URect frame;
    int32 margins[4]; // marginH, marginV, spacingH, spacingV
    UView* (*child)(int32 i, int64& count);
    bool placedOnce; // the fittings between are worked out, every frame set once
};

const AtOnceCase atOnceCases[] = {
    {"column whose children move with its width", L::kVertical, URect(0, 0, 10, 10), {0, 0, 0, 0}, movingWithWidth, true},
    {"column, children moving, with margins and spacing", L::kVertical, URect(5, 6, 15, 16), {3, 2, 4, 1},
     movingWithWidth, true},
    {"column wider than its children: the first fitting moves them left", L::kVertical, URect(0, 0, 200, 10),
     {1, 1, 1, 1}, movingWithWidth, true},
    {"column whose children stretch across it", L::kVertical, URect(0, 0, 10, 10), {2, 3, 0, 1}, stretchingAcross, true},
    {"column with a child stretching along it", L::kVertical, URect(0, 0, 10, 10), {0, 2, 0, 3}, oneStretchingAlong,
     true},
    {"row whose children stretch across it", L::kHorizontal, URect(0, 0, 10, 10), {1, 2, 3, 4}, stretchingDown, true},
    {"row of mixed attachments and empty children", L::kHorizontal, URect(0, 0, 10, 10), {2, 1, 3, 0}, mixed, true},
    {"column of mixed attachments and empty children", L::kVertical, URect(0, 0, 60, 90), {2, 1, 0, 2}, mixed, true},
    {"column keeping its children in place while it fits", L::kVertical | L::kSuspendAttach, URect(0, 0, 10, 10),
     {1, 1, 1, 1}, mixed, true},
    // Worked out one by one.
    {"row doubling at each fitting", L::kHorizontal, URect(0, 0, 10, 10), {0, 0, 0, 0}, allStretchingAlong, false},
    {"wide column squeezing its stretching children to nothing", L::kVertical, URect(0, 0, 200, 10), {0, 0, 0, 0},
     squeezed, false},
    {"column with an empty child stretching both ways", L::kVertical, URect(0, 0, 10, 10), {0, 0, 0, 0},
     emptyStretching, false},
    {"row hiding past its end", L::kHorizontal | L::kHideOverflow, URect(0, 0, 100, 30), {0, 0, 0, 0}, mixed, false},
};

// Child i joins in front, every sixth at the end.
bool joinsInFront(int32 i) { return i % 6 != 5; }

URowColumn* atOnceContainer(const AtOnceCase& c)
{
    URowColumn* container = new URowColumn(c.frame, int32(c.flags));
    container->setMargins(c.margins[0], c.margins[1], c.margins[2], c.margins[3]);
    container->addView(new UView(URect(0, 0, 12, 14))); // there before
    return container;
}

TEST(UContainerFillTest, AddingManyAtOnceLeavesEveryFrameWhereAddingThemOneByOneDoes)
{
    const int32 n = 30;
    for (const AtOnceCase& c : atOnceCases) {
        int64 framesSet[2] = {0, 0};
        for (int32 size : {n, 10 * n}) {
            int64 unused = 0;
            auto oneByOne = CmRef<URowColumn>::adopt(atOnceContainer(c));
            for (int32 i = 0; i < size; ++i) {
                UView* child = c.child(i, unused);
                ASSERT_TRUE(joinsInFront(i) ? oneByOne->insertViewAt(child, 0) : oneByOne->addView(child));
            }
            int64 counted = 0;
            auto atOnce = CmRef<URowColumn>::adopt(atOnceContainer(c));
            std::vector<URowColumn::Addition> additions;
            for (int32 i = 0; i < size; ++i)
                additions.push_back(URowColumn::Addition{c.child(i, counted), joinsInFront(i)});
            counted = 0;
            atOnce->addEach(additions);
            framesSet[size == n ? 0 : 1] = counted;
            EXPECT_EQ(framesOf(*oneByOne), framesOf(*atOnce)) << c.name << " " << size;
            // Laid out again as before, from the frames it was left with.
            oneByOne->addView(new UView(URect(0, 0, 9, 9)));
            atOnce->addView(new UView(URect(0, 0, 9, 9)));
            EXPECT_EQ(framesOf(*oneByOne), framesOf(*atOnce)) << c.name << " " << size << " then one more";
        }
        if (c.placedOnce) {
            EXPECT_LE(framesSet[0], n) << c.name;
            EXPECT_TRUE(cmWorkGrowsAtMostNLogN(framesSet[0], framesSet[1], n, 10))
                << c.name << ": " << framesSet[0] << " then " << framesSet[1];
        }
    }
}

//------------------------------------------------------------------------------------------------------------
// Racks

TEST(UContainerFillTest, ARackReachesItsSlotsWithoutSteppingThroughThem)
{
    const int32 n = 150;
    int64 steps[2] = {0, 0};
    for (int32 size : {n, 10 * n}) {
        auto rack = CmRef<URackView>::adopt(new URackView(URect(0, 0, 100, 10), nullptr));
        for (int32 i = 0; i < size; ++i) {
            const std::string name = "slot " + std::to_string(i);
            UExpandView* slot = new UExpandView(URect(0, 0, 100, 20), 0, nullptr, nullptr);
            slot->setTitle(name.c_str());
            rack->addView(slot);
        }
        ASSERT_EQ(size, rack->countSlots());
        const int64 before = cmNodeSteps();
        rack->setAllExpanded(false);
        FAttributes attributes;
        rack->storeAttributes(attributes);
        rack->restoreAttributes(attributes);
        EXPECT_EQ(rack->getSlot(size - 1), rack->findSlot(("slot " + std::to_string(size - 1)).c_str()));
        EXPECT_TRUE(rack->isAllCollapsed());
        steps[size == n ? 0 : 1] = cmNodeSteps() - before;
        rack->removeAllViews();
        EXPECT_EQ(0, rack->countSlots());
    }
    EXPECT_TRUE(cmWorkGrowsAtMostNLogN(steps[0] + 1, steps[1], n, 10)) << steps[0] << " then " << steps[1];
}

} // namespace
