// Two runs of the engine tests side by side take turns, one test at a time. Some things they use cannot be
// made per process: the instrument lies beside the test program under the program's own name (as the
// plug-in list looks for it), and the ReWire protocol names its shared blocks, events and mutexes itself.
// Each test holds one named mutex while it runs (the ReWire names are the same for every copy, wherever
// it lies); a run that dies mid-test leaves the mutex abandoned, which the next waiter takes over. A child
// run that a test starts runs within that test's turn and takes none.
#include "engine/tests/support/EngineTestChild.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

const char* const kTurnName = "OrbEngineTestsTurn";

class TestTurns : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (enginetest::isChildRun())
            return;
        if (!mutex)
            mutex = CreateMutexA(nullptr, FALSE, kTurnName);
        if (mutex) {
            DWORD result = WaitForSingleObject(mutex, INFINITE);
            held = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
        }
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (held)
            ReleaseMutex(mutex);
        held = false;
    }

private:
    HANDLE mutex = nullptr;
    bool held = false;
};

// Registered before the run starts; the listener list owns it.
const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestTurns);
    return true;
}();

} // namespace
