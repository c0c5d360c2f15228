// The process-wide catalogue of creatable components, by category (kept sorted by category and name)
// and by class identifier. Built-in classes register a create function; module classes register as
// FPluginComponent descriptions. The registry owns the descriptions; they live for the run.
#pragma once

#include "core/FUID.h"
#include "platform/components/FComponentDescription.h"

class CmLinkedList;
class FInterface;

// Turns a new instance of a module class (the framework wrapper around the component) into the host
// object that the category's users expect, or null. An adapter that keeps the wrapper takes a reference.
typedef CmObject* (*FComponentAdapter)(CmObject* wrapper, FComponentDescription* description);

class FComponentRegistry
{
public:
    FComponentRegistry();
    ~FComponentRegistry();

    // The process-wide registry, made on first use.
    static FComponentRegistry* instance();

    // Takes over the description and inserts it in category/name order.
    bool registerComponent(FComponentDescription* description);
    bool registerClass(const char* category, const char* name, int32 cardinality,
                       FComponentCreateFunction create, const FUID* cid);

    // The index-th description of a category (0-based); null out of range.
    FComponentDescription* findComponent(const char* category, int32 index) const;
    // The first description with that class identifier.
    FComponentDescription* findComponentById(const FUID& cid) const;
    int32 countComponents(const char* category) const;

    // New instances owned by the caller; null when there is no such component or it cannot be made.
    CmObject* createComponent(CmObject* context, const char* category, int32 index);
    CmObject* createComponentById(CmObject* context, const FUID& cid);
    // The instance of a module class by identifier: raw (wrap false) or wrapped; null when the class is
    // no module class or cannot be made.
    FInterface* createPluginComponent(const FUID& cid, bool wrap);

    // Adapters for the instances of module classes of a category, asked in registration order.
    bool registerWrapper(const char* category, FComponentAdapter adapter);
    // The first host object an applying adapter makes of the wrapper; `applied` tells whether any adapter
    // was meant for the description's category.
    CmObject* adaptInstance(CmObject* wrapper, FComponentDescription* description, bool& applied);

private:
    FComponentRegistry(const FComponentRegistry&) = delete;
    FComponentRegistry& operator=(const FComponentRegistry&) = delete;

    CmLinkedList* descriptions;
    struct Adapter;
    Adapter* adapters;
    int32 adapterCount;
};
