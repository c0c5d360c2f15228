/*
 * Arranges the views of a group's items and child groups in a row or column, and keeps the frames
 * above them and the window's size limits in step. When an item is inserted or removed, room is
 * first sought inside the group; what remains passes upward from group to group through
 * resizeChild and then through growViewChain to the window. Limits start at the topmost group,
 * which gathers them recursively from its children and hands them to the window. The list, the
 * member set and the view map describe the same items and must change together. Insertion and
 * removal suspend the layout until the frames are settled, then lay out and renew the limits last.
 */
#include "ui/skin/custom/UCustomGroupView.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UMousePress.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowUpdateLock.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/custom/UCustomSettingsItem.h"
#include "ui/views/layout/ULayoutHold.h"

#include <algorithm>
#include <vector>

const char* const UCustomGroupView::kUpdateSizeLimits = "updateSizeLimits";

namespace ucustomgroupview_detail {

const int32 kUnbounded = UCustomGroupView::kUnbounded;

// All four fields must be 0 to mean no limits; a rectangle with a single field set, such as a
// minimum width of 50, is still treated as limits.
bool noLimits(const URect& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// One field plus an offset, staying at the unbounded value once it reaches it.
int32 clampedSum(int32 value, int32 delta)
{
    // The sum is formed in 64 bits because an unbounded field plus a window offset of 10 would
    // overflow int32 before it could be compared.
    const int64 sum = int64(value) + int64(delta);
    return sum >= kUnbounded ? kUnbounded : int32(sum);
}

// The view's frame in its window's coordinates.
URect windowFrame(const UView* view)
{
    UPoint origin(0, 0);
    view->localToWindow(origin);
    return URect(origin.h, origin.v, origin.h + view->getWidth(), origin.v + view->getHeight());
}

} // namespace ucustomgroupview_detail

namespace ucgv = ucustomgroupview_detail;

// The orientation is taken from the group's style once, here; isVertical later asks the layout and
// not the group. A null group gives a row.
UCustomGroupView::UCustomGroupView(UCustomSettingsGroup* viewGroup, bool withSeparators)
    : URowColumn(URect(), 0x108 + ((viewGroup && (viewGroup->getStyle() & UCustomSettingsGroup::kVertical)) ? 2 : 1)),
      group(viewGroup), separators(withSeparators)
{
    // The list owns its elements, so whoever puts an item in must first take the reference that
    // the list gives up later.
    items.setOwnership(CmContainer::kOwnsElements);
    if (group) {
        group->incRef();
        group->setView(this);
    }
}

UCustomGroupView::~UCustomGroupView()
{
    // A message still posted to this view would otherwise be delivered to a destroyed object.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    if (group) {
        // The group may have been given another view in the meantime, and that link must stay. The
        // check comes before decRef because the group may not outlive it.
        if (group->getView() == this)
            group->setView(nullptr);
        group->decRef();
    }
    items.removeAll();
    members.clear();
}

bool UCustomGroupView::isVertical() const { return getLayout().has(URowColumnLayout::kVertical); }

URect UCustomGroupView::withLength(const URect& r, int32 length) const
{
    // The left and top corner and the cross size stay. In a column, (10, 20, 110, 50) with length
    // 80 becomes (10, 20, 110, 100).
    URect out(r);
    if (isVertical())
        out.bottom = out.top + length;
    else
        out.right = out.left + length;
    return out;
}

int32 UCustomGroupView::handleMessage(FMessage& message)
{
    if (message.isNamed(kUpdateSizeLimits)) {
        updateSizeLimits();
        return 1;
    }
    return 0;
}

void UCustomGroupView::fileByView(UExtCustomSettingsItem* item)
{
    UView* view = item->getView();
    if (!view)
        return;
    // emplace leaves an existing entry alone, so the view stays filed under the item that joined
    // with it first. Filing the same item again is not sharing.
    const auto filed = byView.emplace(view, item);
    // Once set, the flag stays set for the life of the group, and lookups walk the list from then
    // on.
    if (!filed.second && filed.first->second != item)
        viewsShared = true;
}

UExtCustomSettingsItem* UCustomGroupView::itemOfView(UView* child) const
{
    if (!child)
        return nullptr;
    if (!viewsShared) {
        const auto found = byView.find(child);
        // A view that was never filed is answered without a walk, which relies on items having
        // their view before they join.
        if (found == byView.end())
            return nullptr;
        UExtCustomSettingsItem* item = found->second;
        // The entry counts only while the item still shows this view and still belongs to the
        // group; otherwise the list decides.
        if (item->getView() == child && members.count(item))
            return item;
    }
    // The walk goes in list order, so among items sharing a view the earliest listed one is
    // returned.
    CmLinkedListIterator it(&items);
    while (!it.done()) {
        auto item = static_cast<UExtCustomSettingsItem*>(it.next());
        if (child && item->getView() == child)
            return item;
    }
    return nullptr;
}

UITemplateElement* UCustomGroupView::templateOf(UExtCustomSettingsItem* item)
{
    UIWizard* wizard = UIWizard::peekInstance();
    UIDescription* description = wizard ? wizard->peekDescription() : nullptr;
    if (!item || !description)
        return nullptr;
    UIElement* found = description->findTemplate(item->getName().text());
    // The alternative is tried only when no element has the item's own name. An element found
    // under that name but of another type gives null, without a second search.
    if (!found && !item->getAlternative().isEmpty())
        found = description->findTemplate(item->getAlternative().text());
    return found && found->isType(UITemplateElement::kType) ? static_cast<UITemplateElement*>(found) : nullptr;
}

URect& UCustomGroupView::templateMinimum(UITemplateElement* element, URect& out)
{
    // Three sources are tried in order: the minimum from the template's size limits, then its own
    // rectangle if both sides are positive, then the extent of its child view elements.
    if (element->hasSizeLimits()) {
        const URect& limits = element->getSizeLimits();
        return out.set(0, 0, limits.left, limits.top);
    }
    element->getRect(out);
    if (out.getWidth() > 0 && out.getHeight() > 0)
        return out.set(0, 0, out.getWidth(), out.getHeight());
    // Starting from an all-zero rectangle counts the space before the children too. Children at
    // (10, 10, 60, 40) and (0, 50, 80, 70) give a minimum of 80 by 70.
    URect all(0, 0, 0, 0);
    for (int32 i = 0; i < element->countChildren(); ++i) {
        UIElement* child = element->getChild(i);
        if (!child->isType(UIViewElement::kType))
            continue;
        URect r;
        static_cast<UIViewElement*>(child)->getRect(r);
        all.set(std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
                std::max(all.bottom, r.bottom));
    }
    return out.set(0, 0, all.getWidth(), all.getHeight());
}

void UCustomGroupView::itemSizeLimits(UView* child, URect& out)
{
    // A nested group answers for its whole subtree, so the recursion through computeSizeLimits
    // ends at the item views.
    if (child->isTypeOf("UCustomGroupView")) {
        static_cast<UCustomGroupView*>(child)->computeSizeLimits(out);
        return;
    }
    const int32 width = child->getFrame().getWidth();
    const int32 height = child->getFrame().getHeight();
    // Minimum and maximum both start at the present size, which fixes the view. An item that is
    // not sizable, or has no template, keeps this.
    out.set(width, height, width, height);
    UExtCustomSettingsItem* item = itemOfView(child);
    UITemplateElement* element = item ? templateOf(item) : nullptr;
    if (!element || !(item->getFlags() & UCustomSettingsItem::kSizable))
        return;
    if (element->hasSizeLimits()) {
        out = element->getSizeLimits();
        return;
    }
    URect minimum;
    templateMinimum(element, minimum);
    // The minimum is never set above the present size: a view 100 wide whose template asks for 150
    // gets 100. The maximum stays at the present size unless the view is attached to the right or
    // bottom edge.
    out.left = std::min(out.left, minimum.getWidth());
    out.top = std::min(out.top, minimum.getHeight());
    if (child->getAttach() & kAttachRight)
        out.right = kUnbounded;
    if (child->getAttach() & kAttachBottom)
        out.bottom = kUnbounded;
}

void UCustomGroupView::computeSizeLimits(URect& out)
{
    const bool column = isVertical();
    bool any = false;
    // Along the axis minimums add up; across the narrowest maximum and minimum hold.
    int32 minAlong = 0, maxAlong = 0, minAcross = kUnbounded, maxAcross = kUnbounded;
    for (int32 i = 0; i < countChildren(); ++i) {
        URect limits;
        itemSizeLimits(getChild(i), limits);
        // A child without limits must be left out, since its zeros would pull the cross minimum
        // and maximum down to 0.
        if (ucgv::noLimits(limits))
            continue;
        any = true;
        const int32 childMinAlong = column ? limits.top : limits.left;
        const int32 childMaxAlong = column ? limits.bottom : limits.right;
        const int32 childMinAcross = column ? limits.left : limits.top;
        const int32 childMaxAcross = column ? limits.right : limits.bottom;
        minAlong = ucgv::clampedSum(minAlong, childMinAlong);
        // The maximum along the axis is the largest child maximum, but at least the sum of the
        // minimums so far. Two fixed items of 100 and 60 give a minimum of 160 and a maximum of
        // 160, not 100.
        maxAlong = std::max({maxAlong, minAlong, childMaxAlong});
        minAcross = std::min(minAcross, childMinAcross);
        maxAcross = std::min(maxAcross, childMaxAcross);
    }
    // With no child counted the cross fields still hold the unbounded start value, so the all-zero
    // answer has to be written explicitly.
    if (!any) {
        out.set(0, 0, 0, 0);
        return;
    }
    if (column)
        out.set(minAcross, minAlong, maxAcross, maxAlong);
    else
        out.set(minAlong, minAcross, maxAlong, maxAcross);
}

void UCustomGroupView::addLimitsClamped(URect& limits, int32 dLeft, int32 dTop, int32 dRight, int32 dBottom)
{
    limits.set(ucgv::clampedSum(limits.left, dLeft), ucgv::clampedSum(limits.top, dTop),
               ucgv::clampedSum(limits.right, dRight), ucgv::clampedSum(limits.bottom, dBottom));
}

void UCustomGroupView::constrainFrame(URect& frame, const URect& limits)
{
    if (ucgv::noLimits(limits))
        return;
    if (frame.getWidth() < limits.left)
        frame.right = frame.left + limits.left;
    else if (frame.getWidth() > limits.right)
        frame.right = frame.left + limits.right;
    if (frame.getHeight() < limits.top)
        frame.bottom = frame.top + limits.top;
    else if (frame.getHeight() > limits.bottom)
        frame.bottom = frame.top + limits.bottom;
}

// Example: a first view of length 100 with limits 80 to 150 allows steps from -20 to 50; a second
// of length 200 with a minimum of 190 and no maximum lowers the upper end to 10. A distance of 30
// then gives 10, and -30 gives -20.
int32 UCustomGroupView::separatorStep(int32 distance, int32 firstLength, int32 secondLength, const URect& firstLimits,
                                      const URect& secondLimits, bool column)
{
    int64 lowest = -int64(kUnbounded), highest = kUnbounded;
    // The first view grows by the step (sign 1), the second shrinks by it (sign -1); each narrows the steps
    // to those that keep it within its limits, never excluding no step at all.
    auto keepWithin = [&](const URect& limits, int32 length, int32 sign) {
        if (ucgv::noLimits(limits))
            return;
        const int64 shrink = int64(column ? limits.top : limits.left) - length; // <= 0 when within
        const int64 grow = int64(column ? limits.bottom : limits.right) - length; // >= 0 when within
        // Capping at 0 keeps the zero step possible. A first view of 100 with a maximum of 80 has
        // grow -20, so the highest step becomes 0 and not -20.
        lowest = std::max(lowest, std::min<int64>(sign > 0 ? shrink : -grow, 0));
        highest = std::min(highest, std::max<int64>(sign > 0 ? grow : -shrink, 0));
    };
    keepWithin(firstLimits, firstLength, 1);
    keepWithin(secondLimits, secondLength, -1);
    return int32(std::min<int64>(std::max<int64>(distance, lowest), highest));
}

void UCustomGroupView::constrainAcross(URect& frame, const URect& limits, bool column)
{
    // constrainFrame corrects both directions, so it works on a copy and only the edge across the
    // axis is taken over.
    URect constrained(frame);
    constrainFrame(constrained, limits);
    if (column)
        frame.right = constrained.right;
    else
        frame.bottom = constrained.bottom;
}

void UCustomGroupView::updateSizeLimits()
{
    // Any nested group may be asked, but the window's limits must cover the whole tree, so the
    // work is done from the topmost group view.
    UCustomGroupView* top = this;
    while (top->getParent() && top->getParent()->isTypeOf("UCustomGroupView"))
        top = static_cast<UCustomGroupView*>(top->getParent());
    UWindow* window = top->getWindow();
    if (!window)
        return;
    // Changing the window's state and size below may lead to other code running, so the window is
    // held until the end.
    CmRef<UWindow> held(window);
    URect limits;
    top->computeSizeLimits(limits);
    const URect inWindow = ucgv::windowFrame(top);
    // The group's offset in the window is added to minimums and maximums alike, turning group
    // sizes into window sizes without the right and bottom margins.
    addLimitsClamped(limits, inWindow.left, inWindow.top, inWindow.left, inWindow.top);
    const bool unbounded = limits.right == kUnbounded && limits.bottom == kUnbounded;

    bool restored = false;
    if (window->isMaximized() && !unbounded) {
        UView* custom = nullptr;
        for (UView* v = top->getParent(); v && !custom; v = v->getParent())
            if (v->isTypeOf("UCustomView"))
                custom = v;
        // The custom view's frame is noted before the window leaves the maximized state and put
        // back afterwards, so that the change of window size does not carry over into the groups.
        const URect kept = custom ? custom->getFrame() : URect();
        {
            ULayoutHold hold(custom);
            // The limits are lifted first, so that those set earlier do not constrain the size the
            // window takes when it is no longer maximized.
            window->setSizeLimits(URect(0, 0, kUnbounded, kUnbounded));
            window->setMaximized(false);
            if (custom)
                custom->setFrame(kept, false);
        }
        restored = true;
    }
    window->setMaximizable(unbounded);

    UPoint client;
    window->getWindowSize(client);
    // The frame is measured again because the window may just have been restored. Example: with a
    // client area of 400 by 300 and the group at (10, 20, 390, 280), a group minimum of 200 by 100
    // became 210 by 120 above and becomes 220 by 140 here.
    const URect corner = ucgv::windowFrame(top);
    addLimitsClamped(limits, client.h - corner.right, client.v - corner.bottom, client.h - corner.right,
                     client.v - corner.bottom);
    {
        ULayoutHold hold(window);
        window->setSizeLimits(limits);
    }
    // This comes after the new limits are in place, so the size asked for is exactly the minimum
    // they allow.
    if (restored)
        window->setWindowSize(UPoint(limits.left, limits.top));
}

void UCustomGroupView::growViewChain(UView* view, int32 dw, int32 dh)
{
    if (!view || (dw == 0 && dh == 0))
        return;
    // The climb has two stages: up to and including the custom view every ancestor grows by the
    // amounts, and beyond it the loop only looks for the topmost view.
    UView* custom = nullptr;
    UView* topmost = view;
    for (UView* v = view; v; v = v->getParent()) {
        topmost = v;
        if (custom)
            continue;
        // Limits still set for the former content could refuse the larger or smaller size.
        // insertItem and removeItem set fresh ones at their end through updateSizeLimits.
        if (v->isTypeOf("UWindow"))
            static_cast<UWindow*>(v)->setSizeLimits(URect(0, 0, kUnbounded, kUnbounded));
        URect r(v->getFrame());
        r.right += dw;
        r.bottom += dh;
        ULayoutHold hold(v);
        if (v->isTypeOf("UWindow")) {
            UPoint client;
            static_cast<UWindow*>(v)->getWindowSize(client);
            static_cast<UWindow*>(v)->setWindowSize(UPoint(client.h + dw, client.v + dh));
            return; // the window itself was reached before any custom view
        }
        v->setFrame(r, true);
        if (v->isTypeOf("UCustomView"))
            custom = v;
    }
    // Without a custom view, or with nothing above it, the loop has already changed every frame
    // there is to change.
    if (!custom || topmost == custom)
        return;
    // This frame already includes the growth. Resizing the topmost view may resize the custom view
    // again through the views between, so the frame is set once more at the end to avoid counting
    // the amounts twice.
    const URect kept(custom->getFrame());
    if (topmost->isTypeOf("UWindow")) {
        auto window = static_cast<UWindow*>(topmost);
        window->setSizeLimits(URect(0, 0, kUnbounded, kUnbounded));
        UPoint client;
        window->getWindowSize(client);
        window->setWindowSize(UPoint(client.h + dw, client.v + dh));
    } else {
        URect r(topmost->getFrame());
        r.right += dw;
        r.bottom += dh;
        topmost->setFrame(r, true);
    }
    ULayoutHold hold(custom);
    custom->setFrame(kept, true);
}

void UCustomGroupView::growGroup(int32 delta)
{
    if (delta == 0)
        return;
    // Only the length along the axis changes; a parent group works out the cross size itself in
    // resizeChild.
    const URect next = withLength(getFrame(), along(getFrame()) + delta);
    UView* parentView = getParent();
    if (parentView && parentView->isTypeOf("UCustomGroupView")) {
        parentView->resizeChild(this, next, true);
        return;
    }
    if (parentView)
        growViewChain(this, next.getWidth() - getFrame().getWidth(), next.getHeight() - getFrame().getHeight());
    else
        setFrame(next, true);
}

int32 UCustomGroupView::adjustSizable(int32 delta)
{
    // One child must take the whole change; it is not split. For -40, a child of 100 with minimum
    // 80 is passed over, and the next one of 120 with minimum 50 shrinks to 80. Growth goes to the
    // first sizable child without a check.
    for (int32 i = 0; i < countChildren(); ++i) {
        UView* child = getChild(i);
        UExtCustomSettingsItem* item = itemOfView(child);
        if (!item || !(item->getFlags() & UCustomSettingsItem::kSizable))
            continue;
        const int32 length = along(child->getFrame()) + delta;
        if (delta < 0) {
            UITemplateElement* element = templateOf(item);
            // Without a template the minimum stays 0, so the child is passed over only if its
            // length would become negative.
            URect minimum(0, 0, 0, 0);
            if (element)
                templateMinimum(element, minimum);
            if (length < along(minimum))
                continue;
        }
        child->setFrame(withLength(child->getFrame(), length), true);
        return delta;
    }
    return 0;
}

void UCustomGroupView::addItemView(UExtCustomSettingsItem* item)
{
    if (!item || members.count(item))
        return;
    // This is the reference the list owns. No room is reckoned here, unlike in insertItem; the
    // view is simply added at the end.
    item->incRef();
    items.append(item);
    members.insert(item);
    fileByView(item);
    if (UView* view = item->getView())
        addView(view);
}

void UCustomGroupView::insertItem(UExtCustomSettingsItem* item, int32 index)
{
    if (!item)
        return;
    // The new reference is taken before the old entry is removed, because removal gives up the
    // list's reference and that might be the last one.
    item->incRef();
    if (members.count(item))
        items.removeObject(item); // a hidden item stays listed until it is shown
    if (index >= 0 && index < items.getCount())
        items.insertAt(index, item);
    else
        items.append(item);
    members.insert(item);
    fileByView(item);
    UView* view = item->getView();
    // An item without a view is only listed, so that it keeps its place until it is shown.
    if (!view)
        return;
    // The room is reckoned here; the row or column places the views once the view is in.
    getLayout().suspended = true;
    const bool sizable = (item->getFlags() & UCustomSettingsItem::kSizable) != 0;
    const int32 need = along(view->getFrame());
    int32 used = 0;
    for (int32 i = 0; i < countChildren(); ++i)
        used += along(getChild(i)->getFrame());
    // What the children leave unused along the axis. In a group of 300 whose views take 280, this
    // is 20.
    const int32 free = along(getFrame()) - used;
    if (free < need) {
        // A sizable neighbour is asked for the full need, not just the shortfall. With a need of
        // 50 and 20 free, it must give 50; if none can, a sizable new view is cut to 20, and any
        // other makes the group grow by 30.
        if (adjustSizable(-need) == 0) {
            if (free > 0 && sizable)
                view->setFrame(withLength(view->getFrame(), free), false);
            else
                growGroup(need - free);
        }
    } else if (free > need && sizable) {
        // A sizable view takes all the spare length instead of leaving a gap.
        view->setFrame(withLength(view->getFrame(), free), false);
    }
    if (sizable && across(view->getFrame()) < across(getFrame())) {
        URect stretched(view->getFrame());
        if (isVertical())
            stretched.right = stretched.left + getFrame().getWidth();
        else
            stretched.bottom = stretched.top + getFrame().getHeight();
        view->setFrame(stretched, false);
    }
    // The index may exceed the number of child views, since items without a view are listed but
    // are not children.
    insertViewAt(view, std::min(std::max(index, 0), countChildren()));
    // The order matters: the suspension ends, one layout places the views, and the limits are then
    // derived from the resulting frames.
    getLayout().suspended = false;
    layout();
    updateSizeLimits();
}

void UCustomGroupView::removeItem(UExtCustomSettingsItem* item)
{
    if (!item)
        return;
    // The list may hold the last reference, and the item is still needed after its view is gone.
    CmRef<UExtCustomSettingsItem> keep(item);
    if (UView* view = item->getView()) {
        const auto filed = byView.find(view);
        // With a shared view the entry may belong to another item, and then it must stay.
        if (filed != byView.end() && filed->second == item)
            byView.erase(filed);
        // The length has to be read before the view is removed and its reference given up.
        const int32 size = along(view->getFrame());
        getLayout().suspended = true;
        if (removeView(view))
            view->decRef();
        item->setView(nullptr);
        // adjustSizable returns the full size or 0, so either a neighbour grows by it and the
        // group keeps its length, or the group shrinks by all of it.
        const int32 taken = adjustSizable(size);
        if (taken != size)
            growGroup(-(size - taken));
        getLayout().suspended = false;
        layout();
        updateSizeLimits();
    }
    // This stands outside the view's block so that an item without a view leaves the list as well.
    if (members.erase(item))
        items.removeObject(item);
}

bool UCustomGroupView::resizeChild(UView* child, const URect& frame, bool redraw)
{
    if (!child || !child->isTypeOf("UCustomGroupView"))
        return URowColumn::resizeChild(child, frame, redraw);
    // An empty request is turned into a zero-sized frame at its own corner. It neither counts as
    // shrinking nor stretches the siblings to a common size.
    const bool emptyRequest = frame.isEmpty();
    URect requested(frame);
    if (emptyRequest)
        requested.set(frame.left, frame.top, frame.left, frame.top);
    // The child's length along its own axis, before and after.
    const bool childVertical = static_cast<UCustomGroupView*>(child)->isVertical();
    auto ownLength = [childVertical](const URect& r) { return childVertical ? r.getHeight() : r.getWidth(); };
    // The old length must be read before setFrame, or shrinking could not be recognized.
    const int32 before = ownLength(child->getFrame());
    child->setFrame(requested, redraw);
    int32 largest = 0;
    int32 smallest = kUnbounded;
    int32 sum = 0;
    for (int32 i = 0; i < countChildren(); ++i) {
        const URect& r = getChild(i)->getFrame();
        largest = std::max(largest, across(r));
        smallest = std::min(smallest, across(r));
        sum += along(r);
    }
    if (countChildren() == 0)
        smallest = 0;
    // A child that became smaller lets the row or column shrink, but never below what another child's
    // content needs across.
    const bool shrank = !emptyRequest && ownLength(requested) < before;
    int32 cross = largest;
    // Example: a column 200 wide holds two rows, and one asks for 150. The largest width is still
    // 200, so the smallest, 150, is the start; if the other row's content needs 120 the column
    // becomes 150, and if it needs 170 it becomes 170.
    if (shrank) {
        cross = smallest;
        for (int32 i = 0; i < countChildren(); ++i)
            cross = std::max(cross, across(naturalFrame(getChild(i))));
    }
    if (!emptyRequest)
        for (int32 i = 0; i < countChildren(); ++i) {
            UView* other = getChild(i);
            URect r(other->getFrame());
            if (isVertical())
                r.right = r.left + cross;
            else
                r.bottom = r.top + cross;
            if (!(r == other->getFrame()))
                other->setFrame(r, redraw);
        }
    // The sum taken before the cross pass still applies, since that pass changes the siblings only
    // across the axis.
    URect next(getFrame());
    if (isVertical()) {
        next.bottom = next.top + sum;
        next.right = next.left + cross;
    } else {
        next.right = next.left + sum;
        next.bottom = next.top + cross;
    }
    // An unchanged frame ends the upward chain here. Otherwise a parent group repeats the same
    // steps one level up, and the topmost group hands the difference to its ancestors and the
    // window.
    if (!(next == getFrame())) {
        ULayoutHold hold(this);
        UView* parentView = getParent();
        if (parentView && parentView->isTypeOf("UCustomGroupView"))
            parentView->resizeChild(this, next, redraw);
        else
            growViewChain(this, next.getWidth() - getFrame().getWidth(), next.getHeight() - getFrame().getHeight());
    }
    layout();
    return true;
}

URect UCustomGroupView::naturalFrame(UView* view)
{
    if (!view->isTypeOf("UCustomGroupView"))
        return view->getFrame();
    auto group = static_cast<UCustomGroupView*>(view);
    const bool column = group->isVertical();
    int32 length = 0;
    int32 width = 0;
    // Children are measured recursively, so space a nested group was merely stretched to is not
    // counted. A row of items 50 by 20 and 70 by 30 gives 120 by 30; an empty group gives zero
    // size.
    for (int32 i = 0; i < group->countChildren(); ++i) {
        const URect r = naturalFrame(group->getChild(i));
        length += column ? r.getHeight() : r.getWidth();
        width = std::max(width, column ? r.getWidth() : r.getHeight());
    }
    const URect& frame = view->getFrame();
    return column ? URect(frame.left, frame.top, frame.left + width, frame.top + length)
                  : URect(frame.left, frame.top, frame.left + length, frame.top + width);
}

bool UCustomGroupView::findSeparator(const UPoint& where, UView** first, UView** second)
{
    const URect box(where.h - 5, where.v - 5, where.h + 5, where.v + 5);
    std::vector<UView*> found;
    for (int32 i = 0; i < countChildren(); ++i) {
        UView* child = getChild(i);
        // A copy is used because bound is applied to the rectangle itself, and the child's frame
        // must not change.
        URect area(child->getFrame());
        if (area.isEmpty() || !area.bound(box))
            continue;
        if (child->isTypeOf("UCustomGroupView") || itemOfView(child))
            found.push_back(child);
        else
            found.push_back(nullptr); // a view of neither kind spoils the pair
    }
    // Exactly two children must touch the box. Inside one view only one does, and where three meet
    // the pair would be ambiguous.
    const bool pair = found.size() == 2 && found[0] && found[1];
    if (pair) {
        const bool column = isVertical();
        const URect& a = found[0]->getFrame();
        const URect& b = found[1]->getFrame();
        // The pair is ordered by position, not by child order, because the drag lets the first
        // view grow and the second shrink for a positive step.
        if ((column ? b.top < a.top : b.left < a.left))
            std::swap(found[0], found[1]);
        if (first)
            *first = found[0];
        if (second)
            *second = found[1];
        setCursor(UCursor::getCursor(column ? UCursor::kSizeVertical : UCursor::kSizeHorizontal));
        return true;
    }
    setCursor(nullptr);
    return false;
}

// Without separators the search is not run, so the cursor is left alone too.
bool UCustomGroupView::onMouseMove(const UPoint& where) { return separators && findSeparator(where); }

bool UCustomGroupView::onMouseEnter(const UPoint& where) { return separators && findSeparator(where); }

bool UCustomGroupView::onMouseLeave(const UPoint&)
{
    setCursor(nullptr);
    return true;
}

bool UCustomGroupView::onMouseDown(const UPoint& where)
{
    // The base class goes first, so a press it handles never starts a drag.
    if (UView::onMouseDown(where))
        return true;
    if (!separators)
        return false;
    UView* first = nullptr;
    UView* second = nullptr;
    if (!findSeparator(where, &first, &second))
        return false;
    // Messages are processed during the drag and may remove the group or either view, so all three
    // are held until the loop ends.
    CmRef<UCustomGroupView> alive(this);
    CmRef<UView> heldFirst(first);
    CmRef<UView> heldSecond(second);
    URect firstLimits, secondLimits;
    // The limits are taken once for the whole drag. An item view's limits can depend on its
    // present size, so reading them in each round would let them shift with the drag.
    itemSizeLimits(first, firstLimits);
    itemSizeLimits(second, secondLimits);
    const bool column = isVertical();
    UController* controller = UController::getInstance();
    UPoint last(where);
    for (UMousePress press(this); press.goesOn();) {
        if (controller)
            controller->processPendingMessages();
        UPoint mouse = UController::getMousePosition();
        screenToLocal(mouse);
        URect a(first->getFrame());
        URect b(second->getFrame());
        // The shared edge moves only as far as both neighbours stay within their limits along the axis,
        // so the second view never passes the group's end nor slides over the first.
        const int32 distance = separatorStep(column ? mouse.v - last.v : mouse.h - last.h, along(a), along(b),
                                             firstLimits, secondLimits, column);
        if (distance == 0)
            continue;
        if (column) {
            // The reference point advances by the step actually made, not to the mouse. If the
            // edge stops at 110 while the mouse is at 130, moving back to 120 changes nothing; the
            // edge follows again only below 110.
            last.v += distance;
            a.bottom += distance;
            b.top += distance;
        } else {
            last.h += distance;
            a.right += distance;
            b.left += distance;
        }
        constrainAcross(a, firstLimits, column);
        constrainAcross(b, secondLimits, column);
        if (a == first->getFrame() && b == second->getFrame())
            continue;
        {
            // Both frames change under one lock and without drawing, so no state with a gap or
            // overlap is shown; the window then draws once.
            UWindowUpdateLock lock(this);
            first->setFrame(a, false);
            second->setFrame(b, false);
        }
        // The window is asked for in each round, since the group may have left it while messages
        // were processed.
        if (UWindow* window = getWindow()) {
            invalidate();
            window->redraw(false);
        }
    }
    return true;
}
