// The window that carries a caller's view inside the system's open and save dialogs: a child window of
// the dialog that hears of the dialog's events as "FileSelector" messages and hands them to the view.
#pragma once

#include "ui/platform/windows/UWindow.h"

class UAddedWindow : public UWindow
{
    CM_CLASS_UNREGISTERED(UAddedWindow, UWindow)
public:
    // Holds the view (retained) as its only subview, attached on every side.
    explicit UAddedWindow(UView* view);
    UAddedWindow(const UAddedWindow&) = delete;
    ~UAddedWindow();

    // The view's answer when it is 1, else the window's own handling; the window's scheme is current
    // meanwhile.
    int32 handleMessage(FMessage& message) override;
    void show() override;
    UScheme* getScheme() const override;

    // Makes the visible native child window inside the hook dialog, as wide as its client area and as
    // high as the view, and moves the hook dialog below the dialog's controls.
    bool createIn(HWND__* hookDialog);
    UView* getView() const { return view; }

    // The one added window that exists; null when none.
    static UAddedWindow* getCurrent();

private:
    UView* view;
};
