// A view that shows a component's own user interface in a native child window of the class
// "UPlugViewWindowClass": the view makes the window when it is attached and hands it to the component's
// view, forwards sizes, idle passes, the wheel, keys and focus, and lets the component ask for a new size
// through its frame part, growing every ancestor by the same amount. Every call into the component runs
// under the crash guard.
#pragma once

#include "core/FInterface.h"
#include "ui/views/plugins/UComponentInterfaces.h"
#include "ui/views/layout/UView.h"

#include <windows.h>

class UPlugView : public UView
{
    CM_CLASS(UPlugView, UView)
public:
    static const char* const kWindowClass;

    // Focusable; takes over the creator's reference to the component view.
    UPlugView(const URect& frame, const char* title, UPlugViewInterface* componentView);
    // The same component view with a reference of its own, without a child window.
    UPlugView(const UPlugView& other);
    ~UPlugView();

    // A host view taken out of a wrapper the host made, or a new view around the component's view
    // (its frame from the extended interface's size, empty without one). Takes over the reference.
    static UView* wrapComponentView(UPlugViewInterface* view);

    // The window class of the child windows, registered by the initializer "UPlugView"; both do
    // nothing without a UI controller.
    static bool registerClass();
    static bool unregisterClass();
    static LRESULT CALLBACK windowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

    // A key to a component view (down) or its extended interface (up); true when the component took it.
    static bool keyDownTo(UPlugViewInterface* view, UKeyCode key);
    static bool keyUpTo(UPlugViewExInterface* view, UKeyCode key);

    // Operation 3 of the frame part: the component asks for the size of the rect (left and top stay).
    // 0 when done; 1 for another view or a null rect.
    tresult resizeView(FInterface* view, const int32* rect);

    UPlugViewInterface* getComponentView() const { return componentView; }
    HWND getChildWindow() const { return childWindow; }
    UPlugFrameInterface* getFramePart() { return &framePart; }

    //--- CmObject: the frame identifier gives the frame part.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    int32 handleMessage(FMessage& message) override;

    //--- UView
    bool onKeyDown(UKeyCode key) override;
    bool onKeyUp(UKeyCode key) override;
    void onFocusGained() override;
    void onFocusLost() override;
    bool sizeChanged(const URect& oldSize) override;
    bool removed(UView* parent = nullptr) override;
    bool attached(UView* parent = nullptr) override;

private:
    class FramePart : public FInterfacePart<UPlugFrameInterface, UPlugView>
    {
    public:
        using FInterfacePart::FInterfacePart;
        tresult CM_COMCALL resizeView(FInterface* view, const int32* rect) override { return owner->resizeView(view, rect); }
    };

    // The component's extended view interface with a reference, or null.
    UPlugViewExInterface* extended() const;

    FramePart framePart;
    UPlugViewInterface* componentView;
    HWND childWindow;
};
