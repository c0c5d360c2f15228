/*
 * Starts the running program a second time for one test and lets that second process check that it
 * matches the first. runThisProgram hands its orders over in environment variables, sends the
 * child's output to a temporary file, waits for the end and returns that text with the exit code.
 * In the child, isChildRun looks for the marker variable, and isTheParentsImage compares the
 * header stamps of its own images with those passed down. The variables are set in the parent's
 * own environment, which its threads share, so EnvironmentScope spans just the process creation.
 */
#include "engine/tests/support/EngineTestChild.h"

#include "core/tests/CmTestWaitUntil.h"
#include "core/tests/CmTestFiles.h"

#include <cstdio>

namespace enginetest {

namespace {

// What the child finds in its environment: that it is one, and the images of its parent.
const char* const kChildVariable = "ORB_ENGINE_TEST_CHILD";
const char* const kProgramImageVariable = "ORB_ENGINE_TEST_PROGRAM_IMAGE";
const char* const kModuleImageVariable = "ORB_ENGINE_TEST_MODULE_IMAGE";

// The link stamp and checksum of a loaded image, as text; empty when it has no readable headers.
std::string imageOf(HMODULE module)
{
    // A module handle is the address where the image is mapped, so the headers can be read
    // straight from memory.
    const unsigned char* base = reinterpret_cast<const unsigned char*>(module);
    if (!base)
        return std::string();
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE)
        return std::string();
    // The 32-bit layout serves a 64-bit image too: the file header and the checksum lie at the
    // same offsets in both.
    const IMAGE_NT_HEADERS32* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE)
        return std::string();
    // Two groups of 8 hex digits and a dash take 17 characters, plus the closing zero.
    char text[32];
    std::snprintf(text, sizeof text, "%08lx-%08lx", static_cast<unsigned long>(nt->FileHeader.TimeDateStamp),
                  static_cast<unsigned long>(nt->OptionalHeader.CheckSum));
    return text;
}

std::string variable(const char* name)
{
    char value[1024] = {};
    DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    // When the value does not fit, the call returns the size it needs, which is not below 1024. An
    // unset, an empty and an overlong variable therefore all give an empty string.
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

// Sets the variables for the time of a child's start and puts back what was there.
class EnvironmentScope
{
public:
    explicit EnvironmentScope(const std::vector<std::pair<std::string, std::string>>& values)
    {
        for (const auto& value : values) {
            char before[1024] = {};
            DWORD length = GetEnvironmentVariableA(value.first.c_str(), before, sizeof before);
            previous.push_back({value.first, length > 0 && length < sizeof before, std::string(before)});
            SetEnvironmentVariableA(value.first.c_str(), value.second.c_str());
        }
    }
    ~EnvironmentScope()
    {
        // A null value removes the variable, which is how one that was absent before disappears
        // again.
        for (const Previous& p : previous)
            SetEnvironmentVariableA(p.name.c_str(), p.present ? p.value.c_str() : nullptr);
    }

private:
    struct Previous
    {
        std::string name;
        bool present;
        std::string value;
    };
    std::vector<Previous> previous;
};

std::string fileText(const std::string& path) { return testfiles::readAllOr(path, ""); }

} // namespace

ChildRun runThisProgram(const char* test, const std::vector<std::pair<std::string, std::string>>& environment,
                        HMODULE module)
{
    ChildRun run;
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, sizeof program);
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    // The process id keeps two parent programs from writing to the same file. Later child runs of
    // one parent reuse the name, and CREATE_ALWAYS empties what was there.
    const std::string outputPath =
        std::string(temp) + "engine test child " + std::to_string(GetCurrentProcessId()) + ".txt";
    // The TRUE makes the handle inheritable. Together with the inherit flag given to
    // CreateProcessA it lets the child write to the file.
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                CREATE_ALWAYS, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return run;

    std::vector<std::pair<std::string, std::string>> orders = environment;
    // These come after the caller's variables, so they win if the caller used the same names.
    orders.push_back({kChildVariable, "1"});
    orders.push_back({kProgramImageVariable, imageOf(GetModuleHandleA(nullptr))});
    orders.push_back({kModuleImageVariable, imageOf(module)});
    // The program path is quoted because it may contain spaces; the test name is not, so it must
    // contain none.
    std::string commandLine = std::string("\"") + program + "\" --gtest_color=no --gtest_filter=" + test;
    // CreateProcessA takes a writable command line, hence the copy with its own closing zero.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process = {};
    {
        // The child receives a copy of the environment when it is created, so the scope can end
        // right after the call.
        EnvironmentScope scope(orders);
        run.started = CreateProcessA(program, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                     &process) != FALSE;
    }
    // The child has its own inherited handle by now; this one is no longer needed.
    CloseHandle(output);
    if (run.started) {
        CloseHandle(process.hThread);
        run.ended = testwait::signalled(process.hProcess, "the child run of " + std::string(test) + " to end");
        if (!run.ended) {
            // TerminateProcess only begins the ending. The wait after it lets the process go
            // before its exit code, normally 99 then, and its output are read.
            TerminateProcess(process.hProcess, 99);
            WaitForSingleObject(process.hProcess, testwait::kHangGuardMs);
        }
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hProcess);
    }
    // Read only after the child has ended, so the text is whole. If the child did not start, the
    // file is still empty.
    run.output = fileText(outputPath);
    DeleteFileA(outputPath.c_str());
    return run;
}

bool isChildRun() { return !variable(kChildVariable).empty(); }

bool isTheParentsImage(HMODULE module, std::string& why)
{
    const std::string program = imageOf(GetModuleHandleA(nullptr));
    const std::string parentsProgram = variable(kProgramImageVariable);
    // Unreadable headers and a missing variable both give empty text, which would compare equal.
    // An empty image therefore counts as a mismatch.
    if (program.empty() || program != parentsProgram) {
        why = "the test program on the disk (image " + program + ") is not the one this run started with (image " +
              parentsProgram + "): it was built anew while the tests ran";
        return false;
    }
    const std::string loaded = imageOf(module);
    const std::string parentsModule = variable(kModuleImageVariable);
    if (loaded.empty() || loaded != parentsModule) {
        why = "the module beside the program (image " + loaded + ") is not the one this run holds (image " +
              parentsModule + ")";
        return false;
    }
    return true;
}

} // namespace enginetest
