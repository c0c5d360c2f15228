// The COM-style face of a URL object handed to components. Text buffers of getUrlText hold 1,024 bytes.
#pragma once

#include "core/FInterface.h"

class FStreamInterface;

class FUrlInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL setUrlText(const char* text) = 0;
    // 1 with an empty text when the URL does not fit into 1,023 characters.
    virtual tresult CM_COMCALL getUrlText(char* buffer) = 0;
    // The URL becomes one of these parts (no user, no password, no default port).
    virtual tresult CM_COMCALL setParts(const char* protocol, const char* host, int32 port, const char* path) = 0;
    // The handler's stream (no reference added; the handler keeps it); 1 when no stream could be opened.
    virtual tresult CM_COMCALL openStream(FStreamInterface** out) = 0;

    static const FUID iid;

protected:
    ~FUrlInterface() {}
};
