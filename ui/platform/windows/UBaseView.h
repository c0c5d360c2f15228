// The view that panes, editors and tool palettes are built on: it sits in a view tree or moves into a
// window of its own (a document window, a panel, a popup or a non-modal dialog) and back. While it is its window's only view
// it speaks for the window: title, position, size, limits, help topic and stored attributes are the
// window's, and its controller becomes the window's controller. It remembers in the settings store in
// which kind of window it was last shown ("State" of its settings group).
#pragma once

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/windows/UWindowServices.h"
#include "ui/views/layout/UView.h"

class FMessage;
class UHandler;
class UIWizard;
class UScheme;
class UWindow;
class UWindowShape;

class UBaseView : public UView
{
    CM_CLASS_UNREGISTERED(UBaseView, UView)
public:
    // Where the view is: the view tree, a document window, a panel, a popup window, a non-modal dialog;
    // 4 asks for the stored kind.
    enum WindowKind : int32 { kInViewTree = 0, kDocument = 1, kPanel = 2, kPopup = 3, kStoredKind = 4, kDialog = 5 };
    // Flags: its position was set; its own background; its controller becomes the window's focus
    // controller on a click.
    enum : uint32 { kPositionSet = 0x1, kOwnBackgroundSet = 0x2, kControllerFocus = 0x4 };
    // The context-menu entry that switches between document window and panel.
    enum : int32 { kAlwaysOnTopTag = 111000 };
    // Menu flags: the view offers that entry (set when it was placed by its stored kind).
    enum : uint32 { kOffersWindowKind = 0x1 };

    UBaseView();
    // Size limits 80, 20, 10000, 10000; in the view tree; no controller.
    UBaseView(const URect& frame, uint32 style, const char* title);
    // Frame, title, style, names, limits, background and flags; no controller and no window.
    UBaseView(const UBaseView& other);
    // The children go, the controller is released.
    ~UBaseView();

    //--- Overrides of the view
    // As the only view: the window's attributes (unless the window's controller is this view);
    // otherwise nothing. True.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // "ContextMenu" gains "Always on Top" (checked in a panel) while the view offers it and lies in a
    // window; choosing it switches between document window and panel. The controller is asked too.
    int32 handleMessage(FMessage& message) override;
    void show() override;
    void hide() override;
    UScheme* getScheme() const override;
    bool onMouseDown(const UPoint& where) override;
    void setTitle(const char* text) override;
    // With exactly one child the view fits around it and tells its parent.
    bool resizeChild(UView* child, const URect& frame, bool redraw) override;
    bool removed(UView* parent = nullptr) override;
    // Gives the window the help topic and, as its only view, the window shape of the skin template
    // (none: rectangular).
    bool attached(UView* parent = nullptr) override;

    //--- Own operations
    // Moves the view into a new window of the kind (1 document window, 2 panel, 3 popup, 5 dialog; 4 the
    // stored kind) or back into the view tree (0). Answers the window it ends in, or for 0 the window it left
    // (the view's reference on it is gone: compare, do not use).
    UWindow* setWindowState(int32 state, bool center, bool show);
    // "State" of the settings group; an existing entry is kept unless forced. True when written.
    bool storeState(int32 state, bool force);
    // Retains the new controller, releases the old; a plain base view takes the controller's class name
    // as its settings name.
    void setController(UHandler* handler);
    UHandler* getController() const { return controller; }
    // The view's window while it is the window's only view, else null.
    UWindow* getOwnWindow() const;
    // Screen position (a panel's relative to the MDI client's origin) of the window, else of the frame.
    void setPosition(const UPoint& position);
    void getPosition(UPoint& out) const;
    // The window's client size as the only view, else the frame's size.
    void setWindowSize(const UPoint& size);
    void getWindowSize(UPoint& out) const;
    void setSizeLimits(const URect& limits);
    const URect& getSizeLimits() const { return sizeLimits; }
    // The style of the windows the view is put in.
    void setWindowStyle(uint32 style) { windowStyle = style; }
    uint32 getWindowStyle() const { return windowStyle; }
    void setMaximizedFrame(const URect& frame);
    void setBackground(const UBrush& brush);
    void setPlacementGiven(bool given);
    void setControllerFocusEnabled() { baseFlags |= kControllerFocus; }
    // The window's focus controller becomes the controller; false without controller or flag.
    bool applyControllerFocus();
    void activateWindow();
    void setHelpTopic(const char* topic);
    const CmCString& getHelpTopic() const { return helpTopic; }
    // The window's close (not its close request); nothing without window.
    void closeWindow();
    void setWindowKind(int32 kind) { windowKind = kind; }
    int32 getWindowKind() const { return windowKind; }
    void setScheme(UScheme* value) { scheme = value; }
    const CmCString& getTemplateName() const { return templateName; }
    // The window shape of the template named by the template name (the skin holds it), in the skin of
    // the skin manager that built the view, else of the application's; or null.
    UWindowShape* getTemplateShape() const;
    void setTemplateName(const char* name) { templateName = name ? name : ""; }
    // The skin manager that built the view from its template (the view keeps a reference), or null.
    void setBuilder(UIWizard* wizard);
    UIWizard* getBuilder() const;
    const CmCString& getSettingsName() const { return settingsName; }
    void setSettingsName(const char* name) { settingsName = name ? name : ""; }
    uint32 getMenuFlags() const { return menuFlags; }
    uint32 getBaseFlags() const { return baseFlags; }

private:
    bool isOnlyViewOf(const UWindow* window) const;
    // The parent when it is a window.
    UWindow* parentWindowOf() const;
    // A subclass without settings name takes its class name.
    void nameSubclassSettings();
    // The controller is asked: set, not the window's own and not this view.
    bool controllerIsAsked(UWindow* window) const;
    UWindow* makeWindow(int32 state, const URect& frame);

    uint32 windowStyle = 0;
    int32 windowKind = kInViewTree;
    uint32 menuFlags = 0;
    CmCString settingsName;
    CmCString helpTopic;
    UHandler* controller = nullptr;
    CmCString templateName;
    CmRef<CmObject> builder; // a UIWizard
    URect maximizedFrame;
    URect sizeLimits;
    UBrush background;
    uint32 baseFlags = 0;
    UScheme* scheme = nullptr;
    // The window this view made and lives in (one reference), or null. The reference goes when the
    // window closes, however it is closed, so that the window and this view do not keep each other.
    UWindow* heldWindow = nullptr;
    void releaseHeldWindow();
    struct HeldWindowListener : UWindowListener
    {
        explicit HeldWindowListener(UBaseView* owner) : owner(owner) {}
        void CM_COMCALL windowClosed(UWindowServices*) override { owner->releaseHeldWindow(); }
        UBaseView* owner;
    };
    HeldWindowListener heldWindowListener{this};
};
