// A registered pairing of a unique number with a pointer. Numbers come from a process-wide identifier
// set that starts at 1000 and grows in steps of 128; a receiver gives its number back when it goes.
#pragma once

#include "core/CmObject.h"

class FReceiver : public CmObject
{
    CM_CLASS(FReceiver, CmObject)
public:
    explicit FReceiver(void* target = nullptr);
    // A copy takes a number of its own.
    FReceiver(const FReceiver& other);
    ~FReceiver();

    static CmObject* create() { return new FReceiver(); }

    // By number: 0 equal, 1 when this number is the larger, else -1.
    int32 compare(const CmObject* other) const override;

    int32 getId() const { return id; }
    void* getTarget() const { return target; }
    void setTarget(void* pointer) { target = pointer; }

private:
    int32 id;
    void* target;
};
