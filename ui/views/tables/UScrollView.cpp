/*
 * Shows a content view through a client and scrolls by moving the content's frame inside it. Two
 * scroll values hold the position: keys, wheel, middle-button dragging, setters and into-view
 * requests change a value, the value notifies update, and applyScroll turns it into pixels, moves
 * the content and repaints. In the other direction, a change of size goes through
 * updateScrollBars, which adds or removes automatic bars and loads new ranges into the values. The
 * style bits decide the geometry, so they are changed before rectangles are computed.
 */
#include "ui/views/tables/UScrollView.h"

#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "ui/controls/sliders/UScrollBar.h"
#include "ui/controls/values/UScrollValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UMousePress.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UOffscreen.h"
#include "ui/platform/drawing/UPhysicalDrawDevice.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UScrollClient.h"

#include <algorithm>

namespace scroll_view {

enum : int32 { kKeyPageUp = 15, kKeyPageDown = 16 };
enum : int32 { kMiddleButton = 2, kShift = 1, kCtrl = 4 };
enum : int32 { kControlScrollBar = 4, kMetricColumnHeader = 15 };

// A unit of zero or less means that the value already counts pixels; otherwise position 3 with a
// unit of 20 is 60 pixels.
int32 toPixels(int32 value, int32 unit) { return unit > 0 ? value * unit : value; }

// The fallback is one object shared by all callers, made at the first call that finds no scheme.
UScheme& schemeOf(const UView& view)
{
    if (UScheme* scheme = view.getScheme())
        return *scheme;
    static UScheme fallback; // no scheme made yet: the default metrics
    return fallback;
}

// Loads the range of one axis from the visible and the total extent in pixels.
void loadRange(UScrollValue* value, int32 visibleSize, int32 totalSize, int32 unit)
{
    // Rounded up in 64 bits: a total near the int32 maximum plus a unit overflows 32.
    int32 visible = visibleSize;
    int32 total = totalSize;
    // The visible part rounds down and the total rounds up, so a last, partly filled line can
    // still be reached: 300 visible and 1005 total pixels with a unit of 20 become 15 and 51
    // lines.
    if (unit > 0) {
        visible /= unit;
        total = int32((int64(totalSize) + unit - 1) / unit);
    }
    // At least 1 on both sides, so that an empty content or a collapsed client never gives a page
    // size of zero or less.
    visible = std::max(visible, 1);
    total = std::max(total, 1);
    // The page never exceeds the total, so the maximum cannot fall below 0; content that fits gets
    // exactly 0.
    const int32 page = std::min(visible, total);
    // With a unit a step is one line; in pixels it is a fifth of the visible part, 60 for 300.
    value->setLineStep(unit > 0 ? 1 : visible / 5);
    // About a tenth stays in view from page to page: 15 visible lines give a step of 14, and with
    // 51 lines in total the maximum becomes 36.
    value->setPageStep(visible - visible / 10);
    value->setPageSize(page);
    value->setMax(total - page);
}

// Repaints a local rectangle of the view through an offscreen, copied to the window at the end; directly
// when the shared offscreen bitmap is not free.
void redrawBuffered(UView* view, const URect& local)
{
    UWindow* window = view->getWindow();
    auto offscreen = CmRef<UOffscreen>::adopt(new UOffscreen(view, local));
    if (!window || !offscreen->attachSharedBitmap()) {
        view->redrawRect(local);
        return;
    }
    // While the device is set, the view draws into the offscreen; it must be taken off again, or
    // later drawing would go there too.
    view->setDrawDevice(offscreen);
    view->redrawRect(local);
    view->setDrawDevice(nullptr);
    UPoint ignored(0, 0);
    // The device comes with a reference, which is given back after the copy.
    if (UPhysicalDrawDevice* screen = window->getDrawDevice(ignored)) {
        offscreen->copyToDevice(screen, nullptr, 0);
        screen->decRef();
    }
}

void tellWindow(UWindow* window, const char* name)
{
    FMessage message(name);
    window->handleMessage(message);
}

} // namespace scroll_view


UScrollView::UScrollView() {}

UScrollView::UScrollView(const URect& frame, uint64 styleBits, uint32 optionBits, UView* contentView, int32 height)
    : UView(frame), style(styleBits), options(optionBits), headerHeight(height)
{
    // A negative height asks for the scheme's column header metric.
    if (headerHeight < 0)
        headerHeight = scroll_view::schemeOf(*this).getMetric(scroll_view::kMetricColumnHeader);
    // The inner rectangle must be known before build lays out the client and the bars in it.
    syncSize();
    build(contentView);
}

UScrollView::UScrollView(const UScrollView& other)
    : UView(other), style(other.style), options(other.options), headerHeight(other.headerHeight),
      insets(other.insets), hUnit(other.hUnit), vUnit(other.vUnit), hWheel(other.hWheel), vWheel(other.vWheel)
{
    // The copy builds its own client, values and bars from the copied settings; it gets no
    // content, and its values are not shared with the original.
    if (other.client)
        build(nullptr);
}

UScrollView::~UScrollView()
{
    for (UScrollValue* value : {hValue, vValue})
        if (value) {
            // A value can have other holders and outlive this view, so it must stop notifying
            // before the reference goes. A value that died earlier was already set to null by
            // update.
            value->removeDependent(this);
            value->decRef();
        }
    hValue = vValue = nullptr;
    if (header)
        header->decRef(); // the reference of the field; the child list's goes with the tree
}

void UScrollView::build(UView* contentView)
{
    URect area;
    // The rectangle follows the style bits, so it leaves room for the bars that are created
    // further down.
    client = new UScrollClient(getClientRect(area), this);
    addView(client);
    content = contentView;
    if (content)
        client->addView(content);
    // Both values exist even without bars, so that keys and wheel can scroll a view that shows
    // none. They come before the bars, whose creation gives up without a value.
    hValue = new UScrollValue();
    vValue = new UScrollValue();
    observe(hValue);
    observe(vValue);
    if (hasStyle(kHorizontalBar))
        createHorizontalBar();
    if (hasStyle(kVerticalBar))
        createVerticalBar();
    updateScrollBars();
}

void UScrollView::observe(UScrollValue* value) { value->addDependent(this); }

int32 UScrollView::borderWidth() const
{
    // The field frame wins when both styles are set, here as in drawBackground.
    if (hasStyle(kFieldFrame))
        return 2;
    return hasStyle(kGroupFrame) ? 1 : 0;
}

int32 UScrollView::barWidth() const { return scroll_view::schemeOf(*this).getMetric(UScheme::kMetricScrollBarWidth); }

void UScrollView::syncSize()
{
    // A frame of 200 by 100 with a border of 2 gives (2, 2, 198, 98).
    const int32 b = borderWidth();
    size.set(b, b, frame.getWidth() - b, frame.getHeight() - b);
}

//------------------------------------------------------------------------------------------------------------
// Content, header, values and settings
//------------------------------------------------------------------------------------------------------------

void UScrollView::setContentView(UView* view)
{
    if (!client || view == content)
        return;
    if (content)
        client->removeView(content);
    content = view;
    // These offsets belonged to the old content. applyScroll compares the values with the new
    // content's frame as well, so a difference in either one moves it.
    hPos = vPos = 0;
    if (content)
        client->addView(content);
    updateScrollBars();
}

bool UScrollView::setHeaderView(UView* view)
{
    if (!hasStyle(kHasHeader))
        return false;
    if (header) {
        removeView(header);
        header->decRef(); // the child list's
        header->decRef(); // the field's
    }
    header = view;
    if (header) {
        // The field's own reference, released separately from the child list's when the header is
        // replaced.
        header->incRef();
        addView(header);
    }
    return true;
}

void UScrollView::setHeaderHeight(int32 height)
{
    headerHeight = height;
    URect area;
    // The client and the vertical bar both begin below the header, and the ranges depend on the
    // client's new height, so they come last.
    if (client)
        client->setFrame(getClientRect(area), true);
    if (vBar)
        layoutVerticalBar(true);
    updateScrollBars();
}

void UScrollView::setHorizontalValue(UScrollValue* value)
{
    if (value == hValue)
        return;
    // The view takes its own reference and registers before the old value is let go. Null is
    // accepted: the axis then reads as position 0 and does not scroll.
    if (value) {
        value->incRef();
        value->addDependent(this);
    }
    if (hValue) {
        hValue->removeDependent(this);
        hValue->decRef();
    }
    hValue = value;
    // The bar must work on the same value that this view listens to, or dragging it would not move
    // the content.
    if (hBar)
        hBar->setValueObject(value);
    updateScrollBars();
}

void UScrollView::setVerticalValue(UScrollValue* value)
{
    if (value == vValue)
        return;
    if (value) {
        value->incRef();
        value->addDependent(this);
    }
    if (vValue) {
        vValue->removeDependent(this);
        vValue->decRef();
    }
    vValue = value;
    if (vBar)
        vBar->setValueObject(value);
    updateScrollBars();
}

int32 UScrollView::getHorizontalPosition() const { return hValue ? hValue->getValue() : 0; }
int32 UScrollView::getVerticalPosition() const { return vValue ? vValue->getValue() : 0; }

// Nothing is moved here; the value's notification reaches applyScroll through update. The position
// counts units if a unit is set, otherwise pixels.
void UScrollView::setHorizontalPosition(int32 position)
{
    if (hValue)
        hValue->setValue(position);
}

void UScrollView::setVerticalPosition(int32 position)
{
    if (vValue)
        vValue->setValue(position);
}

void UScrollView::setScrollUnits(int32 h, int32 v)
{
    // The values keep their numbers, which from now on count in the new units; the ranges are
    // reloaded to match.
    hUnit = h;
    vUnit = v;
    updateScrollBars();
}

void UScrollView::setWheelSteps(int32 h, int32 v)
{
    // Steps are given in pixels and divided by the unit in handleMessage; zero or less selects a
    // fifth of the visible extent instead.
    hWheel = h;
    vWheel = v;
}

void UScrollView::setHorizontalInsets(int32 left, int32 right)
{
    // -2 leaves a side as it was. Other numbers are stored, but zero or less takes nothing off the
    // bar.
    if (left != -2)
        insets.left = left;
    if (right != -2)
        insets.right = right;
    if (hBar)
        layoutHorizontalBar(true);
    updateScrollBars();
}

void UScrollView::setVerticalInsets(int32 top, int32 bottom)
{
    if (top != -2)
        insets.top = top;
    if (bottom != -2)
        insets.bottom = bottom;
    if (vBar)
        layoutVerticalBar(true);
    updateScrollBars();
}

int32 UScrollView::getVisibleWidth() const { return client ? client->getFrame().getWidth() : 0; }
int32 UScrollView::getVisibleHeight() const { return client ? client->getFrame().getHeight() : 0; }

void UScrollView::setClientBackground(const UBrush& brush)
{
    if (client)
        client->setBackgroundBrush(brush);
}

const UBrush& UScrollView::getClientBackground() const
{
    return client ? client->getBackgroundBrush() : getBackgroundBrush();
}

bool UScrollView::hitTestContent(const UPoint& where) const
{
    if (!content)
        return false;
    UPoint p(where);
    // The parents are collected from the content upwards and then walked backwards, because the
    // point has to be converted from the outside in: first into the client, then into the content.
    std::vector<const UView*> chain;
    for (const UView* v = content; v && v != this; v = v->getParent())
        chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->parentToLocal(p);
    return content->hitTest(p);
}

//------------------------------------------------------------------------------------------------------------
// Geometry of the client and the bars
//------------------------------------------------------------------------------------------------------------

URect& UScrollView::getClientRect(URect& out) const
{
    // The style bits count here, whether or not a bar has been made. A size of 200 by 100 with a
    // header of 20 and two bars of 16 gives (0, 20, 184, 84).
    out.set(0, hasStyle(kHasHeader) ? headerHeight : 0, getWidth(), getHeight());
    if (hasStyle(kHorizontalBar))
        out.bottom -= barWidth();
    if (hasStyle(kVerticalBar))
        out.right -= barWidth();
    return out;
}

URect& UScrollView::getHorizontalBarRect(URect& out)
{
    const int32 bar = barWidth();
    // Found anew on each call as a side effect. getVerticalBarRect and drawBackground read the
    // result, which is why sizeChanged lays out the horizontal bar first.
    gripCorner = false;
    UWindow* window = getWindow();
    if (window && static_cast<UView*>(window) != this && (window->getStyle() & UWindow::kSizeGrip)) {
        UPoint corner(getWidth(), getHeight());
        localToWindow(corner);
        const URect& w = window->getSize();
        // The grip concerns this view if its bottom right corner is less than a bar's width from
        // the window's: with a bar of 16 and a window edge at 800, beyond 784.
        gripCorner = corner.h > w.right - bar && corner.v > w.bottom - bar;
    }
    out.set(0, getHeight() - bar, getWidth(), getHeight());
    // One bar width is taken off even if both conditions hold, since they claim the same square. A
    // width of 200, a bar of 16 and a right inset of 30 leave the right edge at 154.
    if (hasStyle(kVerticalBar) || gripCorner)
        out.right -= bar;
    if (insets.right > 0)
        out.right -= insets.right;
    if (insets.left > 0)
        out.left += insets.left;
    return out;
}

URect& UScrollView::getVerticalBarRect(URect& out)
{
    const int32 bar = barWidth();
    out.set(getWidth() - bar, hasStyle(kHasHeader) ? headerHeight : 0, getWidth(), getHeight());
    if (hasStyle(kHorizontalBar) || gripCorner)
        out.bottom -= bar;
    if (insets.bottom > 0)
        out.bottom -= insets.bottom;
    if (insets.top > 0)
        out.top += insets.top;
    return out;
}

URect& UScrollView::layoutAccessories(URect& barRect, bool horizontal)
{
    const int32 before = horizontal ? insets.left : insets.top;
    const int32 after = horizontal ? insets.right : insets.bottom;
    // Measured on the bar alone, with the insets already taken off.
    const bool roomy = horizontal ? barRect.getWidth() > kAccessoryMinimum : barRect.getHeight() > kAccessoryMinimum;
    // The whole band of the bar, inset ends included.
    URect band(barRect);
    if (horizontal) {
        band.left -= std::max(before, 0);
        band.right += std::max(after, 0);
    } else {
        band.top -= std::max(before, 0);
        band.bottom += std::max(after, 0);
    }
    bool any = false;
    for (int32 i = 0; i < countChildren(); ++i) {
        UView* child = getChild(i);
        // Apart from the view's own parts, a child counts as an accessory of this bar when its top
        // left corner lies in the band.
        if (child == client || child == hBar || child == vBar || child == header)
            continue;
        const URect& f = child->getFrame();
        const bool inBand = horizontal ? (f.left >= band.left && f.left < band.right && f.top >= band.top &&
                                          f.top < band.bottom)
                                       : (f.top >= band.top && f.top < band.bottom && f.left >= band.left &&
                                          f.left < band.right);
        if (!inBand)
            continue;
        any = true;
        if (roomy)
            child->show();
        else
            child->hide();
    }
    // With the accessories hidden the bar takes over their ends: one found too short at 40 to 90,
    // with insets of 40 and 30, becomes 0 to 120. If there are no accessories the insets stay
    // free.
    if (any && !roomy) {
        if (horizontal) {
            if (before > 0)
                barRect.left = 0;
            if (after > 0)
                barRect.right += after;
        } else {
            if (before > 0)
                barRect.top = hasStyle(kHasHeader) ? headerHeight : 0;
            if (after > 0)
                barRect.bottom += after;
        }
    }
    return barRect;
}

void UScrollView::layoutHorizontalBar(bool redraw)
{
    if (!hBar)
        return;
    URect r;
    getHorizontalBarRect(r);
    if (hasStyle(kAccessoryViews))
        layoutAccessories(r, true);
    hBar->setFrame(r, redraw);
}

void UScrollView::layoutVerticalBar(bool redraw)
{
    if (!vBar)
        return;
    URect r;
    getVerticalBarRect(r);
    if (hasStyle(kAccessoryViews))
        layoutAccessories(r, false);
    vBar->setFrame(r, redraw);
}

void UScrollView::createHorizontalBar()
{
    if (!hValue)
        return;
    // A provisional range; updateScrollRanges replaces it unless the style fixes the range or
    // there is no content.
    hValue->setMax(10);
    URect r;
    getHorizontalBarRect(r);
    // The 0 asks for a horizontal bar, as the 1 in createVerticalBar asks for a vertical one. The
    // cast below relies on the scheme making a UScrollBar for this kind of control.
    UView* made = scroll_view::schemeOf(*this).createControl(scroll_view::kControlScrollBar, r, 0, hValue, nullptr);
    if (!made)
        return;
    hBar = static_cast<UScrollBar*>(made);
    hValue->setValue(0);
    hBar->setAttach(kAttachLeft | kAttachRight | kAttachBottom);
    addView(hBar);
}

void UScrollView::createVerticalBar()
{
    if (!vValue)
        return;
    vValue->setMax(10);
    URect r;
    getVerticalBarRect(r);
    UView* made = scroll_view::schemeOf(*this).createControl(scroll_view::kControlScrollBar, r, 1, vValue, nullptr);
    if (!made)
        return;
    vBar = static_cast<UScrollBar*>(made);
    vValue->setValue(0);
    // Keeps to the right edge and stretches with the height, as the horizontal bar keeps to the
    // bottom and stretches with the width.
    vBar->setAttach(kAttachTop | kAttachRight | kAttachBottom);
    addView(vBar);
}

bool UScrollView::addScrollBars(uint64 styleBits, uint32 optionBits)
{
    // The accessory style alone is a request to lay out again: no bit is stored, and false tells
    // that no bar was made.
    if (styleBits == kAccessoryViews && optionBits == 0) {
        layoutHorizontalBar(true);
        layoutVerticalBar(true);
        return false;
    }
    // The bits go in first because the rectangles depend on them: with kHorizontalBar set, the
    // vertical bar already ends above the new one.
    style |= styleBits;
    options |= optionBits;
    bool made = false;
    if ((styleBits & kHorizontalBar) && !hBar) {
        createHorizontalBar();
        layoutVerticalBar(true);
        made = hBar != nullptr;
    }
    if ((styleBits & kVerticalBar) && !vBar) {
        createVerticalBar();
        layoutHorizontalBar(true);
        made = made || vBar != nullptr;
    }
    // The client shrinks before the ranges read its size. They are loaded directly, since
    // updateScrollBars is itself a caller of this method.
    if (made) {
        URect area;
        if (client)
            client->setFrame(getClientRect(area), true);
        updateScrollRanges();
    }
    return made;
}

bool UScrollView::removeScrollBars(uint64 styleBits, uint32 optionBits)
{
    // Cleared first, so that the client and the other bar are computed as if this bar were gone.
    style &= ~styleBits;
    options &= ~optionBits;
    bool gone = false;
    if ((styleBits & kHorizontalBar) && hBar) {
        if (hValue)
            hValue->setValue(0);
        hPos = 0;
        // The frame goes back to the start here, without waiting for the value's notification. One
        // that arrives later finds the value, hPos and the frame at 0 and changes nothing.
        if (content) {
            URect f(content->getFrame());
            f.offset(-f.left, 0);
            content->setFrame(f, false);
        }
        removeView(hBar);
        hBar->decRef();
        hBar = nullptr;
        layoutVerticalBar(true);
        gone = true;
    }
    if ((styleBits & kVerticalBar) && vBar) {
        if (vValue)
            vValue->setValue(0);
        vPos = 0;
        if (content) {
            URect f(content->getFrame());
            f.offset(0, -f.top);
            content->setFrame(f, false);
        }
        removeView(vBar);
        vBar->decRef();
        vBar = nullptr;
        layoutHorizontalBar(true);
        gone = true;
    }
    if (gone) {
        URect area;
        if (client) {
            client->setFrame(getClientRect(area), true);
            if (content) {
                URect f(content->getFrame());
                // The client has just grown by the room of the bar. Content that would no longer
                // fill it is stretched, for example from 180 to 200 in a client that went from 184
                // to 200; larger content keeps its size.
                if (f.getWidth() < client->getWidth())
                    f.right = f.left + client->getWidth();
                if (f.getHeight() < client->getHeight())
                    f.bottom = f.top + client->getHeight();
                content->setFrame(f, true);
            }
        }
        updateScrollRanges();
    }
    return gone;
}

void UScrollView::updateScrollBars()
{
    if (!content || !client)
        return;
    uint64 add = 0;
    uint64 drop = 0;
    // Both overflows are measured once, against the client as the present bars leave it, before
    // either bar changes.
    const int32 overH = content->getFrame().getWidth() - client->getWidth();
    const int32 overV = content->getFrame().getHeight() - client->getHeight();
    if (hasStyle(kAutoHorizontalBar)) {
        // A bar appears when the overflow passes the slack and goes when nothing overflows. In
        // between it stays as it is, so small changes of size do not make it come and go.
        if (overH > kAutoBarSlack && !hBar)
            add |= kHorizontalBar;
        else if (overH <= 0 && hBar)
            drop |= kHorizontalBar;
    }
    if (hasStyle(kAutoVerticalBar)) {
        if (overV > kAutoBarSlack && !vBar)
            add |= kVerticalBar;
        else if (overV <= 0 && vBar)
            drop |= kVerticalBar;
    }
    // addScrollBars and removeScrollBars load the ranges themselves when they change a bar. The
    // other paths do it below, so the ranges are brought up to date even if no bar changed.
    const bool added = add && addScrollBars(add, 0);
    if (!drop) {
        if (!added)
            updateScrollRanges();
    } else if (!removeScrollBars(drop, 0)) {
        updateScrollRanges();
    }
}

void UScrollView::updateScrollRanges()
{
    if (!content || !client)
        return;
    // A fixed range is left to whoever set it. A bar is not required, as the value drives the
    // scrolling without one too.
    if (hValue && !hasStyle(kFixedHorizontalRange))
        scroll_view::loadRange(hValue, client->getWidth(), content->getFrame().getWidth(), hUnit);
    if (vValue && !hasStyle(kFixedVerticalRange))
        scroll_view::loadRange(vValue, client->getHeight(), content->getFrame().getHeight(), vUnit);
}

bool UScrollView::scrollByPage(int32 direction)
{
    UScrollValue* value = (direction == kLeft || direction == kRight) ? hValue
                          : (direction == kUp || direction == kDown) ? vValue
                                                                     : nullptr;
    if (!value)
        return false;
    const int32 step = value->getPageStep();
    // Added as doubles and then saturated, because a position near the int32 limit plus a step
    // would overflow in 32 bits.
    value->setIntValue(saturateToInt32(double(value->getValue()) + (direction < 0 ? -double(step) : double(step))));
    return true;
}

// Works as scrollByPage does, but with the line step that loadRange sets: one unit, or a fifth of
// the visible pixels.
bool UScrollView::scrollByLine(int32 direction)
{
    UScrollValue* value = (direction == kLeft || direction == kRight) ? hValue
                          : (direction == kUp || direction == kDown) ? vValue
                                                                     : nullptr;
    if (!value)
        return false;
    const int32 step = value->getLineStep();
    value->setIntValue(saturateToInt32(double(value->getValue()) + (direction < 0 ? -double(step) : double(step))));
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Scrolling
//------------------------------------------------------------------------------------------------------------

void UScrollView::update(CmObject* subject, int32 changeCode)
{
    // The pointer of a dying value is dropped without decRef or removeDependent, as the object is
    // already going away and must not be reached again.
    if (changeCode == kChangeDestroyed) {
        if (subject == hValue)
            hValue = nullptr;
        if (subject == vValue)
            vValue = nullptr;
        return;
    }
    // One pass handles both axes, whichever value has changed.
    if (subject == hValue || subject == vValue)
        applyScroll();
}

void UScrollView::applyScroll()
{
    if (!content)
        return;
    int32 dx = 0;
    int32 dy = 0;
    if (hValue) {
        const int32 px = scroll_view::toPixels(hValue->getValue(), hUnit);
        // The remembered offset and the real frame are both compared, because the content can be
        // moved or replaced while the value stays the same.
        if (px != hPos || px != -content->getFrame().left) {
            // The distance still to go: with the content's left at -40 and a position of 100 it is
            // 60, and the content ends up at -100.
            dx = px + content->getFrame().left;
            hPos = px;
        }
    }
    if (vValue) {
        const int32 py = scroll_view::toPixels(vValue->getValue(), vUnit);
        if (py != vPos || py != -content->getFrame().top) {
            dy = py + content->getFrame().top;
            vPos = py;
        }
    }
    if (dx == 0 && dy == 0)
        return;
    // Ending an edit and redrawing run other code, which could release this view; the reference
    // keeps it alive until the method returns.
    CmRef<UScrollView> self(this);
    UWindow* window = getWindow();
    const bool live = window && isVisible();
    if (dx && header && hasStyle(kHeaderScrolls))
        moveHeader(dx);
    if (!hasStyle(kKeepEditFocus)) {
        UController* controller = UController::getInstance();
        UView* editFocus = controller ? controller->getEditFocusView() : nullptr;
        // An edit inside this view ends before the content moves. What that leaves to repaint is
        // drawn while the content is still in its old place, ahead of any shifting of pixels.
        if (editFocus && containsView(editFocus)) {
            controller->clearEditFocusView(nullptr);
            if (window && !window->isDrawingDeferred())
                window->redraw(true);
        }
    }
    URect moved(content->getFrame());
    moved.offset(-dx, -dy);
    // Moved without a redraw, because repaintClient can reuse most of what is on the screen after
    // a short scroll.
    content->setFrame(moved, false);
    if (!live)
        return;
    repaintClient(dx, dy);
    // The content under a resting mouse has changed, so the controller is asked to treat it as a
    // mouse move. The message is posted, not handled in the middle of the scroll.
    if (UController* controller = UController::getInstance())
        FMessenger::instance()->post(controller, new FMessage("triggerMouseMove"), true);
}

void UScrollView::moveHeader(int32 dx)
{
    UWindow* window = getWindow();
    const bool live = window && isVisible() && !window->isDrawingDeferred();
    if (live)
        window->redraw(false);
    URect f(header->getFrame());
    // Only the left edge moves, so the header still reaches its right end: 0 to 200 becomes -60 to
    // 200 after a scroll of 60.
    f.left -= dx;
    header->setFrame(f, false);
    URect visible;
    if (live && !hasStyle(kNoBlit) && header->getVisibleRect(visible))
        scroll_view::redrawBuffered(header, visible);
    else
        header->invalidate();
}

void UScrollView::repaintClient(int32 dx, int32 dy)
{
    // Not tested for null: applyScroll, the caller, comes here only with a window and a visible
    // view.
    UWindow* window = getWindow();
    if (window->isDrawingDeferred()) {
        client->invalidate();
        return;
    }
    if (hasStyle(kNoBlit)) {
        client->invalidate();
        window->redraw(true);
        return;
    }
    // Tests whether any pixels can be reused. In a client 184 wide, a scroll of 60 keeps 124
    // columns, while one of 184 keeps none and the whole client is drawn again.
    URect remaining(client->getFrame());
    remaining.offset(dx, dy);
    if (!remaining.bound(client->getFrame())) {
        // A client without a background cannot cover its old pixels itself, so the redraw goes
        // through the window.
        if (hasStyle(kNoBackground)) {
            client->invalidate();
            window->redraw(true);
        } else {
            scroll_view::redrawBuffered(client, URect(0, 0, client->getWidth(), client->getHeight()));
        }
        return;
    }
    URect visible;
    if (client->getVisibleRect(visible)) {
        UDrawPort port(client);
        // The pixels move against the scroll: a position 60 higher shifts them by -60.
        port.scrollRect(visible, UPoint(-dx, -dy));
    }
}

int32 UScrollView::handleMessage(FMessage& message)
{
    if (message.isNamed("Wheel")) {
        UController* controller = UController::getInstance();
        const int32 modifiers = controller ? controller->getModifiers() : 0;
        const int64 axis = message.getInt("Axis");
        // Shift, Ctrl, kWheelHorizontal, axis 2 or a missing vertical value sends the wheel to the
        // horizontal value.
        const bool vertical = !(modifiers & (scroll_view::kShift | scroll_view::kCtrl)) && !hasStyle(kWheelHorizontal) && axis != 2 && vValue;
        UScrollValue* value = vertical ? vValue : hValue;
        // The wheel counts as handled even with nothing to scroll, so the content does not see it.
        if (!value)
            return 1;
        const int32 wheel = vertical ? vWheel : hWheel;
        const int32 unit = vertical ? vUnit : hUnit;
        int32 step;
        if (wheel > 0) {
            step = unit > 0 ? wheel / unit : wheel;
        } else {
            const int32 extent = vertical ? getVisibleHeight() : getVisibleWidth();
            // A fifth of the visible extent, with the sign reversed for horizontal. With 300
            // visible and a unit of 20 the vertical step is 3, and a distance of 1 takes position
            // 10 to 7; a width of 300 without a unit gives -60, which moves 60 ahead.
            step = (unit > 0 ? extent / unit : extent) / (vertical ? 5 : -5);
        }
        const int64 distance = message.getInt("Distance");
        value->setIntValue(saturateToInt32(double(value->getValue()) - double(distance) * step));
        return 1;
    }
    // A context menu is not passed on from here; the client hands it to the content when the
    // client itself is the base view.
    if (message.isNamed("ContextMenu") || !content)
        return 0;
    return content->handleMessage(message);
}

bool UScrollView::onKeyDown(UKeyCode key)
{
    // With a modifier held, the page keys go to the base class like other keys. Without a vertical
    // value the result is false.
    if (key.modifiers == 0 && (key.keyCode == scroll_view::kKeyPageUp || key.keyCode == scroll_view::kKeyPageDown))
        return scrollByPage(key.keyCode == scroll_view::kKeyPageUp ? kUp : kDown);
    return UView::onKeyDown(key);
}

bool UScrollView::onMouseDown(const UPoint& where)
{
    if (!(UController::getMouseDownButtons() & scroll_view::kMiddleButton))
        return UView::onMouseDown(where);
    UWindow* window = getWindow();
    if (!window)
        return false;
    // The loop below runs pending messages, which could release the view or its window; both are
    // held until "ScrollDone" has been sent.
    CmRef<UScrollView> self(this);
    CmRef<UWindow> heldWindow(window);
    scroll_view::tellWindow(window, "WillScroll");
    UController* controller = UController::getInstance();
    const int32 startV = vValue ? vValue->getValue() : 0;
    const int32 startH = hValue ? hValue->getValue() : 0;
    UCursor* saved = controller ? controller->getCursor() : nullptr;
    // The reference keeps the old cursor alive while the hand is shown; kCurrentCursor is left out
    // of the counting.
    if (saved && saved != UController::kCurrentCursor)
        saved->incRef();
    setCursor(UCursor::getCursor(UCursor::kMoveHand));
    UPoint last(where);
    for (UMousePress press(this); press.goesOn();) {
        if (controller)
            controller->processPendingMessages();
        UPoint now;
        getMousePosition(now);
        if (now == last)
            continue;
        last = now;
        // Measured from the press and not from the previous step, so reaching an end of the range
        // on the way adds no error. A pointer 30 pixels above the press gives the start position
        // plus 30.
        if (vValue)
            vValue->setIntValue(startV + (where.v - now.v));
        if (hValue)
            hValue->setIntValue(startH + (where.h - now.h));
    }
    if (saved)
        setCursor(saved);
    scroll_view::tellWindow(window, "ScrollDone");
    return true;
}

bool UScrollView::scrollViewIntoView(UView* view, const URect& rect)
{
    // The content sits two levels below its scroll view, with the client in between; a higher
    // count means that the view lies deeper inside the content.
    UView* found = view->getParent();
    int32 levels = 1;
    while (found && !found->isTypeOf("UScrollView")) {
        found = found->getParent();
        ++levels;
    }
    if (!found)
        return false;
    // The rectangle is converted to the parent's coordinates by adding the view's origin there,
    // and the parent takes over the request.
    if (levels > 2) {
        URect inParent(rect);
        UPoint origin(0, 0);
        view->localToParent(origin);
        inParent.offset(origin.h, origin.v);
        return view->getParent()->scrollIntoView(inParent);
    }
    auto scrollView = static_cast<UScrollView*>(found);
    URect visible;
    view->getVisibleRect(visible);
    bool scrolled = false;
    // Low and high stand for top and bottom or for left and right, so that one loop serves both
    // axes. All four edges are in the view's own coordinates.
    struct Axis
    {
        UScrollValue* value;
        int32 unit;
        int32 rLow, rHigh, vLow, vHigh;
    };
    const Axis axes[2] = {
        {scrollView->vValue, scrollView->vUnit, rect.top, rect.bottom, visible.top, visible.bottom},
        {scrollView->hValue, scrollView->hUnit, rect.left, rect.right, visible.left, visible.right}};
    for (const Axis& a : axes) {
        // True when the rectangle sticks out on one side. One that covers the visible part on both
        // sides, such as 0 to 500 against 100 to 300, causes no scroll.
        const bool sticksOut = (a.rLow < a.vLow && a.rHigh < a.vHigh) || (a.rLow > a.vLow && a.rHigh > a.vHigh);
        if (!sticksOut || !a.value)
            continue;
        const int32 p = scroll_view::toPixels(a.value->getValue(), a.unit);
        int32 wanted;
        // The low edges are aligned if the rectangle starts too early or is longer than the
        // visible part, so that its beginning shows. Otherwise the high edges are: at position
        // 100, with 300 visible and 330 wanted as the end, the result is 130.
        if (a.rLow < a.vLow || a.rHigh - a.rLow > a.vHigh - a.vLow)
            wanted = p - (a.vLow - a.rLow);
        else
            wanted = p + (a.rHigh - a.vHigh);
        if (a.unit > 0)
            wanted /= a.unit;
        if (UScrollSnapper* snapper = a.value->getSnapper()) {
            // A longer jump asks with a larger number, 2.0 for a distance of 100. If the value is
            // not due yet, the whole request ends here, a remaining axis included.
            const int32 distance = std::abs(wanted - a.value->getValue());
            if (!a.value->isRepeatDue(float(distance / 50.0)))
                return false;
            wanted = snapper->snap(wanted, wanted > a.value->getValue() ? UScrollSnapper::kLineAbove
                                                                          : UScrollSnapper::kLineBelow);
        }
        // The position is read again after setting, so that a value that stayed where it was does
        // not count as scrolled.
        const int32 before = a.value->getValue();
        a.value->setIntValue(wanted);
        if (a.value->getValue() != before) {
            scrolled = true;
            // The content follows at once, so that a second request sees where it is now.
            if (FDependencies* dependencies = FDependencies::instance())
                dependencies->deliverDeferred(a.value);
        }
    }
    if (scrolled && !view->isDrawingDeferred())
        if (UController* controller = UController::getInstance())
            controller->processPendingMessages();
    return scrolled;
}

//------------------------------------------------------------------------------------------------------------
// Drawing and resizing
//------------------------------------------------------------------------------------------------------------

bool UScrollView::drawBackground(const URect&)
{
    if (!hasStyle(kFieldFrame | kGroupFrame))
        return true;
    // The border lies outside the view's inner rectangle, so it is drawn in the coordinates of the
    // parent.
    UDrawPort port(parent ? parent : this);
    URect outer(frame);
    // Without a parent the frame is shifted into the view's own coordinates: (10, 10, 210, 110)
    // with a border of 2 becomes (-2, -2, 198, 98).
    if (!parent)
        outer.offset(-frame.left - size.left, -frame.top - size.top);
    UScheme& scheme = scroll_view::schemeOf(*this);
    if (hasStyle(kFieldFrame))
        scheme.drawField(port, outer, gripCorner || (hasStyle(kHorizontalBar) && hasStyle(kVerticalBar)));
    else
        scheme.drawGroupFrame(port, outer);
    return true;
}

bool UScrollView::redrawRect(const URect& rect)
{
    if (!isVisible())
        return true;
    UWindow* window = getWindow();
    if (!window || window->isDrawingDeferred()) {
        invalidateRect(rect);
        return true;
    }
    {
        // The inner block closes this port before draw runs, where the client opens a port of its
        // own.
        UDrawPort port(this);
        if (!hasStyle(kNoBackground) && client) {
            port.setBrush(client->getBackgroundBrush());
            port.fillRect(rect);
        }
    }
    draw(rect);
    return true;
}

bool UScrollView::sizeChanged(const URect& oldSize)
{
    // The base class comes first, so that the overflow below is measured on the client's new size.
    UView::sizeChanged(oldSize);
    UWindow* window = getWindow();
    if (!window) {
        updateScrollBars();
        return true;
    }
    // The former state is put back at the end, so a resize within a longer suspension does not end
    // it early.
    const bool wasDeferred = window->isDrawingDeferred();
    window->suspendUpdates(true);
    updateScrollBars();
    layoutHorizontalBar(true);
    layoutVerticalBar(true);
    if (hBar && vBar) {
        const int32 bar = barWidth();
        URect corner(getWidth() - bar, getHeight() - bar, getWidth(), getHeight());
        // Takes in the border of the field frame, which is 2 wide.
        if (hasStyle(kFieldFrame)) {
            corner.right += 2;
            corner.bottom += 2;
        }
        // When the view grows, the rectangle reaches back to where the old corner was: from 200 to
        // 230 wide with a bar of 16, its left edge goes from 214 to 184. When it shrinks, nothing
        // is added.
        corner.left -= std::max(0, getWidth() - oldSize.getWidth());
        corner.top -= std::max(0, getHeight() - oldSize.getHeight());
        UPoint offset(0, 0);
        // The corner was computed in this view's coordinates, while the window invalidates in its
        // own.
        getWindowOffset(offset);
        corner.offset(offset.h, offset.v);
        window->invalidateRect(corner);
    }
    window->suspendUpdates(wasDeferred);
    return true;
}
