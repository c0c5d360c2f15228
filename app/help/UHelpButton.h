// The help button: a text button titled "Help" by default that carries a help key. Attached to a window it
// makes its key the window's help topic (F1 shows the same); pressed, it shows its key, or the window's
// help topic when it has none, through the online help.
#pragma once

#include "core/CmCString.h"
#include "ui/controls/buttons/UTextButton.h"

class UHelpButton : public UTextButton
{
    CM_CLASS_UNREGISTERED(UHelpButton, UTextButton)
public:
    UHelpButton();
    // A null title is the translated "Help". The button is the target of its own value.
    UHelpButton(const URect& frame, int32 kind, const char* title, const char* topic);
    UHelpButton(const UHelpButton& other);
    ~UHelpButton() {}

    bool attached(UView* parent = nullptr) override;
    // A press (its value going non-zero) shows the help; the button then pops back to its minimum.
    void update(CmObject* subject, int32 changeCode) override;

    // Also the window's help topic at once, when the button is in a window.
    void setTopic(const char* text);
    const CmCString& getTopic() const { return topic; }

private:
    CmCString topic;
};
