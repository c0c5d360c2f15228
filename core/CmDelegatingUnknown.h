// A framework object around an instance of an outside component: it holds one reference on the
// component, offers exactly the component's interfaces, tells the component's module when it is made and
// destroyed, and stores the component through the component's persistence interface.
#pragma once

#include "core/CmObject.h"

class FModuleBase;

class CmDelegatingUnknown : public CmObject
{
    CM_CLASS(CmDelegatingUnknown, CmObject)
public:
    // Without component: for the factory; `load` or `restoreAttributes` supplies one.
    CmDelegatingUnknown() : component(nullptr), owner(nullptr) {}
    // Takes over the caller's reference on the component; an owner's use count goes up by one.
    CmDelegatingUnknown(FInterface* component, FModuleBase* owner);
    // The same component with a reference of its own, no owner.
    CmDelegatingUnknown(const CmDelegatingUnknown& other);
    ~CmDelegatingUnknown();

    static CmObject* create() { return new CmDelegatingUnknown(); }

    // Forwarded to the component (to CmObject while there is none).
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    // Two wrappers are equal when they have the same owner.
    bool isEqual(const CmObject* other) const override;

    // Class identifier, then the component's state as a binary attribute list.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // "GUID" (the class identifier) and the nested container "ObjData" (the component's state).
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    FInterface* getComponent() const { return component; }
    FModuleBase* getOwner() const { return owner; }

private:
    // Replaces the component by a new, unwrapped instance of the class; false when none can be made.
    bool recreate(const FUID& cid);

    FInterface* component;
    FModuleBase* owner;
};
