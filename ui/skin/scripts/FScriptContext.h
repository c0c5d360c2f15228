// The host side of a script engine's context: it owns the engine's context, hears its errors (written
// to the context's console, when it has one) and compiles scripts. A compiled script holds the engine's
// handle and its context. Every call into the engine runs under the module-call guard: a fault inside
// the engine is told and fails that call alone.
#pragma once

#include "core/CmObject.h"
#include "core/CmRef.h"
#include "ui/skin/scripts/FScriptInterfaces.h"

class CmVariant;
class FConsole;

class FScriptContext : public CmObject
{
    CM_CLASS_UNREGISTERED(FScriptContext, CmObject)
public:
    // Takes over the caller's reference to the engine's context, and becomes its owner and error sink.
    explicit FScriptContext(FScriptEngineContext* context);
    ~FScriptContext();

    // The engine context's owner: the FScriptContext it was made for, or null.
    static FScriptContext* ownerOf(FScriptEngineContext* context);

    FScriptEngineContext* getEngineContext() const { return context; }
    FConsole* getConsole() const { return console.get(); }
    void setConsole(FConsole* newConsole);

    // The engine's handle of the compiled text (length -1: up to the terminating zero); null for a null or
    // empty text or when the engine does not compile it (or faults).
    void* compile(const char* text, int32 length, const FScriptCompileOptions* options);
    // Writes the error as "<source>(<line>): Error <code>: '<text>' <description>" to the console, when
    // there is one; the code is left out when it is 0.
    void reportError(const FScriptError& error);

private:
    FScriptContext(const FScriptContext&) = delete;
    FScriptContext& operator=(const FScriptContext&) = delete;

    class SinkPart : public FScriptErrorSink
    {
    public:
        explicit SinkPart(FScriptContext* owner) : owner(owner) {}
        tresult CM_COMCALL report(int32 reserved, const FScriptError* error) override;

    private:
        FScriptContext* owner;
    };

    FScriptEngineContext* context;
    SinkPart sink;
    CmRef<FConsole> console;
};

// A compiled script: the engine's handle, released through its context when the script goes.
class FScript : public CmObject
{
    CM_CLASS_UNREGISTERED(FScript, CmObject)
public:
    // Holds the context.
    FScript(void* handle, FScriptContext* context);
    ~FScript();

    // Runs the script; true when the engine answered 0. The engine's result goes into the variant when one
    // is given. False, the variant untouched, when the engine faulted.
    bool run(CmVariant* result);

    void* getHandle() const { return handle; }
    FScriptContext* getContext() const { return context.get(); }

private:
    FScript(const FScript&) = delete;
    FScript& operator=(const FScript&) = delete;

    void* handle;
    CmRef<FScriptContext> context;
};
