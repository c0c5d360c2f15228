/*
 * Finds and loads ReWire.dll, fills a table of its entry points and opens or closes ReWire through
 * that table. openReWire takes a library reference, resolves the names and then calls the DLL's
 * own open; a failure after loading undoes the earlier steps. The open slot doubles as the mark
 * that ReWire is open, so the table has to be empty whenever it is not. Device registration goes
 * through the same table and therefore works only between open and close.
 */
#include "engine/rewire/ReWireLibrary.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rwlib_detail {

// Process-wide loader state; all calls come from the main thread.
HMODULE module = nullptr;
int32 refCount = 0;
ReWireEntryPoints entries = {};
char programFolderOverride[MAX_PATH] = {};

// The order has to match the members of ReWireEntryPoints: resolveReWireEntries stores name i in
// slot i, so a swapped pair would call the wrong function without a compile error.
const char* const kEntryNames[15] = {
    "RWPOpenImp",
    "RWPIsCloseOKImp",
    "RWPCloseImp",
    "RWIsReWireMixerAppRunningImp",
    "RWPLoadDeviceImp",
    "RWPUnloadDeviceImp",
    "RWPComConnectImp",
    "RWPComCheckConnectionImp",
    "RWPComDisconnectImp",
    "RWPComDoesMessageFitImp",
    "RWPComSendImp",
    "RWPComReadImp",
    "RWPComBytesAvailableImp",
    "RWPRegisterDeviceImp",
    "RWPUnregisterDeviceImp",
};
static_assert(sizeof(ReWireEntryPoints) == 15 * sizeof(void*), "one slot per entry point");

FARPROC* entrySlots() { return reinterpret_cast<FARPROC*>(&entries); }

// Joins folder and name with one backslash; false when the result does not fit.
bool joinPath(char* destination, size_t size, const char* folder, const char* name)
{
    size_t length = strlen(folder);
    const char* separator = (length && (folder[length - 1] == '\\' || folder[length - 1] == '/')) ? "" : "\\";
    int n = snprintf(destination, size, "%s%s%s", folder, separator, name);
    return n > 0 && (size_t)n < size;
}

}  // namespace rwlib_detail

const ReWireEntryPoints& getReWireEntries() { return rwlib_detail::entries; }

bool isReWireOpen() { return rwlib_detail::entries.open != nullptr; }

void* getReWireModule() { return rwlib_detail::module; }

int32 getReWireLibraryRefCount() { return rwlib_detail::refCount; }

void setReWireProgramFolder(const char* folder)
{
    rwlib_detail::programFolderOverride[0] = 0;
    if (folder)
        lstrcpynA(rwlib_detail::programFolderOverride, folder, MAX_PATH);
}

void getReWireProgramFolder(char* destination, int32 size)
{
    if (!destination || size <= 0)
        return;
    if (rwlib_detail::programFolderOverride[0]) {
        lstrcpynA(destination, rwlib_detail::programFolderOverride, size);
        return;
    }
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A return of MAX_PATH means the path was cut, so an empty folder is reported;
    // loadFirstReWireDll and registerReWireDevice both treat that as unusable.
    if (n == 0 || n >= MAX_PATH) {
        destination[0] = 0;
        return;
    }
    char* slash = strrchr(path, '\\');
    if (slash)
        slash[1] = 0;
    lstrcpynA(destination, path, size);
}

bool isReWireSupportedVersion(uint32 platformId, uint32 major, uint32 minor)
{
    // Windows 95 reports 4.0 and is refused, Windows 98 reports 4.10 and passes; on the NT line
    // major 4 is enough.
    if (platformId == VER_PLATFORM_WIN32_WINDOWS)
        return major > 4 || (major == 4 && minor > 0);
    if (platformId == VER_PLATFORM_WIN32_NT)
        return major >= 4;
    return false;
}

bool isReWireSupportedOS()
{
    OSVERSIONINFOA info;
    memset(&info, 0, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    static_assert(sizeof(OSVERSIONINFOA) == 148, "the version record is 148 bytes");
    if (!GetVersionExA(&info))
        return false;
    return isReWireSupportedVersion(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion);
}

// Windows also reports ERROR_MOD_NOT_FOUND when a library that the DLL imports is missing, so
// kReWireNotFound does not prove that the file itself is absent.
int32 mapReWireLoadError(uint32 error)
{
    switch (error) {
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return kReWireOutOfResources;
    case ERROR_BAD_FORMAT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_BAD_EXE_FORMAT:
        return kReWireDamaged;
    case ERROR_DLL_NOT_FOUND:
    case ERROR_MOD_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return kReWireNotFound;
    default:
        return kReWireLoadFailed;
    }
}

int32 loadReWireDll(const char* fileName)
{
    // A full path: the library's own imports resolve from its folder, never from the current one.
    HMODULE h = LoadLibraryExA(fileName, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!h)
        return mapReWireLoadError(GetLastError());
    rwlib_detail::module = h;
    return kReWireOk;
}

int32 loadFirstReWireDll()
{
    if (!isReWireSupportedOS())
        return kReWireOSTooOld;
    // Only the program's folder and the system folder: no other names, no current folder.
    char folders[2][MAX_PATH];
    getReWireProgramFolder(folders[0], MAX_PATH);
    UINT n = GetSystemDirectoryA(folders[1], MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        folders[1][0] = 0;
    // The first result other than kReWireNotFound is kept: a damaged DLL in the program's folder
    // and none in the system folder yield kReWireDamaged.
    int32 result = kReWireNotFound;
    for (const char* folder : folders) {
        char path[MAX_PATH];
        if (!folder[0] || !rwlib_detail::joinPath(path, sizeof path, folder, "ReWire.dll"))
            continue;
        int32 attempt = loadReWireDll(path);
        if (attempt == kReWireOk)
            return attempt;
        // A library that is there but fails to load says more than one that is missing elsewhere.
        if (result == kReWireNotFound)
            result = attempt;
    }
    return result;
}

bool getModuleFileVersion(const char* fileName, int32 parts[4])
{
    // The error mode belongs to the whole process, so the previous one is put back at the end.
    UINT previous = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    bool ok = false;
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(fileName, &ignored);
    if (size > 0) {
        void* block = calloc(1, size);
        VS_FIXEDFILEINFO* info = nullptr;
        UINT infoSize = 0;
        if (block && GetFileVersionInfoA(fileName, 0, size, block) &&
            VerQueryValueA(block, "\\", (void**)&info, &infoSize) && info && infoSize >= sizeof(VS_FIXEDFILEINFO)) {
            // Each 32-bit word holds two parts, high half first: 0x00010007 gives 1 and 7. They
            // are copied out because info points into block, which is freed below.
            parts[0] = (int32)HIWORD(info->dwFileVersionMS);
            parts[1] = (int32)LOWORD(info->dwFileVersionMS);
            parts[2] = (int32)HIWORD(info->dwFileVersionLS);
            parts[3] = (int32)LOWORD(info->dwFileVersionLS);
            ok = true;
        }
        free(block);
    }
    SetErrorMode(previous);
    return ok;
}

bool checkReWireLibraryVersion()
{
    char fileName[256];
    DWORD n = GetModuleFileNameA(rwlib_detail::module, fileName, sizeof fileName);
    if (n == 0 || n >= sizeof fileName)
        return false;
    int32 parts[4] = {};
    return getModuleFileVersion(fileName, parts) && parts[0] == 1;
}

int32 acquireReWireLibrary()
{
    if (rwlib_detail::module) {
        rwlib_detail::refCount++;
        return kReWireOk;
    }
    int32 result = loadFirstReWireDll();
    if (result != kReWireOk)
        return result;
    // The count is still 0 here, so a rejected DLL is freed directly; releaseReWireLibrary would
    // do nothing and leave it loaded.
    if (!checkReWireLibraryVersion()) {
        FreeLibrary(rwlib_detail::module);
        rwlib_detail::module = nullptr;
        return kReWireLoadFailed;
    }
    rwlib_detail::refCount = 1;
    return kReWireOk;
}

int32 releaseReWireLibrary()
{
    // From a count of 2 the first call lowers it to 1 and the second frees the DLL; at 0 further
    // calls change nothing.
    if (rwlib_detail::refCount > 0 && --rwlib_detail::refCount == 0 && rwlib_detail::module) {
        FreeLibrary(rwlib_detail::module);
        rwlib_detail::module = nullptr;
    }
    return kReWireOk;
}

bool resolveReWireEntries()
{
    bool all = true;
    FARPROC* slots = rwlib_detail::entrySlots();
    // The loop goes on past a missing name, so after false the table can be partly filled and the
    // caller has to clear it.
    for (int i = 0; i < 15; i++) {
        slots[i] = rwlib_detail::module ? GetProcAddress(rwlib_detail::module, rwlib_detail::kEntryNames[i]) : nullptr;
        if (!slots[i])
            all = false;
    }
    return all;
}

void clearReWireEntries()
{
    // The pointers are nulled before the reference is dropped, since they would otherwise point
    // into unloaded code.
    FARPROC* slots = rwlib_detail::entrySlots();
    for (int i = 0; i < 15; i++)
        slots[i] = nullptr;
    releaseReWireLibrary();
}

int32 openReWire()
{
    // No further reference is taken here, so one successful closeReWire ends the session however
    // often opening was tried.
    if (rwlib_detail::entries.open)
        return kReWireAlreadyOpen;
    int32 result = acquireReWireLibrary();
    if (result != kReWireOk)
        return result;
    if (!resolveReWireEntries()) {
        clearReWireEntries();
        return kReWireEntryMissing;
    }
    result = rwlib_detail::entries.open(1000000);
    if (result != kReWireOk)
        clearReWireEntries();
    return result;
}

int32 closeReWire()
{
    if (!rwlib_detail::entries.close)
        return kReWireOk;
    int32 result = rwlib_detail::entries.close();
    // When the DLL refuses to close, the table and the library stay in place and closeReWire can
    // be called again.
    if (result == kReWireOk)
        clearReWireEntries();
    return result;
}

bool registerReWireDevice(const char* dllName)
{
    if (!dllName || !dllName[0] || !rwlib_detail::entries.registerDevice)
        return false;
    // The name comes from an outside file: a bare file name only, taken from the program's folder.
    if (strpbrk(dllName, "\\/:") || strcmp(dllName, ".") == 0 || strcmp(dllName, "..") == 0)
        return false;
    char folder[MAX_PATH];
    getReWireProgramFolder(folder, MAX_PATH);
    char name[MAX_PATH];
    // A name such as Synth becomes Synth.dll, while one with a dot anywhere, such as Synth.x, is
    // left as it is.
    const char* dot = strrchr(dllName, '.');
    int n = snprintf(name, sizeof name, "%s%s", dllName, dot ? "" : ".dll");
    if (n <= 0 || (size_t)n >= sizeof name)
        return false;
    char path[MAX_PATH];
    if (!folder[0] || !rwlib_detail::joinPath(path, sizeof path, folder, name))
        return false;
    size_t length = strlen(path);
    if (length < 1 || length > 259)
        return false;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    int32 result = rwlib_detail::entries.registerDevice(path);
    // A device that is already registered counts as success.
    return result == kReWireOk || result == kReWireDeviceRegistered;
}
