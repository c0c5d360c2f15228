// The base of the objects that scripts reach: a reference-counted object whose second part is the script
// interface the engine calls. Subclasses describe themselves by a static class descriptor and answer
// properties and methods by the descriptor's ids. Helpers read the engine's arguments the one way every
// class reads them.
#pragma once

#include "core/CmObject.h"
#include "ui/skin/scripts/FScriptInterfaces.h"

class UColor;

class FScriptObject : public CmObject
{
    CM_CLASS_UNREGISTERED(FScriptObject, CmObject)
public:
    FScriptObject() : part(this) {}
    // The interface part knows its object: a copy would answer for the original.
    FScriptObject(const FScriptObject&) = delete;
    FScriptObject& operator=(const FScriptObject&) = delete;

    // The script interface (counting a reference), else CmObject's answer.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    FScriptInterface* getScriptInterface() { return &part; }
    static const FUID& scriptInterfaceId();

    // 0 handled, 1 not handled: the base handles nothing.
    virtual const FScriptClassDescriptor* getScriptClass() const = 0;
    virtual tresult setProperty(int32 id, const FTypedValue& value);
    virtual tresult getProperty(int32 id, FTypedValue& value);
    virtual tresult invoke(int32 method, FScriptArguments& arguments, FTypedValue& result);

    //--- Reading the engine's values
    // A number argument as a double truncated to int32 (an integer converted first); 0 when missing or
    // no number.
    static int32 number(const FScriptArguments& arguments, int32 index);
    static int32 number(const FTypedValue& value);
    static bool isNumber(const FTypedValue& value);
    // The text of a text argument; null when missing or no text.
    static const char* text(const FScriptArguments& arguments, int32 index);
    // The program's object of that script class behind an object argument; null for anything else.
    static FScriptObject* object(const FScriptArguments& arguments, int32 index,
                                 const FScriptClassDescriptor& scriptClass);
    static FScriptObject* object(const FTypedValue& value, const FScriptClassDescriptor& scriptClass);
    // Colours as scripts see them: 0x00BBGGRR, each byte the high byte of its 16-bit channel.
    static int32 colorToInt(const UColor& color);
    static UColor intToColor(int32 value);
    // An object result of which the receiver takes over the reference.
    static void setNewObject(FTypedValue& result, FScriptObject* object);

private:
    class InterfacePart : public FScriptInterface
    {
    public:
        explicit InterfacePart(FScriptObject* owner) : owner(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
        uint32 CM_COMCALL addRef() override;
        uint32 CM_COMCALL release() override;
        const FScriptClassDescriptor* CM_COMCALL getScriptClass() override;
        tresult CM_COMCALL setProperty(int8 id, const FTypedValue* value) override;
        tresult CM_COMCALL getProperty(int8 id, FTypedValue* value) override;
        tresult CM_COMCALL invoke(uint8 method, FScriptArguments* arguments, FTypedValue* result) override;

        FScriptObject* owner;
    };

    InterfacePart part;
};

// Descriptor tables for classes without properties or without methods.
extern const FScriptPropertyEntry kScriptNoProperties[1];
extern const FScriptMethodEntry kScriptNoMethods[1];
