// What a service component answers: it is initialised once with the host context and terminated on
// request. Both answer 0 on success.
#pragma once

#include "core/FInterface.h"

class FServiceInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL initialize(FInterface* hostContext) = 0;
    virtual tresult CM_COMCALL terminate() = 0;

    static const FUID iid;
    static constexpr uint32 iidWords[4] = {0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625};

protected:
    ~FServiceInterface() {}
};
