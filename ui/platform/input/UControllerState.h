// The process-wide state beside the UI controller (one instance each). Private to the controller's
// sources.
#pragma once

#include "core/CmCString.h"
#include "core/CmListed.h"
#include "core/CmRef.h"
#include "platform/files/FNPath.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UPoint.h"

#include <windows.h>

#include <unordered_set>
#include <vector>

class UTimer;
class UWindowPlane;

// The scalars start at zero, null or false, except doubleClickState at -1 and toolTipsEnabled at
// true.
struct UControllerState
{
    static UControllerState& get();

    UController* instance = nullptr;
    DWORD uiThread = 0;
    // Zeroed as a whole, including the size field that GetVersionExA requires to be filled in
    // before the call.
    OSVERSIONINFOA version = {};
    HINSTANCE module = nullptr;
    CmRef<FNPath> moduleFolder;
    CmRef<FNPath> systemFolder;
    CmRef<FNPath> tempFolder;
    CmRef<FNPath> settingsFolder;
    CmCString commandLine;
    // Tells a command line that was set to an empty text from one that was not set at all.
    bool commandLineSet = false;
    HWND createdClient = nullptr;
    // An integer of pointer width, so that a window procedure's address fits in 32-bit and 64-bit
    // builds alike.
    LONG_PTR createdClientProc = 0;
    bool startupFailed = false;
    bool inMenuLoop = false;
    bool quitCheckRunning = false;
    bool placementRead = false;
    bool oleInitialized = false;
    bool frameClassRegistered = false;
    int32 classesRegistered = 0;
    UController::WindowProc classProcs[UController::kClassCount] = {};

    // The loop.
    MSG message = {};
    uint32 lastMessageTime = 0;
    uint32 lastInputTime = 0;
    uint32 nextIdleTick = 0;
    bool activationPending = false;
    UWindowPlane* pendingPlane = nullptr;
    bool flushSuppressed = false;
    bool keyNotTaken = false;
    // A timer stands here at most once and in no particular order; as an entry keeps nothing
    // alive, a timer has to be taken out before it is destroyed.
    std::unordered_set<UTimer*> timers; // no references held
    CmListed<UIdleListener> idleListeners;

    // Cursor and mouse.
    bool waitCursor = false;
    UPoint mouseDownPosition;
    int32 mouseDownButtons = 0;
    int32 doubleClickState = -1;
    int32 dragDelay = 0;
    bool toolTipsEnabled = true;
    bool screenSaverKnown = false;
    bool screenSaverSaved = false;
    bool screenSaverChanged = false;
    HWND capturedWindow = nullptr;
    UWindow* holdingWindow = nullptr;
    bool holdOwnsWindow = false;
    bool holdCancel = false;
};
