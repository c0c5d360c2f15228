// The main of the test programs. The program's crash filter is installed, so that a fault writes the
// crash report with its stack into the log beside the test program (extension "LOG"), and the output names
// the test that was running and the log. A fault that ends the program ends the run; one inside a guard
// that goes on (the message loop, a thread) is reported the same way, its box answered with OK in place of
// the user, and the run goes on. The process-wide singletons outlive each test's application object. A run
// that ran no test fails.
#include "platform/crashlog/FCrashLog.h"
#include "platform/startup/FFrameworkStartup.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

namespace {

void tellFault()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "[  FAULT   ] %s%s%s: crash report in %s\n", test ? test->test_suite_name() : "",
                 test ? "." : "", test ? test->name() : "outside the tests", getCrashLogPath());
    std::fflush(stderr);
}

int32 answerCrashBox(const char*)
{
    tellFault();
    return IDOK;
}

// Called by the crash filter once the report is written: the program ends.
LONG WINAPI endAfterReport(EXCEPTION_POINTERS*)
{
    tellFault();
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The tests build and destroy many application objects in one process.
    setSingletonTeardown(false);
    LPTOP_LEVEL_EXCEPTION_FILTER original = SetUnhandledExceptionFilter(&endAfterReport);
    installCrashHandler();
    setCrashMessageHook(&answerCrashBox);
    int result = RUN_ALL_TESTS();
    // A run that ran no test fails: a filter that matches nothing (a suite renamed, a test moved to another
    // program) never passes as a run of its tests.
    if (result == 0 && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0 && !GTEST_FLAG_GET(list_tests)) {
        std::printf("[  FAILED  ] no test ran: the filter \"%s\" matches none of this program's tests\n",
                    GTEST_FLAG_GET(filter).c_str());
        std::fflush(stdout);
        result = 1;
    }
    // The exit runs as without the tests' filter.
    setCrashMessageHook(nullptr);
    removeCrashHandler();
    SetUnhandledExceptionFilter(original);
    return result;
}
