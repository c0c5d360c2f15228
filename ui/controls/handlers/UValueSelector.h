// A proxy that follows one of several candidate values, chosen by its index value (an integer value it
// owns and watches, range 0..count - 1).
#pragma once

#include "core/containers/CmArray.h"
#include "ui/controls/values/UValueProxy.h"

class UIntValue;

class UValueSelector : public UValueProxy
{
    CM_CLASS_UNREGISTERED (UValueSelector, UValueProxy)
public:
    UValueSelector();
    // Follows the same value, shares the index value and holds the same candidates.
    UValueSelector(const UValueSelector& other);
    ~UValueSelector();

    // Held with a reference of the selector's own.
    void addCandidate(UValue* value);
    int32 countCandidates() const { return candidates.getCount(); }
    // The index value: setting it chooses the candidate.
    UIntValue* getIndexValue() const { return index; }

    void update(CmObject* subject, int32 changeCode) override;

private:
    UIntValue* index;
    CmArray candidates;
};
