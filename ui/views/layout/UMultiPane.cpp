/*
 * Keeps the panes in a list and makes one of them the only child, drawing the tab row itself. Tab
 * clicks, Ctrl+Tab, a changed value and the adding or removing of panes lead to setActivePane,
 * which swaps the child, records the index and passes it to the linked value. Tab width and bar
 * are cached by placeTabs and used by drawing, hit testing and sizeToFit, so they must be laid out
 * again when the size or the panes change. The overrides of addView and removeView work on the
 * list; the qualified UView calls work on the child.
 */
#include "ui/views/layout/UMultiPane.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowUpdateLock.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UTabRow.h"

namespace {

uint16 umultiPaneFlags(int32 style)
{
    // The bits are numbered differently, so style and flags can't be interchanged: kHideTabs is 4,
    // kFlagHideTabs is 2. placeTabs tests the flag for hidden tabs, drawBackground the style bit.
    uint16 flags = 0;
    if (style & UMultiPane::kSkipResize)
        flags |= UMultiPane::kFlagSkipResize;
    if (style & UMultiPane::kHideTabs)
        flags |= UMultiPane::kFlagHideTabs;
    if (style & UMultiPane::kHideFrame)
        flags |= UMultiPane::kFlagHideFrame;
    if (style & UMultiPane::kRespectValue)
        flags |= UMultiPane::kFlagRespectValue;
    return flags;
}

} // namespace

UMultiPane::UMultiPane() : panes(this), style(0), paneFlags(0), tabWidth(0), fixedTabWidth(0), activeIndex(-1) {}

UMultiPane::UMultiPane(const URect& frame, int32 style)
    : UView(frame), panes(this), style(style), paneFlags(umultiPaneFlags(style)), tabWidth(0), fixedTabWidth(0),
      activeIndex(-1)
{
    syncSize();
    setFocusable(true);
}

UMultiPane::UMultiPane(const UMultiPane& other)
    : UView(other), panes(other.panes, this), style(other.style), paneFlags(other.paneFlags), tabWidth(other.tabWidth),
      fixedTabWidth(other.fixedTabWidth), tabBar(other.tabBar), activeIndex(other.activeIndex)
{
}

UMultiPane::~UMultiPane()
{
    // The qualified call only takes the child out; this class's own removeView would also change
    // the list and show pane 0.
    while (UView* child = getFirstChild())
        UView::removeView(child);
}

int32 UMultiPane::metric(int32 index) const
{
    UScheme* scheme = getScheme();
    return scheme ? scheme->getMetric(index) : 0;
}

void UMultiPane::invalidateInParent()
{
    if (parent)
        parent->invalidateRect(frame);
}

void UMultiPane::setActivePane(int32 index)
{
    CmRef<UWindow> window(getWindow()); // the value's target may let the window go; its updates resume
    // Declared after the window reference and therefore destroyed before it, so the lock ends
    // while the window is still held.
    UWindowUpdateLock lock(window.get());
    while (UView* child = getFirstChild())
        UView::removeView(child);
    // An index without a pane leaves the view empty but is still recorded and passed to the value,
    // as happens when the last pane is removed and index 0 is asked for.
    if (UView* pane = getPane(index)) {
        UView::addView(pane);
        FMessage notice("SetActivePane");
        notice.setObject("View", pane, false);
        notice.setInt("Index", index);
        // While the pane handles this message, getActiveIndex still gives the previous index.
        pane->handleMessage(notice);
    }
    // Recorded before the value is set, so that an update caused by the value finds the same index
    // and does not switch again.
    activeIndex = index;
    if (UValue* value = panes.getValue())
        value->setIntValue(index);
}

URect& UMultiPane::getTabRect(int32 index, URect& out) const { return UTabRow::getTabRect(tabBar, tabWidth, index, out); }

void UMultiPane::setValueObject(UValue* newValue)
{
    if (!panes.replaceValue(newValue))
        return;
    // The pane already shown wins over the new value's number; -1 means none was chosen yet.
    if (activeIndex >= 0)
        newValue->setValue(activeIndex);
    panes.holdValue();
}

void UMultiPane::update(CmObject* subject, int32)
{
    UValue* value = panes.getValue();
    if (!value || subject != value)
        return;
    const int32 wanted = value->getValue();
    if (wanted != activeIndex) {
        setActivePane(wanted);
        invalidateInParent();
    }
}

void UMultiPane::layoutTabs() { placeTabs(false); }

void UMultiPane::placeTabs(bool appended)
{
    // Forgets the measured titles even when the layout below is skipped, so that the next one
    // measures them afresh.
    if (!appended)
        titles.known = false;
    if (!isAttached() || (paneFlags & kFlagHideTabs))
        return;
    const int32 width = frame.getWidth();
    const int32 height = frame.getHeight();
    tabWidth = UTabRow::measureTabWidth(panes.getList(), fixedTabWidth, width, getScheme(), &titles);
    if (style & kHideFrame)
        tabBar.left = 0, tabBar.right = width;
    else
        tabBar.left = 6, tabBar.right = width - 12;
    if (style & kTabsTop)
        tabBar.top = 0, tabBar.bottom = metric(UTabRow::kTabHeight);
    else
        tabBar.bottom = height, tabBar.top = height - metric(UTabRow::kTabHeight);
}

void UMultiPane::syncSize()
{
    size.set(0, 0, frame.getWidth(), frame.getHeight());
    if (style & kTabsTop)
        size.top = metric(UTabRow::kTabHeight);
    else if (style & kTabsBottom)
        size.bottom = frame.getHeight() - metric(UTabRow::kTabHeight);
}

bool UMultiPane::drawBackground(const URect&)
{
    UDrawPort port(this);
    port.useParentCoordinates();
    UScheme* scheme = getScheme();
    // Frame coordinates: the port's origin is the parent's.
    const int32 dx = frame.left;
    const int32 dy = frame.top;
    URect content(0, 0, frame.getWidth(), frame.getHeight());
    if (style & kTabsTop)
        content.top += metric(UTabRow::kTabHeight);
    else if (style & kTabsBottom)
        content.bottom -= metric(UTabRow::kTabHeight);
    content.offset(dx, dy);
    if (scheme && !(style & kHideFrame))
        scheme->drawPart(port, content, (style & kTabsTop) ? UTabRow::kPartFrameTabsTop : UTabRow::kPartFrameTabsBelow);
    if (!(style & kHideTabs)) {
        URect first(tabBar);
        first.right = first.left + tabWidth;
        // Stretches the tabs towards the content by the overlap; they are drawn after the frame
        // and so cover its edge there.
        if (style & kTabsTop)
            first.bottom += metric(UTabRow::kTabOverlap);
        else
            first.top -= metric(UTabRow::kTabOverlap);
        first.offset(dx, dy);
        const bool top = (style & kTabsTop) != 0;
        UTabRow::drawTabs(port, panes.getList(), activeIndex, first, tabWidth, top ? UTabRow::kPartTopTab : UTabRow::kPartBottomTab,
                          top ? UTabRow::kPartTopTabBack : UTabRow::kPartBottomTabBack, scheme);
    }
    return true;
}

const UBrush& UMultiPane::getBackgroundBrush() const
{
    if (UScheme* scheme = getScheme())
        return scheme->getBrush(UScheme::kColorWindowBack);
    return UView::getBackgroundBrush();
}

bool UMultiPane::onKeyDown(UKeyCode key)
{
    if (key.keyCode != UKeyCode::kKeyTab || !(key.modifiers & UKeyCode::kCtrl))
        return UView::onKeyDown(key);
    panes.stepTab(activeIndex, (key.modifiers & UKeyCode::kShift) != 0, [this](int32 index) {
        setActivePane(index);
        invalidateInParent();
    });
    // The key counts as handled even when there is no pane to step to.
    return true;
}

bool UMultiPane::addView(UView* pane)
{
    if (!pane)
        return false;
    // The pane must be in the list before setActivePane looks up index 0. With kFlagRespectValue
    // the choice waits until the view is attached.
    panes.append(pane);
    if (countChildren() == 0 && !(paneFlags & kFlagRespectValue))
        setActivePane(0);
    placeTabs(true);
    return true;
}

bool UMultiPane::removeView(UView* pane)
{
    titles.known = false;
    const bool wasActive = pane && pane == getPane(activeIndex);
    if (wasActive)
        UView::removeView(pane);
    panes.remove(pane);
    // Runs after the removal, so that index 0 names a remaining pane and not the one just taken
    // out.
    if (wasActive)
        setActivePane(0);
    return false;
}

const CmArray* UMultiPane::viewsFollowingSize() const { return &panes.getList(); }

bool UMultiPane::sizeChanged(const URect& oldSize)
{
    const int32 oldTabWidth = tabWidth;
    layoutTabs();
    syncSize();
    // A new tab width moves the tabs, so the whole frame is redrawn.
    if (tabWidth != oldTabWidth)
        invalidateInParent();
    UView::sizeChanged(oldSize);
    return true;
}

void UMultiPane::sizeToFit(int32 extraWidth, int32 extraHeight)
{
    if (paneFlags & kFlagSkipResize) {
        UView::sizeToFit(extraWidth, extraHeight);
        return;
    }
    // The width starts at the room all tabs need, while top and bottom start reversed so that the
    // panes alone set the height. Three tabs of 80 and panes reaching 200 give 240. A negative
    // extra leaves that dimension unchanged.
    URect all(0, 30000, getPaneCount() * tabWidth, -30000);
    for (int32 i = 0; i < getPaneCount(); ++i)
        all.join(getPane(i)->getFrame());
    URect next(frame);
    if (extraWidth >= 0)
        next.right = next.left + all.right + extraWidth + (frame.getWidth() - size.getWidth());
    if (extraHeight >= 0)
        next.bottom = next.top + all.bottom + extraHeight + (frame.getHeight() - size.getHeight());
    if (next == frame)
        return;
    // A parent makes the change itself through resizeChild; the frame is set directly only without
    // one.
    if (parent)
        parent->resizeChild(this, next, isVisible());
    else
        setFrame(next, false);
}

bool UMultiPane::onMouseDownInFrame(const UPoint& where)
{
    return panes.pressTab(tabBar, tabWidth, where, [this](int32 index) {
        setActivePane(index);
        invalidateInParent();
        if (UWindow* window = getWindow())
            window->redraw(true);
    });
}

bool UMultiPane::attached(UView* parentView)
{
    // Chosen before UView::attached runs, so that the value's pane is already the child by then.
    if ((paneFlags & kFlagRespectValue) && panes.getValue())
        setActivePane(panes.getValue()->getValue());
    layoutTabs();
    UPaneSet::tellAttached(getFirstChild(), activeIndex);
    return UView::attached(parentView);
}
