// The help switch: a text switch (button style) titled "Help" by default that carries a help key; switched
// on, it shows its key through the online help. Attached to a window it makes its key the window's help
// topic.
#pragma once

#include "core/CmCString.h"
#include "ui/controls/buttons/UTextSwitch.h"

class UHelpSwitch : public UTextSwitch
{
    CM_CLASS_UNREGISTERED(UHelpSwitch, UTextSwitch)
public:
    enum : int32 { kSwitchStyle = 4 };

    UHelpSwitch();
    // A null title is the translated "Help"; a null value binds a fresh one. The switch is the target of
    // its value.
    UHelpSwitch(const URect& frame, const char* title, const char* topic, UValue* value);
    UHelpSwitch(const UHelpSwitch& other);
    ~UHelpSwitch() {}

    bool attached(UView* parent = nullptr) override;
    // Switched on (its value going non-zero) it shows the help and goes back to its minimum.
    void update(CmObject* subject, int32 changeCode) override;

    const CmCString& getTopic() const { return topic; }

private:
    CmCString topic;
};
