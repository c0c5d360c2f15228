/*
 * Implements what timed events have in common: copying, counting the payload, editing times
 * through the virtual accessors, and the embedded interface part. The part has no reference count
 * of its own; it forwards queryInterface, addRef and release to its event, so a reference to
 * either keeps both alive. The way back from an interface pointer to an event is to ask for
 * CmObject::iid and cast.
 */
#include "studio/events/PEvent.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(PEvent, 0);
CM_DEFINE_IID(PEventInterface, 0x88AB30A8, 0x31784413, 0x8EA2586B, 0xF7AA320B);
const FUID PEventInterface::sourceIid(0x7A6F999F, 0xBDBC4BCC, 0xAC403DAB, 0xACE8A171);

PEvent::PEvent()
    : userWord1(0), userWord2(0), userWord3(0), userWord4(0), source(nullptr), payload(nullptr), flags(0),
      time(-1.0), length(0.0), secondaryTime(0.0), interfacePart(this)
{
}

// The interface part is bound to the new event; a copied part would go on answering for the other
// one.
PEvent::PEvent(const PEvent& other)
    : CmIDLink(), userWord1(other.userWord1), userWord2(other.userWord2), userWord3(0),
      userWord4(other.userWord4), source(other.source), payload(other.payload), flags(other.flags),
      time(other.time), length(other.length), secondaryTime(other.secondaryTime), interfacePart(this)
{
    if (payload)
        payload->incRef();
}

PEvent::~PEvent()
{
    if (payload)
        payload->decRef();
}

void PEvent::setPayload(CmObject* object)
{
    // The new object is counted before the old one is let go, so setting the same object again
    // cannot drop its last reference.
    if (object)
        object->incRef();
    if (payload)
        payload->decRef();
    payload = object;
}

void PEvent::setEndTime(double end)
{
    // A start of 2.0 and an end of 1.5 give -0.5, stored as length 0.
    const double difference = end - time;
    setLength(difference < 0.0 ? 0.0 : difference);
}

void PEvent::moveStart(double delta)
{
    // Start 2.0, length 1.0 and delta 0.25 give 2.25 and 0.75, so the end stays at 3.0. With delta
    // 1.5 the length stops at 0 and the end moves to 3.5.
    setTime(getTime() + delta);
    setLength(getLength() - delta);
    setSecondaryTime(getSecondaryTime() + delta);
}

void PEvent::shortenBy(double delta)
{
    const double shorter = getLength() - delta;
    setLength(shorter > 0.0 ? shorter : 0.0);
}

tresult CM_COMCALL PEvent::queryInterface(const FUIDBytes iid, void** obj)
{
    CM_QUERY_INTERFACE(iid, obj, PEventInterface, &interfacePart)
    return CmIDLink::queryInterface(iid, obj);
}

tresult CM_COMCALL PEvent::InterfacePart::queryInterface(const FUIDBytes iid, void** obj)
{
    return event->queryInterface(iid, obj);
}

uint32 CM_COMCALL PEvent::InterfacePart::addRef() { return event->addRef(); }

uint32 CM_COMCALL PEvent::InterfacePart::release() { return event->release(); }

FInterface* CM_COMCALL PEvent::InterfacePart::getSourceInterface()
{
    void* offered = nullptr;
    if (!event->source || event->source->queryInterface(PEventInterface::sourceIid.bytes(), &offered) != kResultOk ||
        !offered)
        return nullptr;
    FInterface* part = static_cast<FInterface*>(offered);
    part->release();  // the caller gets no reference
    return part;
}

PEventInterface* CM_COMCALL PEvent::InterfacePart::getNextEvent(FInterface* other)
{
    void* object = nullptr;
    if (!other || other->queryInterface(CmObject::iid.bytes(), &object) != kResultOk)
        return nullptr;
    PEvent* current = cmCast<PEvent>(static_cast<CmObject*>(object));
    PEvent* next = current ? cmCast<PEvent>(current->getNext()) : nullptr;
    return next ? next->getInterface() : nullptr;
}
