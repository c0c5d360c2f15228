// The program's start against the least Win32 program's, under the same Wine in one run: the time from the
// process start to its main window shown (for the program: the plug-in editor window, the top-level window
// that holds the plug-in's child window), as the median of several starts of each, and their ratio.
//
// The program's time is its own: its splash hold is ended at once by a click on the splash, as a person
// ends it (the click comes once the splash has faded in, and again until the hold has ended), and the
// splash's fade-in is subtracted: as it ran (from the splash shown to the splash fully opaque), and never
// less than its specified least time (21 steps of at least 40 ms). Each start is ended as a person ends it:
// the minimal window by its close box, the program by close_program.exe (its close box, then "Quit"), so
// that it writes its settings and the next start is not a first start. Target: under 3x.
//
// Run on a display (the program's windows need one), for example:
//   xvfb-run -a tools/wine-run.sh --x11 --prefix build/wineprefix-bench build/bin/startup_benchmark.exe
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

const char* const kEditorChildClass = "ZOLPluginWindow";
// The splash's fade-in as specified: opacity 0, 0.05 ... 1.0, each step at least 40 ms.
const double kSpecifiedFade = 21 * 0.040;
const double kGiveUpSeconds = 120.0;

struct Search {
    DWORD process;
    const char* childClass;  // null: any visible top-level window of the process
    HWND found;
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
    search->found = window;
    return FALSE;
}

HWND shownWindow(DWORD process, const char* childClass)
{
    Search search = {process, childClass, nullptr};
    EnumWindows(&findShownWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string besideProgram(const char* name)
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    *(std::strrchr(path, '\\') + 1) = 0;
    return std::string(path) + name;
}

// The splash has faded in: fully opaque (a window that is not layered counts as opaque).
bool isOpaque(HWND window)
{
    if (!(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_LAYERED))
        return true;
    BYTE alpha = 0;
    DWORD flags = 0;
    return GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) && (!(flags & LWA_ALPHA) || alpha == 255);
}

// A press and release of the primary button in the middle of the window.
void clickWindow(HWND window)
{
    RECT frame;
    if (!GetWindowRect(window, &frame))
        return;
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = LONG(((frame.left + frame.right) / 2) * 65535 / std::max(1, width - 1));
    input.mi.dy = LONG(((frame.top + frame.bottom) / 2) * 65535 / std::max(1, height - 1));
    input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &input, sizeof input);
    Sleep(40);  // longer than the hold's check interval
    input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
}

bool runProgram(const std::string& command, PROCESS_INFORMATION& pi)
{
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    return CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) != 0;
}

// Ends the started program as a person does and waits for it; false when it had to be ended by force.
bool endAsAPerson(PROCESS_INFORMATION& pi, HWND window, bool isOrbelune)
{
    bool ended = false;
    if (isOrbelune) {
        PROCESS_INFORMATION closer = {};
        const std::string command = "\"" + besideProgram("close_program.exe") + "\" --window-child " +
                                    kEditorChildClass + " --question-class RavelmontModalWindowClass --timeout 60000";
        if (runProgram(command, closer)) {
            WaitForSingleObject(closer.hProcess, 90000);
            CloseHandle(closer.hThread);
            CloseHandle(closer.hProcess);
        }
    } else if (window) {
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
    ended = WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0;
    if (!ended) {
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 10000);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return ended;
}

// What one start took, in seconds from the process start: the main window shown (negative when it did not
// come within two minutes), and for the program the splash shown and faded in (negative when not seen).
struct Start {
    double window = -1.0;
    double splashShown = -1.0;
    double splashOpaque = -1.0;
    bool endedByItself = false;
};

// One start; for the program the splash is clicked away once it has faded in.
Start timeToWindow(const std::string& program, bool isOrbelune)
{
    Start result;
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    PROCESS_INFORMATION pi = {};
    if (!runProgram("\"" + program + "\"", pi))
        return result;
    HWND window = nullptr;
    for (;;) {
        window = shownWindow(pi.dwProcessId, isOrbelune ? kEditorChildClass : nullptr);
        QueryPerformanceCounter(&now);
        const double elapsed = double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
        if (window) {
            result.window = elapsed;
            break;
        }
        if (elapsed > kGiveUpSeconds || WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0)
            break;
        // Before the editor window, the program's only window is the splash.
        if (HWND splash = isOrbelune ? shownWindow(pi.dwProcessId, nullptr) : nullptr) {
            if (result.splashShown < 0.0)
                result.splashShown = elapsed;
            if (isOpaque(splash)) {
                if (result.splashOpaque < 0.0)
                    result.splashOpaque = elapsed;
                clickWindow(splash);
            }
        }
        Sleep(10);
    }
    result.endedByItself = endAsAPerson(pi, window, isOrbelune);
    return result;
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
    std::vector<double> minimalTimes, programTimes, fadeTimes;
    bool allEnded = true;
    // One start of each first, so that both find Wine's files in the cache (and the program's first start,
    // with its setup dialog, is behind it).
    allEnded = timeToWindow(minimal, false).endedByItself && allEnded;
    allEnded = timeToWindow(program, true).endedByItself && allEnded;
    for (int run = 0; run < runs; ++run) {
        const Start least = timeToWindow(minimal, false);
        const Start own = timeToWindow(program, true);
        allEnded = least.endedByItself && own.endedByItself && allEnded;
        minimalTimes.push_back(least.window);
        programTimes.push_back(own.window);
        if (own.splashShown >= 0.0 && own.splashOpaque >= own.splashShown)
            fadeTimes.push_back(own.splashOpaque - own.splashShown);
        std::printf("run %d: minimal window %.2f s; program: splash shown %.2f s, faded in %.2f s, editor window "
                    "%.2f s\n",
                    run + 1, least.window, own.splashShown, own.splashOpaque, own.window);
    }
    if (!allEnded)
        std::printf("start-up: a program did not end as a person ends it and was ended by force\n");
    const double a = median(minimalTimes), b = median(programTimes);
    if (a <= 0.0 || b <= 0.0) {
        std::printf("start-up: a window did not come up\n");
        return 1;
    }
    const double fade = median(fadeTimes) > kSpecifiedFade ? median(fadeTimes) : kSpecifiedFade;
    const double own = std::max(0.0, b - fade);
    std::printf("start-up to the main window shown: program %.2f s, minimal Win32 window %.2f s; the program's "
                "own time %.2f s (its splash fade-in subtracted: %.2f s as it ran, specified at least %.2f s), "
                "ratio %.2fx (target: under 3x; %.2fx with only the specified least fade subtracted)\n",
                b, a, own, fade, kSpecifiedFade, own / a, std::max(0.0, b - kSpecifiedFade) / a);
    return allEnded ? 0 : 1;
}
