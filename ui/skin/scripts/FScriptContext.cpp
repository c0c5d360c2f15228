/*
 * Connects one engine context to the program for the time a FScriptContext lives. The constructor
 * installs the object as owner and error sink, compile turns text into a handle, and a FScript
 * carries that handle through run to its release. Errors come the other way: the engine calls the
 * sink part, which passes them to reportError and so to the console. Because a FScript holds a
 * reference to its context, the engine context is still there when the handle is given back.
 */
#include "ui/skin/scripts/FScriptContext.h"

#include "core/CmCString.h"
#include "core/CmTranslation.h"
#include "core/CmVariant.h"
#include "platform/components/FModuleCall.h"
#include "platform/console/FConsole.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Any text used here must take the same five arguments in this order: string, int, string, string,
// string.
const UTranslatableText kErrorFormat = {"%s(%d): Error %s: '%s' %s\n"};

const char* orEmpty(const char* text) { return text ? text : ""; }

} // namespace

FScriptContext::FScriptContext(FScriptEngineContext* context) : context(context), sink(this)
{
    if (context)
        FModuleCall::run([this, context] {
            context->setOwner(this);
            context->setErrorSink(&sink);
        });
}

FScriptContext::~FScriptContext()
{
    // Both back pointers are cleared before the reference is dropped, since the engine context may
    // outlive this object and the sink is a member of it.
    if (FScriptEngineContext* held = context) {
        FModuleCall::run([held] {
            held->setErrorSink(nullptr);
            held->setOwner(nullptr);
        });
        // The release has a guard of its own, so a fault while detaching does not skip it.
        FModuleCall::run([held] { held->release(); });
    }
}

FScriptContext* FScriptContext::ownerOf(FScriptEngineContext* context)
{
    // The stored pointer is untyped; the cast holds only because the constructor passes setOwner a
    // FScriptContext pointer.
    return context ? static_cast<FScriptContext*>(context->getOwner()) : nullptr;
}

void FScriptContext::setConsole(FConsole* newConsole) { console = newConsole; }

void* FScriptContext::compile(const char* text, int32 length, const FScriptCompileOptions* options)
{
    if (!context || !text || !*text || length == 0)
        return nullptr;
    // Any negative length, not just -1, means a zero-terminated text.
    if (length < 0)
        length = int32(std::strlen(text));
    void* handle = nullptr;
    tresult answer = kResultFailed;
    // The answer starts as failed, and the handle counts only when the call came back and the
    // engine answered kResultOk.
    if (!FModuleCall::run([&] { answer = context->compile(&handle, text, length, 0, options); }) ||
        answer != kResultOk)
        return nullptr;
    return handle;
}

void FScriptContext::reportError(const FScriptError& error)
{
    if (!console)
        return;
    // Sixteen characters hold the longest int32, "-2147483648", with its terminator.
    char code[16] = "";
    if (error.code != 0)
        std::snprintf(code, sizeof code, "%d", int(error.code));
    const char* format = kErrorFormat.getText();
    const int needed = std::snprintf(nullptr, 0, format, orEmpty(error.source), int(error.line), code,
                                     orEmpty(error.text), orEmpty(error.description));
    if (needed <= 0)
        return;
    std::string line(size_t(needed) + 1, '\0');
    std::snprintf(&line[0], line.size(), format, orEmpty(error.source), int(error.line), code,
                  orEmpty(error.text), orEmpty(error.description));
    line.resize(size_t(needed));
    console->write(line.c_str());
}

tresult CM_COMCALL FScriptContext::SinkPart::report(int32, const FScriptError* error)
{
    if (error)
        owner->reportError(*error);
    return kResultOk;
}

FScript::FScript(void* handle, FScriptContext* context) : handle(handle), context(context) {}

FScript::~FScript()
{
    // The context reference is a member and is dropped only after this body, so the engine context
    // can still be reached here.
    if (handle && context && context->getEngineContext()) {
        FScriptEngineContext* engine = context->getEngineContext();
        void* script = handle;
        FModuleCall::run([engine, script] { engine->releaseScript(script); });
    }
}

bool FScript::run(CmVariant* result)
{
    if (!handle || !context || !context->getEngineContext())
        return false;
    FTypedValue value;
    FScriptEngineContext* engine = context->getEngineContext();
    tresult answer = kResultFailed;
    // A fault inside the engine fails this run alone; what it left in the value is not taken.
    if (!FModuleCall::run([&] { answer = engine->run(handle, result ? &value : nullptr); }))
        return false;
    // The value is taken before the answer is judged: a run that returns with an error answer
    // still assigns the variant, although the method returns false.
    if (result)
        result->assign(value);
    return answer == kResultOk;
}
