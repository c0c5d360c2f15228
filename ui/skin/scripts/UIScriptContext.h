// The user interface's script context: one per process, made on request over the first component of the
// category "ScriptEngine". It publishes the program's objects to scripts under fixed names and binds
// "port" and "view" to the view a script runs for. Nothing makes it unless asked: without it every
// scripting path of the skin does nothing.
#pragma once

#include "core/CmObject.h"
#include "core/CmRef.h"
#include "ui/skin/scripts/FScriptContext.h"

class CmLinkedList;
class FComponentRegistry;
class USDrawDevice;
class USView;
class UView;

// One loaded engine: its interface and the component object, both released when the entry goes.
class FScriptEngineEntry : public CmObject
{
    CM_CLASS_UNREGISTERED(FScriptEngineEntry, CmObject)
public:
    // Takes over both references.
    FScriptEngineEntry(FScriptEngineInterface* engine, CmObject* component);
    ~FScriptEngineEntry();

    FScriptEngineInterface* getEngine() const { return engine; }

private:
    FScriptEngineEntry(const FScriptEngineEntry&) = delete;
    FScriptEngineEntry& operator=(const FScriptEngineEntry&) = delete;

    FScriptEngineInterface* engine;
    CmObject* component;
};

class UIScriptContext : public FScriptContext
{
    CM_CLASS_UNREGISTERED(UIScriptContext, FScriptContext)
public:
    // The first one made becomes the global context (which keeps the caller's reference).
    explicit UIScriptContext(FScriptEngineContext* context);
    ~UIScriptContext();

    // Makes the global context when there is none: loads the engine when the engine list is empty, asks
    // it for a context and publishes the objects. True when the global context exists afterwards.
    static bool createInstance();
    // The global context, or null.
    static UIScriptContext* getInstance();
    // The global context, then the engine list (its engines and components) go.
    static void destroyInstance();
    // The engine list (owning FScriptEngineEntry objects), or null before createInstance.
    static CmLinkedList* getEngines();
    // A new context of the list's first engine; the first "ScriptEngine" component is loaded into an empty
    // list first. Null without engine or when the engine gives no context.
    static FScriptEngineContext* createScriptContext(CmLinkedList* engines);
    // The registry engines are loaded from (the process-wide one when null).
    static void setComponentRegistry(FComponentRegistry* registry);

    // "port", "scheme", "skin", "alert", "console", "view", "theApp"; the classes "Bitmap", "Rect" and
    // "Timer"; the function "DebugPrint".
    void publishObjects();
    // With a view: "port" draws into it (in font 1 of its scheme) and "view" describes it. With null both
    // are unbound and the port's draw port is released.
    void setView(UView* view);

    USDrawDevice* getPort() const { return port.get(); }
    USView* getViewObject() const { return viewObject.get(); }

private:
    CmRef<USDrawDevice> port;
    CmRef<USView> viewObject;
};

// A script of the global UI script context.
class UIScript : public FScript
{
    CM_CLASS_UNREGISTERED(UIScript, FScript)
public:
    // The handle of a script compiled in the global context.
    explicit UIScript(void* handle);

    // With a view, the script runs with "port" and "view" bound to it, unbound afterwards. True when the
    // engine ran it.
    bool run(UView* view);
    using FScript::run;
};
