#include "standalone/tests/XServerInput.h"

#include "core/tests/CmTestWait.h"
#include "platform/files/FNShell.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace xserver_input {

namespace {

// Wine's translations between Windows and Unix file names (kernel32 exports of Wine only).
typedef char*(CDECL* ToUnixName)(LPCWSTR);
typedef WCHAR*(CDECL* ToDosName)(const char*);

const char* const kShell = "/bin/sh";
const char* const kXdotool = "/usr/bin/xdotool";

std::mutex problemLock;
std::string lastProblem;

void tell(const std::string& what)
{
    std::lock_guard<std::mutex> hold(problemLock);
    lastProblem = what;
}

std::wstring wide(const std::string& text)
{
    std::wstring out(text.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &out[0], int(out.size()));
    out.resize(n > 0 ? size_t(n - 1) : 0);
    return out;
}

std::string narrow(const WCHAR* text)
{
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? size_t(n) : 1, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, text, -1, &out[0], n, nullptr, nullptr);
    out.resize(n > 0 ? size_t(n - 1) : 0);
    return out;
}

struct Tools
{
    std::string shell;       // the shell as Wine names it for a program start
    std::string doneFolder;  // the Windows temporary folder, Windows and Unix names
    std::string doneFolderUnix;
    std::string failure;     // empty when the tools are there
};

Tools findTools()
{
    Tools tools;
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    ToUnixName toUnix = kernel ? ToUnixName(GetProcAddress(kernel, "wine_get_unix_file_name")) : nullptr;
    ToDosName toDos = kernel ? ToDosName(GetProcAddress(kernel, "wine_get_dos_file_name")) : nullptr;
    if (!toUnix || !toDos) {
        tools.failure = "not running under Wine (no wine_get_unix_file_name)";
        return tools;
    }
    char display[256] = "";
    if (!GetEnvironmentVariableA("DISPLAY", display, sizeof(display)) || !display[0]) {
        tools.failure = "DISPLAY is not set: no X server to give input to";
        return tools;
    }
    for (const char* unixName : {kShell, kXdotool}) {
        WCHAR* dosName = toDos(unixName);
        const bool there = dosName && GetFileAttributesW(dosName) != INVALID_FILE_ATTRIBUTES;
        if (there && unixName == kShell)
            tools.shell = narrow(dosName);
        if (dosName)
            HeapFree(GetProcessHeap(), 0, dosName);
        if (!there) {
            tools.failure = std::string(unixName) + " is missing (tools/bootstrap.sh installs xdotool)";
            return tools;
        }
    }
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    tools.doneFolder = temp;
    char* unixTemp = toUnix(wide(temp).c_str());
    if (unixTemp) {
        tools.doneFolderUnix = unixTemp;
        HeapFree(GetProcessHeap(), 0, unixTemp);
    }
    if (tools.doneFolderUnix.empty() || tools.doneFolderUnix.find_first_of("'\"\\") != std::string::npos)
        tools.failure = "the temporary folder " + tools.doneFolder + " has no plain Unix name";
    return tools;
}

const Tools& tools()
{
    static const Tools found = findTools();
    return found;
}

// Runs xdotool with the arguments, then a round trip on its connection (so that the X server has taken
// what went before), and waits until the shell has written xdotool's exit code.
bool run(const std::string& arguments)
{
    const Tools& found = tools();
    if (!found.failure.empty()) {
        tell(found.failure);
        return false;
    }
    static std::atomic<uint32> serial{0};
    char name[64];
    snprintf(name, sizeof(name), "orb-xinput-%lu-%lu", GetCurrentProcessId(), (unsigned long)++serial);
    const std::string done = found.doneFolder + name;
    const std::string doneUnix = found.doneFolderUnix + name;
    DeleteFileA(done.c_str());
    const std::string script = std::string(kXdotool) + " " + arguments + " getmouselocation >/dev/null; echo $? > '" +
                               doneUnix + ".part'; mv '" + doneUnix + ".part' '" + doneUnix + "'";
    std::string command = "\"" + found.shell + "\" -c \"" + script + "\"";
    // The program's own road of starting a program: a Unix program has no Windows process, and that road
    // gives no handle for it (what Wine leaves there is the number of another handle of ours).
    PROCESS_INFORMATION process = {};
    if (!FNShell::calls().startProcess(found.shell.c_str(), &command[0], &process)) {
        tell("could not start " + std::string(kShell) + " (error " + std::to_string(GetLastError()) + ")");
        return false;
    }
    if (process.hProcess)
        CloseHandle(process.hProcess);
    if (process.hThread)
        CloseHandle(process.hThread);
    const DWORD start = GetTickCount();
    while (GetFileAttributesA(done.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount() - start > testwait::kHangGuardMs) {
            tell("xdotool " + arguments + " did not end");
            return false;
        }
        Sleep(5);
    }
    int code = -1;
    if (FILE* file = fopen(done.c_str(), "r")) {
        if (fscanf(file, "%d", &code) != 1)
            code = -1;
        fclose(file);
    }
    DeleteFileA(done.c_str());
    if (code != 0) {
        tell("xdotool " + arguments + " failed (exit code " + std::to_string(code) + ")");
        return false;
    }
    return true;
}

bool validButton(int32 button)
{
    if (button >= 1 && button <= 3)
        return true;
    tell("no such mouse button: " + std::to_string(button));
    return false;
}

// xdotool's move to a screen point: Wine's screen coordinates start at the primary screen, the X root's at
// the virtual screen's corner; "--" lets a point left of or above the screen through.
std::string moveCommand(int32 x, int32 y)
{
    const int32 rootX = x - GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int32 rootY = y - GetSystemMetrics(SM_YVIRTUALSCREEN);
    return "mousemove -- " + std::to_string(rootX) + " " + std::to_string(rootY);
}

bool validKey(const std::string& keys)
{
    if (!keys.empty() && keys.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_+") ==
                             std::string::npos)
        return true;
    tell("not a key combination: " + keys);
    return false;
}

} // namespace

bool available()
{
    static const bool ready = [] {
        if (!tools().failure.empty()) {
            tell(tools().failure);
            return false;
        }
        return run(""); // the round trip alone
    }();
    if (!ready && tools().failure.empty())
        tell("xdotool does not run on this display");
    return ready;
}

std::string problem()
{
    std::lock_guard<std::mutex> hold(problemLock);
    return lastProblem;
}

bool moveTo(int32 x, int32 y) { return run(moveCommand(x, y)); }

bool moveThrough(const std::vector<std::pair<int32, int32>>& points, int32 releaseButton)
{
    std::string commands;
    for (const auto& point : points)
        commands += moveCommand(point.first, point.second) + " ";
    if (releaseButton) {
        if (!validButton(releaseButton))
            return false;
        commands += "mouseup " + std::to_string(releaseButton);
    }
    return run(commands);
}

bool keyDown(const char* key) { return validKey(key ? key : "") && run(std::string("keydown ") + key); }

bool keyUp(const char* key) { return validKey(key ? key : "") && run(std::string("keyup ") + key); }

bool press(int32 button) { return validButton(button) && run("mousedown " + std::to_string(button)); }

bool release(int32 button) { return validButton(button) && run("mouseup " + std::to_string(button)); }

bool keys(const char* combination)
{
    const std::string keys = combination ? combination : "";
    return validKey(keys) && run("key " + keys);
}

} // namespace xserver_input
