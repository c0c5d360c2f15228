/*
 * Lets an engine work with the program's objects through an embedded interface part. Engine calls
 * arrive at InterfacePart, which replaces null pointers or refuses them and forwards to the
 * owner's virtual methods, where subclasses answer. The part has no reference count of its own, so
 * object and interface live and die together. The static helpers convert between engine values and
 * the program's numbers, texts, objects and colours.
 */
#include "ui/skin/scripts/FScriptObject.h"

#include "ui/platform/drawing/UColor.h"

// The tables hold one entry because an array cannot be empty; a descriptor using them gives a
// count of 0.
const FScriptPropertyEntry kScriptNoProperties[1] = {{kScriptNoEntryId, "", 0}};
const FScriptMethodEntry kScriptNoMethods[1] = {{kScriptNoEntryId, "", 0, 0}};

const FUID& FScriptObject::scriptInterfaceId()
{
    static const FUID id(FScriptInterface::iidWords[0], FScriptInterface::iidWords[1], FScriptInterface::iidWords[2],
                         FScriptInterface::iidWords[3]);
    return id;
}

tresult CM_COMCALL FScriptObject::queryInterface(const FUIDBytes iid, void** obj)
{
    if (obj && FUID::equal(iid, scriptInterfaceId().bytes())) {
        // The caller receives the address of the part, not of the object, and the reference
        // counted here is the owner's.
        addRef();
        *obj = static_cast<FScriptInterface*>(&part);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

tresult FScriptObject::setProperty(int32, const FTypedValue&) { return kResultFalse; }
tresult FScriptObject::getProperty(int32, FTypedValue&) { return kResultFalse; }
tresult FScriptObject::invoke(int32, FScriptArguments&, FTypedValue&) { return kResultFalse; }

bool FScriptObject::isNumber(const FTypedValue& value)
{
    return value.getBaseType() == FTypedValue::kInt || value.getBaseType() == FTypedValue::kFloat;
}

int32 FScriptObject::number(const FTypedValue& value)
{
    double number = 0.0;
    // Both kinds go through double, which holds every int32 exactly.
    if (value.getBaseType() == FTypedValue::kInt)
        number = double(value.getInt());
    else if (value.getBaseType() == FTypedValue::kFloat)
        number = value.getFloat();
    // Outside int32 (or not a number at all) the truncation has no value: 0.
    if (!(number > -2147483649.0 && number < 2147483648.0))
        return 0;
    // The cast cuts toward zero: 3.9 gives 3 and -3.9 gives -3. The limits above let 2147483647.5
    // through as 2147483647, while 2147483648.0 gives 0.
    return int32(number);
}

int32 FScriptObject::number(const FScriptArguments& arguments, int32 index)
{
    // Only the upper bound is tested, so callers must pass an index of 0 or more.
    return index < arguments.count && arguments.values ? number(arguments.values[index]) : 0;
}

const char* FScriptObject::text(const FScriptArguments& arguments, int32 index)
{
    return index < arguments.count && arguments.values ? arguments.values[index].getText() : nullptr;
}

FScriptObject* FScriptObject::object(const FTypedValue& value, const FScriptClassDescriptor& scriptClass)
{
    FInterface* object = value.getObject();
    if (!object)
        return nullptr;
    // Only this program's interfaces answer this program's descriptor, so the part can be taken as ours.
    FScriptInterface* script = static_cast<FScriptInterface*>(object);
    // Classes are told apart by the address of their descriptor, not by its name, so each class
    // must return the same static descriptor every time.
    if (script->getScriptClass() != &scriptClass)
        return nullptr;
    // No reference is added for the caller here.
    return static_cast<InterfacePart*>(script)->owner;
}

FScriptObject* FScriptObject::object(const FScriptArguments& arguments, int32 index,
                                     const FScriptClassDescriptor& scriptClass)
{
    return index < arguments.count && arguments.values ? object(arguments.values[index], scriptClass) : nullptr;
}

int32 FScriptObject::colorToInt(const UColor& color)
{
    // Red 0x1234, green 0x5678 and blue 0x9ABC give 0x009A5612: the low byte of each channel is
    // dropped.
    return int32(uint32(color.getRed() >> 8) | uint32(color.getGreen() >> 8) << 8 | uint32(color.getBlue() >> 8) << 16);
}

UColor FScriptObject::intToColor(int32 value)
{
    const uint32 bits = uint32(value);
    // Each byte returns as the high byte with a zero low byte, so 0xFF becomes 0xFF00, not 0xFFFF.
    // Bits 24 to 31 are ignored.
    return UColor(uint16((bits & 0xFF) << 8), uint16(((bits >> 8) & 0xFF) << 8), uint16(((bits >> 16) & 0xFF) << 8));
}

void FScriptObject::setNewObject(FTypedValue& result, FScriptObject* object)
{
    // No reference is added here: the one the caller holds passes to the receiver, so the caller
    // must not release it afterwards.
    result.setOwnedObject(object ? object->getScriptInterface() : nullptr);
}

tresult CM_COMCALL FScriptObject::InterfacePart::queryInterface(const FUIDBytes iid, void** obj)
{
    return owner->queryInterface(iid, obj);
}

uint32 CM_COMCALL FScriptObject::InterfacePart::addRef() { return owner->addRef(); }
uint32 CM_COMCALL FScriptObject::InterfacePart::release() { return owner->release(); }

const FScriptClassDescriptor* CM_COMCALL FScriptObject::InterfacePart::getScriptClass()
{
    return owner->getScriptClass();
}

tresult CM_COMCALL FScriptObject::InterfacePart::setProperty(int8 id, const FTypedValue* value)
{
    if (!value)
        return kResultFalse;
    // The signed 8-bit id is widened with its sign: 0x80 would reach the owner as -128, so
    // property ids have to stay within 127. Method ids are unsigned and reach 255.
    return owner->setProperty(id, *value);
}

tresult CM_COMCALL FScriptObject::InterfacePart::getProperty(int8 id, FTypedValue* value)
{
    if (!value)
        return kResultFalse;
    return owner->getProperty(id, *value);
}

tresult CM_COMCALL FScriptObject::InterfacePart::invoke(uint8 method, FScriptArguments* arguments, FTypedValue* result)
{
    // Overrides take references, so a null argument record becomes an empty one and a null result
    // a local value that is thrown away.
    FScriptArguments none = {0, nullptr, nullptr};
    FTypedValue ignored;
    return owner->invoke(method, arguments ? *arguments : none, result ? *result : ignored);
}
