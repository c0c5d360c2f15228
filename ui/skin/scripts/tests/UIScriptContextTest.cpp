// The script host: making the UI script context over the first "ScriptEngine" component, compiling and
// running scripts, results, and error reports on the context's console.
#include "ui/skin/tests/ScriptTestSupport.h"

#include "core/containers/CmLinkedList.h"
#include "platform/tests/ModuleFaultSupport.h"
#include "standins/scriptengine/StandinScriptEngine.h"
#include "ui/skin/scripts/UScriptClasses.h"
#include "ui/skin/scripts/UScriptObjects.h"

using scripttest::ScriptHostTest;

namespace {

// Fixture for the tests that make the global script context themselves: they pick a registry, call
// createInstance and look at what getInstance and getEngines answer. Only the controller comes
// from the base.
class UIScriptContextCreation : public uctest::ControllerFixture
{
protected:
    void TearDown() override
    {
        // The context and its engines go while the registry they were made from is still set; only
        // then is the registry pointer cleared and the controller torn down. This also runs after
        // a failed ASSERT, so a test that stops halfway leaves no context to the next one.
        UIScriptContext::destroyInstance();
        UIScriptContext::setComponentRegistry(nullptr);
        uctest::ControllerFixture::TearDown();
    }
};

} // namespace

TEST_F(UIScriptContextCreation, WithoutAWorkingEngineThereIsNoContextAndNoEngine)
{
    struct Case
    {
        const char* folder;
        const char* what;
    };
    const Case cases[] = {
        {"", "no component of the category"},
        {"NoEngine", "a component without the engine interface"},
        {"Failing", "an engine whose initialize fails"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIScriptContext::setComponentRegistry(scripttest::registry(c.folder));
        EXPECT_FALSE(UIScriptContext::createInstance());
        EXPECT_EQ(UIScriptContext::getInstance(), nullptr);
        // The engine list exists even after a failed creation, it is just empty. The ASSERT guards
        // the call on it below.
        ASSERT_NE(UIScriptContext::getEngines(), nullptr);
        EXPECT_EQ(UIScriptContext::getEngines()->getCount(), 0);
        // Needed although no context was made: the engine list is still there, and the next round
        // has to start without it.
        UIScriptContext::destroyInstance();
    }
}

TEST_F(UIScriptContextCreation, TheEngineIsLoadedOnceAndTheContextMadeOnce)
{
    UIScriptContext::setComponentRegistry(scripttest::registry("Engine"));
    ASSERT_TRUE(UIScriptContext::createInstance());
    UIScriptContext* made = UIScriptContext::getInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(UIScriptContext::createInstance());
    EXPECT_EQ(UIScriptContext::getInstance(), made);
    EXPECT_EQ(UIScriptContext::getEngines()->getCount(), 1);
    EXPECT_EQ(FScriptContext::ownerOf(made->getEngineContext()), made);

    // A second context of the loaded engine does not load it again and does not replace the global one.
    FScriptEngineContext* second = UIScriptContext::createScriptContext(UIScriptContext::getEngines());
    ASSERT_NE(second, nullptr);
    UIScriptContext* other = new UIScriptContext(second);
    EXPECT_EQ(UIScriptContext::getEngines()->getCount(), 1);
    EXPECT_EQ(UIScriptContext::getInstance(), made);
    other->release();

    UIScriptContext::destroyInstance();
    EXPECT_EQ(UIScriptContext::getInstance(), nullptr);
    EXPECT_EQ(UIScriptContext::getEngines(), nullptr);
}

// An engine that faults in a call the script host makes into it: that call alone fails, the fault is told
// (the crash report names the engine's module, the apology box is shown once), and without the fault the
// same call works again.
TEST_F(UIScriptContextCreation, AFaultInsideTheEngineFailsThatCallAloneAndIsTold)
{
    modulefault::Fixture fault;
    UIScriptContext::setComponentRegistry(scripttest::registry("FaultAt"));
    const char* const makingCalls[] = {"initialize", "createContext", "addObject"};
    // These calls are made while createInstance runs, so every round makes the context anew. A
    // fault in initialize or createContext ends in false, one in addObject in true.
    for (const char* call : makingCalls) {
        SCOPED_TRACE(call);
        modulefault::boxes() = 0;
        fault.faultIn(call);
        const bool made = UIScriptContext::createInstance();
        fault.faultIn("");
        // A fault while publishing leaves the object out; the context is still made.
        EXPECT_EQ(std::string(call) == "addObject", made);
        EXPECT_GE(modulefault::boxes(), 1);
        UIScriptContext::destroyInstance();
    }

    ASSERT_TRUE(UIScriptContext::createInstance());
    UIScriptContext* context = UIScriptContext::getInstance();
    struct Case
    {
        const char* call;
        bool compiles;
    };
    // With a fault in compile there is no handle. With one in run the handle exists but run
    // answers false. With one in releaseScript both succeed, and the fault comes only when the
    // script object lets go of its handle.
    const Case cases[] = {{"compile", false}, {"run", true}, {"releaseScript", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        modulefault::boxes() = 0;
        fault.faultIn(c.call);
        void* handle = context->compile("return 40 + 2", -1, nullptr);
        EXPECT_EQ(c.compiles, handle != nullptr);
        if (handle) {
            // The script object takes over the handle, and the reference ends with this block. The
            // release therefore happens before the fault is lifted and the boxes are counted,
            // which the releaseScript case needs.
            CmRef<UIScript> script = CmRef<UIScript>::adopt(new UIScript(handle));
            CmVariant result;
            EXPECT_EQ(std::string(c.call) != "run", script->run(&result));
        }
        fault.faultIn("");
        EXPECT_EQ(1, modulefault::boxes());
        // The next call reaches the engine again.
        void* again = context->compile("return 7", -1, nullptr);
        ASSERT_NE(again, nullptr);
        CmRef<UIScript> script = CmRef<UIScript>::adopt(new UIScript(again));
        CmVariant result;
        EXPECT_TRUE(script->run(&result));
        EXPECT_EQ(7, result.getInt());
    }
    EXPECT_NE(fault.reports().find("StandinScriptFaultAt.dll"), std::string::npos);
}

TEST_F(ScriptHostTest, CompileGivesNoScriptForNoTextOrTextTheEngineRefuses)
{
    // Length -1 takes the text up to its terminating zero, 0 takes nothing even from a valid text,
    // and a positive length cuts the text off.
    EXPECT_EQ(context()->compile(nullptr, -1, nullptr), nullptr);
    EXPECT_EQ(context()->compile("", -1, nullptr), nullptr);
    EXPECT_EQ(context()->compile("x = 1", 0, nullptr), nullptr);
    EXPECT_EQ(compile("x = (1").get(), nullptr);
    // A length shorter than the text compiles only that part.
    void* handle = context()->compile("x = 1garbage ((", 5, nullptr);
    // The first five characters are "x = 1", which compiles; the unclosed parentheses behind them
    // are not read.
    EXPECT_NE(handle, nullptr);
    UIScript script(handle);
}

TEST_F(ScriptHostTest, ResultsOfEveryKindReachTheCaller)
{
    FTypedValue result;
    ASSERT_TRUE(run("return 40 + 2", result));
    EXPECT_EQ(result.getType(), FTypedValue::kInt);
    EXPECT_EQ(result.getInt(), 42);

    // A text the engine hands over is allocated by the host's allocator and freed when cleared.
    ASSERT_TRUE(run("return \"made by the engine\"", result));
    EXPECT_EQ(result.getType(), FTypedValue::kText | FTypedValue::kHostText);
    EXPECT_STREQ(result.getText(), "made by the engine");
    result.clear();

    ASSERT_TRUE(run("return Rect(1, 2, 3, 4)", result));
    EXPECT_EQ(result.getType(), FTypedValue::kObject | FTypedValue::kOwned);
    // object() gives null for an object of another class, so the cast is valid for what it does
    // return. The rectangle is read while result still holds it.
    USRect* rect = static_cast<USRect*>(FScriptObject::object(result, USRect::descriptor));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->getRect(), URect(1, 2, 3, 4));

    // Through a script object: the result lands in a variant.
    CmRef<UIScript> script = compile("return 7");
    ASSERT_TRUE(script);
    CmVariant variant;
    EXPECT_TRUE(script->run(&variant));
    EXPECT_EQ(variant.getInt(), 7);
}

TEST_F(ScriptHostTest, ErrorsAreWrittenToTheConsoleInTheReportFormat)
{
    // The empty line counts, so the mistake in the third line is reported as (3). It is a syntax
    // error and appears at compile time: no script comes back.
    EXPECT_EQ(compile("x = 1\n\nport.lineTo(1 2)", "skin.xml@onLoad").get(), nullptr);
    EXPECT_EQ(output(), "skin.xml@onLoad(3): Error 1001: 'port.lineTo(1 2)' ')' expected\n");

    clearOutput();
    CmRef<UIScript> script = compile("x = 1\nnowhere.lineTo(1, 2)", "inline");
    ASSERT_TRUE(script);
    // An unknown name shows up only when the script runs. The cast picks the overload that takes a
    // view; a bare nullptr would fit the one for a variant as well.
    EXPECT_FALSE(script->run(static_cast<UView*>(nullptr)));
    EXPECT_EQ(output(), "inline(2): Error 1002: 'nowhere' unknown name\n");

    // Code 0 is left out; missing texts are empty.
    clearOutput();
    // The first field carries the size of the structure. The 5 comes out as the line number in
    // (5); the null texts leave nothing before the parenthesis and an empty pair of quotes behind
    // the colon.
    FScriptError error = {int32(sizeof error), 0, 0, nullptr, nullptr, 5, 0, "said the host"};
    context()->reportError(error);
    EXPECT_EQ(output(), "(5): Error : '' said the host\n");

    // Without a console the report is dropped.
    context()->setConsole(nullptr);
    EXPECT_EQ(compile("x = (").get(), nullptr);
    EXPECT_EQ(console->written, "(5): Error : '' said the host\n");
}

TEST_F(ScriptHostTest, PublishedObjectsAndClassesAreThereByName)
{
    FTypedValue result;
    const char* const names[] = {"port", "scheme", "skin", "alert", "console", "view", "theApp"};
    const char* const classes[] = {"Port", "Scheme", "Skin", "Alert", "Console", "View", "Application"};
    // The two arrays run in parallel: names[n] must answer an object of the class classes[n], so a
    // new name needs its class at the same position.
    for (size_t n = 0; n < sizeof names / sizeof names[0]; ++n) {
        SCOPED_TRACE(names[n]);
        ASSERT_TRUE(run((std::string("return ") + names[n]).c_str(), result));
        FScriptInterface* object = static_cast<FScriptInterface*>(result.getObject());
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->getScriptClass()->name, classes[n]);
    }
    EXPECT_TRUE(run("return DebugPrint(\"ignored\")", result));
    EXPECT_EQ(result.getInt(), 0);
    for (const char* made : {"Bitmap(2, 2, 32)", "Rect()", "Timer()"}) {
        SCOPED_TRACE(made);
        ASSERT_TRUE(run((std::string("return ") + made).c_str(), result));
        EXPECT_NE(result.getObject(), nullptr);
    }
    // Calling the class from a script fails, although its descriptor has a creator that the host
    // can call, as below.
    ASSERT_TRUE(run("return Console()", result) == false) << "scripts cannot make a console";

    // The console's creator binds the context that the calling engine context belongs to.
    clearOutput();
    FScriptArguments caller = {0, nullptr, context()->getEngineContext()};
    FScriptInterface* made = USConsole::descriptor.creator(&caller);
    ASSERT_NE(made, nullptr);
    FTypedValue text, ignored;
    text.setText("x");
    // No engine context is passed here, so the text can reach the console only through the context
    // bound at creation.
    FScriptArguments one = {1, &text, nullptr};
    EXPECT_EQ(made->invoke(USConsole::kPrint, &one, &ignored), kResultOk);
    made->release();
    EXPECT_EQ(output(), "x");
}

TEST_F(ScriptHostTest, RunningForAViewBindsPortAndViewOnlyMeanwhile)
{
    CmRef<UView> view = CmRef<UView>::adopt(new UView(URect(0, 0, 30, 20), "Scripted"));
    // seen and width stay behind as variables of the engine; the scripts further down read them to
    // learn what view answered during the run.
    CmRef<UIScript> script = compile("seen = view.title\nwidth = view.width\nreturn 1");
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->run(view.get()));
    EXPECT_EQ(context()->getViewObject()->getView(), nullptr);
    EXPECT_EQ(context()->getPort()->getDevice(), nullptr);

    FTypedValue result;
    ASSERT_TRUE(run("return seen", result));
    EXPECT_STREQ(result.getText(), "Scripted");
    ASSERT_TRUE(run("return width", result));
    EXPECT_EQ(result.getInt(), 30);

    // Bound by hand, the view stays until null is set. The port gets a device although the test
    // gave the view none.
    context()->setView(view.get());
    EXPECT_EQ(context()->getViewObject()->getView(), view.get());
    EXPECT_NE(context()->getPort()->getDevice(), nullptr);
    context()->setView(nullptr);
    EXPECT_EQ(context()->getPort()->getDevice(), nullptr);
}
