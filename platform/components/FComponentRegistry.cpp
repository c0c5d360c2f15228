#include "platform/components/FComponentRegistry.h"

#include "core/containers/CmLinkedList.h"
#include "platform/components/FPluginComponent.h"

FComponentRegistry::FComponentRegistry() : descriptions(new CmLinkedList())
{
    descriptions->setOwnership(1);
}

FComponentRegistry::~FComponentRegistry() { descriptions->decRef(); }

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
