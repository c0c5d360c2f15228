// A preference row that shows a link to a web page: no setting of its own, only the item's name as the
// link's text.
#pragma once

#include "app/preferences/GPreference.h"
#include "core/CmCString.h"

class GPrefLink : public GPreference
{
    CM_CLASS_UNREGISTERED(GPrefLink, GPreference)
public:
    GPrefLink() : GPrefLink("", nullptr) {}
    // The address is copied.
    GPrefLink(const char* name, const char* address) : GPreference(name), address(address) {}
    GPrefLink(const GPrefLink& other) = default;
    ~GPrefLink() {}

    // The link of the name to the address; none without name or address.
    UView* createView(const URect& frame) override;
    bool isPageRow() override { return true; }

    const CmCString& getAddress() const { return address; }

private:
    CmCString address;
};
