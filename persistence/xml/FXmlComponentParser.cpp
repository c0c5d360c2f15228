/*
 * Passes the events of the base parser on to a component's handler and lets the component steer
 * the parse through a reference-counted interface. A caller first gives initialize the stream and
 * handler, then calls parse, which runs the base parser and so leads back into the callbacks here.
 * Each callback hands the handler this parser, so it can call abort or ask for the current element
 * while the parse runs.
 */
#include "persistence/xml/FXmlComponentParser.h"

#include "core/CmAtomic.h"
#include "persistence/streams/FStream.h"
#include "persistence/streams/FStreamInterface.h"
#include "persistence/xml/FXmlAttribute.h"

#include <new>

CM_DEFINE_IID(FXmlParserInterface, 0x1E918FA1, 0x96E911D5, 0xBECC00A0, 0xC9A636BC);
const FUID FXmlParserInterface::iid2(0x2537E8B9, 0xF40C4885, 0x8FFD8E5D, 0x5FE6C312);

// The count starts at 1 for the creator, so one release without any addRef deletes the parser.
FXmlComponentParser::FXmlComponentParser() : FXmlParser(nullptr, true), refCount(1), handler(nullptr)
{
    incrementObjectCount();
}

FXmlComponentParser::~FXmlComponentParser() { decrementObjectCount(); }

FInterface* FXmlComponentParser::createHostInstance()
{
    FXmlComponentParser* parser = new (std::nothrow) FXmlComponentParser();
    return parser ? static_cast<FXmlParserInterface*>(parser) : nullptr;
}

bool FXmlComponentParser::startElement(const char* name, CmArray* attributes, bool isEmpty, void* userData)
{
    if (!handler)
        return false;
    int32 count = attributes ? attributes->getCount() : 0;
    // A tag with 50 attributes fills the arrays; one with 51 is refused whole, before the handler
    // sees it.
    if (count > kMaxAttributes)
        return false;
    // The arrays live on the stack and point into the attributes' own texts, so a handler must
    // copy what it wants to keep after the call.
    const char* names[kMaxAttributes];
    const char* values[kMaxAttributes];
    for (int32 i = 0; i < count; ++i) {
        FXmlAttribute* attribute = static_cast<FXmlAttribute*>(attributes->at(i));
        names[i] = attribute ? attribute->name.text() : "";
        values[i] = attribute ? attribute->value.text() : "";
    }
    return handler->startElement(this, name, count, names, values, isEmpty, userData);
}

bool FXmlComponentParser::endElement(const char* name, void* userData)
{
    return handler ? handler->endElement(this, name, userData) : false;
}

void FXmlComponentParser::characters(const char* text, int32 length, void* userData)
{
    if (handler)
        handler->characters(this, text, length, userData);
}

tresult CM_COMCALL FXmlComponentParser::queryInterface(const FUIDBytes id, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUID::equal(id, FInterface::iid.bytes()) || FUID::equal(id, FXmlParserInterface::iid.bytes()) ||
        FUID::equal(id, FXmlParserInterface::iid2.bytes())) {
        // The reference belongs to the caller, who must release it.
        addRef();
        *obj = static_cast<FXmlParserInterface*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 CM_COMCALL FXmlComponentParser::addRef() { return (uint32)(atomicIncrement(refCount) + 1); }

uint32 CM_COMCALL FXmlComponentParser::release()
{
    // The atomic call gives the count before the change: from 1 it returns 1, which makes 0 here
    // and deletes the object. The local copy avoids touching a member after that.
    int32 count = atomicDecrement(refCount) - 1;
    if (count <= 0) {
        delete this;
        return 0;
    }
    return (uint32)count;
}

tresult CM_COMCALL FXmlComponentParser::initialize(FStreamInterface* source, FXmlHandlerInterface* newHandler)
{
    // Once a handler is set, a further call changes nothing.
    if (handler)
        return kResultFalse;
    handler = newHandler;
    CmObject* object = source ? castInterface(source, "FStream") : nullptr;
    if (!object)
        return kInvalidArgument;
    setStream(static_cast<FStream*>(object));
    return kResultOk;
}

tresult CM_COMCALL FXmlComponentParser::parse(void* userData)
{
    if (!handler)
        return kUnexpected;
    // The qualified name matters: a plain parse would call this method again without end.
    return FXmlParser::parse(userData) ? kResultOk : kResultFalse;
}

tresult CM_COMCALL FXmlComponentParser::abort(int32 reason)
{
    if (!handler)
        return kUnexpected;
    // Reason 1 becomes the unexpected tag error, every other reason the malformed one.
    error = reason == 1 ? kErrorUnexpectedTag : kErrorMalformed;
    return kResultOk;
}

tresult CM_COMCALL FXmlComponentParser::getCurrentElement(const char** name)
{
    if (name)
        *name = FXmlParser::getCurrentElement().text();
    return kResultOk;
}

void CM_COMCALL FXmlComponentParser::setBlanksAsText(bool on)
{
    if (on)
        flags |= kBlanksAsText;
    else
        flags &= ~(uint32)kBlanksAsText;
}

void CM_COMCALL FXmlComponentParser::stopAtRootEnd() { flags |= kStopAtRootEnd; }

tresult CM_COMCALL FXmlComponentParser::syncStreamPosition()
{
    if (stream) {
        // Buffering can leave the stream ahead of the parse. With 4096 bytes read and the parse at
        // 120, the stream goes back to 120.
        int64 position = getPosition();
        stream->seek(position, 0);
        // What was buffered beyond the position is read again from the stream.
        setStream(stream);
    }
    return kResultOk;
}
