/*
 * Turns a class record from a module's factory into a component description and makes instances of
 * that class. The texts are taken from the record at construction, while a missing vendor is
 * looked up in the module on request. An instance passes from the factory through a wrapper to the
 * registry's adapters. The module is held as a plain pointer, so it must outlive the description.
 */
#include "platform/components/FPluginComponent.h"

#include "core/CmDelegatingUnknown.h"
#include "platform/components/FComponentRegistry.h"
#include "platform/components/FModuleBase.h"
#include "platform/components/FModuleCall.h"
#include "platform/files/FNPath.h"

namespace fplugincomponent_detail {

// A text field of a record, which need not be terminated within its size.
CmCString fieldText(const char* field, int32 size)
{
    int32 n = 0;
    // The size is tested before the character is read, so a full field is not overrun: 64 bytes
    // without a zero give 64 characters, "abc" and a zero give 3.
    while (n < size && field[n])
        ++n;
    return CmCString(field, n);
}

} // namespace fplugincomponent_detail

namespace fpcd = fplugincomponent_detail;

FPluginComponent::FPluginComponent(FModule* module, const FClassInfo& info, const char* pathText)
    : module(module), path(pathText ? new FNPath(pathText, FPath::kFile) : nullptr)
{
    // The whole record is read, so one filled by `getClassInfo`, which covers only the first 116
    // bytes, needs the rest set beforehand.
    category = fpcd::fieldText(info.category, sizeof(info.category));
    name = fpcd::fieldText(info.name, sizeof(info.name));
    classId.assignBytes(info.cid);
    classFlags = info.classFlags;
    subCategories = fpcd::fieldText(info.subCategories, sizeof(info.subCategories));
    version = fpcd::fieldText(info.version, sizeof(info.version));
    sdkVersion = fpcd::fieldText(info.sdkVersion, sizeof(info.sdkVersion));
    classVendor = fpcd::fieldText(info.vendor, sizeof(info.vendor));
    // Only 1 is kept; 0, 2 or any other value becomes the largest int32, in effect no limit.
    cardinality = info.cardinality == 1 ? 1 : 0x7FFFFFFF;
}

FPluginComponent::FPluginComponent(const FPluginComponent& other)
    : FComponentDescription(other), module(other.module), path(other.path ? new FNPath(*other.path) : nullptr),
      classVendor(other.classVendor)
{
}

FPluginComponent::~FPluginComponent()
{
    if (path)
        path->release();
}

CmCString FPluginComponent::getVendor() const
{
    if (!classVendor.isEmpty() || !module)
        return classVendor;
    const FFactoryInfo& info = module->getFactoryInfo();
    return fpcd::fieldText(info.vendor, sizeof(info.vendor));
}

CmCString FPluginComponent::getUrl() const
{
    // The factory's address belongs to the factory's vendor, so a class that names its own vendor
    // gets an empty text instead.
    if (!classVendor.isEmpty() || !module)
        return CmCString();
    const FFactoryInfo& info = module->getFactoryInfo();
    return fpcd::fieldText(info.url, sizeof(info.url));
}

CmCString FPluginComponent::getEmail() const
{
    if (!classVendor.isEmpty() || !module)
        return CmCString();
    const FFactoryInfo& info = module->getFactoryInfo();
    return fpcd::fieldText(info.email, sizeof(info.email));
}

const FNPath* FPluginComponent::getModulePath() const
{
    if (path)
        return path;
    // The cast needs a real FNPath; a module path of another type gives null, and `getModuleName`
    // then answers an empty name.
    FPath* own = module ? module->getPath() : nullptr;
    return own && own->isTypeOf("FNPath") ? static_cast<FNPath*>(own) : nullptr;
}

CmCString FPluginComponent::getModuleName() const
{
    const FNPath* file = getModulePath();
    return file ? file->getName() : CmCString();
}

FInterface* FPluginComponent::createInstance(bool wrap)
{
    if (!module)
        return nullptr;
    FPluginFactoryInterface* factory = module->getFactory(true);
    if (!factory)
        return nullptr;
    void* instance = nullptr;
    tresult made = kResultFailed;
    if (!FModuleCall::run([&] { made = factory->createInstance(classId.bytes(), FInterface::iid.bytes(), &instance); }) ||
        made != kResultOk || !instance)
        return nullptr;
    FInterface* raw = static_cast<FInterface*>(instance);
    if (!wrap)
        return raw;
    return static_cast<CmObject*>(new CmDelegatingUnknown(raw, module));
}

CmObject* FPluginComponent::createInstance(CmObject*)
{
    FInterface* made = createInstance(true);
    if (!made)
        return nullptr;
    // This cast is valid only because wrap was true: the pointer then started as a CmObject, which
    // a raw module instance need not be.
    CmObject* wrapper = static_cast<CmObject*>(made);
    bool applied = false;
    CmObject* host = FComponentRegistry::adaptInstance(wrapper, this, applied);
    if (applied) {
        // An adapter that made a host object holds the wrapper itself.
        wrapper->release();
        // An adapter that applied without making a host object leads to a null result, and
        // `available` stays as it was.
        if (host)
            available = true;
        return host;
    }
    available = true;
    return wrapper;
}
