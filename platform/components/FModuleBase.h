// A component module: a DLL that offers component classes through its plug-in factory. It counts the live
// wrapped instances made from it and is unloaded when the last one goes (unless kept loaded).
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "platform/components/FPluginFactoryInterface.h"

class FPath;

class FModuleBase : public CmObject
{
    CM_CLASS(FModuleBase, CmObject)
public:
    FModuleBase();
    // A copy of the path (null: none).
    explicit FModuleBase(const FPath* path);
    // A native file path from the text.
    explicit FModuleBase(const char* nativeText);
    // The same file, library and counts; the copy holds a library reference of its own.
    FModuleBase(const FModuleBase& other);
    ~FModuleBase();

    // Same class family and equal paths.
    bool isEqual(const CmObject* other) const override;

    // Use count + 1; the new count.
    virtual int32 incUseCount();
    // Use count - 1; at 0 the module is unloaded unless it is kept loaded. The new count.
    virtual int32 decUseCount(int32 unused);
    // The base name of the module file; empty without a path.
    virtual void getName(CmCString& name) const;
    // Loads the library of a native path; true when it is loaded and `onLoaded` accepted it.
    virtual bool load();
    virtual void unload();
    virtual bool onLoaded() { return true; }
    virtual void onUnloading() {}

    // The DLL's exported entry; null when not loaded.
    void* getProcAddress(const char* entryName) const;
    bool isLoaded() const { return handle != nullptr; }
    int32 getUseCount() const { return useCount; }
    void setKeepLoaded(bool state) { flags = state ? (flags | 1u) : (flags & ~1u); }
    bool isKeptLoaded() const { return (flags & 1u) != 0; }
    FPath* getPath() const { return path; }
    // The path's full text; empty without a path.
    CmCString getPathText() const;

protected:
    FModuleBase& operator=(const FModuleBase&) = delete;

    FPath* path;
    void* handle;
    int32 useCount;
    uint32 flags;
};

class FModule : public FModuleBase
{
    CM_CLASS(FModule, FModuleBase)
public:
    FModule() : factory(nullptr) { clearFactoryInfo(); }
    explicit FModule(const FPath* path) : FModuleBase(path), factory(nullptr) { clearFactoryInfo(); }
    explicit FModule(const char* nativeText) : FModuleBase(nativeText), factory(nullptr) { clearFactoryInfo(); }
    // The same factory with a reference of its own.
    FModule(const FModule& other);
    ~FModule();

    // The factory; loads the module first when asked and needed.
    FPluginFactoryInterface* getFactory(bool loadIfNeeded);
    // Copies the record; its bit 3 keeps the module loaded.
    void setFactoryInfo(const FFactoryInfo& info);
    const FFactoryInfo& getFactoryInfo() const { return factoryInfo; }

    // Takes the factory from the module's entry "GetPluginFactory" (a fault in the entry counts as none).
    bool onLoaded() override;
    // Releases the factory.
    void onUnloading() override;

protected:
    void clearFactoryInfo();

    FFactoryInfo factoryInfo;
    FPluginFactoryInterface* factory;
};
