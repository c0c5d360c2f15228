#include "platform/components/FModuleBase.h"

#include "core/CmClassRecord.h"
#include "platform/components/FPluginFactoryInterface.h"

#include <windows.h>

CM_REGISTER_CLASS(FModuleBase, 0);
CM_REGISTER_CLASS(FModule, 0);

FModuleBase::FModuleBase(const char* path) : path(path), handle(nullptr), useCount(0), flags(0) {}

FModuleBase::~FModuleBase()
{
    if (handle) {
        FreeLibrary(static_cast<HMODULE>(handle));
        handle = nullptr;
    }
}

int32 FModuleBase::incUseCount() { return ++useCount; }

int32 FModuleBase::decUseCount(int32)
{
    if (--useCount > 0)
        return useCount;
    if (!isKeptLoaded())
        unload();
    useCount = 0;
    return 0;
}

void FModuleBase::getName(CmCString& name) const
{
    const char* text = path.text();
    const char* slash = std::max(std::strrchr(text, '\\'), std::strrchr(text, '/'));
    const char* base = slash ? slash + 1 : text;
    const char* dot = std::strrchr(base, '.');
    name.assign(base, dot ? int32(dot - base) : -1);
}

bool FModuleBase::load()
{
    if (!handle && !path.isEmpty())
        handle = LoadLibraryA(path.text());
    if (handle && onLoaded())
        return true;
    unload();
    return false;
}

void FModuleBase::unload()
{
    if (!handle)
        return;
    onUnloading();
    FreeLibrary(static_cast<HMODULE>(handle));
    handle = nullptr;
    useCount = 0;
}

FModule::~FModule()
{
    unload();
    onUnloading(); // a factory handed in without a library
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
    auto entry = reinterpret_cast<EntryFunction>(
        reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), "GetPluginFactory")));
    if (!entry)
        return false;
    factory = entry();
    return factory != nullptr;
}

void FModule::onUnloading()
{
    if (factory) {
        FPluginFactoryInterface* held = factory;
        factory = nullptr;
        held->release();
    }
}
