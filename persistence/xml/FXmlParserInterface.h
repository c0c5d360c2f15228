// The COM-style faces of the XML parser offered to components: the parser itself, and the handler that a
// component implements to receive the events (no reference counting on the handler).
#pragma once

#include "core/FInterface.h"

class FStreamInterface;
class FXmlParserInterface;

class FXmlHandlerInterface
{
public:
    virtual bool CM_COMCALL startElement(FXmlParserInterface* parser, const char* name, int32 count, const char** names,
                                         const char** values, bool isEmpty, void* userData) = 0;
    virtual bool CM_COMCALL endElement(FXmlParserInterface* parser, const char* name, void* userData) = 0;
    virtual void CM_COMCALL characters(FXmlParserInterface* parser, const char* text, int32 length, void* userData) = 0;

protected:
    ~FXmlHandlerInterface() {}
};

class FXmlParserInterface : public FInterface
{
public:
    // 1 when a handler is set already; 0x80070057 for a stream that is not a framework stream.
    virtual tresult CM_COMCALL initialize(FStreamInterface* stream, FXmlHandlerInterface* handler) = 0;
    // 0 parsed, 1 failed, 0x8000FFFF without handler.
    virtual tresult CM_COMCALL parse(void* userData) = 0;
    // Stops the running parse after the current callback: reason 1 as an unexpected tag, else as malformed.
    virtual tresult CM_COMCALL abort(int32 reason) = 0;
    virtual tresult CM_COMCALL getCurrentElement(const char** name) = 0;
    virtual void CM_COMCALL setBlanksAsText(bool on) = 0;
    virtual void CM_COMCALL stopAtRootEnd() = 0;
    // Positions the stream right after what the parser consumed.
    virtual tresult CM_COMCALL syncStreamPosition() = 0;

    static const FUID iid;
    static const FUID iid2; // an older identifier of the same interface

protected:
    ~FXmlParserInterface() {}
};
