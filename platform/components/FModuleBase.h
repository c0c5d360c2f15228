// A component module: a DLL that offers component classes through its plug-in factory. It counts the live
// wrapped instances made from it and is unloaded when the last one goes (unless kept loaded).
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

class FPluginFactoryInterface;

class FModuleBase : public CmObject
{
    CM_CLASS(FModuleBase, CmObject)
public:
    explicit FModuleBase(const char* path = nullptr);
    ~FModuleBase();

    // Use count + 1; the new count.
    virtual int32 incUseCount();
    // Use count - 1; at 0 the module is unloaded unless it is kept loaded. The new count.
    virtual int32 decUseCount(int32 unused);
    // The base name of the module file.
    virtual void getName(CmCString& name) const;
    // Loads the library; true when it is loaded and `onLoaded` accepted it.
    virtual bool load();
    virtual void unload();
    virtual bool onLoaded() { return true; }
    virtual void onUnloading() {}

    bool isLoaded() const { return handle != nullptr; }
    int32 getUseCount() const { return useCount; }
    void setKeepLoaded(bool state) { flags = state ? (flags | 1u) : (flags & ~1u); }
    bool isKeptLoaded() const { return (flags & 1u) != 0; }
    const char* getPath() const { return path.text(); }

protected:
    FModuleBase(const FModuleBase&) = delete;

    CmCString path;
    void* handle;
    int32 useCount;
    uint32 flags;
};

class FModule : public FModuleBase
{
    CM_CLASS(FModule, FModuleBase)
public:
    explicit FModule(const char* path = nullptr) : FModuleBase(path), factory(nullptr) {}
    ~FModule();

    // The factory; loads the module first when asked and needed.
    FPluginFactoryInterface* getFactory(bool loadIfNeeded);

    // Takes the factory from the module's entry "GetPluginFactory".
    bool onLoaded() override;
    // Releases the factory.
    void onUnloading() override;

protected:
    FPluginFactoryInterface* factory;
};
