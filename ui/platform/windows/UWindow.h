// The view that owns one native window: the root of a view tree. The native window carries the window
// object in its user data (GWLP_USERDATA) from creation until it closes.
//
// This is the part of the window that the UI controller, its loop and the desktop rely on; the window
// kinds, placement, painting and message handling complete it.
#pragma once

#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/windows/UWindowServices.h"
#include "ui/views/layout/UView.h"

#include <unordered_map>
#include <vector>

struct HRGN__;
struct HWND__;
struct tagMINMAXINFO;
class CmContainer;
class CmLinkedList;
class FAttributes;
class FMessage;
class UColor;
class UHandler;
class UMenuBar;
class UScreen;
class UWindowShape;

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
        kNoBackgroundFill = 0x200,
        kSizeGrip = 0x800,
        kStoreSize = 0x1000,
        kStoreLocation = 0x2000,
        kStoreSubviews = 0x4000,
        kDragByBackground = 0x8000,
        kNoOffscreen = 0x10000,
        kFrameless = 0x10000000,
        kFollowsParentActivation = 0x20000000,
        kOpacityChangeable = 0x40000000,
        kCaptionedPanel = 0x80000000
    };
    enum State : uint32 {
        kPainted = 0x1,
        kMinimized = 0x2,
        kMaximized = 0x4,
        kUpdatesSuspended = 0x10,
        kPlacementGiven = 0x20,
        kOwnBackground = 0x40,
        kAlwaysOnTop = 0x80,
        kShownOnce = 0x100,
        kClosesOnDeactivation = 0x200,
        kClosesByItself = 0x400,
        kShowsInactive = 0x800  // show never activates the window (as while a layout is restored)
    };

    UWindow();
    // Size limits 80, 20, 10000, 10000; updates suspended until the first paint.
    UWindow(const URect& frame, uint32 style, const char* title = nullptr);
    // Forgets its child windows, releases its controller and destroys a native window still there.
    ~UWindow();

    // Named messages: "Activate", "closeWindow", "redrawWindow", window menu entries; others go to the
    // focus controller, then to the controller.
    int32 handleMessage(FMessage& message) override;
    // The window identifier answers the services part; everything else as a view.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    UWindowServices* getServices() { return &services; }
    // The window behind a services part of a window.
    static UWindow* fromServices(UWindowServices* services);
    // Told when the window closes, then forgotten.
    void addListener(UWindowListener* listener);
    void removeListener(UWindowListener* listener);
    // Posts WM_NCACTIVATE with the state (not while a layout is restored); false without native window.
    bool setActiveState(bool active) override;
    // The current scheme.
    UScheme* getScheme() const override;
    // The window's only base view answers keys first.
    bool onKeyDown(UKeyCode key) override;
    bool onKeyUp(UKeyCode key) override;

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
    // The own background while its state bit is set, else the scheme's window background.
    const UBrush& getBackgroundBrush() const override;
    // Copies the brush and sets the own-background bit.
    void setBackground(const UBrush& brush)
    {
        background = brush;
        state |= kOwnBackground;
    }

    virtual uint32 getStyle() const { return style; }
    void setStyle(uint32 bits) { style = bits; }
    // The close protocol: canClose, the controller's "MsgCloseRequest" (-1 refuses), every child window's
    // own request, then close; false when the window stays.
    virtual bool requestClose();
    // False while a modal loop runs (unless closing is forced) or a window holds the application.
    virtual bool canClose();
    // Closes the child windows, leaves the parent and the desktop, and destroys the native window.
    virtual void close();
    virtual bool onActivated();
    virtual bool onDeactivated();
    // Recorded with the controller, told to the window's controller ("MsgWindowOnActivate"), shown to
    // the child windows that follow the activation, then passed to the views.
    bool activate(bool active) override;
    // The view's title, the native window's text, "MsgWindowTitle" to the controller.
    void setTitle(const char* text) override;
    // The UI controller activates the window.
    virtual void activateWindow();
    // The UI controller's active window is this one.
    virtual bool isActive();
    virtual HWND__* getWindowHandle() const { return nativeWindow; }
    // Releases the old shape; a new one is held and applied at once (again at the first show and after
    // every size change). Null after a shape makes the window rectangular again.
    void setWindowShape(UWindowShape* shape);
    UWindowShape* getWindowShape() const { return windowShape; }
    // The focus view while it is still inside the window.
    virtual UView* getFocusView();
    virtual void setFocusView(UView* view) { focusView = view; }

    UPoint& clientToScreen(UPoint& point) const;
    UPoint& screenToClient(UPoint& point) const;

    uint32 getState() const { return state; }
    void setStateBits(uint32 bits, bool on) { state = on ? (state | bits) : (state & ~bits); }
    UWindow* getParentWindow() const { return parentWindow; }
    // Becomes the other window's child window (null: leaves its parent).
    void setParentWindow(UWindow* window);
    bool hasHandle(HWND__* handle) const { return handle && nativeWindow == handle; }
    // The title equals the text (case-sensitive; null is the empty text).
    bool hasTitle(const char* text) const;
    // The window or its first child is of the type.
    bool showsType(const char* className) const;
    // The object that the window reports to (held while set).
    CmObject* getController() const { return controller; }
    void setController(CmObject* object);
    // The handler's object becomes the controller; the handler's state archiver then keeps the
    // controller's state with the window's attributes, also for a controller that is no FController.
    void setControllerHandler(UHandler* handler);
    // The first receiver of the window's messages; the window's own controller counts as none. The old
    // one gets "ResetControllerFocus", the new one (else the controller) "SetControllerFocus".
    void setControllerFocus(CmObject* handler);
    CmObject* getControllerFocus() const { return focusController; }
    // Posts "closeWindow" to the window: it closes later, in the message loop.
    bool postClose();
    // This window and every window it owns agree to close.
    bool canCloseTree();
    // Owned windows (the list does not hold them).
    virtual void addChildWindow(UWindow* child);
    virtual void removeChildWindow(UWindow* child);
    CmLinkedList* getChildWindows() const { return childWindows; }
    int32 countChildWindows() const;
    UWindow* getChildWindow(int32 index) const;
    // While set, canClose does not refuse during a modal loop (windows closed by the shell's browsers).
    static bool setCloseOverride(bool on);

    //--- Placement, state and opacity (UWindowPlacement.cpp) ------------------------------------------
    // Coordinates: the frame is the native window's outer rectangle (screen coordinates; a child window's
    // are its parent's client coordinates; a minimised window's is its restored rectangle). The size
    // rectangle holds the client area inside it: left/top the border widths, right/bottom those plus
    // the client size. Position is the outer top-left corner, window size the client size.

    // Minimised / maximised state changes of the native window: the state bits follow; the children
    // follow a minimise or restore; "MsgWindowMaximized" to the controller.
    virtual bool onMinimized(bool minimized);
    virtual bool onMaximized(bool maximized);
    // Minimises or restores: natively with the minimizable flag, else by hiding and showing.
    virtual void setMinimized(bool minimized);
    virtual void setMaximized(bool maximized);
    bool isMinimized() const { return (state & kMinimized) != 0; }
    bool isMaximized() const { return (state & kMaximized) != 0; }
    // Moves the outer top-left corner there, keeping at least 50 pixels on the screen.
    virtual void setPosition(const UPoint& position);
    virtual void getPosition(UPoint& out);
    // Sets the client size within the size limits.
    virtual void setWindowSize(const UPoint& size);
    virtual void getWindowSize(UPoint& out);
    // Numbers above 0 replace the stored limits; the client size is limited again.
    virtual void setSizeLimits(const URect& limits);
    bool setFrame(const URect& frame, bool redraw = true) override;
    // Moves the window to the middle of the desktop's main area; false when it cannot move.
    virtual bool centerOnScreen();
    // Frame and size rectangle read back from the native window.
    void syncFrame() override;
    void syncSize() override;
    bool positionChanged() override;
    // The client size changed: layout, "MsgWindowSized" to the controller, a buffered redraw.
    bool sizeChanged(const URect& oldSize) override;
    // The first show applies the stored placement and activates the window (unless the application
    // restores a layout or the window has kShowsInactive); hide suspends updates.
    void show() override;
    void hide() override;
    void setAlwaysOnTop(bool on);
    void setMaximizable(bool on);
    // Opacity 0 .. 1 (1 opaque) through a layered window; stored also without layered support.
    virtual void setOpacity(float value);
    float getOpacity() const { return opacity; }
    // A colour key through a layered window; white switches it off.
    void setTransparentColor(const UColor& color);
    // The scheme's (null: the current scheme's) colour of that name as the colour key; nothing for a name
    // it does not know.
    void setTransparentSchemeColor(const char* name, UScheme* scheme = nullptr);
    // The system menu's "Opacity" submenu (with the opacity flags).
    void addOpacityMenu();
    // Tiles or cascades the windows of the list (null: the child windows), leaving out those of the
    // other list; at most 128.
    virtual int32 tileWindows(bool horizontal, CmContainer* windows, CmContainer* leaveOut);
    virtual int32 cascadeWindows(CmContainer* windows, CmContainer* leaveOut);
    // Tracking limits and the maximised size (WM_GETMINMAXINFO): 0 handled, -1 default.
    int32 limitMinMaxInfo(tagMINMAXINFO* info);
    // "Before Close", then size, location, views and opacity into the window's settings group.
    void savePlacement();
    // "Position", "Size", "Minimized", "Maximized", "Opacity", the views.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // Layered windows are there when the system offers their functions; false switches them off
    // (true only brings them back when the system has them). Answers the previous state.
    static bool hasLayeredSupport();
    static bool setLayeredSupport(bool on);
    // Set while the window mover moves a window: setPosition does not keep it on the screen.
    static bool setKeepOnScreenSuspended(bool suspended);
    // Set while a size change happens with Shift held: child windows follow a minimise both ways.
    static bool isFollowMinimize();
    static bool setFollowMinimize(bool on);
    // Relays a mouse message to the window's tool-tip control.
    void relayToolTipEvent(HWND__* handle, uint32 message, uintptr_t wParam, intptr_t lParam);
    // Window-level input: presses with the mouse-over tracking held, secondary presses through the
    // views that take them, then "RightMouseClick" to the controller; a press that nothing took goes to
    // the window mover. A release ends the mover's drag.
    bool onMouseDown(const UPoint& where) override;
    bool onMouseUp(const UPoint& where) override;
    // With the drag-by-background flag: the mover follows the mouse while a button is held (true), else
    // it ends its drag (false).
    bool onMouseMove(const UPoint& where) override;
    // The window mover's size cursors over the border of a sizable frameless window.
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseLeave(const UPoint&) override { return true; }

    // Sizing notices to the controller, and the sizing rectangle proposed while the user drags.
    virtual void sizingStarted();
    virtual void sizingEnded();
    // True leaves the proposed frame as it is.
    virtual bool adjustSizingRect(URect& proposed);

    virtual void getSizeLimits(URect& out) const { out = sizeLimits; }
    virtual void setMaximizedFrame(const URect& frame) { maximizedFrame = frame; }
    virtual void getMaximizedFrame(URect& out) const { out = maximizedFrame; }
    virtual void setHelpTopic(const char* topic) { helpTopic = topic ? topic : ""; }
    const CmCString& getHelpTopic() const { return helpTopic; }
    int32 getSettingsVersion() const { return settingsVersion; }
    void setSettingsVersion(int32 version) { settingsVersion = version; }
    virtual int32 getTitleBarHeight() { return 20; }
    // Visible and the point in the frame.
    virtual bool isPointInFrame(const UPoint& point) const;
    virtual bool isFocusView(UView* view) { return view && getFocusView() == view; }
    // The mouse position in window coordinates.
    virtual void getMousePosition(UPoint& out);
    // Creates the native window: the kinds do it.
    virtual bool createWindow() { return false; }

    // Tool tips of the views, on the native tool-tip control the kind makes.
    bool addToolTip(UView* view, const char* text);
    bool removeToolTip(UView* view);
    void activateToolTips(bool on);
    HWND__* getToolTipWindow() const { return toolTipWindow; }
    HWND__* getSizeGripWindow() const { return sizeGripWindow; }

    // Painting. redraw paints the invalid area at once, through an offscreen when buffered; false while
    // invisible or while another window holds the exclusive redraw.
    virtual bool redraw(bool buffered);
    // Sets the painted bit, then the background and the views.
    virtual bool paint(const URect& rect);
    // Opens the native paint on a new screen device and gives its update rectangle.
    virtual void beginPaint(URect& rect);
    // The update region of the window being painted (window coordinates; owned by the window), null while
    // no window paints.
    static HRGN__* getPaintUpdateRegion();
    virtual bool endPaint();
    bool invalidateRect(const URect& rect) override;
    bool validateRect(const URect& rect) override;
    // The size-grip corner.
    bool drawBackground(const URect& rect) override;
    bool isDrawingDeferred() const override { return (state & kUpdatesSuspended) != 0; }
    void suspendUpdates(bool on) { setStateBits(kUpdatesSuspended, on); }
    // While a window holds it, every other window neither invalidates nor redraws; null ends it.
    static void setExclusiveRedraw(UWindow* window);
    static UWindow* getExclusiveRedraw();
    // The name under which the window keeps its settings: the one set, else the first view's class
    // name (a plain base view's: its controller's), else the window's class name; kept once derived.
    const CmCString& getSettingsName();
    void setSettingsName(const char* name) { settingsName = name ? name : ""; }
    // The window's own menu bar, or null (the main menu bar serves). The old one is detached and
    // released, the new one retained and attached to the window.
    virtual UMenuBar* getMenuBar() const { return menuBar; }
    void setMenuBar(UMenuBar* bar);

    // Binds the native window to this object (its user data) or unbinds it (null).
    void setWindowHandle(HWND__* handle);

    // The screen device on the client area while one exists (not held; the device sets and clears it).
    UScreen* getScreenDevice() const { return screenDevice; }
    void setScreenDevice(UScreen* device) { screenDevice = device; }

protected:
    // The native caption, system menu, sizing frame and box bits the style flags ask for.
    static uint32 frameStyleBits(uint32 style);
    // The controller's answer to a message carrying this window as "Window"; 0 without controller.
    int32 tellController(const char* name);
    // The width and height the native frame adds around the client area (left, top, right, bottom).
    URect getBorders() const;
    // The client size limited by the size limits.
    UPoint limitSize(const UPoint& size) const;
    // Where a stored "Location" counts from: the MDI client's screen origin for panels, else (0, 0).
    virtual UPoint getLocationOrigin() const;
    // The stored placement of the settings group, at the first show.
    void applyStoredPlacement();
    // Destroys the native window (the kinds' own way).
    virtual void destroyNativeWindow(HWND__* handle);
    // The native tool-tip control of the window (the kinds make it).
    void createToolTipControl();
    // Every listener hears of the close; the list is emptied.
    void tellListeners();
    // The menu bar that shows this window's entry in its window menu: the parent's own in the
    // hidden-frame mode, else the main menu bar.
    UMenuBar* getWindowMenuBar(UWindow* owner) const;
    // The views' state into and out of attributes.
    void storeViewState(FAttributes& attributes);
    void restoreViewState(FAttributes& attributes);
    // The controller's state through its archiver, when it is a controller that has one.
    bool archiveControllerState(FAttributes& attributes, bool store);

    HWND__* nativeWindow;
    uint32 style;
    uint32 state;
    UView* focusView;
    UWindow* parentWindow;
    CmObject* controller = nullptr;
    UHandler* controllerHandler = nullptr; // the controller's handler part, when set as one
    CmCString settingsName;
    UScreen* screenDevice = nullptr;
    UBrush background;
    CmObject* focusController = nullptr;
    URect maximizedFrame;
    URect sizeLimits;
    CmCString helpTopic;
    int32 settingsVersion = 0;
    CmLinkedList* childWindows = nullptr;
    HWND__* toolTipWindow = nullptr;
    HWND__* sizeGripWindow = nullptr;
    float opacity = 1.0f;
    UMenuBar* menuBar = nullptr;
    UWindowShape* windowShape = nullptr;
    // The listeners in the order they came, null where one left (squeezed out when those are the most),
    // and each listener's place there.
    std::vector<UWindowListener*> listeners;
    std::unordered_map<UWindowListener*, size_t> listenerPlaces;

    // The services part: every operation goes to the window.
    class ServicesPart : public UWindowServices
    {
    public:
        explicit ServicesPart(UWindow* owner) : owner(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
        uint32 CM_COMCALL addRef() override;
        uint32 CM_COMCALL release() override;
        tresult CM_COMCALL bringToFront() override;
        tresult CM_COMCALL attachToParent(FInterface* parent) override;
        tresult CM_COMCALL show(bool show) override;
        tresult CM_COMCALL setState(int32 state) override;
        tresult CM_COMCALL activate() override;
        const char* CM_COMCALL getTitle() override;
        tresult CM_COMCALL setTitle(const char* title) override;
        tresult CM_COMCALL close() override;
        tresult CM_COMCALL redraw(bool buffered) override;
        tresult CM_COMCALL addListener(UWindowListener* listener) override;
        tresult CM_COMCALL removeListener(UWindowListener* listener) override;
        FInterface* CM_COMCALL getControllerValue(const char* name) override;

        UWindow* owner;
    };
    ServicesPart services{this};
};
