// A framework object around an instance of an outside component: it holds one reference on the
// component, offers exactly the component's interfaces, tells the component's module when it is made and
// destroyed, and stores the component through the component's persistence interface.
//
// Stored data names the component's class, so restoring it would start whatever a file names. A wrapper
// therefore makes a component on `load` or `restoreAttributes` only when its owner said which category of
// components it expects, and then only a component of that category: a wrapper that the class registry
// or a value made while reading a file or a stream restores nothing and answers false.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

class FModuleBase;

class CmDelegatingUnknown : public CmObject
{
    CM_CLASS(CmDelegatingUnknown, CmObject)
public:
    // Without component: for the factory; it expects no category, so it is never given one.
    CmDelegatingUnknown() : component(nullptr), owner(nullptr) {}
    // Without component, for an owner that restores a component of the category it expects.
    explicit CmDelegatingUnknown(const char* expectedCategory)
        : component(nullptr), owner(nullptr), expectedCategory(expectedCategory)
    {
    }
    // Takes over the caller's reference on the component; an owner's use count goes up by one.
    CmDelegatingUnknown(FInterface* component, FModuleBase* owner);
    // The same component with a reference of its own and the same expected category, no owner.
    CmDelegatingUnknown(const CmDelegatingUnknown& other);
    ~CmDelegatingUnknown();

    static CmObject* create() { return new CmDelegatingUnknown(); }

    // Forwarded to the component (to CmObject while there is none).
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    // Two wrappers are equal when they have the same owner.
    bool isEqual(const CmObject* other) const override;

    // Class identifier, then the component's state as a binary attribute list. A class that may not be
    // made leaves the component as it is; the state is still read past and the archive's status tells
    // that this object's load failed, so that a reader can leave it out and go on.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // "GUID" (the class identifier) and the nested container "ObjData" (the component's state).
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    FInterface* getComponent() const { return component; }
    FModuleBase* getOwner() const { return owner; }
    const char* getExpectedCategory() const { return expectedCategory.text(); }

private:
    // Replaces the component by a new, unwrapped instance of the class when it is of the expected
    // category; false, with the component left as it is, when none may or can be made.
    bool recreate(const FUID& cid);

    FInterface* component;
    FModuleBase* owner;
    CmCString expectedCategory;
};
