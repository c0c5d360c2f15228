// The root of every top-level window of the program: a window without a native window of its own that
// covers the screen. Its children are five planes: popups, running modal dialogs, panels, full-screen
// windows, and document windows with dialogs. Searches walk the planes from 0 to 4, each from front to
// back.
#pragma once

#include "ui/platform/UWindow.h"

class UWindowPlane;

class UDesktop : public UWindow
{
    CM_CLASS_UNREGISTERED(UDesktop, UWindow)
public:
    enum Plane : int32 { kPopupPlane = 0, kModalPlane, kPanelPlane, kFullScreenPlane, kDocumentPlane, kPlaneCount };

    UDesktop();
    ~UDesktop();

    // The one desktop, or null.
    static UDesktop* getInstance();

    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }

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
    UWindow* findWindowByHandle(HWND__* handle) const;
    // The program's window under a screen point: its native window or the nearest ancestor of it.
    UWindow* findWindowAt(const UPoint& where) const;
    // The desktop asks to close itself, then every plane closes its windows from the front; false when
    // the close was refused.
    bool closeAllWindows();
    static URect getScreenRect();

    // A desktop never closes.
    void close() override {}
    // Called when the controller's run starts; nothing.
    virtual void prepareRun() {}
};
