/*
 * Turns a change of the index into a change of the value that the proxy base follows; the index
 * range grows as candidates are added.
 */
#include "ui/controls/handlers/UValueSelector.h"

#include "ui/controls/values/UIntValue.h"

UValueSelector::UValueSelector() : UValueProxy(nullptr), index(new UIntValue(0, 1)), candidates(0, 10)
{
    candidates.setOwnership(CmContainer::kSharesElements);
    index->addDependent(this);
}

UValueSelector::UValueSelector(const UValueSelector& other)
    : UValueProxy(other), index(other.index), candidates(0, 10)
{
    candidates.setOwnership(CmContainer::kSharesElements);
    for (int32 i = 0; i < other.candidates.getCount(); ++i)
        candidates.add(other.candidates.at(i));
    // The index is shared with the other selector, so the copy takes the reference that its
    // destructor gives back.
    index->incRef();
    index->addDependent(this);
}

UValueSelector::~UValueSelector()
{
    index->removeDependent(this);
    index->decRef();
    candidates.removeAll();
}

void UValueSelector::addCandidate(UValue* value)
{
    if (!value)
        return;
    candidates.add(value);
    // With three candidates the index runs up to 2.
    index->setMax(candidates.getCount() - 1);
}

void UValueSelector::update(CmObject* subject, int32 changeCode)
{
    if (subject == index) {
        if (changeCode == 1)
            if (UValue* chosen = cmCast<UValue>(candidates.at(index->getValue())))
                setFollowedValue(chosen);
        // Messages from the index stop here and do not reach the base as changes of the followed
        // value.
        return;
    }
    UValueProxy::update(subject, changeCode);
}
