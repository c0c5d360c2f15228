// The view that owns one native window: the root of a view tree. The native window carries the window
// object in its user data (GWLP_USERDATA) from creation until it closes.
//
// This is the part of the window that the UI controller, its loop and the desktop rely on; the window
// kinds, placement, painting and message handling complete it.
#pragma once

#include "ui/platform/UBrush.h"
#include "ui/views/UView.h"

struct HWND__;
class UMenuBar;
class UScreen;

class UWindow : public UView
{
    CM_CLASS_UNREGISTERED(UWindow, UView)
public:
    enum Style : uint32 {
        kSizable = 0x1,
        kMaximizable = 0x4,
        kMinimizable = 0x8,
        kCaptionSystemMenu = 0x10,
        kSystemMenu = 0x20,
        kCaption = 0x40,
        kNoFocusOnFirstRedraw = 0x100,
        kFrameless = 0x10000000,
        kFollowsParentActivation = 0x20000000
    };
    enum State : uint32 {
        kPainted = 0x1,
        kMinimized = 0x2,
        kMaximized = 0x4,
        kUpdatesSuspended = 0x10,
        kPlacementGiven = 0x20,
        kOwnBackground = 0x40,
        kAlwaysOnTop = 0x80,
        kShownOnce = 0x100
    };

    UWindow();
    UWindow(const URect& frame, uint32 style, const char* title = nullptr);
    // Destroys a native window that is still there.
    ~UWindow();

    // The window object of a native window (its user data), or null.
    static UWindow* fromHandle(HWND__* handle);
    // The window object of the native window or of its nearest ancestor that has one.
    static UWindow* fromHandleOrAncestor(HWND__* handle);

    // As a view: a window answers itself, its own visible flag and no offset.
    UWindow* getWindow() const override { return const_cast<UWindow*>(this); }
    bool isVisible() const override { return hasFlag(kVisible); }
    bool isAttached() const override { return nativeWindow != nullptr; }
    void getWindowOffset(UPoint&) const override {}
    // The device set on the view part, else a new screen device on the window, kept there.
    UPhysicalDrawDevice* getDrawDevice(UPoint& offset) override;
    // The own background while its state bit is set, else the view's.
    const UBrush& getBackgroundBrush() const override;
    void setBackground(const UBrush& brush) { background = brush; }

    virtual uint32 getStyle() const { return style; }
    void setStyle(uint32 bits) { style = bits; }
    // The close protocol: canClose, then close; false when the window stays.
    virtual bool requestClose();
    // False while a modal loop runs or a window holds the application.
    virtual bool canClose();
    // Leaves the desktop through the controller and destroys the native window.
    virtual void close();
    virtual bool onActivated();
    virtual bool onDeactivated();
    // The UI controller activates the window.
    virtual void activateWindow();
    // The UI controller's active window is this one.
    virtual bool isActive();
    virtual HWND__* getWindowHandle() const { return nativeWindow; }
    // The focus view while it is still inside the window.
    virtual UView* getFocusView();
    virtual void setFocusView(UView* view) { focusView = view; }

    UPoint& clientToScreen(UPoint& point) const;
    UPoint& screenToClient(UPoint& point) const;

    uint32 getState() const { return state; }
    void setStateBits(uint32 bits, bool on) { state = on ? (state | bits) : (state & ~bits); }
    UWindow* getParentWindow() const { return parentWindow; }
    void setParentWindow(UWindow* window) { parentWindow = window; }
    bool hasHandle(HWND__* handle) const { return handle && nativeWindow == handle; }
    // The title equals the text (case-sensitive; null is the empty text).
    bool hasTitle(const char* text) const;
    // The window or its first child is of the type.
    bool showsType(const char* className) const;
    // The object that the window reports to (not held).
    CmObject* getController() const { return controller; }
    void setController(CmObject* object) { controller = object; }
    // The name under which the window keeps its settings.
    const CmCString& getSettingsName() const { return settingsName; }
    void setSettingsName(const char* name) { settingsName = name ? name : ""; }
    // The window's own menu bar, or null.
    virtual UMenuBar* getMenuBar() const { return nullptr; }
    // Minimises or restores the native window.
    virtual void setMinimized(bool minimized);

    // Binds the native window to this object (its user data) or unbinds it (null).
    void setWindowHandle(HWND__* handle);

    // The screen device on the client area while one exists (not held; the device sets and clears it).
    UScreen* getScreenDevice() const { return screenDevice; }
    void setScreenDevice(UScreen* device) { screenDevice = device; }

protected:
    HWND__* nativeWindow;
    uint32 style;
    uint32 state;
    UView* focusView;
    UWindow* parentWindow;
    CmObject* controller = nullptr;
    CmCString settingsName;
    UScreen* screenDevice = nullptr;
    UBrush background;
};
