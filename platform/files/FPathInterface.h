// The COM-style face of a path object handed to components. Text buffers belong to the caller and hold
// at least 260 bytes (the extension buffer of getExtension 32). Results: 0 success, 1 false.
#pragma once

#include "core/FInterface.h"

struct FFileTypeRecord;

class FPathInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL getFullPath(char* out) = 0;
    virtual tresult CM_COMCALL setFullPath(const char* text, int32 pathType) = 0;
    virtual tresult CM_COMCALL setName(const char* name) = 0;
    virtual tresult CM_COMCALL getName(char* out) = 0;
    virtual tresult CM_COMCALL getFolder(char* out) = 0;
    virtual tresult CM_COMCALL getPathType(int32* out) = 0;
    virtual tresult CM_COMCALL descend(const char* name, int32 pathType) = 0;
    virtual tresult CM_COMCALL ascend() = 0;
    virtual tresult CM_COMCALL getFileType(FFileTypeRecord* out) = 0;
    virtual tresult CM_COMCALL setFileType(const FFileTypeRecord* in) = 0;
    virtual tresult CM_COMCALL makeUnique() = 0;
    virtual tresult CM_COMCALL clone(FPathInterface** out) = 0;
    virtual tresult CM_COMCALL applyFileTypeExtension(int32 replace) = 0;
    virtual tresult CM_COMCALL getExtension(char* out32) = 0;
    virtual tresult CM_COMCALL getBaseName(char* out) = 0;

    // Both identifiers give the same interface.
    static const FUID iid;
    static const FUID iid2;

protected:
    ~FPathInterface() {}
};
