/*
 * Holds one value in a union whose meaning is given by the flags: the type, whether the value is
 * shared or owned, and two owner bits that belong to the entry rather than to the value. The
 * setters release the old content through clear and then rebuild the flags, keeping the owner
 * bits. The plain getters read the matching type or go through text, while readInt64 and readFloat
 * convert between numbers and report failure. The two subclasses add a text or integer key, which
 * is what comparison uses and what is archived ahead of the value.
 */
#include "persistence/attributes/FAttributeValue.h"

#include "core/CmClassRecord.h"
#include "core/CmDelegatingUnknown.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/CmStringBuffer.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"

#include <cmath>
#include <cstdio>

CM_REGISTER_CLASS(FAttributeValue, 0);
CM_REGISTER_CLASS(FStringIDAttribute, 0);
CM_REGISTER_CLASS(FIntIDAttribute, 0);

//------------------------------------------------------------------------------------------------------------
// FAttributeValue
//------------------------------------------------------------------------------------------------------------

FAttributeValue::FAttributeValue(uint8 ownerBits) : flags(uint16((ownerBits & 3) << 6)) { zeroValue(); }

// What a copy shares with its source depends on the flags. An owned object is cloned, a shared
// object or interface gets one more reference, and one held without a reference is copied as a
// bare pointer. Text of the value's own is duplicated, whereas shared text keeps pointing at the
// caller's characters.
FAttributeValue::FAttributeValue(const FAttributeValue& other) : CmObject(other), flags(0)
{
    zeroValue();
    switch (other.getType()) {
    case kAttrObject:
        if (other.flags & kAttrOwned) {
            value.object = other.value.object ? other.value.object->clone() : nullptr;
            flags = uint16(kAttrObject | kAttrOwned);
        } else {
            value.object = other.value.object;
            // The owner bits are masked out in the branches and put back once at the end, so that
            // they survive for each type.
            flags = uint16(other.flags & ~kAttrOwnerBits);
            if ((flags & kAttrShared) && value.object)
                value.object->incRef();
        }
        break;
    case kAttrInterface:
        value.unknown = other.value.unknown;
        flags = uint16(other.flags & ~kAttrOwnerBits);
        if ((flags & kAttrShared) && value.unknown)
            value.unknown->addRef();
        break;
    case kAttrString:
        if (other.flags & kAttrShared) {
            value.text = other.value.text;
            flags = uint16(kAttrString | kAttrShared);
        } else {
            value.string = new CmString(other.value.string ? other.value.string->text() : nullptr);
            flags = kAttrString;
        }
        break;
    default: // integer, double, raw pointer, empty
        value = other.value;
        flags = uint16(other.flags & ~kAttrOwnerBits);
        break;
    }
    flags |= uint16(other.flags & kAttrOwnerBits);
}

FAttributeValue::~FAttributeValue() { clear(); }

// Gives back only what the value holds: an object if shared or owned, an interface if shared, and
// a text if it is not shared. It has to run while the flags still describe the old content, which
// is why the setters call it before they write new flags.
void FAttributeValue::clear()
{
    switch (getType()) {
    case kAttrObject:
        if ((flags & (kAttrShared | kAttrOwned)) && value.object)
            value.object->decRef();
        break;
    case kAttrInterface:
        if ((flags & kAttrShared) && value.unknown)
            value.unknown->release();
        break;
    case kAttrString:
        if (!(flags & kAttrShared) && value.string)
            value.string->decRef();
        break;
    default:
        break;
    }
    zeroValue();
}

void FAttributeValue::setInt(int64 number)
{
    clear();
    // Only the owner bits are carried over; the old type and sharing bits must go, or the new
    // value would be read or released in the wrong way.
    flags = uint16((flags & kAttrOwnerBits) | kAttrInt);
    value.integer = number;
}

void FAttributeValue::setFloat(double number)
{
    clear();
    flags = uint16((flags & kAttrOwnerBits) | kAttrFloat);
    value.number = number;
}

void FAttributeValue::setString(const char* text, bool share)
{
    // A text the value already owns is reused, so the CmString object stays the same and only its
    // characters change.
    bool ownedText = getType() == kAttrString && !(flags & kAttrShared) && value.string;
    if (ownedText && !share) {
        // The source may be this value's own text, handed back by getString; then there is nothing
        // to assign.
        if (text != value.string->text())
            value.string->assign(text, -1);
        flags = uint16((flags & kAttrOwnerBits) | kAttrString);
        return;
    }
    if (share) {
        clear();
        value.text = text;
        flags = uint16((flags & kAttrOwnerBits) | kAttrString | kAttrShared);
        return;
    }
    // No text yet, a shared one (which may be the source itself: copy before letting go of it).
    CmString* copy = new CmString(text);
    // The copy exists by now, so clear may release a held object even if the source characters lie
    // inside it. Shared characters belong to someone else and need no release.
    if (!isSharedText())
        clear();
    zeroValue();
    value.string = copy;
    flags = uint16((flags & kAttrOwnerBits) | kAttrString);
}

void FAttributeValue::setObject(CmObject* object, uint16 bits)
{
    // The same object returns at once and keeps its present ownership bits. Going on would let
    // clear drop what may be the last reference before the object is stored again.
    if (getType() == kAttrObject && value.object == object)
        return;
    clear();
    value.object = object;
    flags = uint16((flags & kAttrOwnerBits) | (bits & (kAttrShared | kAttrOwned)) | kAttrObject);
    if ((bits & kAttrShared) && object)
        object->incRef();
}

// Replaces the object while keeping the reference count right when the caller hands over a
// reference to the object already held. With one reference held and another passed in as
// kAttrOwned, setObject returns early, and the decRef takes the count from 2 back to 1.
void FAttributeValue::setHeldObject(CmObject* object, uint16 bits)
{
    // This has to be worked out before setObject runs, which may overwrite both the pointer and
    // the flags.
    bool held = getType() == kAttrObject && value.object == object && object &&
                (flags & (kAttrShared | kAttrOwned)) != 0;
    setObject(object, bits);
    if (held && (bits & kAttrOwned))
        object->decRef();
}

void FAttributeValue::setInterface(FInterface* object, uint16 bits)
{
    if (getType() == kAttrInterface && value.unknown == object)
        return;
    clear();
    value.unknown = object;
    // kAttrOwnerBit1 is set whatever the caller asked for, so FAttributeSet::save leaves
    // interfaces out. Only kAttrShared makes clear release the interface; kAttrOwned is recorded
    // but has no such effect.
    flags = uint16((flags & kAttrOwnerBit2) | (bits & (kAttrShared | kAttrOwned)) | kAttrInterface | kAttrOwnerBit1);
    if ((bits & kAttrShared) && object)
        object->addRef();
}

void FAttributeValue::setPointer(void* pointer)
{
    clear();
    flags = uint16((flags & kAttrOwnerBits) | kAttrPointer);
    value.pointer = pointer;
}

// Hands the pointer out together with whatever reference the value had. The value is left with
// null, so its destructor does not release the object.
CmObject* FAttributeValue::detachObject()
{
    if (getType() != kAttrObject)
        return nullptr;
    CmObject* object = value.object;
    zeroValue();
    return object;
}

int64 FAttributeValue::textToInt(const char* text) { return cmParseInt64(text); }

bool FAttributeValue::textToFloat(const char* text, double* out)
{
    double number = 0.0;
    // The scan takes a leading number and ignores what follows: "12.5 dB" gives 12.5, while "abc"
    // fails and leaves the output untouched.
    if (!text || std::sscanf(text, "%lf", &number) != 1)
        return false;
    *out = number;
    return true;
}

int64 FAttributeValue::getInt() const
{
    if (getType() == kAttrInt)
        return value.integer;
    // A double is not converted here, since getString has no text for it; readInt64 is the call
    // that does so.
    return textToInt(getString());
}

double FAttributeValue::getFloat() const
{
    if (getType() == kAttrFloat)
        return value.number;
    // Starts at 0.0 because textToFloat leaves it alone on failure. An integer value has no text
    // either, so an integer 5 answers 0.0 here but 5.0 from readFloat.
    double number = 0.0;
    textToFloat(getString(), &number);
    return number;
}

bool FAttributeValue::readInt64(int64& out) const
{
    switch (getType()) {
    case kAttrInt:
        out = value.integer;
        return true;
    case kAttrFloat:
        // The lower bound, -2^63, is itself a valid int64, but 2^63 is one too large, hence the
        // strict comparison. Converting a double outside this range would be undefined behaviour.
        if (!(value.number >= -9223372036854775808.0 && value.number < 9223372036854775808.0))
            return false; // NaN too
        // The conversion cuts off the fraction towards zero, so -2.7 becomes -2.
        out = int64(value.number);
        return true;
    case kAttrString: {
        const char* text = getString();
        if (!text)
            return false;
        out = textToInt(text);
        return true;
    }
    default:
        return false;
    }
}

bool FAttributeValue::readFloat(double& out) const
{
    double number = 0.0;
    switch (getType()) {
    case kAttrFloat:
        number = value.number;
        break;
    case kAttrInt:
        // A double holds integers exactly only up to 2^53; larger ones may be rounded.
        number = double(value.integer);
        break;
    case kAttrString:
        if (!textToFloat(getString(), &number))
            return false;
        break;
    default:
        return false;
    }
    // Text such as "inf" or "nan" passes the scan, so the check comes after all the conversions.
    // The output is written only for a finite number.
    if (!std::isfinite(number))
        return false;
    out = number;
    return true;
}

const char* FAttributeValue::getString() const
{
    switch (getType()) {
    case kAttrString:
        if (flags & kAttrShared)
            return value.text;
        return value.string ? value.string->text() : nullptr;
    case kAttrObject: {
        // An archived text is made as the text it is asked for here.
        CmObject* text = resolveArchivedObject(value.object, "CmString");
        if (text && text->isTypeOf("CmString"))
            return static_cast<CmString*>(text)->text();
        return nullptr;
    }
    default:
        return nullptr;
    }
}

CmObject* FAttributeValue::getObject() const
{
    if (getType() == kAttrObject)
        return value.object;
    // An interface answers with the framework object behind it, if it has one, so callers need not
    // know in which form it was stored.
    if (getType() == kAttrInterface)
        return castInterface(value.unknown, "CmObject");
    return nullptr;
}

FInterface* FAttributeValue::getInterface() const
{
    return getType() == kAttrInterface ? value.unknown : nullptr;
}

void* FAttributeValue::getPointer() const { return getType() == kAttrPointer ? value.pointer : nullptr; }

bool FAttributeValue::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // The flags go first because load needs the type in them to know what follows. They are
    // written whole, with the owner bits and sharing bits included.
    stream->writeUInt16(flags);
    switch (getType()) {
    case kAttrObject:
        archive.writeObjectData(value.object, true);
        break;
    case kAttrInterface: {
        if (!value.unknown)
            return false;
        value.unknown->addRef();
        auto wrapper = CmRef<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown(value.unknown, nullptr));
        if (!wrapper->save(archive))
            return false;
        break;
    }
    case kAttrString:
        // isTransient does not look for shared text, so a set that reaches such an entry stops
        // saving, unless kAttrOwnerBit1 keeps the entry out.
        if (flags & kAttrShared)
            return false; // the caller's characters have no archive form
        archive.writeObjectData(value.string, true);
        break;
    case kAttrInt:
        stream->writeInt64(value.integer);
        break;
    case kAttrFloat:
        stream->writeDouble(value.number);
        break;
    default:
        return false;
    }
    return archive.getStatus() == kArchiveOk;
}

bool FAttributeValue::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    clear();
    uint16 stored = 0;
    stream->readUInt16(&stored);
    // The stored flags replace the present ones completely, including the owner bits the value was
    // constructed with.
    flags = stored;
    if (archive.getStatus() != kArchiveOk) {
        // After a failed read the flags may be meaningless, and a later clear would act on them.
        flags = 0;
        return false;
    }
    switch (getType()) {
    case kAttrObject:
        value.object = archive.readObjectData("CmObject", true);
        // The object is new: whatever the stored form says, the value holds its only reference.
        if (!(flags & (kAttrShared | kAttrOwned)))
            flags |= kAttrOwned;
        break;
    case kAttrInterface: {
        // No owner tells which category of component it expects here, so the wrapper starts none: the
        // value fails and the archive's status lets a set leave it out (CmDelegatingUnknown).
        auto wrapper = CmRef<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown());
        FInterface* component = wrapper->load(archive) ? wrapper->getComponent() : nullptr;
        if (!component) {
            flags = uint16(flags & (kAttrOwnerBits | kAttrInterface));
            return false;
        }
        // The wrapper goes away at the end of this block, so the value needs a reference of its
        // own to keep the component.
        component->addRef();
        value.unknown = component;
        flags |= kAttrShared; // the value holds that reference and gives it back
        break;
    }
    case kAttrString: {
        // The text read is a CmString of the value's own. If the shared bit stayed, getString
        // would take the object pointer for characters and clear would not release it.
        flags = uint16(flags & ~kAttrShared);
        CmObject* text = archive.readObjectData("CmString", true);
        value.string = cmCast<CmString>(text);
        if (text && !value.string) {
            text->decRef(); // an archive that does not check the class it was asked for
            archive.setStatus(kArchiveClassMismatch);
        }
        break;
    }
    case kAttrInt:
        stream->readInt64(&value.integer);
        break;
    case kAttrFloat:
        stream->readDouble(&value.number);
        break;
    default:
        // Raw pointers and unknown types end here with the status still kArchiveOk, which
        // FAttributeSet::load takes as a reason to stop.
        return false;
    }
    return archive.getStatus() == kArchiveOk;
}

//------------------------------------------------------------------------------------------------------------
// FStringIDAttribute
//------------------------------------------------------------------------------------------------------------

FStringIDAttribute::FStringIDAttribute(const char* id, uint8 ownerBits) : FAttributeValue(ownerBits), id(id) {}

// Equality means the same name in the same case, whatever the values are; the search in a set
// relies on this.
bool FStringIDAttribute::isEqual(const CmObject* other) const { return compare(other) == 0; }

int32 FStringIDAttribute::compare(const CmObject* other) const
{
    if (!other || !other->isTypeOf("FStringIDAttribute"))
        return CmObject::compare(other);
    return id.compare(static_cast<const FStringIDAttribute*>(other)->id, kCaseSensitive);
}

bool FStringIDAttribute::save(FArchive& archive)
{
    if (!id.save(archive))
        return false;
    return FAttributeValue::save(archive);
}

bool FStringIDAttribute::load(FArchive& archive)
{
    // The name comes before the value, as in save. If it cannot be read, the value is not
    // attempted.
    if (!id.load(archive))
        return false;
    return FAttributeValue::load(archive);
}

//------------------------------------------------------------------------------------------------------------
// FIntIDAttribute
//------------------------------------------------------------------------------------------------------------

bool FIntIDAttribute::isEqual(const CmObject* other) const
{
    if (!other || !other->isTypeOf("FIntIDAttribute"))
        return CmObject::isEqual(other);
    return id == static_cast<const FIntIDAttribute*>(other)->id;
}

int32 FIntIDAttribute::compare(const CmObject* other) const
{
    if (!other || !other->isTypeOf("FIntIDAttribute"))
        return CmObject::compare(other);
    uint32 otherId = static_cast<const FIntIDAttribute*>(other)->id;
    // Compared and not subtracted, because the ids are unsigned: 0 minus 4000000000 wraps to
    // 294967296, a positive number that would put 0 after the larger id.
    return id < otherId ? -1 : (id > otherId ? 1 : 0);
}

bool FIntIDAttribute::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    // The key is written as a plain 32-bit number ahead of the flags, and load reads it back in
    // the same order.
    if (!stream || !stream->writeUInt32(id))
        return false;
    return FAttributeValue::save(archive);
}

bool FIntIDAttribute::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->readUInt32(&id))
        return false;
    return FAttributeValue::load(archive);
}
