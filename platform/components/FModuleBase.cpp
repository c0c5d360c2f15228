/*
 * Loads a component DLL from its path, fetches its plug-in factory and lets both go when the use
 * count runs out. load() obtains the library and asks onLoaded() to accept it; unload() calls
 * onUnloading() first and then frees the library. FModule fills these two hooks to take and
 * release the factory, running the DLL's code through FModuleCall so that a fault becomes a failed
 * call.
 */
#include "platform/components/FModuleBase.h"

#include "core/CmClassRecord.h"
#include "platform/components/FModuleCall.h"
#include "platform/files/FNPath.h"

#include <algorithm>
#include <cstring>
#include <windows.h>

CM_REGISTER_CLASS(FModuleBase, 0);
CM_REGISTER_CLASS(FModule, 0);

FModuleBase::FModuleBase() : path(nullptr), handle(nullptr), useCount(0), flags(0) {}

FModuleBase::FModuleBase(const FPath* source)
    : path(source ? static_cast<FPath*>(source->clone()) : nullptr), handle(nullptr), useCount(0), flags(0)
{
}

FModuleBase::FModuleBase(const char* nativeText)
    : path(nativeText ? new FNPath(nativeText, FPath::kFile) : nullptr), handle(nullptr), useCount(0), flags(0)
{
}

FModuleBase::FModuleBase(const FModuleBase& other)
    : CmObject(other), path(other.path ? static_cast<FPath*>(other.path->clone()) : nullptr), handle(nullptr),
      useCount(other.useCount), flags(other.flags)
{
    // The copy's own library reference, released by its own unload.
    if (other.handle) {
        char file[MAX_PATH];
        if (GetModuleFileNameA(static_cast<HMODULE>(other.handle), file, sizeof file))
            handle = LoadLibraryA(file);
    }
}

FModuleBase::~FModuleBase()
{
    if (handle) {
        FreeLibrary(static_cast<HMODULE>(handle));
        handle = nullptr;
    }
    if (path)
        path->release();
}

bool FModuleBase::isEqual(const CmObject* other) const
{
    if (!other || !other->isTypeOf("FModuleBase"))
        return CmObject::isEqual(other);
    auto that = static_cast<const FModuleBase*>(other);
    // Two modules without a path are equal; one with and one without are not.
    if (!path || !that->path)
        return path == that->path;
    return path->isEqual(that->path);
}

CmCString FModuleBase::getPathText() const { return path ? path->getFullPathText() : CmCString(); }

int32 FModuleBase::incUseCount() { return ++useCount; }

int32 FModuleBase::decUseCount(int32)
{
    if (--useCount > 0)
        return useCount;
    if (!isKeptLoaded())
        unload();
    // A surplus call at 0 brings the count to -1; it is set back to 0 here, also when the module
    // is kept loaded.
    useCount = 0;
    return 0;
}

void FModuleBase::getName(CmCString& name) const
{
    name = nullptr;
    if (path)
        path->getBaseName(name, false);
}

bool FModuleBase::load()
{
    if (!path || !path->isTypeOf("FNPath")) {
        unload();
        return false;
    }
    if (!handle) {
        char text[FNPath::kMaxNativePath];
        static_cast<FNPath*>(path)->getNativePath(text);
        // Keeps Windows from showing its own error boxes when the DLL cannot be loaded. The mode
        // is process-wide, so the old one is put back right after.
        UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        handle = text[0] ? LoadLibraryA(text) : nullptr;
        SetErrorMode(oldMode);
    }
    if (handle && onLoaded())
        return true;
    // Also frees a library that onLoaded() rejected, so a failed load leaves no handle.
    unload();
    return false;
}

void FModuleBase::unload()
{
    if (!handle)
        return;
    // Must come before FreeLibrary, because releasing the factory runs code inside the DLL.
    onUnloading();
    FreeLibrary(static_cast<HMODULE>(handle));
    handle = nullptr;
    useCount = 0;
}

void* FModuleBase::getProcAddress(const char* entryName) const
{
    if (!handle || !entryName)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), entryName));
}

FModule::FModule(const FModule& other) : FModuleBase(other), factoryInfo(other.factoryInfo), factory(other.factory)
{
    if (factory)
        factory->addRef();
}

FModule::~FModule()
{
    // Called here while FModule's onUnloading() can still be reached; from the base destructor a
    // virtual call would no longer find it, and the factory would outlive its DLL.
    unload();
    onUnloading(); // a factory handed in without a library
}

void FModule::clearFactoryInfo() { std::memset(&factoryInfo, 0, sizeof factoryInfo); }

void FModule::setFactoryInfo(const FFactoryInfo& info)
{
    factoryInfo = info;
    // The flag is only set here: a later record without the bit leaves the module kept loaded.
    if (info.flags & 8)
        setKeepLoaded(true);
}

FPluginFactoryInterface* FModule::getFactory(bool loadIfNeeded)
{
    if (!factory && loadIfNeeded)
        load();
    return factory;
}

bool FModule::onLoaded()
{
    if (!handle)
        return false;
    typedef FPluginFactoryInterface*(CM_COMCALL * EntryFunction)();
    auto entry = reinterpret_cast<EntryFunction>(getProcAddress("GetPluginFactory"));
    if (!entry)
        return false;
    FPluginFactoryInterface* made = nullptr;
    if (!FModuleCall::run([&] { made = entry(); }))
        made = nullptr;
    factory = made;
    return factory != nullptr;
}

void FModule::onUnloading()
{
    if (factory) {
        FPluginFactoryInterface* held = factory;
        // Cleared before the call, so that the destructor's second onUnloading() finds nothing to
        // release.
        factory = nullptr;
        FModuleCall::run([&] { held->release(); });
    }
}
