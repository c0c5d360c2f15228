/*
 * Keeps a tabbed view's panes and linked value with their references, and turns presses and steps
 * on the tab row into calls of the owner's callback. A new value goes through replaceValue and
 * then holdValue, while dropValue undoes the reference and the dependency together. The value's
 * maximum is raised as panes arrive and is not lowered when one leaves.
 */
#include "ui/views/layout/UPaneSet.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/layout/UTabRow.h"
#include "ui/views/layout/UView.h"

#include <vector>

UPaneSet::UPaneSet(CmObject* owner) : owner(owner), value(nullptr) {}

UPaneSet::UPaneSet(const UPaneSet& other, CmObject* owner) : owner(owner), panes(other.panes), value(other.value)
{
    for (int32 i = 0; i < panes.getCount(); ++i)
        panes.at(i)->addRef();
    if (value)
        holdValue();
}

UPaneSet::~UPaneSet()
{
    // The set is empty before the first pane is let go, front to back.
    std::vector<CmObject*> held;
    for (int32 i = 0; i < panes.getCount(); ++i)
        held.push_back(panes.at(i));
    panes.removeAll();
    for (CmObject* pane : held)
        pane->release();
    dropValue();
}

bool UPaneSet::pressTab(const URect& bar, int32 tabWidth, const UPoint& where, const std::function<void(int32)>& pick)
{
    if (value && !value->isEnabled())
        return true;
    const int32 hit = UTabRow::findTab(bar, tabWidth, getCount(), where);
    if (hit < 0)
        return false;
    CmRef<CmObject> keep(owner);
    pick(hit);
    return true;
}

void UPaneSet::stepTab(int32 active, bool backward, const std::function<void(int32)>& pick)
{
    const int32 count = getCount();
    if (count == 0)
        return;
    CmRef<CmObject> keep(owner);
    // Adding count before taking 1 off keeps the remainder from going negative: with 4 panes,
    // backward from 0 gives (0 + 4 - 1) % 4 = 3.
    pick(backward ? (active + count - 1) % count : (active + 1) % count);
}

UView* UPaneSet::getPane(int32 index) const { return static_cast<UView*>(panes.at(index)); }

void UPaneSet::append(UView* pane)
{
    panes.add(pane);
    raiseMax();
}

bool UPaneSet::remove(UView* pane) { return panes.removeAt(panes.findIdentical(pane)); }

// Until holdValue runs, the stored value has no reference of this set's, yet dropValue would
// release one, so the two calls belong together.
bool UPaneSet::replaceValue(UValue* newValue)
{
    dropValue();
    value = newValue;
    raiseMax();
    return value != nullptr;
}

void UPaneSet::holdValue()
{
    value->addRef();
    value->addDependent(owner);
}

void UPaneSet::tellAttached(UView* shown, int32 index)
{
    if (!shown)
        return;
    FMessage notice("SetActivePane");
    notice.setInt("Index", index);
    notice.setInt("onAttach", 1);
    shown->handleMessage(notice);
}

void UPaneSet::raiseMax()
{
    // Three panes raise a maximum of 1 to 2, while a maximum of 5 stays.
    if (value && value->getMax() < panes.getCount() - 1)
        value->setMax(panes.getCount() - 1);
}

void UPaneSet::dropValue()
{
    if (!value)
        return;
    // The dependency is undone first, since the release may end the value.
    value->removeDependent(owner);
    value->release();
    value = nullptr;
}
