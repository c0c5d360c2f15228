// The device panel strip: a small floating panel that lists the current studio's device panels as a
// column of text buttons; a press asks the studio for that panel. The list is taken once, at
// construction. The strip holds itself while it is open and goes when it closes; its watchers hear the
// destruction (change code 2).
#pragma once

#include "ui/platform/windows/UPanel.h"

class PPanelStrip : public UPanel
{
    CM_CLASS_UNREGISTERED(PPanelStrip, UPanel)
public:
    enum : int32 { kFirstTag = 1000 };

    // Builds the buttons of the current studio's panels (tags 1000 + index) in a framed column, sizes the
    // window to them, places it at the right edge of the desktop 100 pixels down and shows it.
    PPanelStrip();

    // A value with a tag of 1000 or more asks the current studio for panel tag - 1000; the change code
    // is not looked at.
    void update(CmObject* subject, int32 code) override;
    // Closes the window once and gives up the strip's own reference.
    void close() override;
};
