// The stand-in script engines as the script host tests reach them: one registry per engine folder
// (standins/scriptengine), a console that keeps what it is given, and a fixture with the UI controller
// and the UI script context made over the working engine.
#pragma once

#include "core/CmRef.h"
#include "core/CmVariant.h"
#include "core/FMessenger.h"
#include "platform/components/FComponentRegistry.h"
#include "platform/console/FConsole.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNPath.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/scripts/UIScriptContext.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace scripttest {

// A registry that scanned only the engine folder of that name ("Engine", "Failing", "NoEngine", "FaultAt"), or
// nothing for an empty name. Made once per run; the modules stay loaded.
inline FComponentRegistry* registry(const std::string& folder)
{
    static std::map<std::string, FComponentRegistry*> made;
    FComponentRegistry*& entry = made[folder];
    if (!entry) {
        entry = new FComponentRegistry();
        if (!folder.empty()) {
            CmCString program;
            FFolderLocations::getFolder(FFolderLocations::kProgramFolder, program);
            FNPath path((std::string(program.getText()) + "\\ScriptComponents\\" + folder).c_str(), FPath::kFolder);
            entry->scanFolder(&path, &entry->getModuleFileType());
        }
    }
    return entry;
}

class CapturedConsole : public FConsole
{
    CM_CLASS_UNREGISTERED(CapturedConsole, FConsole)
public:
    int32 writeText(const char* text) override
    {
        written += text;
        return int32(std::string(text).size());
    }
    char readChar() override { return 0; }

    std::string written;
};

// The UI controller, the UI script context over the working engine, and a console on the context.
class ScriptHostTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        UIScriptContext::setComponentRegistry(registry("Engine"));
        ASSERT_TRUE(UIScriptContext::createInstance()) << "the stand-in script engine was not found";
        console = CmRef<CapturedConsole>::adopt(new CapturedConsole());
        context()->setConsole(console.get());
    }
    void TearDown() override
    {
        UIScriptContext::destroyInstance();
        UIScriptContext::setComponentRegistry(nullptr);
        uctest::ControllerFixture::TearDown();
    }

    UIScriptContext* context() { return UIScriptContext::getInstance(); }

    // The script compiled in the UI context (null when it does not compile).
    CmRef<UIScript> compile(const char* text, const char* source = nullptr)
    {
        FScriptCompileOptions options = {int32(sizeof options), source, 0};
        void* handle = context()->compile(text, -1, source ? &options : nullptr);
        return handle ? CmRef<UIScript>::adopt(new UIScript(handle)) : CmRef<UIScript>();
    }

    // Compiles and runs; the engine's result as the host received it.
    bool run(const char* text, FTypedValue& result)
    {
        CmRef<UIScript> script = compile(text);
        return script && context()->getEngineContext()->run(script->getHandle(), &result) == kResultOk;
    }

    // What reached the console, after the posted writes were delivered.
    std::string output()
    {
        if (FMessenger* messenger = FMessenger::instance())
            messenger->dispatchPosted();
        return console->written;
    }

    // Forgets what reached the console so far.
    void clearOutput()
    {
        output();
        console->written.clear();
    }

    CmRef<CapturedConsole> console;
};

} // namespace scripttest
