// The tables through which the program and an outside script engine (a component of the category
// "ScriptEngine") meet, and the records they pass. Every operation is stdcall with the interface pointer
// first; results are 0 for success. Values travel as FTypedValue (1 integer, 2 double, 4 text, 8 object,
// 16 beside 8: the receiver takes over the reference, 0x100 beside 4: a text of the host allocator that
// the receiver frees, 0x200 a function reference). Engines are built on this header and core's
// FTypedValue alone.
#pragma once

#include "core/FInterface.h"
#include "core/FTypedValue.h"

class FScriptEngineContext;
class FScriptInterface;

// What a script function or a class creator receives: the values and the calling context.
struct FScriptArguments
{
    int32 count;
    FTypedValue* values;
    FScriptEngineContext* context;
};

// One property of a script class: its id, its name and a reserved word.
struct FScriptPropertyEntry
{
    int32 id;
    const char* name;
    int32 reserved;
};

// One method: id, name, the number of arguments it takes and a reserved word.
struct FScriptMethodEntry
{
    int32 id;
    const char* name;
    int32 argumentCount;
    int32 reserved;
};

// The id of the one entry that a class without properties (or methods) has, with an empty name; the
// count is then 0.
enum : int32 { kScriptNoEntryId = 0x80 };

typedef FScriptInterface*(CM_COMCALL* FScriptCreator)(FScriptArguments* arguments);
typedef tresult(CM_COMCALL* FScriptFunction)(FScriptArguments* arguments);

// The static description of a script class.
struct FScriptClassDescriptor
{
    char name[100];
    FScriptCreator creator;
    int32 propertyCount;
    const FScriptPropertyEntry* properties;
    int32 methodCount;
    const FScriptMethodEntry* methods;
};

// What the engine reports of an error (pointers may be null).
struct FScriptError
{
    int32 size;
    int32 reserved1;
    int32 code;
    const char* text;
    const char* source;
    int32 line;
    int32 reserved2;
    const char* description;
};

// What compile may be given: the record's size (12), the name of the source and a reserved word.
struct FScriptCompileOptions
{
    int32 size;
    const char* source;
    int32 reserved;
};

// The program's objects as the engine sees them. 0 handled, 1 not handled.
class FScriptInterface : public FInterface
{
public:
    virtual const FScriptClassDescriptor* CM_COMCALL getScriptClass() = 0;
    virtual tresult CM_COMCALL setProperty(int8 id, const FTypedValue* value) = 0;
    virtual tresult CM_COMCALL getProperty(int8 id, FTypedValue* value) = 0;
    virtual tresult CM_COMCALL invoke(uint8 method, FScriptArguments* arguments, FTypedValue* result) = 0;

    static constexpr uint32 iidWords[4] = {0x2E7C3C7C, 0x5DFA4340, 0xBD91244A, 0x51679FE7};

protected:
    ~FScriptInterface() {}
};

// The program's error callback (one operation, no reference counting).
class FScriptErrorSink
{
public:
    virtual tresult CM_COMCALL report(int32 reserved, const FScriptError* error) = 0;

protected:
    ~FScriptErrorSink() {}
};

// One context of the engine: its objects, classes, functions and compiled scripts. The owner is the
// program's object behind the context, opaque to the engine.
class FScriptEngineContext : public FInterface
{
public:
    virtual tresult CM_COMCALL setOwner(void* owner) = 0;
    virtual void* CM_COMCALL getOwner() = 0;
    virtual tresult CM_COMCALL setErrorSink(FScriptErrorSink* sink) = 0;
    virtual tresult CM_COMCALL reportError(const char* message, int32 reserved) = 0;
    virtual tresult CM_COMCALL registerClass(const FScriptClassDescriptor* descriptor) = 0;
    virtual tresult CM_COMCALL addObject(const char* name, FScriptInterface* object) = 0;
    virtual tresult CM_COMCALL addFunction(const char* name, FScriptFunction function, int32 argumentCount,
                                           int32 reserved) = 0;
    virtual tresult CM_COMCALL unused1() = 0;
    virtual tresult CM_COMCALL unused2() = 0;
    virtual tresult CM_COMCALL compile(void** handle, const char* text, int32 length, int32 reserved,
                                       const FScriptCompileOptions* options) = 0;
    virtual tresult CM_COMCALL run(void* handle, FTypedValue* result) = 0;
    virtual tresult CM_COMCALL releaseScript(void* handle) = 0;
    virtual tresult CM_COMCALL callFunction(int32 reserved, void* function, FScriptArguments* arguments,
                                            FTypedValue* result) = 0;

protected:
    ~FScriptEngineContext() {}
};

// The engine, asked from the component object.
class FScriptEngineInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL initialize(FInterface* host) = 0;
    virtual tresult CM_COMCALL unused1() = 0;
    virtual tresult CM_COMCALL createContext(FScriptEngineContext** context, int32 reserved) = 0;

    static constexpr uint32 iidWords[4] = {0xFA57B748, 0x74B14BD8, 0x9E19D58E, 0x8F047380};

protected:
    ~FScriptEngineInterface() {}
};

static_assert(sizeof(FScriptArguments) == 12, "script arguments cross the engine boundary");
static_assert(sizeof(FScriptPropertyEntry) == 12 && sizeof(FScriptMethodEntry) == 16,
              "class tables cross the engine boundary");
static_assert(sizeof(FScriptClassDescriptor) == 120, "class descriptors cross the engine boundary");
static_assert(sizeof(FScriptError) == 32 && sizeof(FScriptCompileOptions) == 12,
              "error and option records cross the engine boundary");
