// Loading ReWire.dll at run time: search, version check, the 15 entry points, reference-counted
// open and close, and the registration of the program's ReWire device DLL.
#pragma once

#include "core/CmTypes.h"

// Result codes of the loader (codes of the library's own open and close pass through).
enum ReWireLoaderResult : int32 {
    kReWireOk = 1,
    kReWireAlreadyOpen = 6,
    kReWireOutOfResources = 8,
    kReWireLoadFailed = 9,          // other load failures, and a library whose major version is not 1
    kReWireNotFound = 100,
    kReWireEntryMissing = 101,
    kReWireOSTooOld = 109,
    kReWireDamaged = 113
};

// Answers of the library relied on by the panel side.
enum ReWireLibraryAnswer : int32 {
    kReWireDeviceRegistered = 105,  // registration: the device was known already
    kReWireNotConnected = 110,      // port send/read without a handle
    kReWireConnected = 111,
    kReWireConnectionGone = 112
};

// Every entry point uses the cdecl convention; results are 32-bit integers.
#define RW_CDECL __attribute__((cdecl))
struct ReWireEntryPoints
{
    int32(RW_CDECL* open)(int32 version);
    int32(RW_CDECL* isCloseOK)(uint8* allowed);
    int32(RW_CDECL* close)();
    int32(RW_CDECL* isMixerAppRunning)(uint8* running);
    int32(RW_CDECL* loadDevice)();
    int32(RW_CDECL* unloadDevice)();
    int32(RW_CDECL* comConnect)(const char* signature, uint32* handle);
    int32(RW_CDECL* comCheckConnection)(uint32 handle);
    int32(RW_CDECL* comDisconnect)(uint32 handle);
    int32(RW_CDECL* comDoesMessageFit)();
    int32(RW_CDECL* comSend)(uint32 handle, int32 channel, int32 size, const void* data);
    int32(RW_CDECL* comRead)(uint32 handle, int32 channel, uint16* size, void* buffer);
    int32(RW_CDECL* comBytesAvailable)(uint32 handle, int32 channel, uint16* count);
    int32(RW_CDECL* registerDevice)(const char* path);
    int32(RW_CDECL* unregisterDevice)();
};

// The bound entry points (all null while ReWire is not open).
const ReWireEntryPoints& getReWireEntries();
bool isReWireOpen();

int32 openReWire();
int32 closeReWire();
// Registers a device DLL, found by its base name (".dll" added when it has no extension) in the
// program's folder only.
bool registerReWireDevice(const char* dllName);

int32 acquireReWireLibrary();
int32 releaseReWireLibrary();

// Internal steps.
bool isReWireSupportedOS();
bool isReWireSupportedVersion(uint32 platformId, uint32 major, uint32 minor);
int32 loadFirstReWireDll();
int32 loadReWireDll(const char* fileName);
int32 mapReWireLoadError(uint32 windowsError);
bool checkReWireLibraryVersion();
bool getModuleFileVersion(const char* fileName, int32 parts[4]);
bool resolveReWireEntries();
void clearReWireEntries();

// The loaded library's module handle and reference count.
void* getReWireModule();
int32 getReWireLibraryRefCount();

// The folder searched first for ReWire.dll and the only one for device DLLs: the program's folder,
// unless a test names another (null restores the program's folder).
void setReWireProgramFolder(const char* folder);
void getReWireProgramFolder(char* destination, int32 size);
