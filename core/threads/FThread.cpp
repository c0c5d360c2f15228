/*
 * Creates each thread suspended, so that its id and priority are in place before the work begins,
 * then resumes it into fthreadEntry, which sets up COM, names the thread and calls run under the
 * crash guard. Beside this, one process-wide block holds the MMCSS library and its functions. The
 * FThread constructors and destructor count its users under a lock, and setProAudio calls through
 * the functions loaded there.
 */
#include "core/threads/FThread.h"

#include "core/threads/CmGuard.h"
#include "core/threads/FLock.h"
#include "platform/crashlog/FCrashLog.h"

#include <windows.h>
#include <objbase.h>

#include <cstdlib>
#include <cstring>

namespace {

typedef HANDLE(WINAPI* FThreadAvJoin)(LPCSTR, LPDWORD);
typedef BOOL(WINAPI* FThreadAvPriority)(HANDLE, int);
typedef BOOL(WINAPI* FThreadAvRevert)(HANDLE);

// The three function pointers are valid only while module is loaded. After a failed load,
// loadFailed keeps later constructors from trying again until resetMmcss clears it.
struct FThreadMmcss
{
    HMODULE module = nullptr;
    int32 references = 0;
    bool loadFailed = false;
    const char* libraryName = "avrt.dll";
    FThreadAvJoin join = nullptr;
    FThreadAvPriority setPriority = nullptr;
    FThreadAvRevert revert = nullptr;
};

FThreadMmcss& fthreadMmcss()
{
    static FThreadMmcss state;
    return state;
}

// Threads may be made on any thread; the library count is guarded. Never destroyed, so that threads
// destroyed late in the exit still find it.
FLock& fthreadMmcssLock()
{
    static FLock* lock = new FLock("FLock");
    return *lock;
}

void* fthreadSystemCreate(unsigned long(__attribute__((stdcall)) * entry)(void*), void* argument, uint32* threadId)
{
    DWORD id = 0;
    HANDLE h = CreateThread(nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(entry), argument, CREATE_SUSPENDED, &id);
    *threadId = id;
    return h;
}

FThreadDetail::CreateFunction gFThreadCreate = &fthreadSystemCreate;

// Windows thread priorities by index, in a NORMAL process and in any other.
const int kFThreadPriorityNormalClass[6] = {-15, -1, 0, 1, 2, 15};
const int kFThreadPriorityOtherClass[6] = {-15, -2, -1, 0, 1, 15};

const uint32 kFThreadNamingException = 0x406D1388;

unsigned long __attribute__((stdcall)) fthreadEntry(void* argument)
{
    FThread* thread = static_cast<FThread*>(argument);
    HRESULT com = CoInitialize(nullptr);

    // Tells an attached debugger the thread's name; without one the guard lets the thread go on.
    ULONG_PTR info[4] = {0x1000, reinterpret_cast<ULONG_PTR>(thread->getName()), thread->getThreadId(), 0};
    cmGuarded([&info] { RaiseException(kFThreadNamingException, 0, 4, info); }, cmFilterContinueExecution);

    // A fault in the work is reported once and ends the thread: the object may be in any state now.
    int32 result = 0;
    uint32 code = 0;
    if (!cmGuarded([&result, thread] { result = thread->run(); }, &showCrashMessage, &code))
        result = int32(code);

    // Only locals are used from here on, since run may have released the thread object.
    // CoUninitialize pairs only with a CoInitialize that succeeded.
    if (SUCCEEDED(com))
        CoUninitialize();
    return DWORD(result);
}

} // namespace

void loadMmcss()
{
    FScopedLock guard(fthreadMmcssLock());
    FThreadMmcss& m = fthreadMmcss();
    // The first user loads the library; later ones only add to the count. A failed load is not
    // counted, and unloadMmcss returns early while there is no module.
    if (!m.module && !m.loadFailed) {
        m.module = LoadLibraryA(m.libraryName);
        if (!m.module) {
            m.loadFailed = true;
            return;
        }
        m.join = reinterpret_cast<FThreadAvJoin>(GetProcAddress(m.module, "AvSetMmThreadCharacteristicsA"));
        m.setPriority = reinterpret_cast<FThreadAvPriority>(GetProcAddress(m.module, "AvSetMmThreadPriority"));
        m.revert = reinterpret_cast<FThreadAvRevert>(GetProcAddress(m.module, "AvRevertMmThreadCharacteristics"));
    }
    if (m.module)
        ++m.references;
}

void unloadMmcss()
{
    FScopedLock guard(fthreadMmcssLock());
    FThreadMmcss& m = fthreadMmcss();
    if (!m.module)
        return;
    // The last user frees the library. The function pointers lead into it, so they are cleared
    // with it, and setProAudio then finds join null and answers false.
    if (--m.references <= 0) {
        m.references = 0;
        m.join = nullptr;
        m.setPriority = nullptr;
        m.revert = nullptr;
        FreeLibrary(m.module);
        m.module = nullptr;
    }
}

FThread::FThread()
: priority(2), processor(-1), started(false), name(), handle(nullptr), threadId(0), mmcssTask(nullptr)
{
    loadMmcss();
}

FThread::FThread(const FThread& other)
: priority(other.priority),
  processor(other.processor),
  started(other.started),
  name(other.name),
  handle(other.handle),
  threadId(other.threadId),
  mmcssTask(other.mmcssTask)
{
    // The copy is a user of its own, because its destructor gives one count back.
    loadMmcss();
}

FThread::~FThread()
{
    unloadMmcss();
}

void FThread::setNameText(const char* text) { name = text; }

bool FThread::setPriority(int32 index)
{
    // Without a handle the index is only remembered, unchecked, and start applies it by calling
    // this method again. With a handle, the default index 2 gives priority 0 in a NORMAL process
    // and -1 in any other.
    priority = index;
    if (!handle)
        return true;
    if (index < 0 || index > 5)
        return false;
    const int* table = GetPriorityClass(GetCurrentProcess()) == NORMAL_PRIORITY_CLASS ? kFThreadPriorityNormalClass
                                                                                       : kFThreadPriorityOtherClass;
    return SetThreadPriority(handle, table[index]) != 0;
}

void FThread::hook() {}

int32 FThread::run() { return 0; }

const char* FThread::getName() const { return name.text(); }

bool FThread::start(uint32, const char* threadName)
{
    started = true;
    setNameText(threadName);
    uint32 id = 0;
    handle = gFThreadCreate(&fthreadEntry, this, &id);
    if (!handle) {
        started = false;
        return false;
    }
    // Stored before the thread is resumed, because fthreadEntry reads it to name the thread.
    threadId = id;
    setPriority(priority);
    if (ResumeThread(handle) == DWORD(-1)) {
        // It never ran: end it and forget it, so that nobody waits for it.
        TerminateThread(handle, 0);
        CloseHandle(handle);
        handle = nullptr;
        threadId = 0;
        started = false;
        return false;
    }
    return true;
}

bool FThread::waitForEnd(uint32 milliseconds)
{
    if (!started || !handle)
        return true;
    return WaitForSingleObject(handle, milliseconds) == WAIT_OBJECT_0;
}

void FThread::terminate()
{
    if (handle) {
        TerminateThread(handle, 0);
        CloseHandle(handle);
        handle = nullptr;
    }
}

bool FThread::setProcessor(int32 cpu)
{
    processor = cpu;
    if (!handle || cpu < -1)
        return false;
    DWORD_PTR processMask = 0, systemMask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask))
        return false;
    // An argument of -1 gives the mask of the whole process; cpu 2 gives 1 << 2 = 4. The system
    // takes only a mask that lies within the process's own, hence the test that follows.
    DWORD_PTR mask = cpu == -1 ? processMask : DWORD_PTR(1) << (cpu % 32);
    if (mask == 0 || (mask & processMask) != mask)
        return false;
    return SetThreadAffinityMask(handle, mask) != 0;
}

bool FThread::setProAudio(bool enable, bool critical)
{
    FThreadMmcss& m = fthreadMmcss();
    bool reverted = false;
    // A task joined earlier is left first, so that a repeated call with enable true does not lose
    // its handle. With enable false, the answer tells whether a task was really left.
    if (mmcssTask) {
        reverted = m.revert && m.revert(mmcssTask);
        mmcssTask = nullptr;
    }
    if (!enable)
        return reverted;
    if (!m.join)
        return false;
    DWORD taskIndex = 0;
    mmcssTask = m.join("Pro Audio", &taskIndex);
    if (!mmcssTask || !m.setPriority)
        return false;
    return m.setPriority(mmcssTask, critical ? 2 : 1) != 0;
}

void FThread::sleep(uint32 milliseconds) { Sleep(milliseconds); }

bool FThread::setProcessPriority(bool high)
{
    SetPriorityClass(GetCurrentProcess(), high ? HIGH_PRIORITY_CLASS : NORMAL_PRIORITY_CLASS);
    return true;
}

bool FThread::setProcessPriorityBoost(bool enable)
{
    typedef BOOL(WINAPI * BoostFunction)(HANDLE, BOOL);
    HMODULE kernel = GetModuleHandleA("Kernel32");
    BoostFunction boost = kernel ? reinterpret_cast<BoostFunction>(GetProcAddress(kernel, "SetProcessPriorityBoost")) : nullptr;
    if (!boost)
        return false;
    // The system's parameter asks whether to disable the boost, so the flag is turned round.
    boost(GetCurrentProcess(), !enable);
    return true;
}

FThreadDetail::CreateFunction FThreadDetail::setCreateFunction(CreateFunction fn)
{
    CreateFunction previous = gFThreadCreate;
    gFThreadCreate = fn ? fn : &fthreadSystemCreate;
    return previous;
}

void FThreadDetail::resetMmcss(const char* libraryName)
{
    FScopedLock guard(fthreadMmcssLock());
    FThreadMmcss& m = fthreadMmcss();
    if (m.references > 0)
        return;
    m.loadFailed = false;
    m.libraryName = libraryName ? libraryName : "avrt.dll";
}

bool FThreadDetail::isMmcssLoaded()
{
    FScopedLock guard(fthreadMmcssLock());
    return fthreadMmcss().module != nullptr;
}
