/*
 * Collects placeholders and references while an archive is read, then links them by identifier.
 * Linking belongs after reading, since a reference may come before its instance.
 */
#include "persistence/attributes/FXmlInstanceRegistry.h"

#include "persistence/attributes/FXmlReference.h"

FXmlInstanceRegistry::FXmlInstanceRegistry()
{
    // Sharing makes the array hold a reference on each placeholder, which keeps the plain pointers
    // in byId valid.
    instances.setOwnership(CmContainer::kSharesElements);
    references.setOwnership(CmContainer::kSharesElements);
}

FXmlInstanceRegistry::~FXmlInstanceRegistry() {}

void FXmlInstanceRegistry::addInstance(FXmlObject* instance)
{
    if (!instance)
        return;
    instances.add(instance);
    byId.emplace(instance->getID(), instance); // a later placeholder of the same identifier leaves the first
}

void FXmlInstanceRegistry::addReference(FXmlReference* reference)
{
    if (reference)
        references.add(reference);
}

FXmlObject* FXmlInstanceRegistry::find(uint64 id) const
{
    auto found = byId.find(id);
    return found != byId.end() ? found->second : nullptr;
}

bool FXmlInstanceRegistry::resolveReferences(bool stopAtMissing)
{
    bool resolved = true;
    for (int32 i = 0, n = references.getCount(); i < n; ++i) {
        auto reference = static_cast<FXmlReference*>(references.at(i));
        FXmlObject* instance = find(reference->getID());
        if (!instance) {
            // One miss makes the result false for good, though later references are still linked
            // unless stopAtMissing is set.
            resolved = false;
            if (stopAtMissing)
                break;
            continue;
        }
        reference->setTarget(instance);
    }
    return resolved;
}
