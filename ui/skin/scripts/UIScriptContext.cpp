/*
 * Keeps one script context for the whole program and the engine it comes from. createInstance
 * loads an engine when none is listed, makes a context and publishes the program's objects in it;
 * destroyInstance takes this down again. A UIScript attaches to the instance that exists when it
 * is constructed, so createInstance has to come first. Each run then points the published "port"
 * and "view" at the given view, runs the script and unbinds them.
 */
#include "ui/skin/scripts/UIScriptContext.h"

#include "core/FHostAllocator.h"
#include "core/containers/CmLinkedList.h"
#include "platform/components/FComponentRegistry.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/components/FHostContext.h"
#include "platform/components/FModuleCall.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/scripts/UScriptClasses.h"
#include "ui/skin/scripts/UScriptObjects.h"
#include "ui/views/layout/UView.h"

namespace {

// A plain pointer that adds no reference: createInstance leaves the creating reference behind it
// and destroyInstance releases that one.
UIScriptContext* gContext = nullptr;
CmLinkedList* gEngines = nullptr;
FComponentRegistry* gRegistry = nullptr;

const char* const kEngineCategory = "ScriptEngine";

FUID words(const uint32 (&w)[4]) { return FUID(w[0], w[1], w[2], w[3]); }

// Engines free the texts they hand over through the host allocator: they find it among the host classes.
FInterface* allocatorGetter() { return FHostAllocator::instance(); }

void registerAllocator()
{
    // The flag stays false when registration fails, so the next engine load tries again.
    static bool registered = false;
    if (!registered)
        registered = registerHostClass(words(FHostAllocator::iidWords).bytes(), &allocatorGetter);
}

// Scripts may call DebugPrint, but it ignores its argument and reports success.
tresult CM_COMCALL debugPrint(FScriptArguments*) { return kResultOk; }

// The published object under its name: the context's engine takes its own reference.
void addObject(FScriptEngineContext* context, const char* name, FScriptObject* object)
{
    FScriptInterface* published = object->getScriptInterface();
    FModuleCall::run([context, name, published] { context->addObject(name, published); });
}

// The engine's interface and the component it came from, let go of under the guard.
void releaseEngine(FScriptEngineInterface* engine, CmObject* component)
{
    // The interface goes before the component that supplied it, each under its own guard, so a
    // fault in the first release does not skip the second.
    if (engine)
        FModuleCall::run([engine] { engine->release(); });
    if (component)
        FModuleCall::run([component] { component->release(); });
}

} // namespace

FScriptEngineEntry::FScriptEngineEntry(FScriptEngineInterface* engine, CmObject* component)
    : engine(engine), component(component)
{
}

// An entry owns one reference to the engine and one to its component, and gives both back here.
FScriptEngineEntry::~FScriptEngineEntry() { releaseEngine(engine, component); }

UIScriptContext::UIScriptContext(FScriptEngineContext* context) : FScriptContext(context)
{
    // The first context constructed becomes the instance; a later one leaves it alone.
    if (!gContext)
        gContext = this;
}

UIScriptContext::~UIScriptContext()
{
    // A context that is not the instance must not clear the pointer to the one that is.
    if (gContext == this)
        gContext = nullptr;
}

UIScriptContext* UIScriptContext::getInstance() { return gContext; }

CmLinkedList* UIScriptContext::getEngines() { return gEngines; }

void UIScriptContext::setComponentRegistry(FComponentRegistry* registry) { gRegistry = registry; }

bool UIScriptContext::createInstance()
{
    if (gContext)
        return true;
    // The list is kept even when no context can be made, so a later call reuses it and tries
    // again.
    if (!gEngines) {
        gEngines = new CmLinkedList();
        // The list owns its entries, so releasing it also lets go of the engines.
        gEngines->setOwnership(CmContainer::kOwnsElements);
    }
    if (FScriptEngineContext* context = createScriptContext(gEngines)) {
        UIScriptContext* made = new UIScriptContext(context);
        // Objects are published only in the context that became the instance; any other loses its
        // creating reference at once.
        if (gContext == made)
            made->publishObjects();
        else
            made->release();
    }
    return gContext != nullptr;
}

void UIScriptContext::destroyInstance()
{
    if (UIScriptContext* context = gContext) {
        // The view is unbound first, because a script that still holds the context can keep it
        // alive after the release below.
        context->setView(nullptr);
        // Cleared before the release, so getInstance no longer hands out a context that is going
        // away.
        gContext = nullptr;
        context->release();
    }
    // The engines go after the context, which was created by one of them.
    if (gEngines) {
        gEngines->release();
        gEngines = nullptr;
    }
}

FScriptEngineContext* UIScriptContext::createScriptContext(CmLinkedList* engines)
{
    if (!engines)
        return nullptr;
    // An engine is loaded only while the list is empty; later contexts come from the entry already
    // there.
    if (engines->isEmpty()) {
        FComponentRegistry* registry = gRegistry ? gRegistry : FComponentRegistry::instance();
        if (CmObject* component = registry->createComponent(nullptr, kEngineCategory, 0)) {
            FScriptEngineInterface* engine = nullptr;
            tresult initialized = kResultFailed;
            // The result tells whether the guarded code came back at all; the engine's own answer
            // is kept apart in initialized.
            const bool returned = FModuleCall::run([&] {
                component->queryInterface(words(FScriptEngineInterface::iidWords).bytes(),
                                          reinterpret_cast<void**>(&engine));
                if (!engine)
                    return;
                // The allocator must be among the host classes before initialize, which is where
                // the engine first receives the host.
                registerAllocator();
                initialized = engine->initialize(FHostContext::instance());
            });
            // On success the new entry takes over both references. Otherwise they are released
            // here, even if only the component was obtained, and the list stays empty for another
            // attempt.
            if (returned && engine && initialized == kResultOk)
                engines->add(new FScriptEngineEntry(engine, component));
            else
                releaseEngine(engine, component);
        }
    }
    FScriptEngineEntry* first = static_cast<FScriptEngineEntry*>(engines->at(0));
    if (!first || !first->getEngine())
        return nullptr;
    FScriptEngineInterface* engine = first->getEngine();
    FScriptEngineContext* context = nullptr;
    tresult answer = kResultFailed;
    if (!FModuleCall::run([&] { answer = engine->createContext(&context, 0); }) || answer != kResultOk)
        return nullptr;
    return context;
}

void UIScriptContext::publishObjects()
{
    FScriptEngineContext* context = getEngineContext();
    if (!context)
        return;
    // The drawing port and the view object are kept as members because setView redirects them for
    // each run. The other objects are held here only until the method ends, and then live by the
    // engine's reference.
    port = CmRef<USDrawDevice>::adopt(new USDrawDevice());
    addObject(context, "port", port.get());
    CmRef<USScheme> scheme = CmRef<USScheme>::adopt(new USScheme());
    addObject(context, "scheme", scheme.get());
    CmRef<USSkin> skin = CmRef<USSkin>::adopt(new USSkin());
    addObject(context, "skin", skin.get());
    CmRef<USAlert> alert = CmRef<USAlert>::adopt(new USAlert());
    addObject(context, "alert", alert.get());
    CmRef<USConsole> console = CmRef<USConsole>::adopt(new USConsole(this));
    addObject(context, "console", console.get());
    viewObject = CmRef<USView>::adopt(new USView());
    addObject(context, "view", viewObject.get());
    CmRef<USApplication> application = CmRef<USApplication>::adopt(new USApplication());
    addObject(context, "theApp", application.get());
    // These three are registered by descriptor, as classes, rather than added as named objects.
    FModuleCall::run([context] {
        context->registerClass(&USBitmap::descriptor);
        context->registerClass(&USRect::descriptor);
        context->registerClass(&USTimer::descriptor);
    });
    // A separate guard lets the function be added even when registering the classes faults.
    FModuleCall::run([context] { context->addFunction("DebugPrint", &debugPrint, 1, 0); });
}

void UIScriptContext::setView(UView* view)
{
    // Null, or anything that is not a UView, takes the path below and unbinds both objects.
    if (view && view->isTypeOf("UView")) {
        if (port) {
            CmRef<UDrawPort> drawPort = CmRef<UDrawPort>::adopt(new UDrawPort(view));
            // Without a scheme the new port keeps the font it was constructed with.
            if (UScheme* scheme = view->getScheme())
                drawPort->setFont(scheme->getFont(1));
            port->setDevice(drawPort.get());
        }
        if (viewObject)
            viewObject->setView(view);
        return;
    }
    if (port)
        port->setDevice(nullptr);
    if (viewObject)
        viewObject->setView(nullptr);
}

// Without an instance the script holds a null context, and its run returns false.
UIScript::UIScript(void* handle) : FScript(handle, UIScriptContext::getInstance()) {}

bool UIScript::run(UView* view)
{
    UIScriptContext* context = UIScriptContext::getInstance();
    // Decided once, so that the view is unbound after the run exactly when it was bound before it.
    const bool bound = view && context;
    if (bound)
        context->setView(view);
    // Null asks for no result value. A fault in the engine comes back as false, so the unbinding
    // below still happens.
    const bool ran = FScript::run(nullptr);
    if (bound)
        context->setView(nullptr);
    return ran;
}
