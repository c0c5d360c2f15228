// The program's settings window: a panel built from the template "OrbeluneSetup" of the built-in skin
// text with a setup controller. In driver mode it shows the audio group with the routing matrix, the MIDI
// group and the tempo group; otherwise only the MIDI group. It stays on top of the editor window.
#pragma once

#include "core/CmCString.h"
#include "ui/platform/windows/UPanel.h"

class OrbeluneSetup;

class OrbeluneSetupDialog : public UPanel
{
    CM_CLASS_UNREGISTERED(OrbeluneSetupDialog, UPanel)
public:
    // The panel's style flags (a sizable captioned panel).
    enum : uint32 { kDialogStyle = 0x430F3 };
    // The skin text with the template "OrbeluneSetup", as the start-up hook hands it to the skin
    // manager (attribute values in single quotes).
    static const char* const kSkinText;
    // The skin text with double quotes.
    static CmCString getSkinText();

    // The content built from the template with a new controller, the window fitted around it.
    OrbeluneSetupDialog();
    OrbeluneSetupDialog(const OrbeluneSetupDialog& other) = delete;
    // Its dependants hear that it goes (change code 2).
    ~OrbeluneSetupDialog();

    // The dialog holds itself while it is open: closing lets go of that reference.
    void close() override;

    // The controller behind the views.
    OrbeluneSetup* getController() const { return controller; }

private:
    OrbeluneSetup* controller;
    bool open;
};
