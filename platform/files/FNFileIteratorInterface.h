// The COM-style face of the native folder iterator handed to components. Results: 0 success, 1 false,
// 0x80070057 for a bad argument.
#pragma once

#include "core/FInterface.h"

class FPathInterface;

class FNFileIteratorInterface : public FInterface
{
public:
    // The folder must be a native path; the iterator restarts over it.
    virtual tresult CM_COMCALL setFolder(FPathInterface* folder, int32 mode) = 0;
    // The next entry (no reference added; valid until the next call), null at the end.
    virtual FPathInterface* CM_COMCALL next() = 0;
    virtual tresult CM_COMCALL restart() = 0;

    static const FUID iid;

protected:
    ~FNFileIteratorInterface() {}
};
