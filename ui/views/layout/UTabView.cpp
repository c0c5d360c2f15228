/*
 * Keeps a row of tabs over panes that serve only for their titles, and stores which index is
 * selected. A press on a tab and a change of the linked value both end in setActivePane, which
 * writes the index and passes it on to the value. Tab width and bar are computed only while the
 * view is attached, so attached lays them out before it tells the panes.
 */
#include "ui/views/layout/UTabView.h"

#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UTabRow.h"

UTabView::UTabView() : panes(this), style(0), paneFlags(0), tabWidth(0), fixedTabWidth(0), activeIndex(0) {}

UTabView::UTabView(const URect& frame, int32 style)
    : UView(frame), panes(this), style(style), paneFlags(0), tabWidth(0), fixedTabWidth(0), activeIndex(0)
{
    if (style & kSkipResize)
        paneFlags |= kFlagSkipResize;
    if (style & kRespectValue)
        paneFlags |= kFlagRespectValue;
    UView::syncSize();
}

// The measured titles are not copied, so the first layout of the copy measures its panes anew.
UTabView::UTabView(const UTabView& other)
    : UView(other), panes(other.panes, this), style(other.style), paneFlags(other.paneFlags), tabWidth(other.tabWidth),
      fixedTabWidth(other.fixedTabWidth), tabBar(other.tabBar), activeIndex(other.activeIndex)
{
}

UTabView::~UTabView()
{
    while (UView* child = getFirstChild()) {
        UView::removeView(child);
        // A child the pane list held too goes through release; another only loses the reference
        // removeView handed back.
        if (panes.remove(child))
            child->release();
        else
            child->decRef();
    }
}

void UTabView::setActivePane(int32 index)
{
    // The index is stored before the value is told: if the value notifies this view, update finds
    // both equal and stops there.
    activeIndex = index;
    if (UValue* value = panes.getValue())
        value->setIntValue(index);
}

URect& UTabView::getTabRect(int32 index, URect& out) const { return UTabRow::getTabRect(tabBar, tabWidth, index, out); }

void UTabView::setValueObject(UValue* newValue)
{
    if (!panes.replaceValue(newValue))
        return;
    if (paneFlags & kFlagRespectValue)
        setActivePane(newValue->getValue());
    else if (activeIndex >= 0)
        newValue->setValue(activeIndex);
    panes.holdValue();
}

void UTabView::layoutTabs() { placeTabs(false); }

void UTabView::placeTabs(bool appended)
{
    // Cleared even while detached, so that the next layout measures the titles afresh.
    if (!appended)
        titles.known = false;
    if (!isAttached())
        return;
    tabWidth = UTabRow::measureTabWidth(panes.getList(), fixedTabWidth, size.getWidth(), getScheme(), &titles);
    UScheme* scheme = getScheme();
    tabBar.set(0, 0, size.getWidth(), scheme ? scheme->getMetric(UTabRow::kTabHeight) : 0);
}

void UTabView::update(CmObject* subject, int32)
{
    UValue* value = panes.getValue();
    if (!value || subject != value)
        return;
    if (value->getValue() != activeIndex) {
        setActivePane(value->getValue());
        invalidate();
    }
}

void UTabView::draw(const URect&)
{
    UDrawPort port(this);
    URect first(tabBar);
    first.right = first.left + tabWidth;
    UTabRow::drawTabs(port, panes.getList(), activeIndex, first, tabWidth, UTabRow::kPartTopTab, UTabRow::kPartTopTabBack, getScheme());
}

bool UTabView::onMouseDown(const UPoint& where)
{
    return panes.pressTab(tabBar, tabWidth, where, [this](int32 index) {
        setActivePane(index);
        invalidate();
    });
}

bool UTabView::addView(UView* pane)
{
    if (!pane)
        return false;
    panes.append(pane);
    if (countChildren() == 0 && !(paneFlags & kFlagRespectValue))
        setActivePane(0);
    placeTabs(true);
    return true;
}

bool UTabView::removeView(UView* pane)
{
    // The measured count runs from the first pane, so it no longer fits once a pane is taken out.
    titles.known = false;
    panes.remove(pane);
    return true;
}

bool UTabView::attached(UView* parentView)
{
    // The index must be settled first, because tellAttached receives it.
    if ((paneFlags & kFlagRespectValue) && panes.getValue())
        setActivePane(panes.getValue()->getValue());
    layoutTabs();
    UPaneSet::tellAttached(getFirstChild(), activeIndex);
    return UView::attached(parentView);
}
