// The one Windows UI controller of the process. The application object's constructor makes it: it
// creates the desktop, finds the program's folders, refuses a second instance (handing its command line
// to the running one), registers the window classes, creates the frame window with its MDI client and
// starts the idle timer. It runs the program's message loop with its idle pass and timers, and keeps the
// process-wide UI state: the frame and client windows, the active window, the focus views, the mouse-over
// view, the cursor, the modifier keys and the main menu bar. Components reach it through its services.
//
// Sources: UController.cpp (start-up, frame window, teardown), UControllerLoop.cpp (loop, idle pass,
// timers), UControllerServices.cpp (services, cursor, mouse, application hold), UControllerKeyboard.cpp
// (keys, focus and activation).
#pragma once

#include "core/CmCString.h"
#include "core/CmListed.h"
#include "core/CmObject.h"
#include "ui/platform/input/UControllerServices.h"
#include "ui/platform/drawing/UPoint.h"

#include <windows.h>

#include <functional>
#include <vector>

class CmLinkedList;
class FMessage;
class FNPath;
class FLock;
class UApplication;
class UColorSpace;
class UCursor;
class UDesktop;
class UKeyCode;
class UMenuBar;
class UTimer;
class UView;
class UWindow;
class UWindowPlane;

class UController : public CmObject
{
    CM_CLASS_UNREGISTERED(UController, CmObject)

public:
    enum FrameMode : int32 { kMdiFrame = 0, kHiddenFrame = 1, kEmbedded = 3 };
    enum Modifier : int32 { kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8 };
    // Mouse buttons: primary, middle, secondary.
    enum Button : int32 { kPrimaryButton = 1, kMiddleButton = 2, kSecondaryButton = 4 };
    // The cursor argument that shows the current cursor again.
    static UCursor* const kCurrentCursor;

    explicit UController(int32 frameMode);
    UController(const UController& other);
    ~UController();

    // The one controller; null before construction and after the application's teardown.
    static UController* getInstance();
    static void clearInstance();

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
    UControllerServices* getServices() { return &services; }
    // "Notification" (an alert with its "Text") and "triggerMouseMove" (mouse-over tracking now).
    int32 handleMessage(FMessage& message) override;

    //--- Start-up, frame window, teardown ------------------------------------------------------------
    // The start-up work of the constructor; false when this instance must not run.
    bool registerWindowClasses();
    void showFrameWindow();
    bool destroyFrameWindow();

    HWND getFrameWindow() const { return frameWindow; }
    HWND getClientWindow() const { return clientWindow; }
    static HINSTANCE getInstanceHandle();
    UApplication* getApplication() const { return application; }
    UDesktop* getDesktop() const { return desktop; }
    UMenuBar* getMenuBar() const { return menuBar; }
    bool setMenuBar(UMenuBar* menuBar);
    int32 getFrameMode() const { return frameMode; }
    void quit() { quitRequested = true; }
    bool isQuitFlagSet() const { return quitRequested; }
    bool isModalRunning() const { return modalRunning; }
    void setModalRunning(bool running) { modalRunning = running; }
    UWindow* getModalOwner() const { return modalOwner; }
    UWindow* getActiveWindow() const { return activeWindow; }
    void setActiveWindow(UWindow* window, bool active);
    bool isActiveWindow(UWindow* window);
    void windowClosed(UWindow* window);
    bool isApplicationActiveFlag() const { return applicationActive; }
    void setApplicationActive(bool active);
    bool setClientBackground(uint32 colorRef);
    void resetClientBackground();
    void postNotification(const char* text);

    static CmCString getModuleName();
    static CmCString getApplicationName();
    static void setApplicationName(const char* name);
    static CmCString getVendorName();
    static void setVendorName(const char* name);
    static const FNPath* getModuleFolder();
    static const FNPath* getSystemFolder();
    static const FNPath* getTempFolder();
    static const FNPath* getSettingsFolder();
    // A new copy of 1 the module, 2 the system, 3 the temporary, 4 the settings folder; null otherwise.
    static FNPath* newFolderPath(int32 kind);
    static FNPath* getShellFolder(const char* valueName);
    static bool getUserName(CmCString& out);
    static bool getComputerName(CmCString& out);
    static int32 getSystemVersion();
    // The system version number of a platform id with major and minor version.
    static int32 systemVersionOf(uint32 platform, uint32 major, uint32 minor);
    static bool isUIThread();
    static bool hasStartupFailed();
    // The command line handed to the running instance by a second start (the program's own by default).
    static void setCommandLine(const char* commandLine);
    static const char* getCommandLine();

    // Window classes and the single-instance hand-over.
    static const char* const kDocWindowClass;
    static const char* const kFullScreenWindowClass;
    static const char* const kPanelWindowClass;
    static const char* const kPopupWindowClass;
    static const char* const kModalWindowClass;
    CmCString getFrameClassName() const;
    // WM_COPYDATA's identifier of a second start's command line.
    enum : uint32 { kCommandLineData = 1066, kMaxCommandLineData = 0x10000 };
    // Window procedures of the framework classes; the window kinds install theirs before the controller
    // is made (null keeps the default procedure).
    typedef WNDPROC WindowProc;
    enum WindowClass : int32 { kDocClass = 0, kFullScreenClass, kPanelClass, kPopupClass, kModalClass, kClassCount };
    static void setWindowClassProc(int32 windowClass, WindowProc proc);

    //--- Message loop, idle pass, timers -------------------------------------------------------------
    void run(UApplication* application);
    bool dispatchNextMessage();
    void flushMessages();
    void setFlushSuppressed(bool suppressed);
    bool dispatchOrDeliver();
    bool hasPendingInput();
    int32 processPendingMessages();
    void dispatchPaintMessages();
    bool idle(bool fromTimer);
    UTimer* addTimer(CmObject* target, int32 argument, uint32 interval);
    void removeTimer(UTimer* timer);
    // Stops every running timer and forgets them (the owners still release theirs with removeTimer).
    void stopAllTimers();
    void dispatchTimer(UTimer* timer);
    bool setIdleSuspended(bool suspended);
    // The idle pass is sending "Idle" to its receivers and running the idle listeners: a command fired
    // meanwhile is posted rather than run.
    bool isDispatchingIdle() const { return idleDispatching; }
    void addIdleReceiver(CmObject* receiver);
    void removeIdleReceiver(CmObject* receiver);
    void setIdleView(UView* view, bool on);
    tresult addIdleListener(UIdleListener* listener);
    tresult removeIdleListener(UIdleListener* listener);
    void requestMenuRefresh(UMenuBar* menuBar);
    uint32 getCurrentTicks();
    // The tick of the last key or mouse message the loop took.
    uint32 getLastInputTime() const;
    // The message being processed by the loop.
    static MSG& getCurrentMessage();
    // Delivers the deferred change signals, the posted messages and the deferred signals again.
    static void deliverPosted();
    // Schedules the activation of the front window of the plane (null: none) for the next idle pass.
    void scheduleActivation(UWindowPlane* plane);
    bool isInMenuLoop() const;
    bool isQuitCheckRunning() const;

    //--- Modal loops (UControllerModal.cpp) ---------------------------------------------------------
    // A nested loop with the frame window disabled and the window (when given) on the desktop's modal
    // plane, until endModal; loops nest. True.
    bool beginModal(UWindow* window);
    // Ends the modal loop run for the window (for null the innermost one) after the current message; each
    // loop has its own running flag, so an outer loop ended from an inner one ends once the inner one has.
    // The window stops being the active one.
    void endModal(UWindow* window);
    // The outermost modal loop runs.
    static bool isInModalLoop();
    // Stands in for the person in every modal loop (tests): called with the running window whenever no
    // input waits, with the number of the call; it acts on the window as a person would (keys, buttons,
    // typing) and answers false to give up. A loop that the responder gave up on, or that still runs
    // after kResponderRounds calls, ends as endModal would, so no scripted loop waits for a person.
    typedef std::function<bool(UWindow* window, int32 round)> ModalResponder;
    enum : int32 { kResponderRounds = 200 };
    static ModalResponder setModalResponder(ModalResponder responder);
    static bool hasModalResponder();
    // One turn of a nested loop run for the window (a modal dialog, a popup): with a responder and no
    // input waiting the responder acts first, else the next message is dispatched. False when the
    // responder gave up or ran out of rounds: the caller ends its loop. `running` tells whether the loop
    // still runs after the responder acted.
    bool nestedLoopTurn(UWindow* window, int32& round, const std::function<bool()>& running);

    //--- Services, cursor, mouse, application hold ---------------------------------------------------
    bool setCursor(UCursor* cursor, void* owner);
    UCursor* getCursor() const { return cursor; }
    void viewRemoved(UView* view);
    void setWaitCursor(bool on);
    bool isWaitCursor() const;
    bool isBusy() const;
    bool isDoubleClick();
    bool isDragStart();
    // The pointer (screen): while a press runs, the place of the input it took last.
    static UPoint getMousePosition();
    // The place (screen) of the mouse input being handled: a running press's place, else where the pointer
    // was when the message being processed was made.
    static UPoint getInputPosition();
    // The buttons held with the mouse message that a window handles (inside a MouseMessageScope), else
    // the buttons held now.
    static int32 getInputButtons();
    // While it lives, the mouse message with these key flags (its MK_ flags) is being handled.
    class MouseMessageScope
    {
    public:
        explicit MouseMessageScope(uint32 keys);
        ~MouseMessageScope();
        MouseMessageScope(const MouseMessageScope&) = delete;
        MouseMessageScope& operator=(const MouseMessageScope&) = delete;

    private:
        int32 previous;
    };
    // Puts the pointer at the screen point; refused (false) while a mouse button is held: moving the
    // pointer then can end the press's hold on the mouse (Wine's X11 driver grabs the pointer for the warp
    // and lets it go, which ends the X server's implicit grab of the press), and its release would be lost.
    static bool setMousePosition(const UPoint& where);
    static UPoint getMouseDownPosition();
    static int32 getMouseDownButtons();
    // Written by the window message handling at every button press.
    static void setMouseDown(const UPoint& where, int32 buttons);
    static int32 getDoubleClickState();
    static void setDoubleClickState(int32 state);
    static int32 getMouseButtons();
    static int32 getDragDelay();
    static void setDragDelay(int32 milliseconds);
    bool mouseDownAt(const UPoint& where);
    bool mouseUpAt(const UPoint& where);
    bool trackMouse(const UPoint& where);
    bool setMouseTrackingSuspended(bool suspended);
    bool isMouseTrackingSuspended() const { return mouseTrackingSuspended; }
    UView* getMouseOverView() const { return mouseOverView; }
    static void showLastError();
    // Answers the error box of showLastError in place of the user (tests); null shows the real box.
    typedef void (*ErrorBoxHook)(const char* text, const char* title);
    static ErrorBoxHook setErrorBoxHook(ErrorBoxHook hook);
    static bool getToolTipsEnabled();
    static void setToolTipsEnabled(bool enabled);
    void setScreenSaverActive(bool active);
    static void sleepUntil(uint32 tick);
    void beginApplicationHold(UWindow* window);
    void endApplicationHold(UWindow* window);
    tresult disableApplication(const char* text);
    tresult disableApplicationBehind(FInterface* window);
    tresult enableApplication();
    UWindow* getHoldingWindow() const;
    // The holding window's cancel flag: the user asked to end the hold.
    static bool* getHoldCancelFlag();

    //--- Keys, focus and activation -----------------------------------------------------------------
    // The key handling that every window procedure of the program calls first; true: the procedure
    // returns 0.
    bool handleWindowKeyMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool translateKey(LPARAM lParam, int32 virtualKey, char& character, int32& keyCode);
    bool keyFromAppCommand(int32 command, int32 keyState, UKeyCode& key);
    // The modifier mask read from the keyboard now (a tracking loop's poll), kept as the controller's mask.
    int32 updateModifiers();
    // The modifier mask as it stood when the input message being handled was made: the thread's key
    // state, which follows the messages taken from the queue. A quick combination's modifier may be up
    // now while its key's message still waits; kept as the controller's mask.
    int32 updateModifiersFromMessage();
    // The modifier mask of a mouse message: Shift and Ctrl as its key flags (MK_SHIFT, MK_CONTROL) give
    // them, held when it was made whichever program had the keyboard; Alt, which mouse messages do not
    // carry, when the thread's key state or the keyboard now holds it. Kept as the controller's mask.
    int32 updateModifiersFromPointer(uint32 keys);
    int32 getModifiers() const { return modifiers; }
    void setModifiers(int32 mask) { modifiers = mask; }
    void setModifier(int32 bits, bool on) { modifiers = on ? (modifiers | bits) : (modifiers & ~bits); }
    static const char* getModifierText(int32 mask);
    static int32 parseModifiers(const char* text);
    bool dispatchKeyDown(const UKeyCode& key);
    bool dispatchKeyUp(const UKeyCode& key);
    bool handleNavigationKey(const UKeyCode& key);
    bool moveFocus(bool forward, bool controlsOnly);
    bool waitWhileKeyHeld(const UKeyCode& key);
    void focusWindow(UWindow* window);
    // The value -1 clears the focus view.
    void setFocusView(UView* view);
    // The first view under the root (the root included) that can take the focus, or null.
    UView* findFirstFocusableView(UView* root) const;
    UView* getFocusView() const { return focusView; }
    void setEditFocusView(UView* view);
    UView* getEditFocusView() const { return editFocusView; }
    void saveFocus();
    void restoreFocus();
    void clearEditFocusView(UWindow* window);
    void activateWindow(UWindow* window);
    bool addFullScreenWindow(UWindow* window);
    bool addDocumentWindow(UWindow* window);
    bool addDialogWindow(UWindow* window);
    bool addPanel(UWindow* window);
    bool addPopupWindow(UWindow* window);
    // Set when the loop offered a key that nobody took, so that window procedures do not offer it again.
    static bool isKeyNotTaken();
    static void setKeyNotTaken(bool notTaken);

private:
    class ServicesPart : public UControllerServices
    {
    public:
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
        uint32 CM_COMCALL addRef() override { return 1; }
        uint32 CM_COMCALL release() override { return 1; }
        int32 CM_COMCALL processPendingMessages() override;
        tresult CM_COMCALL addIdleListener(UIdleListener* listener) override;
        tresult CM_COMCALL removeIdleListener(UIdleListener* listener) override;
        void CM_COMCALL setWaitCursor(bool on) override;
        bool CM_COMCALL isWaitCursor() override;
        int32 CM_COMCALL showCursor(bool show) override;
        tresult CM_COMCALL disableApplication(const char* text) override;
        tresult CM_COMCALL disableApplicationBehind(FInterface* window) override;
        tresult CM_COMCALL enableApplication() override;
        bool CM_COMCALL isBusy() override;
        void CM_COMCALL sleep(int32 milliseconds) override;
        uint32 CM_COMCALL getTickCount() override;
        bool CM_COMCALL isQuitRequested() override;
        bool CM_COMCALL isApplicationActive() override;
        bool CM_COMCALL isUIThread() override;
        bool CM_COMCALL isEscapePressed() override;
        int32 CM_COMCALL getModifiers() override;
        bool CM_COMCALL isDoubleClick() override;
        bool CM_COMCALL isDragStart() override;

        UController* owner() { return controller; }
        UController* controller = nullptr;
    };

    friend class UControllerFrame;
    static LRESULT CALLBACK frameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK mdiClientWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleFrameMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    bool acceptsCommandLineFrom(HWND sender);
    void onActivateApp(bool activating);
    void receiveCommandLine(const char* text);
    bool readFramePlacement(bool& maximized, int32 rect[4]);
    void saveFramePlacement();
    bool handOverCommandLine(HWND firstInstance);
    void resetCursorForOwner();
    void dispatchMessageGuarded(bool& result);
    void dispatchCurrentMessage();
    void runScheduledActivation();
    UView* findModifierKeyTarget();
    bool addWindowToFront(UWindow* window, UWindowPlane* plane);

    ServicesPart services;
    bool quitRequested;
    bool modalRunning;
    bool applicationActive;
    bool mouseTrackingSuspended;
    bool idleSuspended;
    bool idleDispatching;
    int32 modifiers;
    int32 frameMode;
    UMenuBar* menuBar;
    UView* focusView;
    UView* savedFocusView;
    UApplication* application;
    UView* editFocusView;
    UWindow* modalOwner;
    CmListed<UView> idleViews;
    FLock* idleLock;
    CmListed<CmObject> idleReceivers;
    UPoint lastMousePosition;
    UView* mouseOverView;
    std::vector<UMenuBar*> menuBarsToRefresh;
    UCursor* cursor;
    void* cursorOwner;
    UWindow* activeWindow;
    uint32 clientBackground;
    bool clientBackgroundSet;
    HINSTANCE instanceHandle;
    HWND clientWindow;
    HWND frameWindow;
    LONG_PTR clientWindowProc;
    UDesktop* desktop;
    UColorSpace* colorSpace;
    bool frameMaximized;
    bool ownsShared = true;
};
