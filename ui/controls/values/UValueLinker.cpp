#include "ui/controls/values/UValueLinker.h"

#include "core/CmHeldCopy.h"
#include "core/CmRef.h"
#include "ui/controls/values/UValue.h"

UValueLinker::UValueLinker() : master(nullptr) { linked.setOwnership(CmContainer::kReferOnly); }

UValueLinker::UValueLinker(const UValueLinker& other) : CmObject(other), master(other.master)
{
    linked.setOwnership(CmContainer::kReferOnly);
    for (int32 i = 0; i < other.linked.getCount(); ++i)
        addLinkedValue(static_cast<UValue*>(other.linked.at(i)));
    if (master)
        master->addDependent(this);
}

UValueLinker::~UValueLinker()
{
    if (master)
        master->removeDependent(this);
    while (linked.getCount() > 0)
        removeLinkedValue(static_cast<UValue*>(linked.at(0)));
}

void UValueLinker::setMaster(UValue* value)
{
    if (master)
        master->removeDependent(this);
    master = value;
    if (!master)
        return;
    master->addDependent(this);
    propagate();
}

void UValueLinker::addLinkedValue(UValue* value)
{
    if (!value)
        return;
    const bool watched = linked.containsIdentical(value);
    linked.append(value);
    if (!watched)
        value->addDependent(this); // its end takes it out of the list
}

void UValueLinker::removeLinkedValue(UValue* value)
{
    if (!value || !linked.removeObject(value))
        return;
    if (!linked.containsIdentical(value))
        value->removeDependent(this);
}

void UValueLinker::propagate()
{
    // A linked value's target may release the linker, its master or another linked value, or take one
    // out of the list: each value linked when the walk began that is still linked is told, held.
    const CmRef<UValueLinker> self = CmRef<UValueLinker>::ifStanding(this);
    const CmRef<UValue> source = CmRef<UValue>::ifStanding(master);
    if (!source)
        return;
    const float position = source->getNormalized();
    cmForEachStillListed<UValue>(linked, [position](UValue* value) { value->setNormalizedEx(position, true); });
}

void UValueLinker::update(CmObject* subject, int32 changeCode)
{
    if (changeCode == 2 && subject != master && linked.containsIdentical(subject)) {
        while (linked.removeObject(subject)) {
        }
        subject->removeDependent(this);
        return;
    }
    if (!master || subject != master)
        return;
    if (changeCode == 2) {
        master->removeDependent(this);
        master = nullptr;
        return;
    }
    propagate();
}
