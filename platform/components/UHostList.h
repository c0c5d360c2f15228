// A list of interface pointers that a component creates through the host: it counts a reference on each
// element and releases them when it goes.
#pragma once

#include "core/CmObject.h"
#include "core/FInterface.h"
#include "platform/components/FHostInterfaces.h"

#include <vector>

class UHostList : public CmObject
{
    CM_CLASS(UHostList, CmObject)
public:
    UHostList() : listPart(this) {}
    ~UHostList();

    static const FUID iid;
    // The host class getter: a new list's interface.
    static FInterface* createHostInstance();

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    UHostListInterface* getListInterface() { return &listPart; }

private:
    UHostList(const UHostList&) = delete;

    class InterfacePart : public FInterfacePart<UHostListInterface, UHostList>
    {
    public:
        using FInterfacePart::FInterfacePart;
        int32 count() override { return int32(owner->elements.size()); }
        FInterface* at(int32 index) override;
        tresult add(FInterface* element) override;
        void remove(FInterface* element) override;
    };

    InterfacePart listPart;
    std::vector<FInterface*> elements;
};
