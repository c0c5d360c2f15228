// The stand-in module that faults in a chosen call (FaultingComponents\StandinFaultAt.dll beside the test
// program), and a fixture for tests that make it fault: its crash reports go to a log of the test's own,
// the apology box is answered and counted in place of the person, and the fault is chosen per test.
#pragma once

#include "core/CmCString.h"
#include "platform/crashlog/FCrashLog.h"
#include "platform/crashlog/tests/FCrashLogTestFile.h"
#include "platform/files/FFolderLocations.h"
#include "standins/components/StandinComponents.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

namespace modulefault {

inline std::string modulePath()
{
    CmCString program;
    FFolderLocations::getFolder(FFolderLocations::kProgramFolder, program);
    return std::string(program.getText()) + "\\FaultingComponents\\StandinFaultAt.dll";
}

inline int32& boxes()
{
    static int32 count = 0;
    return count;
}

inline int32 answerBox(const char*)
{
    ++boxes();
    return IDOK;
}

class Fixture
{
public:
    Fixture()
    {
        handlerWasInstalled = isCrashHandlerInstalled();
        removeCrashHandler(); // the test program's filter would tell these faults as its own
        previousHook = setCrashMessageHook(&answerBox);
        FCrashLogDetail::setSymbolLibrary("no-such-imagehlp.dll"); // slow under emulation, not needed here
        FCrashLogDetail::setSilenced(false);
        boxes() = 0;
    }
    ~Fixture()
    {
        faultIn("");
        FCrashLogDetail::setSymbolLibrary(nullptr);
        setCrashMessageHook(previousHook);
        if (handlerWasInstalled)
            installCrashHandler();
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    // The call in which the module faults from now on ("" none).
    static void faultIn(const char* call) { SetEnvironmentVariableA(STANDIN_FAULT_AT, call); }
    // The reports written so far.
    std::string reports() const
    {
        std::ifstream in(crashLog.getPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    FCrashLogTestFile crashLog;
    bool handlerWasInstalled = false;
    FCrashAnswerFunction previousHook = nullptr;
};

} // namespace modulefault
