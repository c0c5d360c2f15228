#include "core/FReceiver.h"

#include "core/CmClassRecord.h"
#include "core/FIDSet.h"
#include "core/threads/FLock.h"

CM_REGISTER_CLASS(FReceiver, 0);

namespace {

// The identifier set is not atomic: receivers made on several threads take and give back numbers under
// this lock.
struct FReceiverIds
{
    FLock lock{"FLock"};
    FIDSet ids{1000, 128};
};

FReceiverIds& freceiverIds()
{
    static FReceiverIds shared;
    return shared;
}

int32 freceiverTake()
{
    FReceiverIds& r = freceiverIds();
    FScopedLock held(r.lock);
    return r.ids.allocateId();
}

} // namespace

FReceiver::FReceiver(void* t) : id(freceiverTake()), target(t) {}

FReceiver::FReceiver(const FReceiver& other) : CmObject(other), id(freceiverTake()), target(other.target) {}

FReceiver::~FReceiver()
{
    FReceiverIds& r = freceiverIds();
    FScopedLock held(r.lock);
    r.ids.releaseId(id);
}

int32 FReceiver::compare(const CmObject* other) const
{
    const FReceiver* o = cmCast<FReceiver>(other);
    if (!o)
        return CmObject::compare(other);
    if (id == o->id)
        return 0;
    return id > o->id ? 1 : -1;
}
