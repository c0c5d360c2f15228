// The COM-style face of a stream handed to components. Results: 0 success, 1 the COM result false
// (nothing read, a short write, a negative position), 0x80070057 for an invalid argument.
#pragma once

#include "core/FInterface.h"

class FStreamInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL read(void* buffer, int32 count, int32* done) = 0;
    virtual tresult CM_COMCALL write(const void* buffer, int32 count, int32* done) = 0;
    virtual tresult CM_COMCALL seek(int64 offset, int32 mode, int64* newPosition) = 0;
    virtual tresult CM_COMCALL tell(int64* position) = 0;

    static const FUID iid;

protected:
    ~FStreamInterface() {}
};
