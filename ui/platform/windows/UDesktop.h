// The root of every top-level window of the program: a window without a native window of its own that
// covers the screen. Its children are five planes: popups, running modal dialogs, panels, full-screen
// windows, and document windows with dialogs. Searches walk the planes from 0 to 4, each from front to
// back. It also answers questions about the screen and its monitors.
#pragma once

#include "ui/platform/windows/UDesktopServices.h"
#include "ui/platform/windows/UWindow.h"

class CmCString;
class CmContainer;
class CmString;
class FMessage;
class UValue;
class UWindowPlane;

class UDesktop : public UWindow
{
    CM_CLASS_UNREGISTERED(UDesktop, UWindow)
public:
    enum Plane : int32 { kPopupPlane = 0, kModalPlane, kPanelPlane, kFullScreenPlane, kDocumentPlane, kPlaneCount };
    // The pseudo monitor of a system that cannot tell its monitors.
    enum : uint32 { kPseudoMonitor = 0x12340042 };
    // A window test with one argument.
    typedef bool (*WindowTest)(UWindow* window, const void* argument);

    UDesktop();
    ~UDesktop();

    // The one desktop, or null.
    static UDesktop* getInstance();

    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
    // The desktop services under their two identifiers; everything else as a window.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    UDesktopServices* getDesktopServices() { return &desktopServices; }
    // The topmost control under the mouse: its value (not held) and its name (title, else what the
    // value's target answers to "Get Value Name", else its tool tip there). With the test, only a control
    // that accepts outside access. True when the control has a value.
    bool findControlAt(UValue*& value, CmCString& name, bool test) const;

    //--- Planes and windows
    UWindowPlane* getPlane(int32 index) const;
    UWindowPlane* getPopupPlane() const { return getPlane(kPopupPlane); }
    UWindowPlane* getModalPlane() const { return getPlane(kModalPlane); }
    UWindowPlane* getPanelPlane() const { return getPlane(kPanelPlane); }
    UWindowPlane* getFullScreenPlane() const { return getPlane(kFullScreenPlane); }
    UWindowPlane* getDocumentPlane() const { return getPlane(kDocumentPlane); }
    UWindow* getTopModalWindow() const;
    UWindow* getTopPanel() const;
    UWindow* getBottomPanel() const;
    UWindow* getTopFullScreenWindow() const;
    UWindow* getTopDocumentWindow() const;

    // Shows or hides every panel; a panel that follows its parent's activation stays hidden while its
    // parent is not the active window.
    void showPanels(bool show);
    int32 countWindows() const;
    // The first window, planes 0 to 4 and each from the front, for which the test answers true.
    UWindow* findWindow(WindowTest test, const void* argument) const;
    UWindow* findWindowByHandle(HWND__* handle) const;
    // Case-sensitive; null counts as the empty title.
    UWindow* findWindowByTitle(const CmString* title) const;
    UWindow* findWindowForController(const CmObject* controller) const;
    // The window of the settings name that, when a model is given, answers "ModelCompare" with 1.
    UWindow* findWindowBySettingsName(const char* name, CmObject* model) const;
    // Without a model: the first window that shows the type. With one: the first window (of the type when
    // a class name is given) that answers "ModelCompare" ("Model") with 1.
    UWindow* findWindowForModel(const char* className, CmObject* model) const;
    // The same with the attribute "Models" holding a list of models.
    UWindow* findWindowForModels(const char* className, CmObject* models) const;
    void collectWindowsForModel(const char* className, CmContainer& out, CmObject* model) const;
    void collectWindowsForModels(const char* className, CmContainer& out, CmObject* models) const;
    // Every window of the type (every window for null).
    void collectWindows(const char* className, CmContainer& out) const;
    // Every window with a controller (of the type, when a class name is given).
    void collectWindowsByControllerClass(const char* className, CmContainer& out) const;
    // The program's window under a screen point: its native window or the nearest ancestor of it.
    UWindow* findWindowAt(const UPoint& where) const;
    // Closes windows that show the type, at most 1000; true when any was closed.
    bool closeWindowsOfType(const char* className);
    // The desktop asks to close itself, then every plane closes its windows from the front; false when
    // the close was refused.
    bool closeAllWindows();
    // Sends the message to every window of every plane; 1.
    int32 handleMessage(FMessage& message) override;

    //--- Screen and monitors
    int32 updateMonitorCount();
    int32 getMonitorCount() const { return monitorCount; }
    static URect getScreenRect();
    // The client area of the UI controller's frame window, moved to (0, 0).
    static URect getFrameClientRect();
    void centerInMainArea(URect& rect);
    URect getMainRect();
    int32 getPrimaryMonitor();
    // The monitor's whole area or work area; the desktop's own area when it cannot be read.
    bool getMonitorRect(int32 index, URect& out, bool workArea);
    int32 getMonitorAt(const UPoint& where);
    // Moves the rectangle inside the monitor under the point, shrunk by the margin; false when no
    // monitor holds the point.
    static bool moveOntoMonitorAt(const UPoint& where, URect& rect, int32 margin);
    // The same onto the monitor under the point or, when none holds it, the nearest one.
    static void moveOntoNearestMonitor(const UPoint& where, URect& rect, int32 margin);
    // The whole area of the monitor under the point or, when none holds it, of the nearest one; false
    // without any monitor.
    static bool getNearestMonitorArea(const UPoint& where, URect& out);
    // A top-level window whose top-left corner lies on no monitor (a stored place on a screen that is gone)
    // moves onto the nearest one; true when it moved.
    static bool moveWindowOntoMonitor(UWindow* window);
    // The frame window saw the display change.
    static void onDisplayChange() {}
    // The range of a stored window place and size: the coordinates the system places windows at (16 bits
    // each), and sizes of 1 up to that extent. Checked in 64 bits, so that no stored number wraps; a place
    // inside the range that lies off the present monitors is brought onto them by the window's placement.
    enum : int32 { kMinWindowCoordinate = -32768, kMaxWindowCoordinate = 32767 };
    static bool isPossibleWindowPlace(int64 left, int64 top);
    static bool isPossibleWindowSize(int64 width, int64 height);
    // The place brought into that range, so that arithmetic with a window's extent cannot wrap.
    static UPoint toPossibleWindowPlace(const UPoint& place);
    // The faintest opacity the window's menu offers. A stored opacity is taken from it up (1 or more is
    // opaque); anything fainter, which would leave the window invisible, and NaN are refused.
    static constexpr double kMinWindowOpacity = 0.1;
    static bool isPossibleWindowOpacity(double alpha);
    // Every road of a stored window state (the settings, layouts, attribute archives) checks through the
    // two checks above.

    // Its area becomes the screen.
    void syncFrame() override;
    // A desktop never closes.
    void close() override {}
    // Called when the controller's run starts; nothing.
    virtual void prepareRun() {}

private:
    // The windows (of the type, when a class name is given) that answer "ModelCompare" with 1 for the
    // model under the attribute: the first one, or every one added to `out` when it is given.
    UWindow* matchWindows(const char* className, const char* attribute, CmObject* model, CmContainer* out) const;

    int32 monitorCount;
    UDesktopServicesPart desktopServices{this};
};
