// The native file system's reach outside the file system proper: the shell, the explorer, programs and
// their processes, and the device-change broadcasts about removable media.
#include "platform/files/FNFileSystem.h"

#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "platform/files/FNPath.h"
#include "platform/files/FNProcessPath.h"
#include "platform/files/FNShell.h"

#include <windows.h>

#include <dbt.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fnfs_shell_detail {

// Hands back ShellExecuteA's pseudo handle as a plain integer. A value above 32 means the start
// succeeded, and shellOpen tests for that.
intptr_t systemExecute(const char* verb, const char* file, const char* parameters, const char* folder, int32 show)
{
    return reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, verb, file, parameters, folder, show));
}

// processInformation must point to a PROCESS_INFORMATION; it is passed as void* so that a
// replacement in the call table needs no Windows types. True means the start was accepted, not
// that a process handle exists, so callers must cope with an all-zero block.
bool systemStartProcess(const char* program, char* commandLine, void* processInformation)
{
    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    auto started = static_cast<PROCESS_INFORMATION*>(processInformation);
    if (!CreateProcessA(program, commandLine, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                        &startup, started))
        return false;
    // Wine starts a Unix program natively: no Windows process, no process handle, and the thread handle
    // and ids are left as whatever was there (closing that "handle" can close one of our own, such as the
    // thread's desktop). A start without a process handle gives nothing.
    if (!started->hProcess)
        std::memset(started, 0, sizeof *started);
    return true;
}

// The table is built on first use, so it is ready however early a caller asks. FNShell::install
// overwrites it as a whole.
FNShellCalls& installed()
{
    static FNShellCalls calls = {&systemExecute, &systemStartProcess};
    return calls;
}

// The list is allocated once and not deleted, so it can still be used while other statics are
// being destroyed. It holds plain pointers without taking a reference, so a listener has to be
// removed before it goes away.
std::vector<CmObject*>& listeners()
{
    static std::vector<CmObject*>* list = new std::vector<CmObject*>();
    return *list;
}

// Created when the first listener arrives and destroyed when the last one leaves; it stays null
// when creating it failed.
HWND gDeviceWindow = nullptr;
const char* const kDeviceWindowClass = "RavelmontDevWnd";

// Turns volume broadcasts into VolMount and VolUnmount messages. Every message, handled or not,
// still goes on to DefWindowProcA.
LRESULT CALLBACK deviceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DEVICECHANGE && (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE) && lParam) {
        auto header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
        if (header->dbch_devicetype == DBT_DEVTYP_VOLUME) {
            auto volume = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(lParam);
            // DBTF_MEDIA marks a change of the medium in a drive, such as a disc put in; arrivals
            // of a drive itself lack it and are passed over, as are network volumes.
            if ((volume->dbcv_flags & DBTF_MEDIA) && !(volume->dbcv_flags & DBTF_NET)) {
                // The unit mask has one bit per drive letter from bit 0 for A:, so 8 stands for
                // D:. One broadcast leads to one message at most.
                if (FNPath* root = FNFileSystem::newDriveRootPath(volume->dbcv_unitmask)) {
                    FNFileSystem::instance()->postVolumeMessage(
                        wParam == DBT_DEVICEARRIVAL ? "VolMount" : "VolUnmount", root);
                    root->release();
                }
            }
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The class is registered once per process, and a failed registration is not tried again. The
// window is never shown, but it has to be an ordinary top-level window: a message-only window gets
// no broadcasts.
void createDeviceWindow()
{
    static bool registered = [] {
        WNDCLASSA windowClass;
        std::memset(&windowClass, 0, sizeof windowClass);
        windowClass.lpfnWndProc = &deviceWindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kDeviceWindowClass;
        return RegisterClassA(&windowClass) != 0;
    }();
    if (registered && !gDeviceWindow)
        gDeviceWindow = CreateWindowExA(0, kDeviceWindowClass, "", 0, 0, 0, 100, 100, nullptr, nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
}

std::string quoted(const CmCString& text) { return "\"" + std::string(text.getText()) + "\""; }

PROCESS_INFORMATION& infoOf(void* block) { return *static_cast<PROCESS_INFORMATION*>(block); }

struct WindowSearch
{
    DWORD processId;
    HWND found;
};

// Returning FALSE ends the enumeration, so the first top-level window of the process wins, whether
// it is visible or not.
BOOL CALLBACK findProcessWindow(HWND window, LPARAM data)
{
    auto search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId)
        return TRUE;
    search->found = window;
    return FALSE;
}

} // namespace fnfs_shell_detail

namespace fnsd = fnfs_shell_detail;

const FNShellCalls& FNShell::calls() { return fnsd::installed(); }

// The previous table comes back so that the caller can install it again afterwards.
FNShellCalls FNShell::install(const FNShellCalls& replacement)
{
    FNShellCalls previous = fnsd::installed();
    fnsd::installed() = replacement;
    return previous;
}

// Duplicates are not filtered: a listener added twice gets each message twice and must be removed
// twice.
void FNFileSystem::addVolumeListener(CmObject* listener)
{
    if (!listener)
        return;
    if (fnsd::listeners().empty())
        fnsd::createDeviceWindow();
    fnsd::listeners().push_back(listener);
}

void FNFileSystem::removeVolumeListener(CmObject* listener)
{
    auto& list = fnsd::listeners();
    auto it = std::find(list.begin(), list.end(), listener);
    if (it != list.end())
        list.erase(it);
    // Windows lets a window be destroyed only by the thread that created it, so the last removal
    // belongs on the thread of the first addition.
    if (list.empty() && fnsd::gDeviceWindow) {
        DestroyWindow(fnsd::gDeviceWindow);
        fnsd::gDeviceWindow = nullptr;
    }
}

void* FNFileSystem::getDeviceWindow() { return fnsd::gDeviceWindow; }

bool FNFileSystem::postVolumeMessage(const char* name, FNPath* root)
{
    if (!name || (std::strcmp(name, "VolMount") != 0 && std::strcmp(name, "VolUnmount") != 0))
        return false;
    auto message = new FMessage(name);
    // The message gets a clone of the root, so the caller keeps and releases its own path.
    message->setObject("kRootPath", root ? static_cast<FNPath*>(root->clone()) : nullptr, true);
    for (CmObject* listener : fnsd::listeners())
        FMessenger::instance()->post(listener, static_cast<FMessage*>(message->clone()), false);
    message->release();
    return true;
}

bool FNFileSystem::shellOpen(const char* program, FPath* path)
{
    if (!path)
        return false;
    CmCString full = path->getFullPathText();
    intptr_t answer;
    // Without a program the path itself is opened by whatever is associated with it; otherwise the
    // program is opened with the quoted path as its parameter, so spaces do not split it.
    if (!program || !*program)
        answer = FNShell::calls().execute("open", full.getText(), nullptr, "", SW_SHOWNORMAL);
    else
        answer = FNShell::calls().execute("open", program, fnsd::quoted(full).c_str(), "", SW_SHOWNORMAL);
    return answer > 32;
}

void FNFileSystem::showInExplorer(FPath* path)
{
    if (!path)
        return;
    bool folder = path->isFolder();
    if (folder ? !folderExists(path) : !exists(path))
        return;
    // A folder is opened itself, while a file is shown selected in its folder, as in
    // /select,"C:\a\b.txt".
    std::string parameters = (folder ? "" : "/select,") + fnsd::quoted(path->getFullPathText());
    FNShell::calls().execute("open", "explorer.exe", parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

// ---- processes ----

FNProcessPath::FNProcessPath() : information(std::calloc(1, 128)) {}

// Copies the path but starts with an empty process block, so a process belongs to one object and
// is not ended twice.
FNProcessPath::FNProcessPath(const FNPath& program) : FNPath(program), information(std::calloc(1, 128)) {}

FNProcessPath::~FNProcessPath()
{
    // Destroying the object ends the process it still holds. This must come before the free,
    // because terminate works on the block.
    terminate();
    std::free(information);
}

uint32 FNProcessPath::getProcessId() const { return fnsd::infoOf(information).dwProcessId; }

bool FNProcessPath::launch(const char* arguments)
{
    CmCString program = getFullPathText();
    std::string line = fnsd::quoted(program);
    if (arguments && *arguments)
        line += std::string(" ") + arguments;
    // CreateProcessA takes the command line as a writable buffer, hence a terminated copy instead
    // of the string's own text.
    std::vector<char> commandLine(line.begin(), line.end());
    commandLine.push_back(0);
    PROCESS_INFORMATION started;
    std::memset(&started, 0, sizeof started);
    // On failure the block is untouched, so a process launched earlier stays the current one.
    if (!FNShell::calls().startProcess(program.getText(), commandLine.data(), &started))
        return false;
    if (started.hThread)
        CloseHandle(started.hThread);
    started.hThread = nullptr;
    // A process started before is left running; only its handle is given back.
    if (fnsd::infoOf(information).hProcess)
        CloseHandle(fnsd::infoOf(information).hProcess);
    fnsd::infoOf(information) = started;
    return true;
}

// Finds the window by process id, so it fails before a launch, after terminate, and for a process
// without a top-level window.
bool FNProcessPath::bringForward()
{
    DWORD id = fnsd::infoOf(information).dwProcessId;
    if (!id)
        return false;
    fnsd::WindowSearch search = {id, nullptr};
    EnumWindows(&fnsd::findProcessWindow, reinterpret_cast<LPARAM>(&search));
    if (!search.found)
        return false;
    ShowWindow(search.found, SW_HIDE);
    ShowWindow(search.found, SW_SHOW);
    return true;
}

bool FNProcessPath::isRunning() { return bringForward(); }

bool FNProcessPath::activateOrLaunch(const char* arguments) { return bringForward() || launch(arguments); }

void FNProcessPath::terminate()
{
    PROCESS_INFORMATION& info = fnsd::infoOf(information);
    if (info.hProcess) {
        TerminateProcess(info.hProcess, 0);
        CloseHandle(info.hProcess);
    }
    // Zeroing the block makes a second call harmless and lets getProcessId answer 0.
    std::memset(&info, 0, sizeof info);
}
