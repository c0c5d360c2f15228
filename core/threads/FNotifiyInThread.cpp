#include "core/threads/FNotifiyInThread.h"

#include "core/threads/CmGuard.h"
#include "platform/crashlog/FCrashLog.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

struct FNotifiyHooks
{
    FNotifiyInThread::DeliverFunction deliverEntry = nullptr;
    FNotifiyInThread::DeliverFunction postFinished = nullptr;
};

FNotifiyHooks& fnotifiyHooks()
{
    static FNotifiyHooks hooks;
    return hooks;
}

} // namespace

void FNotifiyInThread::setMessengerHooks(DeliverFunction deliverEntry, DeliverFunction postFinished)
{
    fnotifiyHooks().deliverEntry = deliverEntry;
    fnotifiyHooks().postFinished = postFinished;
}

FNotifiyInThread::FNotifiyInThread(CmObject* t, const char* n, int32 i, bool deferStart)
: target(t), notifyName(n), id(i)
{
    if (!deferStart)
        start(0, "FThread");
}

FNotifiyInThread::FNotifiyInThread(const FNotifiyInThread& other)
: FThread(other), CmObject(other), target(other.target), notifyName(other.notifyName), id(other.id)
{
    // Each object closes the handle it holds: the copy gets a handle of its own.
    handle = nullptr;
    if (other.handle)
        DuplicateHandle(GetCurrentProcess(), other.handle, GetCurrentProcess(), &handle, 0, FALSE, DUPLICATE_SAME_ACCESS);
}

FNotifiyInThread::~FNotifiyInThread()
{
    if (handle) {
        CloseHandle(handle);
        handle = nullptr;
    }
}

const char* FNotifiyInThread::getName() const { return notifyName.text(); }

int32 FNotifiyInThread::run()
{
    const FNotifiyHooks& hooks = fnotifiyHooks();
    if (target && hooks.deliverEntry) {
        target->incRef();
        // A fault in the target's "threadEntry" is reported; the reference, the finished message and this
        // object's own release still follow.
        CmObject* held = target;
        int32 number = id;
        cmGuarded([&hooks, held, number] { hooks.deliverEntry(held, number); }, &showCrashMessage);
        // The finished message goes out while the hold lasts (another thread may drop the last other
        // reference at any moment); none when this hold is the last.
        if (hooks.postFinished && held->getRefCount() > 1)
            hooks.postFinished(held, number);
        held->decRef();
    }
    decRef();
    return 0;
}
