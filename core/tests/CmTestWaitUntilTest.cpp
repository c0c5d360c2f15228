// The tests' waits: a thing that comes ends the wait with true and no failure; one that never comes ends it
// at the hang guard with false and a failure of the running test that names what was awaited, told on the
// test's thread also when the wait ran on another thread.
#include "core/tests/CmTestWaitUntil.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace cmtestwaituntil {

// A wait's result and the failures it left in the running test (on any thread).
struct Outcome
{
    bool result = false;
    std::vector<std::string> failures;
};

Outcome observe(const std::function<bool()>& wait)
{
    Outcome outcome;
    ::testing::TestPartResultArray reported;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &reported);
        outcome.result = wait();
    }
    for (int i = 0; i < reported.size(); ++i)
        outcome.failures.push_back(reported.GetTestPartResult(i).message());
    return outcome;
}

TEST(CmTestWaitUntil, AWaitEndsTrueWhenTheThingComesAndFailsNamingItWhenOnlyTheGuardEndedIt)
{
    // A guard short enough for a thing that never comes; one that comes does so long before it.
    testwait::GuardScope guard(60);
    HANDLE set = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    HANDLE neverSet = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    struct Case
    {
        const char* what;
        std::function<bool()> wait;
        bool comes;
    };
    int checks = 0;
    const Case cases[] = {
        {"a condition that holds at once", [] { return testwait::until("the ready one", [] { return true; }); }, true},
        {"a condition that holds after some checks, with the pause between them",
         [&] {
             int pauses = 0;
             checks = 0;
             return testwait::until("the third check", [&] { return ++checks == 3; }, [&] { ++pauses; }) &&
                    pauses == 2;
         },
         true},
        {"a condition that never holds", [] { return testwait::until("the never one", [] { return false; }); }, false},
        {"a condition that never holds, with a pause", [] {
             return testwait::until("the never one", [] { return false; }, [] { Sleep(1); });
         },
         false},
        {"a signalled object", [&] { return testwait::signalled(set, "the set event"); }, true},
        {"an object never signalled", [&] { return testwait::signalled(neverSet, "the never one"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = observe(c.wait);
        EXPECT_EQ(c.comes, outcome.result);
        if (c.comes) {
            EXPECT_TRUE(outcome.failures.empty()) << outcome.failures.front();
        } else {
            ASSERT_EQ(1u, outcome.failures.size()) << "one failure for the wait that gave up";
            EXPECT_NE(std::string::npos, outcome.failures[0].find("gave up after 0.0 s (the hang guard) waiting for the never one"))
                << outcome.failures[0];
        }
    }
    CloseHandle(set);
    CloseHandle(neverSet);
}

TEST(CmTestWaitUntil, AWaitOnAnotherThreadThatGaveUpFailsTheTestOnItsOwnThread)
{
    testwait::GuardScope guard(60);
    struct Case
    {
        const char* what;
        std::function<bool(testwait::OffThread&)> wait;
        bool comes;
    };
    HANDLE neverSet = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const Case cases[] = {
        {"a condition that comes", [](testwait::OffThread& off) { return testwait::until("the ready one", [] { return true; }, &off); }, true},
        {"a condition that never comes",
         [](testwait::OffThread& off) { return testwait::until("the person's cue", [] { return false; }, &off); }, false},
        {"an object never signalled",
         [&](testwait::OffThread& off) { return testwait::signalled(neverSet, "the person's cue", &off); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testwait::OffThread off;
        bool result = !c.comes;
        const Outcome onThread = observe([&] {
            std::thread person([&] { result = c.wait(off); });
            person.join();
            return result;
        });
        EXPECT_EQ(c.comes, result);
        EXPECT_TRUE(onThread.failures.empty()) << "nothing is told on the waiting thread";
        EXPECT_EQ(!c.comes, off.gaveUp());
        const Outcome told = observe([&] {
            off.tell();
            return true;
        });
        ASSERT_EQ(c.comes ? 0u : 1u, told.failures.size());
        if (!c.comes) {
            EXPECT_NE(std::string::npos, told.failures[0].find("waiting for the person's cue")) << told.failures[0];
        }
        EXPECT_FALSE(off.gaveUp()) << "each give-up is told once";
    }
    CloseHandle(neverSet);
}

} // namespace cmtestwaituntil
