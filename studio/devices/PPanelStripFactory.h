// The window factory of the studio's device panel strip: window layouts store the strip and bring it
// back, opening it through the current studio when it is not open. The one factory is made (and so
// registered with the window manager) when the first studio is made.
#pragma once

#include "app/windows/UWindowFactory.h"

class PPanelStripFactory : public UWindowFactory
{
    CM_CLASS_UNREGISTERED(PPanelStripFactory, UWindowFactory)
public:
    PPanelStripFactory();
    PPanelStripFactory(const PPanelStripFactory& other);
    ~PPanelStripFactory() {}

    // Makes the one factory unless it exists; the window manager holds it.
    static void install();

    const char* getFactoryId() override { return "PPanelStrip"; }
    bool isFactoryOf(UWindow* window) override;
    bool acceptsWindow(UWindow* window, int32 context) override;
    // The open panel strip, else the one the current studio opens; null without either.
    UWindow* createWindow(int32 context) override;
};
