// Ends a program the way a person does, for the run script (not part of the program); run under Wine on
// the program's display:
//   close_program.exe --window-child CLASS [--question-class CLASS] [--timeout MS]
// It asks the program's main window (the visible top-level window with a child window of the class) to
// close, as its close box does, and answers the question the program then asks with its default button
// (Return), as a person answers "Quit". The question is a window of the program's process that was not
// there before the close (of the question class when one is given); a message of that class that is up
// already is answered the same way first, as a person reads it before closing. Then it waits until the
// process has ended, so that everything the program does at exit (its settings among them) is done, and
// answers a message the program shows on its way out the same way.
// Exit codes: 0 the program ended; 2 no main window; 3 it did not end within the time (default 60 s).
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Search
{
    const char* childClass; // the main window: a child window of this class
    const char* ownClass;   // the question: a window of this class (any when null)
    DWORD process;          // the windows of this process only (any when 0)
    std::vector<HWND> found;
};

BOOL CALLBACK collectWindow(HWND window, LPARAM data)
{
    Search* search = reinterpret_cast<Search*>(data);
    if (!IsWindowVisible(window))
        return TRUE;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (search->process && process != search->process)
        return TRUE;
    if (search->childClass && !FindWindowExA(window, nullptr, search->childClass, nullptr))
        return TRUE;
    if (search->ownClass) {
        char name[256] = "";
        GetClassNameA(window, name, sizeof name);
        if (std::strcmp(name, search->ownClass) != 0)
            return TRUE;
    }
    search->found.push_back(window);
    return TRUE;
}

std::vector<HWND> windowsOf(DWORD process, const char* ownClass)
{
    Search search = {nullptr, ownClass, process, {}};
    EnumWindows(&collectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Return, as the keyboard delivers it to the window that has the focus.
void pressReturn(HWND window)
{
    const LPARAM scan = LPARAM(MapVirtualKeyA(VK_RETURN, 0)) << 16;
    PostMessageA(window, WM_KEYDOWN, VK_RETURN, scan | 1);
    PostMessageA(window, WM_KEYUP, VK_RETURN, scan | 1 | (LPARAM(1) << 30) | (LPARAM(1) << 31));
}

} // namespace

int main(int argc, char** argv)
{
    const char* childClass = nullptr;
    const char* questionClass = nullptr;
    DWORD timeout = 60000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--window-child"))
            childClass = argv[i + 1];
        else if (!std::strcmp(argv[i], "--question-class"))
            questionClass = argv[i + 1];
        else if (!std::strcmp(argv[i], "--timeout"))
            timeout = DWORD(std::atol(argv[i + 1]));
    }
    if (!childClass)
        return 2;
    Search search = {childClass, nullptr, 0, {}};
    EnumWindows(&collectWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found.empty())
        return 2;
    HWND main = search.found.front();
    DWORD processId = 0;
    GetWindowThreadProcessId(main, &processId);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (!process)
        return 2;

    // A message that is up already (of the question class only: without one, every window would count),
    // answered until none is left, within the same time as the whole close.
    for (DWORD shown = GetTickCount(); questionClass && GetTickCount() - shown < timeout;) {
        HWND message = nullptr;
        for (HWND window : windowsOf(processId, questionClass))
            if (window != main && IsWindowEnabled(window))
                message = window;
        if (!message)
            break;
        pressReturn(message);
        for (DWORD pressed = GetTickCount(); IsWindow(message) && IsWindowVisible(message) &&
                                             GetTickCount() - pressed < 3000;)
            Sleep(100);
    }
    const std::vector<HWND> before = windowsOf(processId, questionClass);
    PostMessageA(main, WM_CLOSE, 0, 0);
    const DWORD start = GetTickCount();
    DWORD answered = 0;
    HWND question = nullptr;
    while (WaitForSingleObject(process, 200) == WAIT_TIMEOUT) {
        if (GetTickCount() - start > timeout) {
            CloseHandle(process);
            return 3;
        }
        // The question: answered once it is up, and again only if it is still there after a while (the
        // key came before the question had the focus).
        if (question && IsWindow(question) && IsWindowVisible(question)) {
            if (GetTickCount() - answered > 5000) {
                pressReturn(question);
                answered = GetTickCount();
            }
            continue;
        }
        question = nullptr;
        for (HWND window : windowsOf(processId, questionClass))
            if (window != main && IsWindowEnabled(window) &&
                std::find(before.begin(), before.end(), window) == before.end()) {
                question = window;
                break;
            }
        if (question) {
            // Its first paint and focus come with the window's own start.
            Sleep(500);
            pressReturn(question);
            answered = GetTickCount();
        }
    }
    CloseHandle(process);
    return 0;
}
