// The COM-style face of an attribute container for outside components. Values pass as FTypedValue
// records (tag 1 int64, 2 double, 4 text, 8 object or interface, with 16 when the value owns what it
// points at); results are 0 for done and 1 for not done.
#pragma once

#include "core/FInterface.h"

class FTypedValue;

class FAttributesInterface : public FInterface
{
public:
    // Sets the member of that name. An owned object value hands its reference to the container.
    virtual tresult CM_COMCALL set(const char* name, FTypedValue* value) = 0;
    // Appends to the list member of that name (numbers, texts, objects, nested containers).
    virtual tresult CM_COMCALL append(const char* name, FTypedValue* value) = 0;
    virtual tresult CM_COMCALL setBinary(const char* name, const void* data, uint32 size, bool copy) = 0;
    // The member's value; texts and objects stay owned by the container.
    virtual tresult CM_COMCALL get(const char* name, FTypedValue* value) = 0;
    // The next item of a list member.
    virtual tresult CM_COMCALL getNext(const char* name, FTypedValue* value) = 0;
    virtual int32 CM_COMCALL getListCount(const char* name) = 0;
    virtual tresult CM_COMCALL resetList(const char* name) = 0;
    virtual tresult CM_COMCALL rewindLists() = 0;
    virtual tresult CM_COMCALL copyBinary(const char* name, void* destination, uint32 count) = 0;
    virtual uint32 CM_COMCALL getBinarySize(const char* name) = 0;

    static const FUID iid;

protected:
    ~FAttributesInterface() {}
};
