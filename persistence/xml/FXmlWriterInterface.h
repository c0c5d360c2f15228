// The COM-style face of the XML writer offered to components. Results: 0 success, 1 failure.
#pragma once

#include "core/FInterface.h"

class FStreamInterface;

class FXmlWriterInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL setStream(FStreamInterface* stream) = 0;
    virtual tresult CM_COMCALL startElement(const char* name, int32 count, const char** names, const char** values,
                                            bool isEmpty) = 0;
    virtual tresult CM_COMCALL endElement(const char* name) = 0;
    [[nodiscard]] virtual tresult CM_COMCALL writeText(const char* text, int32 length) = 0;

    static const FUID iid;

protected:
    ~FXmlWriterInterface() {}
};
