/*
 * Raises real Windows exceptions inside guarded calls and checks what the guard reports and what
 * state it leaves behind. A guard answers true when the call ran to its end and false when its
 * filter chose to handle an exception, whose code it then stores. The filter may also resume the
 * call or pass the exception to an outer guard. Several tests compare the head of the thread's
 * exception handler chain before and after, since a guard that left its entry there would leave
 * the chain pointing into a dead stack frame.
 */
#include "core/threads/CmGuard.h"

#include "platform/crashlog/tests/FTestFaults.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// An address in the lowest page, which Windows never maps, so writing there faults. Being
// volatile, it is read at run time and the compiler cannot reason about the bad write.
volatile uintptr_t gGuardBadAddress = 16;

__attribute__((noinline)) void guardWriteToBadAddress(void*)
{
    *reinterpret_cast<volatile int*>(gGuardBadAddress) = 1;
}

// On 32-bit Windows fs:0 holds the head of the current thread's chain of exception handlers.
void* guardChainHead()
{
    void* head;
    asm volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}

// Counts calls of the filter below. It is a plain int, so that filter is for tests on a single
// thread only.
int gGuardFilterCalls = 0;
int32 guardCountingSearchFilter(_EXCEPTION_POINTERS*)
{
    ++gGuardFilterCalls;
    return kCmExceptionContinueSearch;
}

} // namespace

TEST(CmGuard, NormalReturnAnswersTrue)
{
    int value = 0;
    // Starts with a value other than 0, so the check below shows that a normal return writes the
    // code too.
    uint32 code = 123;
    EXPECT_TRUE(cmGuarded([&] { value = 42; }, cmFilterExecuteHandler, &code));
    EXPECT_EQ(value, 42);
    EXPECT_EQ(code, 0u);
}

TEST(CmGuard, AccessViolationIsHandledAndChainRestored)
{
    void* headBefore = guardChainHead();
    // Volatile makes the check below read the variable from the stack again, so damage done by the
    // unwinding would be seen.
    volatile int survivor = 7;
    uint32 code = 0;
    EXPECT_FALSE(cmGuardedCall(&guardWriteToBadAddress, nullptr, cmFilterExecuteHandler, &code));
    EXPECT_TRUE(testfaults::isAccessFault(code)) << std::hex << code;
    EXPECT_EQ(guardChainHead(), headBefore);
    EXPECT_EQ(survivor, 7);

    // The filter sees the exception; a null filter handles everything.
    EXPECT_FALSE(cmGuardedCall(&guardWriteToBadAddress, nullptr, nullptr, &code));
    EXPECT_TRUE(testfaults::isAccessFault(code));
}

TEST(CmGuard, RepeatedFaultsLeaveStackAndChainIntact)
{
    void* headBefore = guardChainHead();
    int handled = 0;
    for (int i = 0; i < 200; ++i)
        if (!cmGuardedCall(&guardWriteToBadAddress, nullptr, cmFilterExecuteHandler))
            ++handled;
    EXPECT_EQ(handled, 200);
    EXPECT_EQ(guardChainHead(), headBefore);
}

TEST(CmGuard, RaisedExceptionCodeReachesCaller)
{
    uint32 code = 0;
    EXPECT_FALSE(cmGuarded([] { RaiseException(0xE0001234u, 0, 0, nullptr); }, cmFilterExecuteHandler, &code));
    EXPECT_EQ(code, 0xE0001234u);
}

TEST(CmGuard, ContinueExecutionResumesAfterTheRaise)
{
    int after = 0;
    uint32 code = 99;
    EXPECT_TRUE(cmGuarded(
        [&] {
            // The flags of 0 make this exception continuable; without that the filter could not
            // resume here.
            RaiseException(0xE0005678u, 0, 0, nullptr);
            after = 1;
        },
        cmFilterContinueExecution, &code));
    EXPECT_EQ(after, 1);
    EXPECT_EQ(code, 0u);
}

TEST(CmGuard, NestedGuards)
{
    struct Case
    {
        CmExceptionFilter inner;
        bool innerResult;
        bool outerResult;
        int innerFilterCalls;
    };
    const Case cases[] = {
        {cmFilterExecuteHandler, false, true, 0},        // the inner guard takes it
        {guardCountingSearchFilter, true, false, 1},     // the inner guard passes it up
    };
    // In the second row the inner filter declines, so the outer guard unwinds past the inner one:
    // the assignment to innerResult and the line after it never run. That is why reachedAfterInner
    // has to equal the outer result, and why innerResult is compared only in the first row.
    for (const Case& c : cases) {
        gGuardFilterCalls = 0;
        void* headBefore = guardChainHead();
        bool innerResult = true;
        bool reachedAfterInner = false;
        uint32 outerCode = 0;
        bool outerResult = cmGuarded(
            [&] {
                innerResult = cmGuardedCall(&guardWriteToBadAddress, nullptr, c.inner);
                reachedAfterInner = true;
            },
            cmFilterExecuteHandler, &outerCode);
        EXPECT_EQ(outerResult, c.outerResult);
        EXPECT_EQ(reachedAfterInner, c.outerResult);
        if (c.outerResult)
            EXPECT_EQ(innerResult, c.innerResult);
        else
            EXPECT_TRUE(testfaults::isAccessFault(outerCode));
        EXPECT_EQ(gGuardFilterCalls, c.innerFilterCalls);
        EXPECT_EQ(guardChainHead(), headBefore);
    }
}

TEST(CmGuard, GuardWorksAfterTheOuterOneTookAFault)
{
    // The inner frame was dropped by the unwind: a fresh guard still works.
    EXPECT_FALSE(cmGuarded([] { cmGuardedCall(&guardWriteToBadAddress, nullptr, guardCountingSearchFilter); },
                           cmFilterExecuteHandler));
    uint32 code = 0;
    EXPECT_FALSE(cmGuardedCall(&guardWriteToBadAddress, nullptr, cmFilterExecuteHandler, &code));
    EXPECT_TRUE(testfaults::isAccessFault(code));
}

TEST(CmGuard, CppExceptionPassesThrough)
{
    void* headBefore = guardChainHead();
    bool caught = false;
    try {
        // The filter would handle anything it is asked about, so this shows that the guard leaves
        // C++ exceptions to the surrounding catch.
        cmGuarded([] { throw std::runtime_error("through"); }, cmFilterExecuteHandler);
    } catch (const std::runtime_error& e) {
        caught = std::string(e.what()) == "through";
    }
    EXPECT_TRUE(caught);
    EXPECT_EQ(guardChainHead(), headBefore);
}

TEST(CmGuard, FaultsOnSeveralThreadsAtOnce)
{
    const int threads = 6;
    // Each thread writes only its own element and the vector is never resized, so no lock is
    // needed. The results are read after all threads are joined.
    std::vector<int> handled(threads, 0);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&handled, t] {
            for (int i = 0; i < 30; ++i) {
                uint32 code = 0;
                if (!cmGuardedCall(&guardWriteToBadAddress, nullptr, cmFilterExecuteHandler, &code) && testfaults::isAccessFault(code))
                    ++handled[t];
            }
        });
    for (std::thread& th : pool)
        th.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(handled[t], 30) << "thread " << t;
}
