/*
 * Implements a message, a name with attributes looked up by string keys, that serves host code
 * directly and components through a member part. The part keeps no message data: its calls,
 * reference counting included, go to the owning message, so a reference held on the part keeps the
 * whole message alive. A registrar object built during static initialisation carries the function
 * that registers the factory for components. Saving and loading both take the name first and the
 * attributes second, and the two orders must stay equal.
 */
#include "core/FMessage.h"

#include "core/CmClassRecord.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"
#include "platform/components/FHostClassRegistry.h"

CM_REGISTER_CLASS(FMessage, 0);

const FUID FMessageInterface::iid(0x9B3554AA, 0x04E94449, 0x9034D05B, 0x61F454F0);

namespace {

// Components create messages through the host: a new message, handed over as its interface part.
FInterface* fmessageHostFactory() { return (new FMessage())->getInterface(); }

void fmessageRegisterHostClass() { registerHostClass(FMessageInterface::iid.bytes(), &fmessageHostFactory); }

const FHostClassRegistrar fmessageRegistrar(&fmessageRegisterHostClass);

} // namespace

FMessage::FMessage() : part(this) {}

FMessage::FMessage(const char* text) : name(text), part(this) {}

// The copy's part must point at the copy; taking over the other's part would send calls and
// reference counts to the original message.
FMessage::FMessage(const FMessage& other) : CmObject(other), name(other.name), attributes(other.attributes), part(this) {}

FMessage* FMessage::fromInterface(FInterface* message)
{
    // The static_cast relies on the class name given to castInterface, so the two must be changed
    // together.
    return static_cast<FMessage*>(castInterface(message, "FMessage"));
}

// For the message identifier the caller gets the address of the part, not of the message, with one
// reference already counted on the message.
tresult CM_COMCALL FMessage::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    if (FUID::equal(iidBytes, FMessageInterface::iid.bytes())) {
        addRef();
        *obj = &part;
        return kResultOk;
    }
    return CmObject::queryInterface(iidBytes, obj);
}

bool FMessage::isNamed(const char* text) const
{
    // A null text and an empty one both count as no name: an unnamed message matches null and "",
    // while a message named "a" matches neither. The comparison below therefore sees only
    // non-empty names.
    bool noName = name.isEmpty();
    bool noText = !text || !text[0];
    if (noName || noText)
        return noName && noText;
    return name.compare(text, kCaseDefault) == 0;
}

const char* FMessage::getName() const { return name.text() ? name.text() : ""; }

void FMessage::setName(const char* text) { name = text; }

int64 FMessage::getInt(const char* key) const
{
    int64 value = 0;
    // A missing key gives 0, just like a stored 0; hasAttribute tells the two apart.
    return attributes.getInt(key, value) ? value : 0;
}

bool FMessage::setInt(const char* key, int64 value) { return attributes.setInt(key, value); }

double FMessage::getFloat(const char* key) const
{
    double value = 0.0;
    return attributes.getFloat(key, value) ? value : 0.0;
}

bool FMessage::setFloat(const char* key, double value) { return attributes.setFloat(key, value); }

const char* FMessage::getString(const char* key) const
{
    FStringIDAttribute* entry = attributes.find(key);
    return entry ? entry->getString() : nullptr;
}

bool FMessage::setString(const char* key, const char* text) { return attributes.setString(key, text, false); }

CmObject* FMessage::getObject(const char* key) const { return attributes.getObject(key, "CmObject"); }

bool FMessage::setObject(const char* key, CmObject* object, bool owned)
{
    return attributes.setObject(key, object, owned ? 1 : 0);
}

void* FMessage::getPointer(const char* key) const
{
    FStringIDAttribute* entry = attributes.find(key);
    return entry ? entry->getPointer() : nullptr;
}

bool FMessage::setPointer(const char* key, void* pointer) { return attributes.setPointer(key, pointer); }

bool FMessage::hasAttribute(const char* key) const { return attributes.find(key) != nullptr; }

bool FMessage::removeAttribute(const char* key) { return attributes.remove(key); }

bool FMessage::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    // The name is written before the status is tested, so an error recorded in the archive by then
    // keeps the attributes from being written.
    if (!stream || !name.writeTo(*stream) || archive.getStatus() != kArchiveOk)
        return false;
    return attributes.save(archive);
}

bool FMessage::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    if (!name.readFrom(*stream)) {
        // Records the failure in the archive too, so that code checking only the status notices
        // it; a missing stream is reported by the return value alone.
        archive.setStatus(kArchiveReadFailed);
        return false;
    }
    // On this exit the name has already been replaced while the attributes are untouched.
    if (archive.getStatus() != kArchiveOk)
        return false;
    return attributes.load(archive);
}

// ---- the component view

tresult CM_COMCALL FMessage::InterfacePart::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    return owner->queryInterface(iidBytes, obj);
}

uint32 CM_COMCALL FMessage::InterfacePart::addRef() { return owner->addRef(); }
uint32 CM_COMCALL FMessage::InterfacePart::release() { return owner->release(); }
bool CM_COMCALL FMessage::InterfacePart::isNamed(const char* text) { return owner->isNamed(text); }
const char* CM_COMCALL FMessage::InterfacePart::getName() { return owner->getName(); }

tresult CM_COMCALL FMessage::InterfacePart::setName(const char* text)
{
    owner->setName(text);
    return kResultOk;
}

tresult CM_COMCALL FMessage::InterfacePart::setInt(const char* key, int64 value)
{
    return owner->setInt(key, value) ? kResultOk : kResultFalse;
}

tresult CM_COMCALL FMessage::InterfacePart::getInt(const char* key, int64* value)
{
    int64 v = 0;
    // Asks the attributes directly, because the owner's getInt turns a missing key into 0 and the
    // component needs to be told. The value pointer may be null, which makes the call a mere test
    // for the key.
    bool found = owner->attributes.getInt(key, v);
    if (value)
        *value = found ? v : 0;
    return found ? kResultOk : kResultFalse;
}

tresult CM_COMCALL FMessage::InterfacePart::setFloat(const char* key, double value)
{
    return owner->setFloat(key, value) ? kResultOk : kResultFalse;
}

tresult CM_COMCALL FMessage::InterfacePart::getFloat(const char* key, double* value)
{
    double v = 0.0;
    bool found = owner->attributes.getFloat(key, v);
    if (value)
        *value = found ? v : 0.0;
    return found ? kResultOk : kResultFalse;
}

tresult CM_COMCALL FMessage::InterfacePart::setString(const char* key, const char* text)
{
    return owner->setString(key, text) ? kResultOk : kResultFalse;
}

const char* CM_COMCALL FMessage::InterfacePart::getString(const char* key) { return owner->getString(key); }
