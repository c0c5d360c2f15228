// The program's start against the least Win32 program's, under the same Wine in one run: the time from
// the process start to its main window shown (for the program: the plug-in editor window, the top-level
// window that holds the plug-in's child window), as the median of several starts of each, and their ratio.
// Target: under 3x.
//
//   startup_benchmark.exe [--runs N]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Search {
    DWORD process;
    const char* childClass;  // null: any visible top-level window of the process
    bool found;
};

BOOL CALLBACK findShownWindow(HWND window, LPARAM data)
{
    Search* search = reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->process || !IsWindowVisible(window))
        return TRUE;
    if (search->childClass && !FindWindowExA(window, nullptr, search->childClass, nullptr))
        return TRUE;
    search->found = true;
    return FALSE;
}

std::string besideProgram(const char* name)
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    *(std::strrchr(path, '\\') + 1) = 0;
    return std::string(path) + name;
}

// Seconds from the process start to the window shown; negative when it did not come within two minutes.
double timeToWindow(const std::string& program, const char* childClass)
{
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::string command = "\"" + program + "\"";
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1.0;
    double seconds = -1.0;
    for (;;) {
        Search search = {pi.dwProcessId, childClass, false};
        EnumWindows(&findShownWindow, reinterpret_cast<LPARAM>(&search));
        QueryPerformanceCounter(&now);
        const double elapsed = double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
        if (search.found) {
            seconds = elapsed;
            break;
        }
        if (elapsed > 120.0 || WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0)
            break;
        Sleep(10);
    }
    // The benchmark's own process ends here; what it would save at exit does not matter.
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1.0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2)
        if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[i + 1]));
    const std::string minimal = besideProgram("startup_minimal_window.exe");
    const std::string program = besideProgram("Orbelune.exe");
    std::vector<double> minimalTimes, programTimes;
    // One start of each first, so that both find Wine's files in the cache.
    timeToWindow(minimal, nullptr);
    timeToWindow(program, "ZOLPluginWindow");
    for (int run = 0; run < runs; ++run) {
        minimalTimes.push_back(timeToWindow(minimal, nullptr));
        programTimes.push_back(timeToWindow(program, "ZOLPluginWindow"));
        std::printf("run %d: minimal window %.2f s, program %.2f s\n", run + 1, minimalTimes.back(),
                    programTimes.back());
    }
    const double a = median(minimalTimes), b = median(programTimes);
    if (a <= 0.0 || b <= 0.0) {
        std::printf("start-up: a window did not come up\n");
        return 1;
    }
    std::printf("start-up to the main window shown: program %.2f s, minimal Win32 window %.2f s, ratio %.2fx "
                "(target: under 3x)\n", b, a, b / a);
    return 0;
}
