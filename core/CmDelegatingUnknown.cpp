/*
 * Wraps one outside component in a framework object, passes interface queries on to it, and saves
 * or restores it as a class identifier followed by its state. The storage methods fetch the
 * component's persistence interface, work through it and release it again, with the state carried
 * in an FAttributes object. Restoring goes through recreate first, which swaps in a new component
 * only for a wrapper that has an expected category.
 */
#include "core/CmDelegatingUnknown.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmUID.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/attributes/FPersistentInterface.h"
#include "persistence/streams/FArchive.h"
#include "platform/components/FComponentRegistry.h"
#include "platform/components/FModuleBase.h"

CM_REGISTER_CLASS(CmDelegatingUnknown, 0);

namespace cmdelegatingunknown_detail {

// The component's persistence interface (one reference), or null.
FPersistentInterface* persistenceOf(FInterface* component)
{
    // A successful query hands over a counted reference, so a caller that gets a non-null result
    // must release it on every way out.
    if (!component)
        return nullptr;
    void* found = nullptr;
    if (component->queryInterface(FPersistentInterface::iid.bytes(), &found) != kResultOk)
        return nullptr;
    return static_cast<FPersistentInterface*>(found);
}

} // namespace cmdelegatingunknown_detail

namespace cdud = cmdelegatingunknown_detail;

CmDelegatingUnknown::CmDelegatingUnknown(FInterface* component, FModuleBase* owner)
    : component(component), owner(owner)
{
    if (owner)
        owner->incUseCount();
}

// The copy shares the component itself, so a state change made through one wrapper shows in the
// other. The owner stays null because the copy adds no use count for the destructor to take off.
CmDelegatingUnknown::CmDelegatingUnknown(const CmDelegatingUnknown& other)
    : CmObject(other), component(other.component), owner(nullptr), expectedCategory(other.expectedCategory)
{
    if (component)
        component->addRef();
}

CmDelegatingUnknown::~CmDelegatingUnknown()
{
    // The member is cleared before the release, so code that comes back to this wrapper meanwhile
    // finds no component. The owner's count drops last, which keeps the module in use while the
    // component is being let go.
    if (component) {
        FInterface* held = component;
        component = nullptr;
        held->release();
    }
    if (owner)
        owner->decUseCount(0);
}

tresult CM_COMCALL CmDelegatingUnknown::queryInterface(const FUIDBytes iid, void** obj)
{
    if (!component)
        return CmObject::queryInterface(iid, obj);
    return component->queryInterface(iid, obj);
}

bool CmDelegatingUnknown::isEqual(const CmObject* other) const
{
    if (other && other->isTypeOf("CmDelegatingUnknown"))
        return owner == static_cast<const CmDelegatingUnknown*>(other)->owner;
    return CmObject::isEqual(other);
}

bool CmDelegatingUnknown::recreate(const FUID& cid)
{
    if (expectedCategory.isEmpty())
        return false;
    FComponentRegistry* registry = FComponentRegistry::instance();
    FInterface* made = registry ? registry->createPluginComponent(cid, false, expectedCategory.text()) : nullptr;
    if (!made)
        return false;
    // The replacement already exists here, so the old component is given up only once nothing can
    // fail any more.
    if (component) {
        FInterface* held = component;
        component = nullptr;
        held->release();
    }
    component = made;
    return true;
}

bool CmDelegatingUnknown::save(FArchive& archive)
{
    FPersistentInterface* persistent = cdud::persistenceOf(component);
    if (!persistent)
        return false;
    bool result = false;
    auto state = cmNew<FAttributes>();
    CmUID cid;
    // State and class identifier are both obtained before anything is written, so a component that
    // refuses either leaves the archive untouched.
    if (persistent->storeState(state->getInterface()) == kResultOk &&
        persistent->getClassID(cid.bytes()) == kResultOk && cid.save(archive))
        result = state->save(archive);
    persistent->release();
    return result;
}

bool CmDelegatingUnknown::load(FArchive& archive)
{
    CmUID cid;
    if (!cid.load(archive))
        return false;
    if (!recreate(cid)) {
        // The state is read past, so that a reader can leave this object out and go on.
        auto skipped = cmNew<FAttributes>();
        // Skipping the state can succeed, so the failure has to be set by hand; an error status
        // already there is kept.
        if (skipped->load(archive) && archive.getStatus() == kArchiveOk)
            archive.setStatus(kArchiveLoadFailed);
        return false;
    }
    // The new component is in place from here on, so a false result below no longer means that the
    // wrapper is unchanged.
    FPersistentInterface* persistent = cdud::persistenceOf(component);
    if (!persistent)
        return false;
    bool result = false;
    auto state = cmNew<FAttributes>();
    if (state->load(archive))
        result = persistent->restoreState(state->getInterface()) == kResultOk;
    persistent->release();
    return result;
}

bool CmDelegatingUnknown::storeAttributes(FAttributes& attributes)
{
    FPersistentInterface* persistent = cdud::persistenceOf(component);
    if (!persistent)
        return false;
    bool result = false;
    CmUID cid;
    if (persistent->getClassID(cid.bytes()) == kResultOk) {
        cid.storeAttributes(attributes);
        auto state = cmNew<FAttributes>();
        if (persistent->storeState(state->getInterface()) == kResultOk)
            result = attributes.setObject("ObjData", state.detach(), true);
    }
    persistent->release();
    return result;
}

bool CmDelegatingUnknown::restoreAttributes(FAttributes& attributes)
{
    CmUID cid;
    if (!cid.restoreAttributes(attributes) || !recreate(cid))
        return false;
    FPersistentInterface* persistent = cdud::persistenceOf(component);
    if (!persistent)
        return false;
    // Without "ObjData" the answer is false, although recreate has already replaced the component.
    FAttributes* state = attributes.getAttributes("ObjData");
    bool result = state && persistent->restoreState(state->getInterface()) == kResultOk;
    persistent->release();
    return result;
}
