#include "ui/skin/builder/UINamedValueRegistry.h"

#include "core/CmString.h"
#include "core/CmStringBuffer.h"
#include "core/containers/CmArray.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UValue.h"

#include <cstdint>
#include <cstring>

namespace uinamedvalueregistry_detail {

UINamedValueRegistry* processRegistry = nullptr;

// Destroys the process-wide registry at exit.
struct RegistryRelease
{
    ~RegistryRelease()
    {
        UINamedValueRegistry* registry = processRegistry;
        processRegistry = nullptr;
        if (registry)
            registry->decRef();
    }
} registryRelease;

bool hasPrefix(const char* text, const char* prefix) { return text && strncmp(text, prefix, strlen(prefix)) == 0; }

// A piece read as a decimal number; what is not a number counts as 0, what lies beyond 32 bits the nearest end.
int32 pieceNumber(const CmObject* piece)
{
    const int64 number = static_cast<const CmString*>(piece)->toInt64();
    if (number > INT32_MAX)
        return INT32_MAX;
    if (number < INT32_MIN)
        return INT32_MIN;
    return int32(number);
}

} // namespace uinamedvalueregistry_detail

namespace uinvr = uinamedvalueregistry_detail;

UINamedValueRegistry::UINamedValueRegistry() {}

UINamedValueRegistry::~UINamedValueRegistry()
{
    for (Entry& entry : globalValues)
        entry.value->decRef();
    globalValues.clear();
    // Owner-bound values may outlive the registry: they must not tell it of their destruction.
    for (Entry& entry : ownerValues)
        entry.value->removeDependent(this);
    ownerValues.clear();
}

UINamedValueRegistry* UINamedValueRegistry::getInstance()
{
    if (!uinvr::processRegistry)
        uinvr::processRegistry = new UINamedValueRegistry();
    return uinvr::processRegistry;
}

UINamedValueRegistry* UINamedValueRegistry::peekInstance() { return uinvr::processRegistry; }

UValue* UINamedValueRegistry::createValue(const char* descriptor)
{
    CmArray pieces(0, 10);
    const int32 count = splitText(descriptor, &pieces, ':', true);
    if (count < 2)
        return nullptr;
    const CmString* scope = static_cast<const CmString*>(pieces.at(0));
    if (scope->compare("ctrl", kCaseSensitive) != 0 && scope->compare("glob", kCaseSensitive) != 0)
        return nullptr;
    const CmString* type = static_cast<const CmString*>(pieces.at(1));
    if (type->compare("bool", kCaseDefault) == 0) {
        UValue* value = new UValue();
        if (count > 2)
            value->setValue(static_cast<const CmString*>(pieces.at(2))->compare("true", kCaseDefault) == 0 ? 1 : 0);
        return value;
    }
    if (type->compare("int", kCaseDefault) == 0) {
        UValue* value = new UIntValue(0, 0);
        if (count > 2)
            value->setMin(uinvr::pieceNumber(pieces.at(2)));
        if (count > 3)
            value->setMax(uinvr::pieceNumber(pieces.at(3)));
        if (count > 4)
            value->setValue(uinvr::pieceNumber(pieces.at(4)));
        return value;
    }
    return nullptr;
}

UValue* UINamedValueRegistry::find(const char* descriptor, void* owner)
{
    if (uinvr::hasPrefix(descriptor, "ctrl:")) {
        for (Entry& entry : ownerValues)
            if (entry.owner == owner && entry.descriptor.compare(descriptor, kCaseDefault) == 0) {
                entry.value->incRef();
                return entry.value;
            }
        UValue* value = createValue(descriptor);
        if (!value)
            return nullptr;
        ownerValues.push_back(Entry{CmCString(descriptor), owner, value});
        value->addDependent(this);
        return value; // the creation reference passes to the caller
    }
    if (uinvr::hasPrefix(descriptor, "glob:")) {
        for (Entry& entry : globalValues)
            if (entry.descriptor.compare(descriptor, kCaseDefault) == 0) {
                entry.value->incRef();
                return entry.value;
            }
        UValue* value = createValue(descriptor);
        if (!value)
            return nullptr;
        globalValues.push_back(Entry{CmCString(descriptor), nullptr, value});
        value->incRef();
        return value;
    }
    return nullptr;
}

void UINamedValueRegistry::update(CmObject* subject, int32 changeCode)
{
    if (changeCode != 2)
        return;
    for (auto it = ownerValues.begin(); it != ownerValues.end(); ++it)
        if (static_cast<CmObject*>(it->value) == subject) {
            subject->removeDependent(this);
            ownerValues.erase(it);
            return;
        }
}

UValue* findNamedUiValue(const char* descriptor, void* owner)
{
    if (!uinvr::hasPrefix(descriptor, "ctrl:") && !uinvr::hasPrefix(descriptor, "glob:"))
        return nullptr;
    return UINamedValueRegistry::getInstance()->find(descriptor, owner);
}
