/*
 * Runs the program's user interface at process level: it registers the window classes, creates the
 * frame window with its MDI client, answers the frame's messages and takes everything down again.
 * The constructor publishes the instance and then calls registerWindowClasses(), which also
 * detects an earlier start and passes the command line to it. From then on Windows calls the
 * static window procedures, which find the controller through UControllerState and go on to its
 * members. That state is one object for the process, so values such as the command line and the
 * class procedures can be set before a controller exists. The application name must be set before
 * construction as well.
 */
#include "ui/platform/input/UController.h"

#include "app/UApplication.h"
#include "app/menus/UMenuBar.h"
#include "core/CmApplicationTexts.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/threads/FLock.h"
#include "persistence/registry/FRegistry.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNPath.h"
#include "platform/startup/FInitializer.h"
#include "platform/startup/FPostInitializer.h"
#include "platform/startup/FPreInitializer.h"
#include "platform/startup/FTerminator.h"
#include "ui/platform/drawing/UColorSpace.h"
#include "ui/platform/drawing/UOffscreen.h"
#include "ui/platform/input/UControllerState.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/dialogs/UModalLock.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/skin/schemes/UScheme.h"

#include <commctrl.h>
#include <ole2.h>
#include <sddl.h>

#include <string>
#include <vector>

// A marker address, not an object: it may be compared with, but never dereferenced or released.
UCursor* const UController::kCurrentCursor = reinterpret_cast<UCursor*>(intptr_t(-1));
const char* const UController::kDocWindowClass = "RavelmontDocWindowClass";
const char* const UController::kFullScreenWindowClass = "RavelmontFullScreenWindowClass";
const char* const UController::kPanelWindowClass = "RavelmontPanelWindowClass";
const char* const UController::kPopupWindowClass = "RavelmontPopupWindowClass";
const char* const UController::kModalWindowClass = "RavelmontModalWindowClass";

CM_DEFINE_IID(UControllerServices, 0x759BEAA7, 0x51174612, 0xAC736F59, 0x458878A3);
// A second id for the same interface; queryInterface() and the registration below treat both
// alike.
const FUID UControllerServices::iid2(0x1BC82887, 0x0EE84A33, 0x8981D81E, 0x7B58EC93);

namespace {

FInterface* ucontrollerServicesGetter()
{
    // Looked up at each call, because the registration below runs during static initialisation,
    // when no controller has to exist yet.
    UController* controller = UController::getInstance();
    return controller ? controller->getServices() : nullptr;
}

const FHostClassRegistrar ucontrollerServicesRegistrar([] {
    registerHostClass(UControllerServices::iid.bytes(), &ucontrollerServicesGetter);
    registerHostClass(UControllerServices::iid2.bytes(), &ucontrollerServicesGetter);
});

// Indexed by window class number, like classProcs in the state. Registration walks it from the
// front and destroyFrameWindow() unregisters the same leading part, so the order has to match the
// class numbers.
const char* const ucontrollerClassNames[UController::kClassCount] = {
    UController::kDocWindowClass, UController::kFullScreenWindowClass, UController::kPanelWindowClass,
    UController::kPopupWindowClass, UController::kModalWindowClass};

LRESULT CALLBACK ucontrollerDefaultClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Serves the classes for which no procedure was set. The controller sees the message first,
    // and one it takes does not reach Windows' default handling.
    if (UController::getInstance() && UController::getInstance()->handleWindowKeyMessage(window, message, wParam, lParam))
        return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

std::string ucontrollerFolderOf(const std::string& path)
{
    // "C:\App\prog.exe" gives "C:\App"; a name without any slash gives an empty text.
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string ucontrollerDropSlash(std::string text)
{
    // Stopping at three characters keeps the slash of a drive root: "C:\Temp\" becomes "C:\Temp",
    // but "C:\" stays, since "C:" alone would mean the drive's current folder.
    while (text.size() > 3 && (text.back() == '\\' || text.back() == '/'))
        text.pop_back();
    return text;
}

// The user's SID as text and the session of a process; false when either cannot be read.
bool ucontrollerProcessIdentity(HANDLE process, std::string& sid, DWORD& session, DWORD processId)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return false;
    // 256 bytes is a first try. If the call reports that it needs more, the buffer grows to that
    // size and the call is repeated once.
    std::vector<uint8> buffer(256);
    DWORD needed = 0;
    bool ok = GetTokenInformation(token, TokenUser, buffer.data(), DWORD(buffer.size()), &needed) != 0;
    if (!ok && needed > buffer.size()) {
        buffer.resize(needed);
        ok = GetTokenInformation(token, TokenUser, buffer.data(), DWORD(buffer.size()), &needed) != 0;
    }
    CloseHandle(token);
    if (!ok)
        return false;
    char* text = nullptr;
    // The SID lies inside buffer, which therefore has to live until the conversion is done. The
    // text is allocated by Windows and goes back through LocalFree.
    if (!ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return false;
    sid = text;
    LocalFree(text);
    return ProcessIdToSessionId(processId, &session) != 0;
}

} // namespace

//------------------------------------------------------------------------------------------------------------
// Process-wide state
//------------------------------------------------------------------------------------------------------------

UControllerState& UControllerState::get()
{
    // Created on first use, so it is ready for callers that run before any controller, and it
    // stays when a controller is destroyed.
    static UControllerState state;
    return state;
}

UController* UController::getInstance() { return UControllerState::get().instance; }

void UController::clearInstance() { UControllerState::get().instance = nullptr; }

HINSTANCE UController::getInstanceHandle()
{
    UControllerState& state = UControllerState::get();
    // The module is stored by registerWindowClasses(); before that the handle of the running
    // program is asked for directly.
    return state.module ? state.module : GetModuleHandleA(nullptr);
}

// The UI thread is the one that constructed the controller.
bool UController::isUIThread() { return GetCurrentThreadId() == UControllerState::get().uiThread; }

bool UController::hasStartupFailed() { return UControllerState::get().startupFailed; }

bool UController::isInMenuLoop() const { return UControllerState::get().inMenuLoop; }

bool UController::isQuitCheckRunning() const { return UControllerState::get().quitCheckRunning; }

void UController::setCommandLine(const char* commandLine)
{
    // Null is stored as an empty line and still counts as set, so getCommandLine() will not fall
    // back to the process's own command line.
    UControllerState::get().commandLine = commandLine ? commandLine : "";
    UControllerState::get().commandLineSet = true;
}

const char* UController::getCommandLine()
{
    UControllerState& state = UControllerState::get();
    if (!state.commandLineSet) {
        const char* line = GetCommandLineA();
        state.commandLine = line ? line : "";
        state.commandLineSet = true;
    }
    return state.commandLine.text();
}

void UController::setWindowClassProc(int32 windowClass, WindowProc proc)
{
    // Takes effect only when set before the controller is constructed, because the classes are
    // registered there. A number out of range is ignored, and null selects the default procedure.
    if (windowClass >= 0 && windowClass < kClassCount)
        UControllerState::get().classProcs[windowClass] = proc;
}

//------------------------------------------------------------------------------------------------------------
// Construction and teardown
//------------------------------------------------------------------------------------------------------------

UController::UController(int32 frameMode)
    : quitRequested(false), modalRunning(false), applicationActive(true), mouseTrackingSuspended(false),
      idleSuspended(false), idleDispatching(false), modifiers(0), frameMode(frameMode), menuBar(nullptr), focusView(nullptr),
      savedFocusView(nullptr), application(nullptr), editFocusView(nullptr), modalOwner(nullptr),
      idleLock(nullptr), mouseOverView(nullptr), cursor(nullptr), cursorOwner(nullptr), activeWindow(nullptr),
      clientBackground(0), clientBackgroundSet(false), instanceHandle(nullptr), clientWindow(nullptr),
      frameWindow(nullptr), clientWindowProc(0), desktop(nullptr), colorSpace(nullptr), frameMaximized(false)
{
    services.controller = this;
    UControllerState& state = UControllerState::get();
    // Has to be set before registerWindowClasses(): creating the frame sends WM_CREATE at once,
    // and frameWindowProc() finds the controller through this pointer. Without it the MDI client
    // would not be created.
    state.instance = this;
    // A size other than 0 also tells getSystemVersion() that the version has been asked for.
    state.version.dwOSVersionInfoSize = sizeof(state.version);
    GetVersionExA(&state.version);
    state.uiThread = GetCurrentThreadId();
    state.startupFailed = false;
    state.quitCheckRunning = false;
    state.inMenuLoop = false;
    state.nextIdleTick = 0;
    state.activationPending = false;
    state.pendingPlane = nullptr;
    state.keyNotTaken = false;

    idleLock = new FLock("FRecursiveLock");
    desktop = new UDesktop();

    // A constructor has no result, so failure shows in hasStartupFailed() and the quit request. A
    // second start that has passed on its command line ends here too. The object stays usable
    // enough to be destroyed normally, and the failure flag keeps destroyFrameWindow() from
    // storing a placement.
    if (!registerWindowClasses()) {
        quitRequested = true;
        state.startupFailed = true;
        disposePreInitializers();
        disposeInitializers();
        disposePostInitializers();
        disposeTerminators();
    }
    colorSpace = new UColorSpace();
}

// Pointers are taken over as they are and no references are added, so a copy must not be used once
// the original is gone. The state's instance remains the original, and the copy starts outside any
// idle dispatch.
UController::UController(const UController& other)
    : CmObject(other), quitRequested(other.quitRequested), modalRunning(other.modalRunning),
      applicationActive(other.applicationActive), mouseTrackingSuspended(other.mouseTrackingSuspended),
      idleSuspended(other.idleSuspended), idleDispatching(false), modifiers(other.modifiers), frameMode(other.frameMode),
      menuBar(other.menuBar), focusView(other.focusView), savedFocusView(other.savedFocusView),
      application(other.application), editFocusView(other.editFocusView), modalOwner(other.modalOwner),
      idleViews(other.idleViews), idleLock(other.idleLock), idleReceivers(other.idleReceivers),
      lastMousePosition(other.lastMousePosition), mouseOverView(other.mouseOverView),
      menuBarsToRefresh(other.menuBarsToRefresh), cursor(other.cursor), cursorOwner(other.cursorOwner),
      activeWindow(other.activeWindow), clientBackground(other.clientBackground),
      clientBackgroundSet(other.clientBackgroundSet), instanceHandle(other.instanceHandle),
      clientWindow(other.clientWindow), frameWindow(other.frameWindow), clientWindowProc(other.clientWindowProc),
      desktop(other.desktop), colorSpace(other.colorSpace), frameMaximized(other.frameMaximized)
{
    // A copy shares the lock and the desktop; only the original releases them.
    services.controller = this;
    ownsShared = false;
}

UController::~UController()
{
    UControllerState& state = UControllerState::get();
    // For a copy nothing below may run: it would release objects and destroy windows that belong
    // to the original.
    if (!ownsShared)
        return;
    if (cursor)
        cursor->decRef();
    cursor = nullptr;
    // The system-wide screen saver setting is put back only when this program changed it.
    if (state.screenSaverChanged) {
        SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, state.screenSaverSaved ? TRUE : FALSE, nullptr, 0);
        state.screenSaverChanged = false;
        state.screenSaverKnown = false;
    }
    // Terminators run while the menu bar, the frame window and the desktop still exist.
    runTerminators();
    stopAllTimers();
    // Messages posted to the controller ("triggerMouseMove") must not reach it once it is gone; its desktop
    // cancels its own as a window.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    if (menuBar) {
        menuBar->detach();
        menuBar->decRef();
        menuBar = nullptr;
    }
    destroyFrameWindow();
    if (desktop) {
        desktop->removeAllViews();
        desktop->destroy(1);
        desktop = nullptr;
    }
    if (colorSpace)
        colorSpace->decRef();
    colorSpace = nullptr;
    UScheme::releaseSchemes();
    delete idleLock;
    idleLock = nullptr;
    // Cleared last, because destroying the frame still sends messages that reach this object
    // through getInstance(). If another controller has taken the place meanwhile, its entry stays.
    if (state.instance == this)
        state.instance = nullptr;
}

tresult CM_COMCALL UController::queryInterface(const FUIDBytes iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUID::equal(iid, UControllerServices::iid.bytes()) || FUID::equal(iid, UControllerServices::iid2.bytes())) {
        // The reference is taken for the caller, who has to release it. The services object is a
        // member of the controller, so the pointer must not be used after the controller is gone.
        services.addRef();
        *obj = static_cast<UControllerServices*>(&services);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

// The name is built anew at each call, for registering, for finding a running instance and for
// unregistering. The application name must therefore stay the same from construction to teardown,
// or destroyFrameWindow() would try to unregister a class that does not exist.
CmCString UController::getFrameClassName() const { return getApplicationName() + "FrameWindowClass"; }

// Does more than register classes: it fills in the folders, starts OLE and the common controls,
// looks for a running instance and creates the frame. False means that this start must end, either
// because a step failed or because another instance took over. What was set up by then is recorded
// in the state, from which destroyFrameWindow() undoes it.
bool UController::registerWindowClasses()
{
    UControllerState& state = UControllerState::get();
    instanceHandle = GetModuleHandleA(nullptr);
    state.module = instanceHandle;
    CmCString frameClass = getFrameClassName();

    char buffer[1024];
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // A result as large as the buffer means that the path was cut off, so it is dropped and an
    // empty text is used. The same test serves the two calls below, which return the size they
    // need when the buffer is too small.
    std::string modulePath(buffer, n < sizeof buffer ? n : 0);
    state.moduleFolder = CmRef<FNPath>::adopt(new FNPath(ucontrollerFolderOf(modulePath).c_str(), FPath::kFolder));
    n = GetSystemDirectoryA(buffer, sizeof buffer);
    state.systemFolder = CmRef<FNPath>::adopt(
        new FNPath(ucontrollerDropSlash(std::string(buffer, n < sizeof buffer ? n : 0)).c_str(), FPath::kFolder));
    // Windows ends this path with a backslash, which is removed so that it has the same form as
    // the other folders.
    n = GetTempPathA(sizeof buffer, buffer);
    state.tempFolder = CmRef<FNPath>::adopt(
        new FNPath(ucontrollerDropSlash(std::string(buffer, n < sizeof buffer ? n : 0)).c_str(), FPath::kFolder));
    FFolderLocations::setApplicationFolderName(CmApplicationTexts::getSettingsFolderComponent().text());
    CmCString settings;
    // When there is no settings folder, a copy of the module folder takes its place, so
    // getSettingsFolder() has a value either way.
    if (FFolderLocations::getFolder(FFolderLocations::kSettingsFolder, settings))
        state.settingsFolder = CmRef<FNPath>::adopt(new FNPath(settings.text(), FPath::kFolder));
    else
        state.settingsFolder = CmRef<FNPath>::adopt(new FNPath(*state.moduleFolder));

    // Without an application object only the folders are set up. This counts as success, and the
    // window handles stay null, which is why other methods test them.
    if (!UApplication::getInstance())
        return true;

    OleInitialize(nullptr);
    state.oleInitialized = true;
    // The common controls' classes (the tool tip among them) exist from here on.
    INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    HICON moduleIcon = LoadIconA(instanceHandle, MAKEINTRESOURCEA(1));
    HICON plainIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(1));
    WNDCLASSA wc = {};
    wc.lpfnWndProc = reinterpret_cast<WNDPROC>(&UController::frameWindowProc);
    wc.hInstance = instanceHandle;
    wc.hIcon = moduleIcon;
    wc.lpszClassName = frameClass.text();
    bool frameRegistered = RegisterClassA(&wc) != 0;
    state.frameClassRegistered = frameRegistered;
    // In embedded mode a failed registration is not the end: the program's other classes are
    // skipped, and the frame is created from a class already registered under that name, if there
    // is one.
    if (!frameRegistered && frameMode != kEmbedded)
        return false;
    if (frameRegistered) {
        for (int32 i = 0; i < kClassCount; ++i) {
            WindowProc proc = state.classProcs[i];
            wc.lpfnWndProc = proc ? reinterpret_cast<WNDPROC>(proc) : &ucontrollerDefaultClassProc;
            wc.hIcon = (i == kDocClass || i == kModalClass || i == kFullScreenClass) ? moduleIcon : plainIcon;
            wc.lpszClassName = ucontrollerClassNames[i];
            if (!RegisterClassA(&wc))
                return false;
            // Counted after each success, so that teardown removes exactly what was registered: if
            // the third class fails, the count is 2 and only the first two names are unregistered.
            state.classesRegistered = i + 1;
        }
    }

    // Left, top, width and height, not corners. A largest track size of 1940 by 1100 gives a
    // default frame of 1920 by 1050 at 0, 0.
    int32 rect[4] = {0, 0, GetSystemMetrics(SM_CXMAXTRACK) - 20, GetSystemMetrics(SM_CYMAXTRACK) - 50};
    frameMaximized = false;
    bool placementRead = false;
    if (frameMode != kEmbedded) {
        bool maximized = false;
        int32 stored[4];
        if (readFramePlacement(maximized, stored)) {
            placementRead = true;
            frameMaximized = maximized;
            for (int i = 0; i < 4; ++i)
                rect[i] = stored[i];
            URect screen = UDesktop::getScreenRect();
            screen.inset(50);
            URect frame(UPoint(rect[0], rect[1]), rect[2], rect[3]);
            // The stored frame must reach at least 50 units into the screen. On a screen of 1920
            // by 1080 the test area runs from 50 to 1870 across, so a frame stored at left 1900,
            // perhaps from a monitor since removed, moves to 0, 0 and keeps its size.
            if (!frame.intersects(screen)) {
                rect[0] = 0;
                rect[1] = 0;
            }
        }
        state.placementRead = placementRead;
        // The search has to come before this process creates its own frame, which has the same
        // class name and would be found instead. When another frame exists, this start ends
        // whether or not that instance accepted the command line. Embedded controllers skip the
        // check.
        HWND running = FindWindowA(frameClass.text(), nullptr);
        if (running) {
            handOverCommandLine(running);
            return false;
        }
    }

    // WM_CREATE is handled inside this call, so state.createdClient is already filled in when it
    // returns. A frame whose client could not be created counts as a failure below.
    HWND frame = CreateWindowExA(WS_EX_WINDOWEDGE, frameClass.text(), getApplicationName().text(),
                                 WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, rect[0], rect[1], rect[2], rect[3], nullptr,
                                 nullptr, instanceHandle, nullptr);
    frameWindow = frame;
    clientWindow = state.createdClient;
    if (!frameWindow || !clientWindow)
        return false;
    // Timer 1 drives the idle work every 10 milliseconds; handleFrameMessage() tells it from the
    // other timers by this number.
    SetTimer(frameWindow, 1, 10, nullptr);
    if (frameMode == kMdiFrame) {
        UApplication* app = UApplication::getInstance();
        // An application that defers the frame has to call showFrameWindow() later.
        if (!app || !app->isDeferFrameWindow()) {
            ShowWindow(frameWindow, frameMaximized ? SW_MAXIMIZE : SW_SHOW);
            UpdateWindow(frameWindow);
        }
    }
    return true;
}

bool UController::readFramePlacement(bool& maximized, int32 rect[4])
{
    CmCString key = CmCString("Software\\") + getVendorName() + "\\" + getApplicationName() + "\\";
    FPath path("Framewindow", key.text(), FPath::kFile);
    // The stored value is five 32-bit numbers: maximized, left, top, width and height. Any length
    // other than 20 bytes is refused, and the caller's variables are written only after all checks
    // have passed.
    int32 words[5] = {};
    if (FRegistry::readBinary(FRegistry::kCurrentUser, &path, words, sizeof words) != int64(sizeof words))
        return false;
    // Maximized 0 or 1, a place and size a window can have; anything else is refused and the frame is
    // placed as on a first start (the next quit stores its place anew).
    if ((words[0] != 0 && words[0] != 1) || !UDesktop::isPossibleWindowPlace(words[1], words[2]) ||
        !UDesktop::isPossibleWindowSize(words[3], words[4]))
        return false;
    maximized = words[0] != 0;
    for (int i = 0; i < 4; ++i)
        rect[i] = words[i + 1];
    return true;
}

void UController::saveFramePlacement()
{
    if (!frameWindow)
        return;
    int32 words[5] = {IsZoomed(frameWindow) ? 1 : 0, 0, 0, 0, 0};
    RECT r = {};
    bool ok;
    // GetWindowRect gives the true place only for a frame in its normal state. For a maximized or
    // minimized one the restored place is taken instead, so that the next start can return to it.
    // A minimized frame is stored as not maximized.
    if (!words[0] && !IsIconic(frameWindow)) {
        ok = GetWindowRect(frameWindow, &r) != 0;
    } else {
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof placement;
        ok = GetWindowPlacement(frameWindow, &placement) != 0;
        r = placement.rcNormalPosition;
    }
    if (!ok)
        return;
    // Corners become a place and a size, the form readFramePlacement() expects: 100, 50, 900, 650
    // is stored as 100, 50, 800, 600.
    words[1] = r.left;
    words[2] = r.top;
    words[3] = r.right - r.left;
    words[4] = r.bottom - r.top;
    CmCString key = CmCString("Software\\") + getVendorName() + "\\" + getApplicationName() + "\\";
    FPath path("Framewindow", key.text(), FPath::kFile);
    // The frame's place is a convenience: without it the next start places the frame anew.
    (void)FRegistry::writeBinary(FRegistry::kCurrentUser, &path, words, sizeof words);
}

void UController::showFrameWindow()
{
    if (frameMode == kEmbedded || !frameWindow)
        return;
    // The frame opens in its normal size only when a stored placement was read and says so. On a
    // first start, with nothing stored, it opens maximized.
    ShowWindow(frameWindow, UControllerState::get().placementRead && !frameMaximized ? SW_SHOW : SW_MAXIMIZE);
    UpdateWindow(frameWindow);
}

bool UController::destroyFrameWindow()
{
    UControllerState& state = UControllerState::get();
    // Has to happen while the window still exists, since the placement is read from it. A failed
    // start must not replace the placement stored by an earlier run.
    if (!state.startupFailed && frameMode != kEmbedded)
        saveFramePlacement();
    if (frameWindow) {
        KillTimer(frameWindow, 1);
        HWND frame = frameWindow;
        DestroyWindow(frame);
        frameWindow = nullptr;
        clientWindow = nullptr;
    }
    // Windows refuses to unregister a class that still has windows, so this follows DestroyWindow.
    // The flags and the count are reset afterwards, which lets a second call pass without undoing
    // anything twice.
    if (state.frameClassRegistered)
        UnregisterClassA(getFrameClassName().text(), instanceHandle);
    for (int32 i = 0; i < state.classesRegistered; ++i)
        UnregisterClassA(ucontrollerClassNames[i], instanceHandle);
    state.frameClassRegistered = false;
    state.classesRegistered = 0;
    if (state.oleInitialized) {
        OleUninitialize();
        state.oleInitialized = false;
    }
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Single instance
//------------------------------------------------------------------------------------------------------------

bool UController::handOverCommandLine(HWND firstInstance)
{
    // A message-only window of this process names the sender; the first instance checks its owner.
    HWND sender = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instanceHandle, nullptr);
    const char* text = getCommandLine();
    COPYDATASTRUCT data = {};
    data.dwData = kCommandLineData;
    // The closing zero is sent along, so even an empty command line has one byte; the receiver
    // refuses a size of 0.
    data.cbData = DWORD(strlen(text) + 1);
    data.lpData = const_cast<char*>(text);
    DWORD_PTR answer = 0;
    // The call waits for the answer, so the sender window still exists while the first instance
    // checks it. A hung instance is given up, at the latest after 10 seconds. Success needs both a
    // delivered message and an answer other than 0, which the receiver gives only when it accepts
    // the line.
    LRESULT sent = SendMessageTimeoutA(firstInstance, WM_COPYDATA, reinterpret_cast<WPARAM>(sender),
                                       reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 10000, &answer);
    if (sender)
        DestroyWindow(sender);
    return sent != 0 && answer != 0;
}

// Goes from the window to its process and compares that process's user and session with our own.
// If any step fails, for example because the sender has already ended or its process cannot be
// opened, the answer is no.
bool UController::acceptsCommandLineFrom(HWND sender)
{
    DWORD processId = 0;
    if (!sender || !IsWindow(sender) || !GetWindowThreadProcessId(sender, &processId) || !processId)
        return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
    if (!process)
        return false;
    std::string senderSid, ownSid;
    DWORD senderSession = 0, ownSession = 0;
    bool known = ucontrollerProcessIdentity(process, senderSid, senderSession, processId);
    CloseHandle(process);
    if (!known ||
        !ucontrollerProcessIdentity(GetCurrentProcess(), ownSid, ownSession, GetCurrentProcessId()))
        return false;
    return senderSid == ownSid && senderSession == ownSession;
}

void UController::receiveCommandLine(const char* text)
{
    if (!text || !*text)
        return;
    std::string line(text);
    typedef DWORD(WINAPI * LongPathFunction)(LPCSTR, LPSTR, DWORD);
    if (HMODULE kernel = GetModuleHandleA("KERNEL32.DLL")) {
        LongPathFunction longPath = reinterpret_cast<LongPathFunction>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "GetLongPathNameA")));
        if (longPath) {
            // The whole line is treated as one path, so a short name such as "C:\PROGRA~1" becomes
            // its long form. When the call fails, as it does for a line that is not an existing
            // path, or the result does not fit, the line stays as it was.
            std::vector<char> converted(line.size() + MAX_PATH + 1);
            DWORD n = longPath(line.c_str(), converted.data(), DWORD(converted.size()));
            if (n > 0 && n < converted.size())
                line.assign(converted.data(), n);
        }
    }
    // Falls back to the global application when none has been set on this controller yet.
    UApplication* app = application ? application : UApplication::getInstance();
    if (!app)
        return;
    CmRef<FMessage> message = CmRef<FMessage>::adopt(new FMessage("AppStartedTwice"));
    message->setString("CommandLine", line.c_str());
    // Delivered directly rather than posted, so the message can be released when this method
    // returns.
    app->handleMessage(*message);
}

//------------------------------------------------------------------------------------------------------------
// Frame window
//------------------------------------------------------------------------------------------------------------

LRESULT CALLBACK UController::frameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    UController* controller = getInstance();
    // Messages also arrive while no controller is registered; they get the default handling
    // without a client window.
    if (!controller)
        return DefFrameProcA(window, nullptr, message, wParam, lParam);
    if (controller->handleWindowKeyMessage(window, message, wParam, lParam))
        return 0;
    bool handled = false;
    LRESULT result = controller->handleFrameMessage(window, message, wParam, lParam, handled);
    if (handled)
        return result;
    // The client is taken from the state because the clientWindow member is set only after
    // CreateWindowExA has returned, while messages already arrive during that call.
    return DefFrameProcA(window, UControllerState::get().createdClient, message, wParam, lParam);
}

LRESULT CALLBACK UController::mdiClientWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    UController* controller = getInstance();
    // The client's former procedure is kept twice. The copy in the state serves messages that
    // arrive when there is no controller to ask.
    WNDPROC own = controller ? reinterpret_cast<WNDPROC>(controller->clientWindowProc)
                             : reinterpret_cast<WNDPROC>(UControllerState::get().createdClientProc);
    if (controller && controller->handleWindowKeyMessage(window, message, wParam, lParam))
        return 0;
    if (message == WM_ERASEBKGND && controller && controller->clientBackgroundSet) {
        HBRUSH brush = CreateSolidBrush(controller->clientBackground);
        // The client's own procedure erases with the class brush, so the chosen colour is put
        // there for just this call. The old brush must be back before the new one is deleted, or
        // the class would be left with a deleted brush.
        ULONG_PTR previous = SetClassLongPtrA(window, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush));
        LRESULT result = CallWindowProcA(own, window, message, wParam, lParam);
        SetClassLongPtrA(window, GCLP_HBRBACKGROUND, LONG_PTR(previous));
        DeleteObject(brush);
        return result;
    }
    return CallWindowProcA(own, window, message, wParam, lParam);
}

// A case that sets handled gives the final result. A case that only breaks does its own work
// first, and frameWindowProc() then passes the message on to DefFrameProcA, whose result counts.
LRESULT UController::handleFrameMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    UControllerState& state = UControllerState::get();
    switch (message) {
    case WM_CREATE: {
        CLIENTCREATESTRUCT ccs = {};
        ccs.hWindowMenu = nullptr;
        ccs.idFirstChild = 0;
        HWND client = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                                      WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL |
                                          MDIS_ALLCHILDSTYLES,
                                      0, 0, 0, 0, window, reinterpret_cast<HMENU>(1), instanceHandle, &ccs);
        state.createdClient = client;
        if (client) {
            // From here on the client's messages pass through mdiClientWindowProc(), which needs
            // the former procedure to hand them on.
            clientWindowProc = SetWindowLongPtrA(client, GWLP_WNDPROC,
                                                 reinterpret_cast<LONG_PTR>(&UController::mdiClientWindowProc));
            state.createdClientProc = clientWindowProc;
        }
        break;
    }
    case WM_DESTROY:
        RevokeDragDrop(window);
        if (frameMode != kEmbedded)
            PostQuitMessage(0);
        break;
    case WM_SIZE:
        // The two are equal exactly when they contradict each other: minimized while active, or
        // restored while inactive. The message then goes on to DefFrameProcA, which fits the
        // client, created with size 0, into the frame.
        if ((IsIconic(window) != 0) == applicationActive)
            setApplicationActive(!applicationActive);
        break;
    case WM_CLOSE:
        if (frameMode != kEmbedded)
            quitRequested = true;
        // Marked as handled so that the default procedure does not destroy the window. Closing
        // only requests the quit, and the frame stays until destroyFrameWindow().
        handled = true;
        return 1;
    case WM_QUERYENDSESSION: {
        // While this is set, windowClosed() does not activate another window after each one that
        // closes. It is taken back only when a window refuses to close, as the program then goes
        // on running; the FALSE returned asks Windows not to end the session.
        state.quitCheckRunning = true;
        bool closed = !desktop || desktop->closeAllWindows();
        if (closed)
            quitRequested = true;
        else
            state.quitCheckRunning = false;
        handled = true;
        return closed ? TRUE : FALSE;
    }
    case WM_SYSCOLORCHANGE: {
        HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        ULONG_PTR previous = SetClassLongPtrA(window, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush));
        // The frame class is registered without a background brush, so the first colour change
        // finds none to delete.
        if (previous)
            DeleteObject(reinterpret_cast<HGDIOBJ>(previous));
        UScheme::systemColorsChanged();
        break;
    }
    case WM_SETTINGCHANGE:
    case WM_FONTCHANGE:
    case WM_NCDESTROY:
        handled = true;
        return 0;
    case WM_ACTIVATEAPP:
        onActivateApp(wParam != 0);
        break;
    case WM_SETCURSOR:
        // Only the client area is decided here; over the borders the default procedure shows the
        // sizing cursors. The wait cursor comes before one that was set, and a system cursor is
        // the last choice.
        if (LOWORD(lParam) == HTCLIENT) {
            if (isWaitCursor())
                SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));
            else if (cursor && cursor->getHandle())
                SetCursor(cursor->getHandle());
            else
                SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));
            handled = true;
            return 1;
        }
        break;
    case WM_MOUSEACTIVATE:
        // A click on the frame while a modal window is open brings that window forward, and the
        // click itself is discarded.
        if (desktop && desktop->getTopModalWindow() && !modalOwner) {
            SetActiveWindow(desktop->getTopModalWindow()->getWindowHandle());
            handled = true;
            return MA_NOACTIVATEANDEAT;
        }
        break;
    case WM_NCACTIVATE:
        // When activation moves to another window of this program, the frame's title would be
        // drawn as inactive. Answering 1 without the default handling lets the change go ahead but
        // keeps the title as it is.
        if (wParam == 0 && applicationActive && !modalRunning) {
            handled = true;
            return 1;
        }
        break;
    case WM_COMMAND:
        if (menuBar)
            menuBar->handleCommand(int32(HIWORD(wParam)), int32(LOWORD(wParam)));
        break;
    case WM_TIMER:
        // All other timer ids are addresses of UTimer objects, which cannot be 1.
        if (wParam == 1)
            idle(true);
        else
            dispatchTimer(reinterpret_cast<UTimer*>(wParam));
        break;
    case WM_MENUSELECT:
        if (!modalRunning && !modalOwner && menuBar) {
            HMENU menu = reinterpret_cast<HMENU>(lParam);
            // For an entry that opens a submenu the low word is its position, so the submenu can
            // be prepared before it appears. With no menu, null is passed for both.
            menuBar->prepareMenu(menu, menu ? GetSubMenu(menu, LOWORD(wParam)) : nullptr);
        }
        break;
    case WM_DISPLAYCHANGE:
        recreateSharedOffscreenBitmap();
        // The constructor creates the colour space after the frame, so this message can arrive
        // while there is none.
        if (colorSpace)
            colorSpace->displayChanged();
        UDesktop::onDisplayChange();
        break;
    case WM_ENTERMENULOOP:
        state.inMenuLoop = true;
        break;
    case WM_EXITMENULOOP:
        state.inMenuLoop = false;
        break;
    case WM_COPYDATA: {
        // A second start's command line, from a process of the same user and session only.
        const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        handled = true;
        if (!data || data->dwData != kCommandLineData || !data->lpData || data->cbData == 0 ||
            data->cbData > kMaxCommandLineData || !acceptsCommandLineFrom(reinterpret_cast<HWND>(wParam)))
            return 0;
        const char* bytes = static_cast<const char*>(data->lpData);
        // The length is limited by the size received, so a text without a zero is not read beyond
        // its end. It is copied because Windows keeps the data only until this message has been
        // answered. Five bytes holding "a.b", a zero and "x" give "a.b".
        std::string text(bytes, strnlen(bytes, data->cbData));
        receiveCommandLine(text.c_str());
        return 1;
    }
    default:
        break;
    }
    return 0;
}

void UController::onActivateApp(bool activating)
{
    if (quitRequested)
        return;
    // A minimized frame counts as inactive even when the program is activated. This comes before
    // the WM_NCACTIVATE messages below because the frame ignores a deactivation while
    // applicationActive is still true.
    setApplicationActive(activating && !IsIconic(frameWindow));
    if (!desktop)
        return;
    if (UWindow* modal = desktop->getTopModalWindow()) {
        if (modalRunning)
            EnableWindow(frameWindow, FALSE);
        HWND handle = modal->getWindowHandle();
        SendMessageA(handle, WM_NCACTIVATE, activating, 0);
        if (activating) {
            SetForegroundWindow(handle);
            SetActiveWindow(handle);
            BringWindowToTop(handle);
            UWindowPlane* plane = desktop->getDocumentPlane();
            // The documents behind the modal window are drawn as inactive. Posting puts this after
            // the activation messages being sent now, which could otherwise draw them as active
            // again.
            for (int32 i = 0; i < plane->countChildren(); ++i)
                if (HWND doc = plane->getWindowAt(i)->getWindowHandle())
                    PostMessageA(doc, WM_NCACTIVATE, 0, 0);
        }
    } else if (!modalRunning) {
        // Without a modal window, the title bars of the frame and the top document follow the
        // program's state.
        SendMessageA(frameWindow, WM_NCACTIVATE, activating, 0);
        if (UWindow* top = desktop->getTopDocumentWindow()) {
            if (top->getWindowHandle())
                SendMessageA(top->getWindowHandle(), WM_NCACTIVATE, activating, 0);
            if (activating)
                top->activate(true);
        }
    }
}

void UController::setApplicationActive(bool active)
{
    // Passing this point means a real change, so the steps below run once for each switch. A copy
    // of the controller, or one without an application, changes nothing.
    if (getInstance() != this || !application || applicationActive == active)
        return;
    // When the program changes state under the mouse, the view there may never get its leave or
    // button-up event, so both are supplied here. The reference keeps the view alive while its
    // handlers run.
    if (CmRef<UView> over = cmHold(mouseOverView)) {
        over->onMouseLeave(UPoint(0, 0));
        if (!over->isTypeOf("UBmpTextButton"))
            over->onMouseUp(UPoint(0, 0));
    }
    // Set before the panels and the application are told, so that whatever they call already sees
    // the new state.
    applicationActive = active;
    if (desktop && UModalLock::getModalCount() == 0) // a modal window keeps the panels hidden
        desktop->showPanels(active);
    application->setActive(active);
    // Focus saved on leaving is what restoreFocus() uses on the return, so the two calls belong
    // together.
    if (active)
        restoreFocus();
    else
        saveFocus();
}

//------------------------------------------------------------------------------------------------------------
// Small operations
//------------------------------------------------------------------------------------------------------------

bool UController::setMenuBar(UMenuBar* bar)
{
    // The controller takes over the caller's reference: none is added here, and one is released
    // when the bar is replaced or the controller destroyed. Null removes the bar.
    UMenuBar* previous = menuBar;
    if (previous) {
        previous->detach();
        previous->decRef();
    }
    menuBar = bar;
    // Only a replacement is attached at once; the first bar is merely stored.
    if (bar && previous)
        bar->attach(nullptr);
    return true;
}

void UController::setActiveWindow(UWindow* window, bool active)
{
    // Deactivation clears the entry whichever window is passed.
    if (!active) {
        activeWindow = nullptr;
        return;
    }
    // Popups and full-screen windows do not take the entry, so the window active before them stays
    // recorded.
    if (window && (window->isTypeOf("UPopupWindow") || window->isTypeOf("UFullScreenWindow")))
        return;
    activeWindow = window;
}

bool UController::isActiveWindow(UWindow* window)
{
    // The answer comes from the order of windows on the desktop, not from the activeWindow member.
    // While a modal window runs, every window counts as active.
    if (modalRunning)
        return true;
    if (!desktop || !window)
        return false;
    if (window->isTypeOf("UPanel"))
        return desktop->getTopPanel() == window;
    if (window->isTypeOf("UFullScreenWindow"))
        return desktop->getTopFullScreenWindow() == window;
    return desktop->getTopDocumentWindow() == window;
}

void UController::windowClosed(UWindow* window)
{
    if (!window)
        return;
    // The window hears of the lost focus while it is still in its plane.
    window->onFocusLost();
    UWindowPlane* plane = nullptr;
    if (desktop) {
        if (window->isTypeOf("UDocWindow") || window->isTypeOf("UDialog"))
            plane = desktop->getDocumentPlane();
        else if (window->isTypeOf("UPanel"))
            plane = desktop->getPanelPlane();
        else if (window->isTypeOf("UFullScreenWindow"))
            plane = desktop->getFullScreenPlane();
        else if (window->isTypeOf("UPopupWindow"))
            plane = desktop->getPopupPlane();
        else {
            // A window of no known type is looked for in each plane in this order. If none
            // contains it, plane stays null and nothing is removed.
            const int32 order[] = {UDesktop::kPanelPlane, UDesktop::kDocumentPlane, UDesktop::kModalPlane,
                                   UDesktop::kPopupPlane, UDesktop::kFullScreenPlane};
            for (int32 index : order)
                if (desktop->getPlane(index)->containsWindow(window)) {
                    plane = desktop->getPlane(index);
                    break;
                }
        }
        if (plane)
            plane->removeView(window);
    }
    if (activeWindow == window)
        activeWindow = nullptr;
    if (modalOwner == window)
        modalOwner = nullptr;
    // During the check for a quit the other windows are closing as well, so there is no point in
    // activating the next one.
    if (UControllerState::get().quitCheckRunning)
        return;
    scheduleActivation(plane);
    // Views inside the closed window must not stay recorded, or the next key or mouse event could
    // be sent to one of them.
    if (focusView && focusView->isDescendantOf(window))
        focusView = nullptr;
    if (mouseOverView && mouseOverView->isDescendantOf(window))
        mouseOverView = nullptr;
}

bool UController::setClientBackground(uint32 colorRef)
{
    if (frameMode != kMdiFrame)
        return false;
    clientBackground = colorRef;
    clientBackgroundSet = true;
    // Redrawing with erasure brings WM_ERASEBKGND to mdiClientWindowProc(), which is where the
    // colour is applied.
    if (clientWindow)
        InvalidateRect(clientWindow, nullptr, TRUE);
    return true;
}

void UController::resetClientBackground()
{
    clientBackgroundSet = false;
    if (clientWindow)
        InvalidateRect(clientWindow, nullptr, TRUE);
}

void UController::postNotification(const char* text)
{
    FMessenger* messenger = FMessenger::instance();
    if (!messenger)
        return;
    FMessage* message = new FMessage("Notification");
    message->setString("Text", text ? text : "");
    // The message is handled later, not inside this call. The destructor cancels those still
    // waiting for this controller.
    messenger->post(this, message);
}

//------------------------------------------------------------------------------------------------------------
// Folders, names and system facts
//------------------------------------------------------------------------------------------------------------

CmCString UController::getModuleName() { return FFolderLocations::getModuleName(); }

CmCString UController::getApplicationName() { return CmApplicationTexts::name(); }

// Set this before the controller is constructed: the frame's class name and title and the registry
// key of its placement are all made from it.
void UController::setApplicationName(const char* name) { CmApplicationTexts::name() = name ? name : ""; }

CmCString UController::getVendorName() { return FFolderLocations::getVendorName(); }

void UController::setVendorName(const char* name) { FFolderLocations::setVendorName(name ? name : ""); }

// These getters lend a pointer that the caller must not release. They give null until a controller
// has been constructed.
const FNPath* UController::getModuleFolder() { return UControllerState::get().moduleFolder.get(); }
const FNPath* UController::getSystemFolder() { return UControllerState::get().systemFolder.get(); }
const FNPath* UController::getTempFolder() { return UControllerState::get().tempFolder.get(); }
const FNPath* UController::getSettingsFolder() { return UControllerState::get().settingsFolder.get(); }

FNPath* UController::newFolderPath(int32 kind)
{
    const FNPath* folder = nullptr;
    switch (kind) {
    case 1: folder = getModuleFolder(); break;
    case 2: folder = getSystemFolder(); break;
    case 3: folder = getTempFolder(); break;
    case 4: folder = getSettingsFolder(); break;
    default: return nullptr;
    }
    // A copy that belongs to the caller, unlike the lent pointers of the getters above; an unknown
    // kind gives null.
    return folder ? new FNPath(*folder) : nullptr;
}

FNPath* UController::getShellFolder(const char* valueName)
{
    if (!valueName)
        return nullptr;
    FPath path(valueName, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\", FPath::kFile);
    CmCString text;
    // A missing value and an empty one both give null; otherwise the caller owns the new path.
    if (!FRegistry::readString(FRegistry::kCurrentUser, &path, text) || text.isEmpty())
        return nullptr;
    return new FNPath(text.text(), FPath::kFolder);
}

bool UController::getUserName(CmCString& out)
{
    char buffer[256];
    DWORD size = sizeof buffer;
    // On failure, such as a name that does not fit into the buffer, out keeps its former value.
    if (!GetUserNameA(buffer, &size))
        return false;
    out = buffer;
    return true;
}

bool UController::getComputerName(CmCString& out)
{
    char buffer[256];
    DWORD size = sizeof buffer;
    if (!GetComputerNameA(buffer, &size))
        return false;
    out = buffer;
    return true;
}

int32 UController::getSystemVersion()
{
    OSVERSIONINFOA& v = UControllerState::get().version;
    // A size of 0 means that no controller has filled in the version yet, so it is fetched here
    // and kept for later calls.
    if (v.dwOSVersionInfoSize == 0) {
        v.dwOSVersionInfoSize = sizeof v;
        GetVersionExA(&v);
    }
    return systemVersionOf(v.dwPlatformId, v.dwMajorVersion, v.dwMinorVersion);
}

int32 UController::systemVersionOf(uint32 platform, uint32 major, uint32 minor)
{
    // Turns the version into a small code, with 8 for whatever is not listed. On the NT platform
    // 5.1 gives 6 and 6.0 gives 7, while 5.2, 6.1 and anything later fall through to 8, so 8 does
    // not stand for one particular version.
    if (platform == VER_PLATFORM_WIN32_WINDOWS)
        return minor == 0 ? 0 : minor == 10 ? 3 : minor == 90 ? 4 : 8;
    if (platform == VER_PLATFORM_WIN32_NT) {
        if (major == 3)
            return 1;
        if (major == 4)
            return 2;
        if (major == 5 && minor <= 1)
            return minor == 0 ? 5 : 6;
        if (major == 6 && minor == 0)
            return 7;
    }
    return 8;
}
