/*
 * Carries the normalized position of one master over to a list of linked values. The linker is a
 * dependant of the master and of the linked values, and update sorts what they report: a change of
 * the master starts propagate, an end removes the subject. A value may be linked several times but
 * is watched once for the list.
 */
#include "ui/controls/values/UValueLinker.h"

#include "core/CmHeldCopy.h"
#include "core/CmRef.h"
#include "core/containers/CmIterator.h"
#include "ui/controls/values/UValue.h"

#include <memory>

UValueLinker::UValueLinker() : master(nullptr) { linked.setOwnership(CmContainer::kReferOnly); }

UValueLinker::UValueLinker(const UValueLinker& other) : CmObject(other), master(other.master)
{
    linked.setOwnership(CmContainer::kReferOnly);
    const std::unique_ptr<CmIterator> it(other.linked.list().newIterator());
    while (!it->done())
        addLinkedValue(static_cast<UValue*>(it->next()));
    if (master)
        master->addDependent(this);
}

UValueLinker::~UValueLinker()
{
    if (master)
        master->removeDependent(this);
    // All entries of a value go in one step, so removeDependent runs once for it, matching the
    // single addDependent.
    while (CmObject* value = linked.list().at(0)) {
        linked.removeEveryOf(value);
        value->removeDependent(this);
    }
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
    // Asked before the append, after which the answer would always be yes.
    const bool watched = linked.containsIdentical(value);
    if (linked.append(value) && !watched)
        value->addDependent(this); // its end takes it out of the list
}

void UValueLinker::removeLinkedValue(UValue* value)
{
    if (!value || !linked.removeFirstOf(value))
        return;
    // A value linked twice stays watched until its second entry goes.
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
    // Read once, so the whole walk passes on the same position even when a target moves the master
    // meanwhile.
    const float position = source->getNormalized();
    cmForEachStillListed<UValue>(linked.list(), [position](UValue* value) { value->setNormalizedEx(position, true); });
}

void UValueLinker::update(CmObject* subject, int32 changeCode)
{
    if (changeCode == 2 && subject != master && linked.removeEveryOf(subject) > 0) {
        subject->removeDependent(this);
        return;
    }
    // Linked values report their changes here too, including those propagate causes. Ignoring them
    // keeps the link one way.
    if (!master || subject != master)
        return;
    if (changeCode == 2) {
        master->removeDependent(this);
        master = nullptr;
        return;
    }
    propagate();
}
