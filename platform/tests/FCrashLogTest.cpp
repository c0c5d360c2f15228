/*
 * Provokes real faults and checks the crash log that results: the text of the report, the message
 * box, the exception filter and behaviour across threads. Most tests run a faulting function under
 * a guard whose filter is showCrashMessage, which appends a report to the log file and asks a hook
 * in place of the box. The fixture remembers the log's contents at the start, and each test
 * examines only what was added since. The last fixture tests let the fault go unhandled in a child
 * process and read the report it left. A short test of FException closes the file.
 */
#include "platform/crashlog/FCrashLog.h"
#include "core/tests/CmTestWaitUntil.h"
#include "core/tests/CmTestFiles.h"

#include "core/threads/CmGuard.h"
#include "platform/crashlog/FException.h"
#include "platform/crashlog/tests/FCrashLogTestFile.h"
#include "platform/crashlog/tests/FTestFaults.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// An address in the lowest page, which Windows never maps, so using it faults. Being volatile, its
// value is unknown to the compiler, which therefore cannot drop or rearrange the faulting access.
volatile uintptr_t gCrashTestBadAddress = 16;

__attribute__((noinline)) void crashTestWriteToBadAddress(void*)
{
    *reinterpret_cast<volatile int*>(gCrashTestBadAddress) = 1;
}

// Here the instruction pointer itself becomes the bad address, so a report finds no code bytes to
// read at the place of the fault.
__attribute__((noinline)) void crashTestJumpToBadAddress(void*)
{
    reinterpret_cast<void (*)()>(gCrashTestBadAddress)();
}

std::string crashTestReadFile(const char* path) { return testfiles::readAllOr(path, ""); }

// The search goes on one character after each hit, so overlapping occurrences would count
// separately.
size_t crashTestCount(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The hook is a plain function pointer without a context, so the number of boxes, the answer to
// give and the last text pass through globals that SetUp resets.
int gCrashTestBoxes = 0;
int32 gCrashTestAnswer = IDOK;
std::string gCrashTestBoxText;

int32 crashTestAnswer(const char* text)
{
    ++gCrashTestBoxes;
    gCrashTestBoxText = text;
    return gCrashTestAnswer;
}

const char* crashTestVersion() { return "1.2.3"; }
const char* crashTestBuild() { return "456"; }
const char* crashTestTranslate(const char* text)
{
    // Compares the 17 characters of the opening words. The replacement carries extra format
    // specifiers, which must come out as plain text; any other text becomes the one word below.
    if (std::strncmp(text, "A serious problem", 17) == 0)
        return "Ernstes Problem %d %n %s in %s %s.";
    return "Abbrechen";
}

// Each test starts with the box answered OK, reports on, symbols as the system has them, the crash
// filter of the test program removed and the reports going to a log of the test's own.
class FCrashLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Noted before the removal, so that TearDown can bring back the handler the program
        // started with.
        handlerWasInstalled = isCrashHandlerInstalled();
        removeCrashHandler();
        previousHook = setCrashMessageHook(&crashTestAnswer);
        // Symbol handling is slow under emulation: only the tests of the symbol stack ask for it.
        FCrashLogDetail::setSymbolLibrary("no-such-imagehlp.dll");
        FCrashLogDetail::setSilenced(false);
        gCrashTestBoxes = 0;
        gCrashTestAnswer = IDOK;
        gCrashTestBoxText.clear();
        logPath = getCrashLogPath();
        // The baseline for appended(): whatever the log already holds does not count as output of
        // the test.
        before = crashTestReadFile(logPath.c_str());
    }
    void TearDown() override
    {
        FCrashLogDetail::setSilenced(false);
        FCrashLogDetail::setSymbolLibrary(nullptr);
        setCrashReportSource(nullptr, nullptr, nullptr);
        setCrashMessageHook(previousHook);
        if (handlerWasInstalled)
            installCrashHandler();
    }
    // What the run added to the log; earlier reports must be untouched.
    std::string appended()
    {
        // The baseline is not moved forward, so a later call returns the earlier reports of the
        // same test again, followed by the new ones.
        std::string now = crashTestReadFile(logPath.c_str());
        EXPECT_EQ(now.compare(0, before.size(), before), 0) << "earlier contents were changed";
        return now.size() > before.size() ? now.substr(before.size()) : std::string();
    }
    // Returns false when the function faulted and the guard caught it; code, if given, then
    // receives the exception code.
    bool faultUnderShowCrashMessage(CmGuardedFunction fn, uint32* code = nullptr)
    {
        return cmGuardedCall(fn, nullptr, &showCrashMessage, code);
    }

    // As a member it is constructed before SetUp asks for the log path and destroyed only after
    // TearDown.
    FCrashLogTestFile crashLog;
    bool handlerWasInstalled = false;
    FCrashAnswerFunction previousHook = nullptr;
    std::string logPath;
    std::string before;
};

} // namespace

TEST(FCrashLogPath, LogPathBesideTheProgram)
{
    struct Case
    {
        const char* module;
        const char* log;
    };
    // Only the last extension of the file name is replaced, so a.b.exe keeps its inner dot, and
    // dots in a directory name are not taken for an extension.
    const Case cases[] = {
        {"C:\\Program\\Orbelune.exe", "C:\\Program\\Orbelune.LOG"},
        {"C:\\Program\\a.b.exe", "C:\\Program\\a.b.LOG"},
        {"C:\\Program\\prog.e", "C:\\Program\\prog.LOG"},
        {"C:\\Dir.with.dots\\program", "C:\\Dir.with.dots\\program.LOG"}, // no extension: one is added
        {"C:\\Program\\tool.log", "C:\\Program\\tool.log.LOG"},           // never the program itself
    };
    for (const Case& c : cases) {
        char out[300];
        FCrashLogDetail::makeLogPath(c.module, out, sizeof(out));
        EXPECT_STREQ(out, c.log) << c.module;
    }
    std::string path = getCrashLogPath();
    // The directory depends on where the tests run, so only the last 18 characters, the length of
    // the file name, are compared.
    EXPECT_EQ(path.substr(path.size() - 18), "platform_tests.LOG");
}

TEST_F(FCrashLog, AccessViolationIsAppendedToTheLog)
{
    uint32 code = 0;
    // Undoes the missing library name from SetUp, because this test expects the call stack made
    // with symbols.
    FCrashLogDetail::setSymbolLibrary(nullptr);
    setCrashReportSource(&crashTestVersion, &crashTestBuild, nullptr);
    EXPECT_FALSE(faultUnderShowCrashMessage(&crashTestWriteToBadAddress, &code));
    EXPECT_TRUE(testfaults::isAccessFault(code)) << std::hex << code;

    std::string report = appended();
    // A reverse search limited to position 0 succeeds only if the report starts with this text.
    EXPECT_EQ(report.rfind("\r\n===================================================================\r\n", 0), 0u);
    EXPECT_NE(report.find("platform_tests.exe Version 1.2.3 Build 456 - "), std::string::npos);
    EXPECT_NE(report.find("Timestamp is "), std::string::npos);
    EXPECT_TRUE(testfaults::reportsAccessFault(report)) << report;
    // The fault lies in this program's code section.
    EXPECT_NE(testfaults::faultAddressLine(report).find(" 01:"), std::string::npos) << report;
    EXPECT_NE(report.find("platform_tests.exe\r\n\r\nRegisters:\r\nEAX="), std::string::npos) << report;
    EXPECT_NE(report.find("EDI=  "), std::string::npos);
    EXPECT_NE(report.find("EBP="), std::string::npos);
    EXPECT_NE(report.find("DS= "), std::string::npos);
    EXPECT_NE(report.find("Float Save:\r\nControl Word=  "), std::string::npos);
    EXPECT_NE(report.find("Bytes at CS:EIP:\r\n"), std::string::npos);
    // The heading ends right after Frame. Without the symbol library it goes on with the logical
    // address and the module, so this line tells the two kinds of stack apart.
    EXPECT_NE(report.find("\r\nCall stack:\r\nAddress   Frame\r\n"), std::string::npos);
    EXPECT_EQ(gCrashTestBoxes, 1);

    // A second report follows the first.
    EXPECT_FALSE(faultUnderShowCrashMessage(&crashTestWriteToBadAddress));
    // The count is 2 because appended() still contains the first report.
    EXPECT_EQ(crashTestCount(appended(), "Exception code: "), 2u);
}

TEST_F(FCrashLog, BoxNamesProgramAndLogAndCancelSilencesTheRun)
{
    gCrashTestAnswer = IDCANCEL;
    EXPECT_FALSE(faultUnderShowCrashMessage(&crashTestWriteToBadAddress));
    EXPECT_EQ(gCrashTestBoxes, 1);
    EXPECT_EQ(gCrashTestBoxText.rfind("A serious problem has occurred: Please try to save your project under another "
                                      "name and then restart platform_tests.exe.",
                                      0),
              0u);
    EXPECT_NE(gCrashTestBoxText.find("the created file " + logPath + ".\n\nClick 'OK' to be informed about further "
                                                                     "occurences of serious problems, or 'Cancel'"),
              std::string::npos);
    // Cancel acts after the report in progress: the first fault is still logged once, and only
    // later ones stay silent.
    EXPECT_TRUE(FCrashLogDetail::isSilenced());
    size_t reports = crashTestCount(appended(), "Exception code: ");
    EXPECT_EQ(reports, 1u);

    // From now on: no report, no box; the guard still handles the fault.
    uint32 code = 0;
    // Silencing affects the report and the box only. The filter still lets the guard catch the
    // fault and deliver its code.
    EXPECT_FALSE(faultUnderShowCrashMessage(&crashTestWriteToBadAddress, &code));
    EXPECT_NE(code, 0u);
    EXPECT_EQ(gCrashTestBoxes, 1);
    EXPECT_EQ(crashTestCount(appended(), "Exception code: "), reports);
}

TEST_F(FCrashLog, BreakpointAndSingleStepAreNotReported)
{
    for (DWORD code : {DWORD(EXCEPTION_BREAKPOINT), DWORD(EXCEPTION_SINGLE_STEP)}) {
        uint32 caught = 0;
        // The guard must still catch both codes, so the absence of a report is not due to the
        // exception going elsewhere.
        EXPECT_FALSE(cmGuarded([code] { RaiseException(code, 0, 0, nullptr); }, &showCrashMessage, &caught));
        EXPECT_EQ(caught, code);
    }
    EXPECT_EQ(gCrashTestBoxes, 0);
    EXPECT_EQ(appended(), "");
}

TEST_F(FCrashLog, ExceptionNames)
{
    struct Case
    {
        DWORD code;
        const char* line;
    };
    const Case cases[] = {
        {0xC0000094, "Exception code: C0000094 INT_DIVIDE_BY_ZERO\r\n"},
        {0xC00000FD, "Exception code: C00000FD STACK_OVERFLOW\r\n"},
        {0x80000002, "Exception code: 80000002 DATATYPE_MISALIGNMENT\r\n"},
        {0xC0000090, "Exception code: C0000090 FLT_INVALID_OPERATION\r\n"},
        {0xE0001234, "Exception code: E0001234 "}, // not in the table: the system's text, if any
    };
    for (const Case& c : cases) {
        // A local copy for the lambda to capture by value.
        DWORD code = c.code;
        EXPECT_FALSE(cmGuarded([code] { RaiseException(code, 0, 0, nullptr); }, &showCrashMessage));
        // The text searched also holds the reports of the earlier cases, which do no harm because
        // each case has its own code.
        EXPECT_NE(appended().find(c.line), std::string::npos) << c.line;
    }
}

TEST_F(FCrashLog, UnreadableFaultAddressDoesNotFaultTheReport)
{
    EXPECT_FALSE(faultUnderShowCrashMessage(&crashTestJumpToBadAddress));
    std::string report = appended();
    // Address 16 prints as 00000010. It belongs to no module, so section and offset are zero and
    // the module name is empty.
    EXPECT_NE(report.find("Fault address:  00000010 00:00000000 \r\n"), std::string::npos) << report;
    // Each of the 16 bytes that cannot be read is shown as two question marks instead of causing a
    // second fault inside the report.
    EXPECT_NE(report.find("Bytes at CS:EIP:\r\n?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ??\r\n"), std::string::npos);
}

TEST_F(FCrashLog, WithoutSymbolLibraryTheFrameChainIsWalked)
{
    FCrashLogDetail::setSymbolLibrary("no-such-imagehlp.dll");
    EXPECT_FALSE(faultUnderShowCrashMessage(&crashTestWriteToBadAddress));
    std::string report = appended();
    // The wider heading belongs to the stack found by following the frame chain.
    EXPECT_NE(report.find("\r\nCall stack:\r\nAddress   Frame     Logical addr  Module\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Timestamp is "), std::string::npos); // from the loaded program's header
    EXPECT_EQ(crashTestCount(report, "Exception code: "), 1u);
}

TEST_F(FCrashLog, TranslationCannotSteerTheFormatting)
{
    setCrashReportSource(nullptr, nullptr, &crashTestTranslate);
    EXPECT_FALSE(faultUnderShowCrashMessage(&crashTestWriteToBadAddress));
    // The %d and %n stay as they are. The first %s takes the program and the second the log path,
    // while the third has nothing left to insert, which leaves the blank before the full stop.
    EXPECT_EQ(gCrashTestBoxText, "Ernstes Problem %d %n platform_tests.exe in " + logPath + " .\n\nAbbrechen");
    // Without functions for version and build both places stay empty, hence the double blanks.
    EXPECT_NE(appended().find("platform_tests.exe Version  Build  - "), std::string::npos);
}

TEST_F(FCrashLog, ThreadsFaultingAtOnceWriteWholeReports)
{
    const int threads = 4;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([] { cmGuardedCall(&crashTestWriteToBadAddress, nullptr, &showCrashMessage); });
    for (std::thread& t : pool)
        t.join();
    // Read only after all threads were joined, so no report can still be in the making.
    std::string report = appended();
    EXPECT_EQ(gCrashTestBoxes, threads);
    // Every report is whole: one header, then its own exception, registers and stack.
    const std::string separator = "\r\n===================================================================\r\n";
    // An assertion that stops the test, because the loop below relies on finding this many
    // separators.
    ASSERT_EQ(crashTestCount(report, separator), size_t(threads));
    size_t at = 0;
    for (int t = 0; t < threads; ++t) {
        // Searching from one past the current separator finds the next one. For the last report
        // there is none, and the piece runs to the end of the text.
        size_t next = report.find(separator, at + 1);
        std::string one = report.substr(at, next == std::string::npos ? std::string::npos : next - at);
        EXPECT_EQ(crashTestCount(one, "Exception code: "), 1u);
        EXPECT_EQ(crashTestCount(one, "Registers:"), 1u);
        EXPECT_EQ(crashTestCount(one, "Call stack:"), 1u);
        at = next;
    }
}

namespace {

// The call goes through a volatile pointer so that the compiler cannot recognise the recursion and
// turn it into a loop. It is null until a test sets it, which must happen before the first call.
int (*volatile gCrashTestRecurse)(int);

// Each level takes at least the 256 bytes of its array, so a stack of 128 KB is exhausted within
// 512 levels. The addition after the call keeps the frame in use and rules out a tail call.
__attribute__((noinline)) int crashTestRecurse(int depth)
{
    volatile char frame[256];
    frame[0] = char(depth);
    return gCrashTestRecurse(depth + 1) + frame[0];
}

// Entry of a thread without any guard: the overflow stays unhandled and reaches the installed
// crash filter.
DWORD WINAPI crashTestRecurseThread(void*) { return DWORD(gCrashTestRecurse(0)); }

// Runs the function on a thread of its own with a small stack, under a guard with the crash box's
// filter; false, told, when the thread did not end within the hang guard.
bool crashTestOnSmallStack(CmGuardedFunction fn)
{
    // Carries the function to the thread. It lies on the caller's stack, so the caller has to wait
    // for the thread before it returns.
    struct Run
    {
        CmGuardedFunction fn;
        static DWORD WINAPI main(void* p)
        {
            cmGuardedCall(static_cast<Run*>(p)->fn, nullptr, &showCrashMessage);
            return 0;
        }
    } run{fn};
    // The flag makes the 128 KB the reserved size of the stack. Without it the number would set
    // only the memory committed at the start, and the overflow would need the larger reservation
    // from the program header.
    HANDLE thread = CreateThread(nullptr, 128 * 1024, &Run::main, &run, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread)
        return false;
    const bool ended = testwait::signalled(thread, "the faulting thread to end after its report");
    CloseHandle(thread);
    return ended;
}

} // namespace

// The report is written from a fresh stack: a stack overflow, whose own stack has no room left for the
// writer, is reported as any other fault, on any thread: its code, where this program's code faulted and
// the call stack.
TEST_F(FCrashLog, EveryFaultOnAThreadIsReportedStackOverflowToo)
{
    // Set before the loop, since the overflow case calls through this pointer.
    gCrashTestRecurse = &crashTestRecurse;
    struct Case
    {
        // Each case brings its own check of the exception line, as the two faults are named
        // differently in the report.
        const char* what;
        CmGuardedFunction fn;
        bool (*named)(const std::string& report);
    } cases[] = {{"stack overflow", [](void*) { gCrashTestRecurse(0); },
                  [](const std::string& report) {
                      return report.find("Exception code: C00000FD STACK_OVERFLOW\r\n") != std::string::npos;
                  }},
                 {"bad write", &crashTestWriteToBadAddress, &testfaults::reportsAccessFault}};
    for (const Case& c : cases) {
        int boxes = gCrashTestBoxes;
        // Hides the fixture member of the same name. Cutting this length off the later text leaves
        // the report of the current case alone.
        std::string before = appended();
        ASSERT_TRUE(crashTestOnSmallStack(c.fn)) << c.what;
        std::string report = appended().substr(before.size());
        EXPECT_TRUE(c.named(report)) << c.what << "\n" << report;
        std::string address = testfaults::faultAddressLine(report);
        EXPECT_NE(address.find(" 01:"), std::string::npos) << c.what << "\n" << report;
        EXPECT_NE(address.find("platform_tests.exe"), std::string::npos) << c.what << "\n" << report;
        EXPECT_NE(report.find("Call stack:"), std::string::npos) << c.what << "\n" << report;
        // Compared with the number before the case, since the boxes add up over the loop.
        EXPECT_EQ(gCrashTestBoxes, boxes + 1) << c.what;
    }
}

namespace {
int gCrashTestPreviousCalls = 0;
LONG WINAPI crashTestPreviousFilter(EXCEPTION_POINTERS*)
{
    // Counts the calls and declines to handle the fault, so the answer seen by the test can be
    // told from one that ends the program.
    ++gCrashTestPreviousCalls;
    return EXCEPTION_CONTINUE_SEARCH;
}
} // namespace

TEST_F(FCrashLog, InstalledFilterChainsToThePreviousOne)
{
    // Must be in place before the crash handler is installed, which takes the filter it finds as
    // its previous one. The original is kept for the last line of the test.
    LPTOP_LEVEL_EXCEPTION_FILTER original = SetUnhandledExceptionFilter(&crashTestPreviousFilter);
    installCrashHandler();
    EXPECT_TRUE(isCrashHandlerInstalled());
    gCrashTestPreviousCalls = 0;

    // The unhandled-exception filter is now the crash log's: it writes the report and asks the previous one.
    LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(nullptr);
    SetUnhandledExceptionFilter(current);
    ASSERT_NE(current, nullptr);
    ASSERT_NE(current, &crashTestPreviousFilter);
    int32 answer = 99;
    // Raises an exception under a guard whose own filter calls the installed crash filter
    // directly, so its answer can be examined without ending the program.
    cmGuarded([] { RaiseException(0xE0000001u, 0, 0, nullptr); },
              [](_EXCEPTION_POINTERS* p) -> int32 {
                  LPTOP_LEVEL_EXCEPTION_FILTER f = SetUnhandledExceptionFilter(nullptr);
                  SetUnhandledExceptionFilter(f);
                  gCrashTestBoxes = int(f(p)) + 100; // the answer, carried out of the filter
                  return kCmExceptionExecuteHandler;
              });
    // Taking off the 100 gives the answer back: EXCEPTION_CONTINUE_SEARCH is 0 and was stored as
    // 100. Had the filter never run, the counter would still be 0 and the result -100.
    answer = gCrashTestBoxes - 100;
    EXPECT_EQ(answer, EXCEPTION_CONTINUE_SEARCH);
    EXPECT_EQ(gCrashTestPreviousCalls, 1);
    EXPECT_NE(appended().find("Exception code: E0000001 "), std::string::npos);

    removeCrashHandler();
    EXPECT_FALSE(isCrashHandlerInstalled());
    // Restoring the original filter also returns the one active until now, which shows that
    // removal brought the previous filter back.
    EXPECT_EQ(SetUnhandledExceptionFilter(original), &crashTestPreviousFilter);
}

TEST_F(FCrashLog, UnhandledFaultEndsTheProgramWithAReport)
{
    // In this style the child process starts the test program afresh and runs this test up to the
    // death statement, instead of continuing from a copy of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Without an earlier filter the crash log's answer ends the program (the runtime's own
            // filter would hand the fault on to the system's debugger).
            SetUnhandledExceptionFilter(nullptr);
            installCrashHandler();
            crashTestWriteToBadAddress(nullptr);
        },
        [](int status) { return testfaults::isAccessFault(uint32_t(status)); }, "");
    // Written by the child and read by the parent, which took its baseline in its own SetUp before
    // the child ran.
    std::string report = appended();
    EXPECT_EQ(crashTestCount(report, "Exception code: "), 1u) << report;
}

TEST_F(FCrashLog, UnhandledStackOverflowOnAThreadEndsTheProgramWithAReport)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Set outside the death statement; the child also passes this line before it starts the
    // thread.
    gCrashTestRecurse = &crashTestRecurse;
    // The child has to end with the overflow's exception code as its status. The main thread only
    // waits, so the end must come from the faulting thread.
    EXPECT_EXIT(
        {
            SetUnhandledExceptionFilter(nullptr);
            installCrashHandler();
            HANDLE thread = CreateThread(nullptr, 128 * 1024, &crashTestRecurseThread, nullptr,
                                         STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
            WaitForSingleObject(thread, testwait::kHangGuardMs);
            std::exit(0); // the thread ended without ending the program
        },
        [](int status) { return DWORD(status) == 0xC00000FDu; }, "");
    // The child's report must be complete enough to name the overflow, although the faulting
    // thread had no stack left.
    std::string report = appended();
    EXPECT_NE(report.find("Exception code: C00000FD STACK_OVERFLOW\r\n"), std::string::npos) << report;
}

TEST(FException, CodeAndTextCutTo254)
{
    // Longer than the exception keeps, so of the 400 characters 254 remain.
    std::string longText(400, 'x');
    FException e(-5, longText.c_str());
    EXPECT_EQ(e.getCode(), -5);
    EXPECT_EQ(std::strlen(e.getText()), 254u);
    FException none(3, nullptr);
    // A null text reads back as an empty string, so getText() can be used without a check.
    EXPECT_STREQ(none.getText(), "");
    try {
        throw FException(7, "thrown");
    } catch (const FException& caught) {
        // Code and text must both survive the throw of a temporary object.
        EXPECT_EQ(caught.getCode(), 7);
        EXPECT_STREQ(caught.getText(), "thrown");
    }
}
