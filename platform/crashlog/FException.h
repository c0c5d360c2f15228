// The framework's exception: a code and a text of at most 254 characters.
#pragma once

#include "core/CmTypes.h"

class FException
{
public:
    FException(int32 code, const char* text);
    virtual ~FException() {}

    int32 getCode() const { return code; }
    const char* getText() const { return text; }

private:
    int32 code;
    char text[255];
};
