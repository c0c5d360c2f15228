/*
 * Runs a bar that splits two groups of views: moving it shifts the facing edges of the views
 * before and after it and carries a third group along whole. Dragging, resetting, restoring a
 * stored position and correcting a pane that fell below its minimum all end in moveBy, which
 * applies the offset without checking limits, so callers work those out first. Horizontal chained
 * bars also push the bars above them in the same parent. They find these through an index shared
 * by the bars, ordered by top edge, dropped when child lists change and repaired or rebuilt when a
 * bar's top no longer matches its key.
 */
#include "ui/views/layout/USeparatorView.h"

#include "core/CmNumberRange.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmNodeSteps.h"
#include "persistence/attributes/FAttributes.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UMousePress.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/USprite.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UViewChildChanges.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>

namespace {

const UTranslatableText kResetToolTip = {"Reset Position with a Double Click"};

// Chain moves do not nest.
bool useparatorMovingChain = false;

// The default drawBitmapFunction, set by both constructors. It scales the whole bitmap into the
// bar and ignores the update rectangle.
void useparatorStretch(UDrawDevice* device, UBitmap* bitmap, const URect& rect, const URect&)
{
    URect bounds;
    bitmap->getBounds(bounds);
    device->drawBitmapRect(bitmap, bounds, rect, 4);
}

void useparatorFillSprite(UDrawDevice* device, USprite* sprite)
{
    device->setFillColor(9);
    device->fillRect(sprite->getFrame());
}

// A view takes its frame through its parent.
void useparatorApply(UView* view, const URect& r, bool redraw)
{
    // resizeChild is virtual and URowColumn overrides it, so a direct setFrame would bypass
    // whatever the parent does when a child changes.
    if (UView* up = view->getParent())
        up->resizeChild(view, r, redraw);
    else
        view->setFrame(r, redraw);
}

// The horizontal bars of one parent by (top, place among the parent's bars).
struct UseparatorChainIndex
{
    // Bars with the same top are ordered by their place in the parent, so the pointer does not
    // have to decide between two of them.
    typedef std::tuple<int32, int32, USeparatorView*> Key;
    std::set<Key> order;
    // The key under which a bar currently sits in order. Once its frame has changed, the old key
    // can no longer be computed from the bar, yet it is needed to erase the entry.
    std::unordered_map<const USeparatorView*, Key> keys;
};

// The indexes made since the children lists last changed, by parent.
struct UseparatorChainIndexes
{
    // The value of uviewChildListChanges() for which byParent was built.
    uint64 changes = 0;
    std::unordered_map<const UView*, UseparatorChainIndex> byParent;
};

// Get the indexes through here and not from a saved reference: the keys hold plain pointers to
// bars, and this is where they are discarded after a child list has changed.
UseparatorChainIndexes& useparatorChainIndexes()
{
    static UseparatorChainIndexes indexes;
    if (indexes.changes != uviewChildListChanges()) {
        indexes.byParent.clear();
        indexes.changes = uviewChildListChanges();
    }
    return indexes;
}

void useparatorMakeChainIndex(UView* parent, UseparatorChainIndex& index)
{
    // Also called on an index already in use, which it refills in place, so a caller's reference
    // to it stays good.
    index.order.clear();
    index.keys.clear();
    CmArray bars;
    parent->collectViews("USeparatorView", &bars, false);
    cmCountElementVisits(parent->countChildren());
    for (int32 i = 0; i < bars.getCount(); ++i) {
        USeparatorView* bar = static_cast<USeparatorView*>(bars.at(i));
        // Vertical bars are skipped but still counted by i. The places may therefore have gaps,
        // which does not matter because they are just compared.
        if (!(bar->getStyle() & USeparatorView::kHorizontal))
            continue;
        const UseparatorChainIndex::Key key(bar->getFrame().top, i, bar);
        index.order.insert(key);
        index.keys[bar] = key;
    }
}

// Tells whether the stored top still equals the bar's present one. It reads through the bar
// pointer, so the bar must still exist.
bool useparatorKeyHolds(const UseparatorChainIndex::Key& key)
{
    return std::get<0>(key) == std::get<2>(key)->getFrame().top;
}

// The parent's index, made when there is none yet.
UseparatorChainIndex& useparatorChainIndexOf(UView* parent)
{
    UseparatorChainIndexes& indexes = useparatorChainIndexes();
    auto found = indexes.byParent.find(parent);
    if (found != indexes.byParent.end())
        return found->second;
    // References to unordered_map elements survive later insertions, so the returned index stays
    // valid until byParent is cleared.
    UseparatorChainIndex& index = indexes.byParent[parent];
    useparatorMakeChainIndex(parent, index);
    return index;
}

// A bar of an indexed parent that changed its top takes its new place.
void useparatorChainBarMoved(UView* parent, USeparatorView* bar)
{
    UseparatorChainIndexes& indexes = useparatorChainIndexes();
    auto found = indexes.byParent.find(parent);
    // Without an index there is nothing to repair; the next query builds one from the current
    // frames.
    if (found == indexes.byParent.end())
        return;
    UseparatorChainIndex& index = found->second;
    auto key = index.keys.find(bar);
    if (key == index.keys.end() || useparatorKeyHolds(key->second))
        return;
    // The erase has to come before the key is changed, because the set finds the entry by its old
    // value. Changing an element inside the set would break its order.
    index.order.erase(key->second);
    std::get<0>(key->second) = bar->getFrame().top;
    index.order.insert(key->second);
}

} // namespace

// Leaves the bar without panes or bitmap. A homePosition of -1 means that none has been recorded
// yet; attached fills it in.
USeparatorView::USeparatorView()
    : style(0), minBefore(kDefaultMinimum), minAfter(kDefaultMinimum), homePosition(-1), bitmap(nullptr),
      drawBitmapFunction(&useparatorStretch)
{
}

USeparatorView::USeparatorView(UView* before, UView* after, int32 style, UBitmap* bitmap)
    : style(style), minBefore(kDefaultMinimum), minAfter(kDefaultMinimum), homePosition(-1), bitmap(bitmap),
      drawBitmapFunction(&useparatorStretch)
{
    setFlag(kPersistent, true);
    if (bitmap)
        bitmap->addRef();
    if (style & kTiled)
        drawBitmapFunction = horizontal() ? &tileBitmapHorizontally : &tileBitmapVertically;
    if (style & kResetOnDoubleClick)
        setToolTip(kResetToolTip.getText());
    setResizeNotify(true);
    if (!before || !after)
        return;
    // From here on the two panes are arranged around the bar. A bar made without both of them
    // keeps its frame as it was.
    beforeViews.append(before);
    afterViews.append(after);
    // The borrowed minimum is taken before the frames are adjusted below, and the matching setter
    // refuses to change it later.
    if (style & kAfterFromBefore)
        minAfter = extent(before);
    else if (style & kBeforeFromAfter)
        minBefore = extent(after);
    const int32 t = (style & kThin) ? kThinThickness : kThickness;

    const int32 attachSide = horizontal() ? ((style & kStretchBefore) ? 0xd00 : 0x700)
                                          : ((style & kStretchBefore) ? 0xe00 : 0xb00);
    // The pane that does not stretch gets the same attach flags as the bar, so the two follow the
    // parent alike. The other pane gets kAttachAll at the end.
    if (style & kStretchBefore)
        after->setAttach(attachSide);
    else
        before->setAttach(attachSide);
    setAttach(attachSide);

    URect fb(before->getFrame());
    URect fa(after->getFrame());
    int32 gap = lo(fa) - hi(fb);
    const int32 picture = bitmap ? (horizontal() ? bitmap->getHeight() : bitmap->getWidth()) : 0;
    if (bitmap && picture != gap) {
        // Makes the gap exactly as thick as the bitmap. With a gap of 4 and a picture of 9, d is
        // 5: the front pane gives up 2 and the rear pane 3. Using d - d / 2 keeps the odd unit
        // from being lost.
        const int32 d = picture - gap;
        if (style & kKeepBefore)
            lo(fa) += d;
        else if (style & kKeepAfter)
            hi(fb) -= d;
        else {
            hi(fb) -= d / 2;
            lo(fa) += d - d / 2;
        }
    } else {
        // A negative gap means that the panes overlap. They are first pulled apart: with a gap of
        // -6 and no pane kept, each edge gives way by 3 and they meet.
        if (gap < 0) {
            if (style & kKeepBefore)
                lo(fa) -= gap;
            else if (style & kKeepAfter)
                hi(fb) += gap;
            else {
                hi(fb) += gap / 2;
                lo(fa) -= gap / 2;
            }
            gap = 0;
        }
        if (gap < t) {
            if (style & kKeepBefore)
                lo(fa) += t;
            else if (style & kKeepAfter)
                hi(fb) -= t;
            else {
                // Centres the bar on the middle of the old gap. With lo(fa) at 102, a gap of 2 and
                // t of 6, c is 101 and the edges become 98 and 104.
                const int32 c = lo(fa) - gap / 2;
                hi(fb) = c - t / 2;
                lo(fa) = c + t / 2;
            }
        }
    }
    // The bar fills the space between the adjusted edges. Across its direction of travel it covers
    // the stretch that both panes share, hence the larger start and the smaller end.
    if (horizontal())
        frame.set(std::max(fb.left, fa.left), fb.bottom, std::min(fb.right, fa.right), fa.top);
    else
        frame.set(fb.right, std::max(fb.top, fa.top), fa.left, std::min(fb.bottom, fa.bottom));
    syncSize();
    // With kKeepBefore the code above changed only fa, so the front pane needs no new frame.
    if (!(style & kKeepBefore))
        before->setFrame(fb, true);
    if (!(style & kKeepAfter))
        after->setFrame(fa, true);
    ((style & kStretchBefore) ? before : after)->setAttach(kAttachAll);
}

// A copy made during a drag does not start out dragging, since no trackDrag loop would clear the
// flag for it. The bitmap gets a reference of its own because the destructor releases one.
USeparatorView::USeparatorView(const USeparatorView& other)
    : UView(other), beforeViews(other.beforeViews), afterViews(other.afterViews), movingViews(other.movingViews),
      style(other.style & ~kDragging), minBefore(other.minBefore), minAfter(other.minAfter),
      homePosition(other.homePosition), bitmap(other.bitmap), drawBitmapFunction(other.drawBitmapFunction)
{
    if (bitmap)
        bitmap->addRef();
}

USeparatorView::~USeparatorView()
{
    if (bitmap)
        bitmap->release();
}

// The size along the direction in which the bar travels: height for a horizontal bar, width for a
// vertical one. The minimums are measured the same way.
int32 USeparatorView::extent(const UView* view) const
{
    return horizontal() ? view->getFrame().getHeight() : view->getFrame().getWidth();
}

int32 USeparatorView::getPosition() const { return horizontal() ? frame.top : frame.left; }

// With align, the view's far edge is set to that of the first view in the group. moveBy adds the
// same delta to both, so aligned edges stay aligned. The first view added has nothing to align to,
// and null is ignored.
void USeparatorView::addBeforeView(UView* view, bool align)
{
    if (!view)
        return;
    if (align && beforeViews.getCount() > 0) {
        URect r(view->getFrame());
        URect first(getBeforeView()->getFrame());
        hi(r) = hi(first);
        view->setFrame(r, true);
    }
    beforeViews.append(view);
}

// The counterpart of addBeforeView, aligning the near edge, which is the one moveBy shifts for
// this group.
void USeparatorView::addAfterView(UView* view, bool align)
{
    if (!view)
        return;
    if (align && afterViews.getCount() > 0) {
        URect r(view->getFrame());
        URect first(getAfterView()->getFrame());
        lo(r) = lo(first);
        view->setFrame(r, true);
    }
    afterViews.append(view);
}

bool USeparatorView::containsView(const UView* view) const
{
    return view && (beforeViews.containsIdentical(view) || afterViews.containsIdentical(view) ||
                    movingViews.containsIdentical(view));
}

// Stops at the first group that gives the view up, so a view entered in two groups needs a second
// call.
bool USeparatorView::removeView(UView* view)
{
    return beforeViews.removeObject(view) || afterViews.removeObject(view) || movingViews.removeObject(view);
}

// Ignored when the constructor derives this minimum from the rear pane's size.
void USeparatorView::setMinimumBefore(int32 minimum)
{
    if (!(style & kBeforeFromAfter))
        minBefore = minimum;
}

void USeparatorView::setMinimumAfter(int32 minimum)
{
    if (!(style & kAfterFromBefore))
        minAfter = minimum;
}

// Collects the bars that come before this one in the index, topmost first. With bars at 40, 90 and
// 150, the last one gets those at 40 and 90. A bar with no parent gets none.
void USeparatorView::collectChain(std::vector<USeparatorView*>& out) const
{
    out.clear();
    if (!parent)
        return;
    UseparatorChainIndex& index = useparatorChainIndexOf(parent);
    // The first pass may meet a key whose top is out of date. The list is then thrown away, the
    // index rebuilt and the walk repeated on fresh keys.
    for (int32 pass = 0; pass < 2; ++pass) {
        bool holds = true;
        for (const UseparatorChainIndex::Key& key : index.order) {
            if (std::get<2>(key) == this)
                break;
            holds = holds && useparatorKeyHolds(key);
            out.push_back(std::get<2>(key));
        }
        cmCountElementVisits(int32(out.size()));
        if (holds)
            return;
        // A top changed past the index: made again.
        out.clear();
        useparatorMakeChainIndex(parent, index);
    }
}

// Checks and reads just the first key, without walking the chain. Returns null when this bar is
// itself the topmost.
USeparatorView* USeparatorView::chainTop() const
{
    if (!parent)
        return nullptr;
    UseparatorChainIndex& index = useparatorChainIndexOf(parent);
    if (!index.order.empty() && !useparatorKeyHolds(*index.order.begin()))
        useparatorMakeChainIndex(parent, index);
    if (index.order.empty())
        return nullptr;
    USeparatorView* top = std::get<2>(*index.order.begin());
    return top == this ? nullptr : top;
}

void USeparatorView::moveChain(int32 delta, bool redraw)
{
    // The bars moved below call moveBy, which would start a chain of its own for a chained bar and
    // shift the bars above it more than once.
    if (useparatorMovingChain)
        return;
    std::vector<USeparatorView*> chain;
    // The chain is copied out first because a moved bar may be re-sorted in the index, which would
    // disturb a walk over the set.
    collectChain(chain);
    useparatorMovingChain = true;
    // The order lets a pane between two bars grow before it shrinks. With bars at 40 and 90 and a
    // delta of -10, the upper bar goes first and makes the pane 10 taller, then the lower one
    // takes the 10 back. Downward, the nearest bar goes first for the same reason.
    if (delta < 0) {
        for (USeparatorView* bar : chain)
            bar->moveBy(delta, redraw);
    } else {
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            (*it)->moveBy(delta, redraw);
    }
    useparatorMovingChain = false;
}

void USeparatorView::moveBy(int32 delta, bool redraw)
{
    UWindow* window = getWindow();
    // Stays true without a window, which skips the closing block. A nested moveBy that finds
    // drawing already deferred leaves the resuming and the redraw to the outer call.
    bool wasDeferred = true;
    if (window) {
        wasDeferred = window->isDrawingDeferred();
        window->suspendUpdates(true);
    }
    const bool chained = (style & kChained) && horizontal();
    // Upward the chain makes room before this bar's panes change; downward it follows after them,
    // below. A delta of 0 moves no chain.
    if (chained && delta < 0)
        moveChain(delta, redraw);
    for (int32 i = 0; i < beforeViews.getCount(); ++i) {
        URect r(getBeforeView(i)->getFrame());
        hi(r) += delta;
        useparatorApply(getBeforeView(i), r, redraw);
    }
    for (int32 i = 0; i < afterViews.getCount(); ++i) {
        URect r(getAfterView(i)->getFrame());
        lo(r) += delta;
        useparatorApply(getAfterView(i), r, redraw);
    }
    for (int32 i = 0; i < movingViews.getCount(); ++i) {
        URect r(getMovingView(i)->getFrame());
        r.offset(horizontal() ? 0 : delta, horizontal() ? delta : 0);
        useparatorApply(getMovingView(i), r, redraw);
    }
    if (chained && delta >= 1)
        moveChain(delta, redraw);
    // The bar goes last, so that if its new frame leads to sizeChanged, the panes are measured
    // with their new extents.
    URect own(frame);
    own.offset(horizontal() ? 0 : delta, horizontal() ? delta : 0);
    useparatorApply(this, own, redraw);
    if (window && !wasDeferred) {
        // Deferred notices go out while updates are still suspended, so changes they cause are
        // covered by the single redraw that follows.
        FDependencies::instance()->deliverDeferred();
        window->suspendUpdates(false);
        window->redraw(true);
    }
}

void USeparatorView::resetPosition()
{
    // A negative homePosition, including the unset -1, leaves the bar where it is.
    if (homePosition >= 0)
        moveBy(homePosition - getPosition(), true);
}

bool USeparatorView::storeAttributes(FAttributes& attributes)
{
    attributes.setMemberInt("Position", getPosition());
    return true;
}

bool USeparatorView::restoreAttributes(FAttributes& attributes)
{
    // A stored position is outside input: one that no 32-bit coordinate can hold is passed over.
    int64 stored = 0;
    if (attributes.getInt64("Position", stored) && stored != getPosition() && cmFitsIn<int32>(stored)) {
        // The difference needs its own check: a stored 2147483647 with the bar at -1 gives
        // 2147483648, which no longer fits and is passed over.
        const int64 delta = stored - getPosition();
        if (cmFitsIn<int32>(delta))
            moveBy(int32(delta), true);
    }
    return true;
}

bool USeparatorView::attached(UView* parentView)
{
    // Only an unset home is filled in, so attaching the bar again after it was dragged keeps the
    // earlier home for resetPosition.
    if (homePosition == -1)
        homePosition = getPosition();
    return UView::attached(parentView);
}

bool USeparatorView::onMouseEnter(const UPoint&)
{
    if (style & kFixed)
        return true;
    if (UController* controller = UController::getInstance()) {
        // The cursor is named for the direction of travel, so a horizontal bar asks for the
        // vertical one. A negative id leaves the cursor unchanged.
        const int32 id = UCursor::findCursorId(horizontal() ? "split-vertical" : "split-horizontal");
        if (id >= 0)
            controller->setCursor(UCursor::getCursor(id), this);
    }
    return true;
}

bool USeparatorView::onMouseLeave(const UPoint&)
{
    // During a drag the pointer can leave the bar, for instance at a limit, and the split cursor
    // should stay.
    if (!(style & kDragging))
        if (UController* controller = UController::getInstance())
            controller->setCursor(nullptr, this);
    return true;
}

bool USeparatorView::onMouseDown(const UPoint& where)
{
    if (style & kFixed)
        return false;
    // The parent's answer, a manipulation notice or a message handled during the drag may rebuild the
    // panel: the bar holds itself, and once it left its place its panes may be gone, so it stops.
    CmRef<USeparatorView> keep(this);
    UController* controller = UController::getInstance();
    if ((style & kResetOnDoubleClick) && controller && controller->isDoubleClick()) {
        FMessage reset("Reset Position");
        reset.setObject("Separator", this, false);
        // The parent may take over the reset by answering 1. If handling the message moved the bar
        // to another parent or out of its parent, the position is left alone. The click counts as
        // used either way.
        UView* const place = parent;
        if ((!parent || parent->handleMessage(reset) != 1) && parent == place)
            resetPosition();
        return true;
    }
    return trackDrag(where);
}

// Runs the whole drag in its own loop and returns after the release. Returns false, before any
// message or flag is set, when there is no window or either group is empty.
bool USeparatorView::trackDrag(const UPoint& where)
{
    CmRef<UWindow> window(getWindow());
    if (!window || beforeViews.getCount() == 0 || afterViews.getCount() == 0)
        return false;
    FMessage begin("Begin Manipulation");
    window->handleMessage(begin);
    style |= kDragging;
    // Where inside the bar it was grabbed. Subtracting it from the mouse position gives the bar's
    // leading edge, so the bar does not jump to the pointer.
    const int32 grab = horizontal() ? where.v : where.h;

    // Limits and positions in window coordinates.
    auto windowRect = [](const UView* view) {
        UPoint offset(0, 0);
        view->frameToWindow(offset);
        URect r(view->getFrame());
        r.offset(offset.h - r.left, offset.v - r.top);
        return r;
    };
    URect before = windowRect(getBeforeView());
    URect after = windowRect(getAfterView());
    // Limits for the bar's leading edge. A front pane starting at 20 with a minimum of 30 gives a
    // lower limit of 50.
    int32 lower = lo(before) + minBefore;
    int32 upper = hi(after) - minAfter;
    if (style & kAfterFromBefore)
        upper = lower + minAfter;
    else if (style & kBeforeFromAfter)
        lower = upper - minBefore;
    if ((style & kChained) && horizontal()) {
        USeparatorView* top = chainTop();
        if (top && top->beforeViews.getCount() > 0) {
            // Moving up shifts the whole chain, so panes between bars keep their height and the
            // topmost pane pays. If that is 80 high with a minimum of 50, the bar may rise by 30:
            // from a before.bottom of 200 to 170.
            lower = before.bottom - (top->getBeforeView()->getFrame().getHeight() - top->minBefore);
        }
    }
    URect own = windowRect(this);
    const bool live = (style & kLive) != 0;
    std::unique_ptr<USprite> sprite;
    std::unique_ptr<UDrawPort> port;
    if (!live) {
        port.reset(new UDrawPort(window.get()));
        UPoint start(own.left + (horizontal() ? 0 : grab), own.top + (horizontal() ? grab : 0));
        sprite.reset(new USprite(this, own, 0, &useparatorFillSprite, start, 0));
        sprite->show(port.get());
    }
    UController* controller = UController::getInstance();
    int32 position = lo(own);
    int32 total = 0;
    for (UMousePress press(this); press.goesOn();) {
        UPoint mouse = UController::getMousePosition();
        window->screenToLocal(mouse);
        int32 next = (horizontal() ? mouse.v : mouse.h) - grab;
        // If the limits cross, the lower one wins, because it is applied last.
        next = std::max(lower, std::min(upper, next));
        if (next != position) {
            // A step from the last position, not from the start of the drag. A live drag applies
            // it at once; otherwise the steps add up in total for one move at the end.
            const int32 change = next - position;
            position = next;
            if (live) {
                moveBy(change, true);
            } else {
                total += change;
                sprite->moveTo(port.get(), UPoint(horizontal() ? own.left : position + grab,
                                                  horizontal() ? position + grab : own.top));
            }
        }
        if (controller)
            controller->processPendingMessages();
    }
    if (!live) {
        // The sprite is hidden through the port, so it has to go first, and both are gone before
        // the panes really move.
        sprite->hide(port.get());
        sprite.reset();
        port.reset();
        if (total != 0 && getWindow() == window)
            moveBy(total, true);
    }
    // Cleared before the closing message so that sizeChanged corrects the panes again from here
    // on. The message goes to the window held since the start, even if the bar has left it.
    style &= ~kDragging;
    FMessage end("End Manipulation");
    window->handleMessage(end);
    return true;
}

bool USeparatorView::sizeChanged(const URect& oldSize)
{
    // Done ahead of the early return below, since the index has to follow the bar during a drag
    // too.
    if (parent && horizontal())
        useparatorChainBarMoved(parent, this);
    const bool result = UView::sizeChanged(oldSize);
    if ((style & kDragging) || beforeViews.getCount() == 0 || afterViews.getCount() == 0)
        return result;
    const int32 beforeExtent = extent(getBeforeView());
    const int32 afterExtent = extent(getAfterView());
    int32 delta = 0;
    bool allowed = true;
    // A positive delta enlarges the front pane. With an extent of 30, a minimum of 50 and 200
    // behind the bar, delta is 20, allowed if the remaining 180 still meets minAfter.
    if (beforeExtent < minBefore) {
        delta = minBefore - beforeExtent;
        allowed = afterExtent - delta >= minAfter;
    } else if ((style & kChained) && horizontal()) {
        USeparatorView* top = chainTop();
        if (top && top->beforeViews.getCount() > 0) {
            const int32 topExtent = top->getBeforeView()->getFrame().getHeight();
            if (topExtent < top->minBefore) {
                delta = top->minBefore - topExtent;
                allowed = afterExtent - delta >= minAfter;
            }
        }
    }
    // A rear pane that is too small replaces any delta found above with a negative one. If both
    // panes are short, allowed becomes false and nothing moves, so the bar does not swing back and
    // forth between them.
    if (afterExtent < minAfter) {
        delta = afterExtent - minAfter;
        if (beforeExtent + delta < minBefore)
            allowed = false;
    }
    if (delta != 0 && allowed)
        moveBy(delta, true);
    // A bar that merely moved needs no repaint from here, and a thin one draws nothing.
    if (oldSize != size && !(style & kThin))
        invalidate();
    return result;
}

void USeparatorView::draw(const URect& updateRect)
{
    // A thin bar stays invisible but can still be dragged.
    if (style & kThin)
        return;
    UDrawPort port(this);
    URect local;
    getLocalRect(local);
    if (!bitmap) {
        if (UScheme* scheme = getScheme())
            scheme->drawSeparator(port, local);
        return;
    }
    drawBitmapFunction(&port, bitmap, local, updateRect);
}
