/*
 * Runs real threads through a worker class and checks how they start, end, change priority and
 * processor, report faults and join the system's audio scheduling. Most tests hold the worker at
 * an event gate, so that its handle can be examined while run has not yet returned, then open the
 * gate and wait for the end. Hooks replace thread creation and the crash message box where a
 * failure has to be produced on purpose. Those hooks, the process priority class and the silenced
 * flag are shared by the whole process, so a test that changes one puts the former value back.
 */
#include "core/threads/FThread.h"
#include "core/tests/CmTestWaitUntil.h"

#include "core/threads/FEvent.h"
#include "platform/crashlog/FCrashLog.h"
#include "platform/crashlog/tests/FCrashLogTestFile.h"
#include "platform/crashlog/tests/FTestFaults.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <cstring>
#include <string>

namespace {

// A worker whose run records what it saw, then optionally reports its arrival, waits at a gate and
// faults, in that order. The events belong to the test and must outlive the thread; all settings
// have to be made before start.
class ThreadTestWorker : public FThread
{
public:
    explicit ThreadTestWorker(int32 result = 0) : result(result) {}
    ~ThreadTestWorker() override
    {
        // The wait must happen here and not in the base class: run uses members of this class,
        // which are gone once this destructor has finished. The handle is tested afterwards
        // because terminate clears it.
        if (!waitForEnd(testwait::kHangGuardMs))
            terminate(); // a failed test must not hang the run
        if (handle)
            CloseHandle(handle);
    }
    int32 run() override
    {
        ++runs;
        runThreadId = GetCurrentThreadId();
        // On a thread where COM is already initialised, CoInitialize answers S_FALSE but still
        // counts the call, so CoUninitialize has to balance it.
        comAlreadyOn = CoInitialize(nullptr) == S_FALSE; // the entry routine initialised COM
        CoUninitialize();
        if (arrived)
            arrived->set();
        if (gate)
            gate->wait();
        // Address 16 lies in the low range that Windows keeps unmapped, so the write raises an
        // access fault. The volatile qualifiers keep the compiler from dropping the store.
        if (fault)
            *reinterpret_cast<volatile int*>(badAddress) = 1;
        return result;
    }

    int32 result;
    std::atomic<int> runs{0};
    DWORD runThreadId = 0;
    bool comAlreadyOn = false;
    FEvent* gate = nullptr;
    FEvent* arrived = nullptr; // set just before the worker waits at its gate
    bool fault = false;
    volatile uintptr_t badAddress = 16;
};

// The preset value stays if the query fails, so a failed query is not mistaken for exit code 0.
// Call it after the thread has ended; a running thread gives STILL_ACTIVE.
DWORD threadTestExitCode(FThread& t)
{
    DWORD code = 0xDEAD;
    GetExitCodeThread(t.getHandle(), &code);
    return code;
}

int gThreadTestBoxes = 0;
// Answers in place of the message box, so that no dialog blocks the run, and counts how often one
// would have appeared.
int32 threadTestAnswerOk(const char*)
{
    ++gThreadTestBoxes;
    return IDOK;
}

// What the debugger would see of the naming exception.
std::atomic<int> gThreadNamingSeen{0};
char gThreadNamingName[64];
DWORD gThreadNamingId = 0;

// Runs on the thread that raised the exception, hence the comparison with the current thread id.
// Other exceptions pass uncounted. At most 63 characters are copied, so the last byte of the
// zeroed buffer still ends the string. Continuing the search leaves the exception to the thread's
// own handler.
LONG WINAPI threadTestWatchNaming(EXCEPTION_POINTERS* p)
{
    const EXCEPTION_RECORD* r = p->ExceptionRecord;
    if (r->ExceptionCode == 0x406D1388 && r->NumberParameters == 4 && r->ExceptionInformation[0] == 0x1000 &&
        DWORD(r->ExceptionInformation[2]) == GetCurrentThreadId()) {
        std::strncpy(gThreadNamingName, reinterpret_cast<const char*>(r->ExceptionInformation[1]), 63);
        gThreadNamingId = DWORD(r->ExceptionInformation[2]);
        ++gThreadNamingSeen;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

// Imitates a creation that fails outright: a null handle and no id.
void* threadTestCreateNothing(unsigned long(__attribute__((stdcall)) *)(void*), void*, uint32* id)
{
    *id = 0;
    return nullptr;
}

// Gives a real handle and an id, so start gets past the creation and fails only when it resumes
// the thread.
void* threadTestCreateUnresumable(unsigned long(__attribute__((stdcall)) *)(void*), void*, uint32* id)
{
    *id = 1234;
    return CreateEventA(nullptr, FALSE, FALSE, nullptr); // not a thread: resuming it fails
}

} // namespace

TEST(FThread, RunsItsWorkOnANewThreadAndEnds)
{
    // The 77 travels from the worker's run through the entry routine into the exit code read at
    // the end.
    ThreadTestWorker t(77);
    EXPECT_EQ(t.getPriority(), 2);
    EXPECT_EQ(t.getHandle(), nullptr);
    EXPECT_STREQ(t.getName(), "");
    ASSERT_TRUE(t.start(0, "Worker"));
    EXPECT_TRUE(t.isStarted());
    EXPECT_STREQ(t.getName(), "Worker");
    ASSERT_TRUE(t.waitForEnd(testwait::kHangGuardMs));
    EXPECT_EQ(t.runs, 1);
    EXPECT_EQ(t.runThreadId, t.getThreadId());
    EXPECT_NE(t.runThreadId, GetCurrentThreadId());
    EXPECT_TRUE(t.comAlreadyOn);
    EXPECT_EQ(threadTestExitCode(t), 77u);
}

TEST(FThread, WaitForEndWithoutStartAndTimeOut)
{
    ThreadTestWorker idle;
    // A thread that was never started counts as ended, even with a timeout of 0.
    EXPECT_TRUE(idle.waitForEnd(0));

    FEvent gate;
    ThreadTestWorker t;
    t.gate = &gate;
    ASSERT_TRUE(t.start(0, "Waiting"));
    EXPECT_FALSE(t.waitForEnd(20));
    gate.set();
    EXPECT_TRUE(t.waitForEnd(testwait::kHangGuardMs));
}

TEST(FThread, TerminateEndsARunningThread)
{
    FEvent gate, arrived;
    ThreadTestWorker t;
    t.gate = &gate;
    t.arrived = &arrived;
    ASSERT_TRUE(t.start(0, "Stuck"));
    // Terminate the worker where it is stuck, not while the system is still starting the thread.
    ASSERT_TRUE(arrived.waitFor(testwait::kHangGuardMs));
    // terminate clears the object's own handle, so a duplicate is needed to see that the system
    // thread really ends. SYNCHRONIZE is all a wait requires.
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), t.getHandle(), GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0);
    t.terminate();
    EXPECT_EQ(t.getHandle(), nullptr);
    EXPECT_TRUE(testwait::signalled(copy, "the terminated thread to end"));
    CloseHandle(copy);
}

TEST(FThread, PriorityIndexMapsThroughTheProcessClass)
{
    struct Case
    {
        int32 index;
        int normalClass;
        int highClass;
    };
    // In a high class process the middle indices map one step lower, while the two ends stay at
    // -15 and 15. Index 3, for example, gives 1 in the normal class and 0 in the high class.
    const Case cases[] = {{0, -15, -15}, {1, -1, -2}, {2, 0, -1}, {3, 1, 0}, {4, 2, 1}, {5, 15, 15}};

    FEvent gate;
    ThreadTestWorker t;
    t.gate = &gate;
    ASSERT_TRUE(t.start(0, "Priorities"));
    DWORD oldClass = GetPriorityClass(GetCurrentProcess());
    for (const Case& c : cases) {
        ASSERT_TRUE(FThread::setProcessPriority(false));
        EXPECT_TRUE(t.setPriority(c.index));
        EXPECT_EQ(GetThreadPriority(t.getHandle()), c.normalClass) << "index " << c.index;
        ASSERT_TRUE(FThread::setProcessPriority(true));
        // The high column is checked only if the class really took effect.
        if (GetPriorityClass(GetCurrentProcess()) == HIGH_PRIORITY_CLASS) {
            EXPECT_TRUE(t.setPriority(c.index));
            EXPECT_EQ(GetThreadPriority(t.getHandle()), c.highClass) << "index " << c.index;
        }
    }
    SetPriorityClass(GetCurrentProcess(), oldClass);
    EXPECT_FALSE(t.setPriority(6));
    EXPECT_FALSE(t.setPriority(-1));
    gate.set();
    EXPECT_TRUE(t.waitForEnd(testwait::kHangGuardMs));
}

TEST(FThread, PriorityBeforeStartIsStoredAndAppliedAtStart)
{
    FEvent gate, otherGate;
    ThreadTestWorker high;
    high.gate = &gate;
    EXPECT_TRUE(high.setPriority(4));
    ThreadTestWorker invalid;
    invalid.gate = &otherGate;
    EXPECT_TRUE(invalid.setPriority(7)); // no handle yet: only stored
    EXPECT_EQ(invalid.getPriority(), 7);

    ASSERT_TRUE(high.start(0, "High"));
    ASSERT_TRUE(invalid.start(0, "Invalid"));
    // Index 4 gives 2 in a normal class process and 1 in a high class one, as in the table of the
    // previous test.
    EXPECT_EQ(GetThreadPriority(high.getHandle()), GetPriorityClass(GetCurrentProcess()) == NORMAL_PRIORITY_CLASS ? 2 : 1);
    EXPECT_EQ(GetThreadPriority(invalid.getHandle()), THREAD_PRIORITY_NORMAL); // the system's default
    gate.set();
    otherGate.set();
    EXPECT_TRUE(high.waitForEnd(testwait::kHangGuardMs));
    EXPECT_TRUE(invalid.waitForEnd(testwait::kHangGuardMs));
}

TEST(FThread, ProcessorAffinity)
{
    ThreadTestWorker idle;
    EXPECT_FALSE(idle.setProcessor(0)); // no handle
    EXPECT_EQ(idle.getProcessor(), 0);

    FEvent gate;
    ThreadTestWorker t;
    t.gate = &gate;
    ASSERT_TRUE(t.start(0, "Affinity"));
    DWORD_PTR processMask = 0, systemMask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
    EXPECT_TRUE(t.setProcessor(-1));
    // SetThreadAffinityMask returns the mask it replaces, so one call both reads what setProcessor
    // did and restores the whole mask.
    EXPECT_EQ(SetThreadAffinityMask(t.getHandle(), processMask), processMask); // it was the whole mask
    EXPECT_FALSE(t.setProcessor(-2));
    // The refused value is stored all the same, so getProcessor tells what was last asked for, not
    // where the thread runs.
    EXPECT_EQ(t.getProcessor(), -2);
    // The first processor the process may use (a machine or a container may leave processor 0 out).
    int first = 0;
    // Stopping at 31 keeps the index within a 32-bit mask. With a process mask of binary 1100 the
    // loop ends at 2.
    while (first < 31 && !(processMask & (DWORD_PTR(1) << first)))
        ++first;
    EXPECT_TRUE(t.setProcessor(first));
    EXPECT_EQ(SetThreadAffinityMask(t.getHandle(), processMask), DWORD_PTR(1) << first);
    EXPECT_TRUE(t.setProcessor(first + 32)); // taken modulo 32: the same processor again
    // A processor outside the process's mask is refused.
    int outside = -1;
    // If the process may use all 32 processors, outside stays -1 and there is nothing to refuse.
    for (int cpu = 0; cpu < 32 && outside < 0; ++cpu)
        if (!(processMask & (DWORD_PTR(1) << cpu)))
            outside = cpu;
    if (outside >= 0) {
        EXPECT_FALSE(t.setProcessor(outside));
    }
    gate.set();
    EXPECT_TRUE(t.waitForEnd(testwait::kHangGuardMs));
}

TEST(FThread, NamingExceptionCarriesTheNameAndDoesNotStopTheThread)
{
    // The 1 puts the watcher at the front of the vectored handlers, which run before any frame
    // handler, so it sees the exception before the thread's own handler deals with it.
    PVOID watcher = AddVectoredExceptionHandler(1, &threadTestWatchNaming);
    struct Case
    {
        const char* name;
    };
    for (const Case& c : {Case{"Named Worker"}, Case{nullptr}}) {
        FEvent gate;
        ThreadTestWorker t;
        t.gate = &gate;
        gThreadNamingSeen = 0;
        // The buffer is preset to "x" so that the unnamed case passes only if an empty name was
        // really delivered, not because the buffer was empty already.
        gThreadNamingName[0] = 'x';
        gThreadNamingName[1] = 0;
        ASSERT_TRUE(t.start(0, c.name));
        gate.set();
        ASSERT_TRUE(t.waitForEnd(testwait::kHangGuardMs));
        EXPECT_EQ(t.runs, 1);
        EXPECT_EQ(gThreadNamingSeen, 1);
        EXPECT_STREQ(gThreadNamingName, c.name ? c.name : "");
        EXPECT_EQ(gThreadNamingId, t.getThreadId());
    }
    RemoveVectoredExceptionHandler(watcher);
}

TEST(FThread, FaultInRunIsReportedOnceAndEndsTheThread)
{
    FCrashLogTestFile crashLog;
    // The hook and the silenced flag are saved here and restored at the end. Silencing is turned
    // off first, since the box count of 1 depends on it.
    FCrashAnswerFunction previous = setCrashMessageHook(&threadTestAnswerOk);
    bool wasSilenced = FCrashLogDetail::isSilenced();
    FCrashLogDetail::setSilenced(false);
    gThreadTestBoxes = 0;

    ThreadTestWorker t;
    t.fault = true;
    ASSERT_TRUE(t.start(0, "Faulting"));
    ASSERT_TRUE(t.waitForEnd(testwait::kHangGuardMs)); // crash reports are slow under emulation on a busy machine
    EXPECT_EQ(t.runs, 1);
    EXPECT_EQ(gThreadTestBoxes, 1);
    DWORD code = threadTestExitCode(t);
    // The thread ends with the exception's code as its exit code, not with the result of run.
    EXPECT_TRUE(testfaults::isAccessFault(code)) << std::hex << code;

    // Silenced reports: the thread still ends once, without a box.
    FCrashLogDetail::setSilenced(true);
    ThreadTestWorker quiet;
    quiet.fault = true;
    ASSERT_TRUE(quiet.start(0, "Faulting quietly"));
    ASSERT_TRUE(quiet.waitForEnd(testwait::kHangGuardMs));
    EXPECT_EQ(quiet.runs, 1);
    // Still 1 from the first worker: the silenced fault added no box.
    EXPECT_EQ(gThreadTestBoxes, 1);

    FCrashLogDetail::setSilenced(wasSilenced);
    setCrashMessageHook(previous);
}

TEST(FThread, StartAnswersFalseWhenTheThreadCannotBeHad)
{
    struct Case
    {
        FThreadDetail::CreateFunction create;
    };
    // After either failure the object must look as if start had never been called: no handle,
    // nothing to wait for, and a priority that is merely stored.
    for (const Case& c : {Case{&threadTestCreateNothing}, Case{&threadTestCreateUnresumable}}) {
        FThreadDetail::CreateFunction previous = FThreadDetail::setCreateFunction(c.create);
        ThreadTestWorker t;
        EXPECT_FALSE(t.start(0, "Never"));
        FThreadDetail::setCreateFunction(previous);
        EXPECT_EQ(t.getHandle(), nullptr);
        EXPECT_FALSE(t.isStarted());
        EXPECT_TRUE(t.waitForEnd(0));
        EXPECT_TRUE(t.setPriority(3)); // without a handle only stored
        EXPECT_EQ(t.runs, 0);
    }
}

TEST(FThread, ProAudioFollowsTheSchedulingLibrary)
{
    // What this system offers, asked directly.
    typedef HANDLE(WINAPI * Join)(LPCSTR, LPDWORD);
    typedef BOOL(WINAPI * Priority)(HANDLE, int);
    typedef BOOL(WINAPI * Revert)(HANDLE);
    HMODULE avrt = LoadLibraryA("avrt.dll");
    Join join = avrt ? reinterpret_cast<Join>(GetProcAddress(avrt, "AvSetMmThreadCharacteristicsA")) : nullptr;
    Priority priority = avrt ? reinterpret_cast<Priority>(GetProcAddress(avrt, "AvSetMmThreadPriority")) : nullptr;
    Revert revert = avrt ? reinterpret_cast<Revert>(GetProcAddress(avrt, "AvRevertMmThreadCharacteristics")) : nullptr;
    bool expectJoin = false, expectRevert = false;
    if (join) {
        DWORD index = 0;
        HANDLE task = join("Pro Audio", &index);
        // Joining counts as a success only if the priority can be set as well, so the expectation
        // needs both calls. The probe then reverts its own task, leaving this thread unjoined
        // before FThread tries the same.
        expectJoin = task && priority && priority(task, 2);
        expectRevert = task && revert && revert(task);
    }

    {
        // The block limits the life of the thread object, because the library is held only while
        // such objects exist. The test's own LoadLibrary reference does not affect isMmcssLoaded.
        FThread t;
        EXPECT_EQ(FThreadDetail::isMmcssLoaded(), avrt != nullptr);
        EXPECT_EQ(t.setProAudio(true, true), expectJoin);
        EXPECT_EQ(t.getProAudioTask() != nullptr, join && expectJoin);
        EXPECT_EQ(t.setProAudio(false, false), expectRevert);
        EXPECT_EQ(t.getProAudioTask(), nullptr);
        EXPECT_FALSE(t.setProAudio(false, false)); // nothing held any more
    }
    EXPECT_FALSE(FThreadDetail::isMmcssLoaded()); // the last thread gave the library back
    if (avrt)
        FreeLibrary(avrt);
}

TEST(FThread, ProAudioWithoutTheLibrary)
{
    // A library name that cannot be loaded makes both joining and leaving answer false. Passing
    // null below returns to the normal name, and the block ends the two objects before that.
    FThreadDetail::resetMmcss("no-such-scheduler.dll");
    {
        FThread t;
        EXPECT_FALSE(FThreadDetail::isMmcssLoaded());
        EXPECT_FALSE(t.setProAudio(true, false));
        EXPECT_FALSE(t.setProAudio(false, false));
        FThread copy(t);
        EXPECT_FALSE(copy.setProAudio(true, true));
    }
    FThreadDetail::resetMmcss(nullptr);
    FThread again;
    EXPECT_EQ(FThreadDetail::isMmcssLoaded(), GetFileAttributesA("C:\\windows\\system32\\avrt.dll") != INVALID_FILE_ATTRIBUTES);
}

TEST(FThread, ProcessPriorityBoost)
{
    // Found in every Windows this program runs on; the answer does not depend on the call's success.
    EXPECT_TRUE(FThread::setProcessPriorityBoost(false));
    EXPECT_TRUE(FThread::setProcessPriorityBoost(true));
}
