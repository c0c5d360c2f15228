// The parser offered to components: forwards start tags, end tags and character data to the component's
// handler through the COM-style parser interface; lives as long as that interface's reference count.
#pragma once

#include "persistence/xml/FXmlParser.h"
#include "persistence/xml/FXmlParserInterface.h"

class FXmlComponentParser : public FXmlParser, public FXmlParserInterface
{
public:
    enum : int32 { kMaxAttributes = 50 };
    enum : tresult { kUnexpected = (tresult)0x8000FFFF };

    FXmlComponentParser();
    ~FXmlComponentParser();

    bool startElement(const char* name, CmArray* attributes, bool isEmpty, void* userData) override;
    bool endElement(const char* name, void* userData) override;
    void characters(const char* text, int32 length, void* userData) override;

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override;
    uint32 CM_COMCALL release() override;
    tresult CM_COMCALL initialize(FStreamInterface* stream, FXmlHandlerInterface* handler) override;
    tresult CM_COMCALL parse(void* userData) override;
    tresult CM_COMCALL abort(int32 reason) override;
    tresult CM_COMCALL getCurrentElement(const char** name) override;
    void CM_COMCALL setBlanksAsText(bool on) override;
    void CM_COMCALL stopAtRootEnd() override;
    tresult CM_COMCALL syncStreamPosition() override;

    using FXmlParser::getCurrentElement;

    // The creation function offered to components: a new parser's interface, reference count 1.
    static FInterface* createHostInstance();

private:
    volatile int32 refCount;
    FXmlHandlerInterface* handler;
};
