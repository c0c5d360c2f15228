// Support for the start-up hook tests: hook functions that record their calls, and a fixture that
// starts every test with empty hook lists.
#pragma once

#include "platform/startup/FInitializer.h"
#include "platform/startup/FPostInitializer.h"
#include "platform/startup/FPreInitializer.h"
#include "platform/startup/FTerminator.h"

#include <gtest/gtest.h>

#include <vector>

namespace fstartup_test {

// Hook N records N and answers answers[N] (true unless a test changed it).
std::vector<int>& calls();
bool* answers();
template <int N> bool hook()
{
    calls().push_back(N);
    return answers()[N];
}

class StartupHookTest : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        disposePreInitializers();
        disposeInitializers();
        disposePostInitializers();
        disposeTerminators();
        clearInitializersRun();
        calls().clear();
        for (int i = 0; i < 16; i++)
            answers()[i] = true;
    }
};

} // namespace fstartup_test
