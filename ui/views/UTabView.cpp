/*
 * Keeps a list of panes, draws a row of tabs for them and tracks the active index, which an
 * optional UValue can share. A click or a change of the value ends in setActivePane, which writes
 * the index back to the value. Tab geometry comes from layoutTabs and needs an attached view, so
 * it is worked out again on attaching and when a pane is added.
 */
#include "ui/views/UTabView.h"

#include "core/FMessage.h"
#include "ui/controls/UValue.h"
#include "ui/platform/UDrawPort.h"
#include "ui/skin/UScheme.h"
#include "ui/views/UTabRow.h"

UTabView::UTabView() : style(0), paneFlags(0), tabWidth(0), fixedTabWidth(0), activeIndex(0), value(nullptr) {}

UTabView::UTabView(const URect& frame, int32 style)
    : UView(frame), style(style), paneFlags(0), tabWidth(0), fixedTabWidth(0), activeIndex(0), value(nullptr)
{
    if (style & kSkipResize)
        paneFlags |= kFlagSkipResize;
    if (style & kRespectValue)
        paneFlags |= kFlagRespectValue;
    UView::syncSize();
}

UTabView::UTabView(const UTabView& other)
    : UView(other), panes(other.panes), style(other.style), paneFlags(other.paneFlags), tabWidth(other.tabWidth),
      fixedTabWidth(other.fixedTabWidth), tabBar(other.tabBar), activeIndex(other.activeIndex), value(other.value)
{
    // The copied list points at the same panes, so the copy needs its own reference to each for
    // its destructor to release.
    for (int32 i = 0; i < panes.getCount(); ++i)
        panes.at(i)->addRef();
    if (value) {
        value->addRef();
        value->addDependent(this);
    }
}

UTabView::~UTabView()
{
    // Children are detached first. One that is also a pane leaves the list here, so the loop below
    // cannot release it a second time; other children just lose the parent's reference.
    while (UView* child = getFirstChild()) {
        UView::removeView(child);
        if (panes.removeObject(child))
            child->release();
        else
            child->decRef();
    }
    while (CmObject* pane = panes.removeFirst())
        pane->release();
    if (value) {
        value->removeDependent(this);
        value->release();
    }
}

void UTabView::setActivePane(int32 index)
{
    // The index is stored before the value is told. When the change comes back through update,
    // both agree and the recursion ends.
    activeIndex = index;
    if (value)
        value->setIntValue(index);
}

URect& UTabView::getTabRect(int32 index, URect& out) const { return UTabRow::getTabRect(tabBar, tabWidth, index, out); }

void UTabView::setValueObject(UValue* newValue)
{
    if (value) {
        value->removeDependent(this);
        value->release();
    }
    value = newValue;
    if (!value)
        return;
    // The range is only ever widened: three panes need a maximum of at least 2. This comes first
    // so that the index set below fits.
    if (value->getMax() < getPaneCount() - 1)
        value->setMax(getPaneCount() - 1);
    // With kFlagRespectValue the value decides the active pane; otherwise the present index is
    // pushed into the value. The view is not registered for the new value yet at this point.
    if (paneFlags & kFlagRespectValue)
        setActivePane(value->getValue());
    else if (activeIndex >= 0)
        value->setValue(activeIndex);
    value->addRef();
    value->addDependent(this);
}

void UTabView::layoutTabs()
{
    if (!isAttached())
        return;
    tabWidth = UTabRow::measureTabWidth(panes, fixedTabWidth, size.getWidth(), getScheme());
    UScheme* scheme = getScheme();
    tabBar.set(0, 0, size.getWidth(), scheme ? scheme->getMetric(UTabRow::kTabHeight) : 0);
}

void UTabView::update(CmObject* subject, int32)
{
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
    UTabRow::drawTabs(port, panes, activeIndex, first, tabWidth, UTabRow::kPartTopTab, UTabRow::kPartTopTabBack, getScheme());
}

bool UTabView::onMouseDown(const UPoint& where)
{
    // A disabled value blocks switching, but the click still counts as handled.
    if (value && !value->isEnabled())
        return true;
    const int32 hit = UTabRow::findTab(tabBar, tabWidth, getPaneCount(), where);
    if (hit < 0)
        return false;
    setActivePane(hit);
    invalidate();
    return true;
}

bool UTabView::addView(UView* pane)
{
    if (!pane)
        return false;
    panes.append(pane);
    // Panes go into the list, not among the child views, so this resets the index to 0 for every
    // pane added while there is no child.
    if (countChildren() == 0 && !(paneFlags & kFlagRespectValue))
        setActivePane(0);
    layoutTabs();
    if (value && value->getMax() < getPaneCount() - 1)
        value->setMax(getPaneCount() - 1);
    return true;
}

// Only the list entry goes; the pane's reference is not dropped here.
bool UTabView::removeView(UView* pane)
{
    panes.removeObject(pane);
    return true;
}

bool UTabView::attached(UView* parentView)
{
    // The value may have changed before attaching, so its index is taken over before the first
    // child hears of it.
    if ((paneFlags & kFlagRespectValue) && value)
        setActivePane(value->getValue());
    layoutTabs();
    if (UView* first = getFirstChild()) {
        FMessage notice("SetActivePane");
        notice.setInt("Index", activeIndex);
        notice.setInt("onAttach", 1);
        first->handleMessage(notice);
    }
    return UView::attached(parentView);
}
