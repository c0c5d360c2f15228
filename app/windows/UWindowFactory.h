// One kind of window in window layouts: it names the kind by an ID, recognises its windows, says which
// of them layouts manage, stores a window's state into attributes and makes the window again from them.
// Every factory registers itself with the window manager when it is made; the manager holds it until
// its owner removes it there.
#pragma once

#include "core/CmObject.h"

class FAttributes;
class UWindow;

class UWindowFactory : public CmObject
{
    CM_CLASS_UNREGISTERED(UWindowFactory, CmObject)
public:
    // Registers with the window manager.
    UWindowFactory();
    UWindowFactory(const UWindowFactory& other);
    ~UWindowFactory() {}

    //--- Slots after those of CmObject.
    virtual const char* getFactoryId() = 0;
    virtual bool isFactoryOf(UWindow* window) = 0;
    // Layouts manage the window: a restore closes it when its layout lacks it.
    virtual bool acceptsWindow(UWindow* window, int32 context) = 0;
    // Makes (or finds) a window of this kind.
    virtual UWindow* createWindow(int32) { return nullptr; }
    // The window made by createWindow takes the state, is marked placed and shown.
    virtual UWindow* restoreWindow(FAttributes& state, int32 context);
    // The window's own attributes.
    virtual bool storeWindowState(UWindow* window, FAttributes& state, int32 context);
};
