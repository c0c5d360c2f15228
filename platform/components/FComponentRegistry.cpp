#include "platform/components/FComponentRegistry.h"

#include "core/containers/CmLinkedList.h"
#include "platform/components/FPluginComponent.h"

struct FComponentRegistry::Adapter
{
    CmCString category;
    FComponentAdapter function;
};

FComponentRegistry::FComponentRegistry() : descriptions(new CmLinkedList()), adapters(nullptr), adapterCount(0)
{
    descriptions->setOwnership(1);
}

FComponentRegistry::~FComponentRegistry()
{
    descriptions->decRef();
    delete[] adapters;
}

bool FComponentRegistry::registerWrapper(const char* category, FComponentAdapter adapter)
{
    if (!adapter)
        return false;
    Adapter* grown = new Adapter[adapterCount + 1];
    for (int32 i = 0; i < adapterCount; ++i)
        grown[i] = adapters[i];
    grown[adapterCount].category = category;
    grown[adapterCount].function = adapter;
    delete[] adapters;
    adapters = grown;
    ++adapterCount;
    return true;
}

CmObject* FComponentRegistry::adaptInstance(CmObject* wrapper, FComponentDescription* description, bool& applied)
{
    applied = false;
    if (!wrapper || !description)
        return nullptr;
    for (int32 i = 0; i < adapterCount; ++i) {
        if (adapters[i].category.compare(description->getCategory(), kCaseDefault) != 0)
            continue;
        applied = true;
        if (CmObject* host = adapters[i].function(wrapper, description))
            return host;
    }
    return nullptr;
}

FComponentRegistry* FComponentRegistry::instance()
{
    static FComponentRegistry registry;
    return &registry;
}

bool FComponentRegistry::registerComponent(FComponentDescription* description)
{
    if (!description)
        return false;
    if (descriptions->addSorted(description))
        return true;
    description->decRef();
    return false;
}

bool FComponentRegistry::registerClass(const char* category, const char* name, int32 cardinality,
                                       FComponentCreateFunction create, const FUID* cid)
{
    return registerComponent(new FComponentDescription(category, name, cardinality, create, cid));
}

FComponentDescription* FComponentRegistry::findComponent(const char* category, int32 index) const
{
    if (index < 0)
        return nullptr;
    CmIterator* it = descriptions->newIterator();
    FComponentDescription* found = nullptr;
    bool inRun = false;
    int32 i = 0;
    while (!it->done()) {
        auto description = static_cast<FComponentDescription*>(it->next());
        if (description->getCategory().compare(category, kCaseDefault) == 0) {
            inRun = true;
            if (i++ == index) {
                found = description;
                break;
            }
        } else if (inRun) {
            break; // past the category's run
        }
    }
    delete it;
    return found;
}

int32 FComponentRegistry::countComponents(const char* category) const
{
    CmIterator* it = descriptions->newIterator();
    int32 n = 0;
    while (!it->done()) {
        auto description = static_cast<FComponentDescription*>(it->next());
        if (description->getCategory().compare(category, kCaseDefault) == 0)
            ++n;
        else if (n > 0)
            break;
    }
    delete it;
    return n;
}

FComponentDescription* FComponentRegistry::findComponentById(const FUID& cid) const
{
    CmIterator* it = descriptions->newIterator();
    FComponentDescription* found = nullptr;
    while (!found && !it->done()) {
        auto description = static_cast<FComponentDescription*>(it->next());
        if (description->getClassId() == cid)
            found = description;
    }
    delete it;
    return found;
}

CmObject* FComponentRegistry::createComponent(CmObject* context, const char* category, int32 index)
{
    FComponentDescription* description = findComponent(category, index);
    return description ? description->createInstance(context) : nullptr;
}

CmObject* FComponentRegistry::createComponentById(CmObject* context, const FUID& cid)
{
    FComponentDescription* description = findComponentById(cid);
    return description ? description->createInstance(context) : nullptr;
}

FInterface* FComponentRegistry::createPluginComponent(const FUID& cid, bool wrap)
{
    FComponentDescription* description = findComponentById(cid);
    if (!description || !description->isTypeOf("FPluginComponent"))
        return nullptr;
    return static_cast<FPluginComponent*>(description)->createInstance(wrap);
}
