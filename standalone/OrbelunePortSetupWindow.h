// The MIDI port setup window: the setup panel of the studio's "MIDI Port Setup" device (the hardware MIDI
// ports with the names a person gave them, their visibility and state, and the interfaces' time stamp
// choice) and a button that resets every port's name and visibility. The setup dialog opens it.
#pragma once

#include "ui/platform/windows/UPanel.h"

class PMidiPortSetupDevice;
class UValue;

class OrbelunePortSetupWindow : public UPanel
{
    CM_CLASS_UNREGISTERED(OrbelunePortSetupWindow, UPanel)
public:
    enum : uint32 { kWindowStyle = 0x430F3 };
    enum : int32 { kResetTag = 1 };

    // The device's panel and the reset button, the window fitted around them; null content without device.
    explicit OrbelunePortSetupWindow(PMidiPortSetupDevice* device);
    OrbelunePortSetupWindow(const OrbelunePortSetupWindow& other) = delete;
    // Its dependants hear that it goes (change code 2).
    ~OrbelunePortSetupWindow();

    // The window holds itself while it is open: closing lets go of that reference.
    void close() override;
    // The reset button: the device asks and resets.
    void update(CmObject* subject, int32 changeCode) override;

    UView* getPanel() const { return panel; }
    UValue* getResetValue() const { return reset; }

private:
    UView* panel;   // a child view
    UValue* reset;  // one reference
    bool open;
};
