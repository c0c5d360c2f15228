// Runs an object's work on a new thread and tells the object when the thread starts and ends: the
// message "threadEntry" is delivered on the thread itself, "threadFinished" is posted to the main
// thread. The object releases itself when the work is done.
#pragma once

#include "core/CmObject.h"
#include "core/threads/FThread.h"

class FNotifiyInThread : public FThread, public CmObject
{
    CM_CLASS_UNREGISTERED(FNotifiyInThread, CmObject)
public:
    FNotifiyInThread(CmObject* target, const char* name, int32 id, bool deferStart);
    FNotifiyInThread(const FNotifiyInThread& other);
    ~FNotifiyInThread();

    int32 run() override;
    const char* getName() const override;

    CmObject* getTarget() const { return target; }
    int32 getId() const { return id; }

    // The messenger's side: `deliverEntry` sends "threadEntry" (attribute "id") to the target at once on
    // the calling thread; `postFinished` posts "threadFinished" (attribute "id") to it. Until the
    // messenger installs them, no messages are sent.
    typedef void (*DeliverFunction)(CmObject* target, int32 id);
    static void setMessengerHooks(DeliverFunction deliverEntry, DeliverFunction postFinished);

private:
    CmObject* target;
    CmCString notifyName;
    int32 id;
};
