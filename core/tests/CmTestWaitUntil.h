// The tests' waits for another thread, process or the display server: each waits as long as the thing takes
// and gives up only at the hang guard; a wait that gave up fails the running test with what it waited for
// and answers false, so that its caller stops instead of going on as if the thing had come.
#pragma once

#include "core/tests/CmTestWait.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace testwait {

namespace detail {

inline std::atomic<unsigned long>& guardSlot()
{
    static std::atomic<unsigned long> guard{kHangGuardMs};
    return guard;
}

} // namespace detail

// The hang guard of the waits below: kHangGuardMs, shorter only inside a GuardScope.
inline unsigned long guardMs() { return detail::guardSlot().load(); }

// A shorter guard for the scope: the waits' own tests see a wait give up without a hang guard's minutes.
class GuardScope
{
public:
    explicit GuardScope(unsigned long ms) : previous(detail::guardSlot().exchange(ms)) {}
    ~GuardScope() { detail::guardSlot().store(previous); }
    GuardScope(const GuardScope&) = delete;
    GuardScope& operator=(const GuardScope&) = delete;

private:
    unsigned long previous;
};

// What a wait that gave up tells.
inline std::string gaveUpText(const std::string& what, unsigned long waitedMs)
{
    return "gave up after " + std::to_string(waitedMs / 1000) + "." + std::to_string(waitedMs % 1000 / 100) +
           " s (the hang guard) waiting for " + what;
}

// Give-ups of waits on a thread other than the test's (a person's, a worker's), where a test cannot fail:
// recorded there, told as failures of the running test on the test's thread by `tell` (at the latest when
// the record ends). The test joins the thread first.
class OffThread
{
public:
    OffThread() = default;
    ~OffThread() { tell(); }
    OffThread(const OffThread&) = delete;
    OffThread& operator=(const OffThread&) = delete;

    void record(const std::string& text)
    {
        std::lock_guard<std::mutex> hold(lock);
        texts.push_back(text);
    }
    bool gaveUp() const
    {
        std::lock_guard<std::mutex> hold(lock);
        return !texts.empty();
    }
    // On the test's thread: each give-up recorded so far fails the running test.
    void tell()
    {
        std::vector<std::string> told;
        {
            std::lock_guard<std::mutex> hold(lock);
            told.swap(texts);
        }
        for (const std::string& text : told)
            ADD_FAILURE() << text;
    }

private:
    mutable std::mutex lock;
    std::vector<std::string> texts;
};

// Tells that the wait for `what` gave up: a failure of the running test, or a record of `offThread`.
inline void tellGaveUp(const std::string& what, unsigned long waitedMs, OffThread* offThread)
{
    const std::string text = gaveUpText(what, waitedMs);
    if (offThread)
        offThread->record(text);
    else
        ADD_FAILURE() << text;
}

// Until `done` holds, with `between` between its checks (dispatching messages, waiting for input); false,
// told, when the hang guard ended the wait.
[[nodiscard]] inline bool until(const std::string& what, const std::function<bool()>& done,
                                const std::function<void()>& between, OffThread* offThread = nullptr)
{
    const unsigned long guard = guardMs();
    for (const DWORD start = GetTickCount(); !done(); between())
        if (GetTickCount() - start > guard) {
            tellGaveUp(what, guard, offThread);
            return false;
        }
    return true;
}

// Until `done` holds, checked every few milliseconds; false, told, when the hang guard ended the wait.
[[nodiscard]] inline bool until(const std::string& what, const std::function<bool()>& done,
                                OffThread* offThread = nullptr)
{
    return until(what, done, [] { Sleep(5); }, offThread);
}

// Until the object (an event, a thread, a process, a mutex) is signalled; false, told, when the hang guard
// ended the wait.
[[nodiscard]] inline bool signalled(HANDLE object, const std::string& what, OffThread* offThread = nullptr)
{
    const unsigned long guard = guardMs();
    const DWORD result = WaitForSingleObject(object, guard);
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)
        return true;
    if (result == WAIT_TIMEOUT)
        tellGaveUp(what, guard, offThread);
    else if (offThread)
        offThread->record("could not wait for " + what + " (error " + std::to_string(GetLastError()) + ")");
    else
        ADD_FAILURE() << "could not wait for " << what << " (error " << GetLastError() << ")";
    return false;
}

} // namespace testwait
