// The window factory of an outside component: it wraps the component's IPlugWindowFactory, which it holds
// with a reference for its own life, and asks it for the ID, the windows that layouts manage and new
// windows. A window belongs to it when the window's settings name equals the ID; only windows the
// component accepts are stored.
#pragma once

#include "app/windows/UWindowFactory.h"

class IPlugWindowFactory;

class UPlugWindowFactory : public UWindowFactory
{
    CM_CLASS_UNREGISTERED(UPlugWindowFactory, UWindowFactory)
public:
    // Registers with the window manager (as every factory) and holds the interface.
    explicit UPlugWindowFactory(IPlugWindowFactory* plug);
    UPlugWindowFactory(const UPlugWindowFactory& other);
    ~UPlugWindowFactory();

    IPlugWindowFactory* getPlugFactory() const { return plug; }

    const char* getFactoryId() override;
    bool isFactoryOf(UWindow* window) override;
    // The component answers 0 for the window's services (none without a window).
    bool acceptsWindow(UWindow* window, int32 context) override;
    // The component's object when its identity is a window, null otherwise. The reference handed over with
    // a window is kept until the window closes, so a fresh window lives while open and goes when closed.
    UWindow* createWindow(int32 context) override;
    // Accepted windows only.
    bool storeWindowState(UWindow* window, FAttributes& state, int32 context) override;

private:
    UPlugWindowFactory& operator=(const UPlugWindowFactory&) = delete;

    IPlugWindowFactory* plug; // one reference
};
