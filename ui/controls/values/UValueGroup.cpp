/*
 * Switches a set of values on or off together and undoes it later. setEnabledAll and
 * restoreEnabled share one bit for each position in the list, marking the values whose state
 * differed, and the state last asked for.
 */
#include "ui/controls/values/UValueGroup.h"

#include "core/containers/CmGrowth.h"
#include "ui/controls/values/UValue.h"

UValueGroup::UValueGroup() : enabledState(true) { values.setOwnership(CmContainer::kReferOnly); }

void UValueGroup::add(UValue* value)
{
    if (!value)
        return;
    values.add(value);
    // The bits grow by half their count, so that a group filled one value at a time copies them a
    // bounded number of times.
    if (values.getCount() > changed.getBitCount())
        changed.setBitCount(cmGrownCapacity(changed.getBitCount(), values.getCount() - changed.getBitCount()));
}

void UValueGroup::addAll(const UValueGroup& other)
{
    for (int32 i = 0; i < other.getCount(); ++i)
        add(other.getValueAt(i));
}

UValue* UValueGroup::getValueAt(int32 index) const { return static_cast<UValue*>(values.at(index)); }

void UValueGroup::setEnabledAll(bool enabled)
{
    changed.clearAll();
    for (int32 i = 0; i < values.getCount(); ++i) {
        UValue* value = getValueAt(i);
        if (value->isEnabled() != enabled) {
            value->setEnabled(enabled);
            changed.setBit(i);
        }
    }
    enabledState = enabled;
}

void UValueGroup::restoreEnabled()
{
    // A marked value had the opposite of enabledState. With states on, off, on,
    // setEnabledAll(false) marks 0 and 2, and only those two are turned on again here.
    for (int32 i = 0; i < values.getCount(); ++i)
        if (changed.isSet(i))
            getValueAt(i)->setEnabled(!enabledState);
    changed.clearAll();
}
