// The controller a skin-described window uses to expose its window to controls: named values that
// minimise, maximise and close the window, show its title and set its opacity.
#pragma once

#include "ui/controls/handlers/FController.h"

class UIntValue;
class UStringValue;
class UValue;
class UWindow;

class UWindowController : public FController
{
    CM_CLASS_UNREGISTERED(UWindowController, FController)
public:
    UWindowController();
    UWindowController(const UWindowController&) = delete;
    // Stops depending on the values and releases them.
    ~UWindowController();

    // "window.minimize", "window.maximize", "window.close", "window.title", "window.opacity"; null for
    // any other name (exact, case-sensitive).
    CmObject* getObjectByName(const char* name) override;
    // The window the values drive: the desktop's window whose controller is the window key; null
    // without key. Subclasses that know their window answer it.
    virtual UWindow* getWindow();
    // "MsgWindowMaximized", "MsgWindowSized" and "MsgWindowTitle" keep the values in step with the
    // window; 1 for those, else 0.
    int32 handleMessage(FMessage& message) override;
    // A value changed: the window follows (minimise when set back to 0, maximise, close when set back
    // to 0, opacity); nothing without window.
    void update(CmObject* subject, int32 code) override;

protected:
    // The object whose window the controller drives (not held).
    void setWindowKey(CmObject* key) { windowKey = key; }

    UValue* minimizeValue;
    UValue* maximizeValue;
    UValue* closeValue;
    UStringValue* titleValue;
    UIntValue* opacityValue;
    CmObject* windowKey = nullptr;
};
