#include "ui/controls/values/UValueLinker.h"

#include "ui/controls/values/UValue.h"

UValueLinker::UValueLinker() : master(nullptr) { linked.setOwnership(CmContainer::kReferOnly); }

UValueLinker::UValueLinker(const UValueLinker& other) : CmObject(other), master(other.master)
{
    linked.setOwnership(CmContainer::kReferOnly);
    for (int32 i = 0; i < other.linked.getCount(); ++i)
        linked.append(other.linked.at(i));
    if (master)
        master->addDependent(this);
}

UValueLinker::~UValueLinker()
{
    if (master)
        master->removeDependent(this);
    linked.removeAll();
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
    if (value)
        linked.append(value);
}

void UValueLinker::removeLinkedValue(UValue* value) { linked.removeObject(value); }

void UValueLinker::propagate()
{
    const float position = master->getNormalized();
    for (int32 i = 0; i < linked.getCount(); ++i)
        if (UValue* value = static_cast<UValue*>(linked.at(i)))
            value->setNormalizedEx(position, true);
}

void UValueLinker::update(CmObject* subject, int32 changeCode)
{
    if (!master || subject != master)
        return;
    if (changeCode == 2) {
        master->removeDependent(this);
        master = nullptr;
        return;
    }
    propagate();
}
