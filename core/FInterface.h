// The base of every COM-style interface: the three COM entries, called by outside components through the
// COM binary convention. Interfaces carry no destructor; objects are released through `release`.
#pragma once

#include "core/FUID.h"

class FInterface
{
public:
    virtual tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) = 0;
    virtual uint32 CM_COMCALL addRef() = 0;
    virtual uint32 CM_COMCALL release() = 0;

    // The base identifier: the COM IUnknown value.
    static const FUID iid;

protected:
    ~FInterface() {}
};

// Answers a query for one interface: stores `self` after addRef when the identifier matches.
#define CM_QUERY_INTERFACE(iidArg, objArg, InterfaceClass, self)                                             \
    if (FUID::equal(iidArg, InterfaceClass::iid.bytes())) {                                                  \
        (self)->addRef();                                                                                    \
        *(objArg) = static_cast<InterfaceClass*>(self);                                                      \
        return kResultOk;                                                                                    \
    }

// An interface an object answers through a member object: the three COM entries go to the owner, whose
// reference count the part shares.
template <class Interface, class Owner>
class FInterfacePart : public Interface
{
public:
    explicit FInterfacePart(Owner* owner) : owner(owner) {}
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override { return owner->queryInterface(iid, obj); }
    uint32 CM_COMCALL addRef() override { return owner->addRef(); }
    uint32 CM_COMCALL release() override { return owner->release(); }

protected:
    Owner* owner;
};
