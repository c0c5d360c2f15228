// The host command interface that loaded components use: registering commands they cannot have switched
// off, their own handlers in the dispatch chain (and their editors' claim on commands), firing commands
// from the main thread and from others, and the lists of categories and commands with their answers to
// bad indexes; the stand-in component module answering with its own codes, firing from its own thread
// and through the host context.
#include "app/commands/GCommand.h"
#include "app/commands/GCommandInterfaces.h"
#include "app/commands/GCommandManager.h"
#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenu.h"
#include "app/tests/CommandTestSupport.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/FUID.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/components/FHostContext.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/tests/StandinViewSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

typedef std::vector<std::string> Log;

// A component's handler: answers its one command as told and logs the calls; offers the editor interface
// when told.
class ComponentHandler : public GCommandHandlerInterface, public GEditorCommandHandlerInterface
{
public:
    // Answers to the editor interface alone, and only when told to, so one class can play a
    // component with an editor and one without. A refused request must set the out pointer to
    // null.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (withEditor && FUID::equal(iid, GCommandManager::editorHandlerIid.bytes())) {
            // The pointer handed out carries a reference that the caller must release; a forgotten
            // release would show later in the count.
            ++references;
            *obj = static_cast<GEditorCommandHandlerInterface*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // Only counts and never deletes, since the tests keep the handler on the stack. The handler
    // must therefore be taken out of the chain before the test ends.
    uint32 CM_COMCALL addRef() override { return uint32(++references); }
    uint32 CM_COMCALL release() override { return uint32(--references); }
    // Logs before it decides, so a command it doesn't take still shows that it was asked.
    tresult CM_COMCALL interpretCommand(const char* category, const char* name, bool checkOnly) override
    {
        log.push_back(std::string(checkOnly ? "check " : "do ") + category + "/" + name);
        return std::string(name) == mine ? answer : kResultFalse;
    }
    tresult CM_COMCALL canEditorInterpret(const char*, const char* name) override
    {
        log.push_back(std::string("editor ") + name);
        return std::string(name) == mine ? kResultOk : kResultFalse;
    }

    std::string mine = "Run";
    // Given only for the command named in mine; other names get kResultFalse, which passes them
    // on.
    tresult answer = kResultOk;
    bool withEditor = false;
    // Starts at 1 for the test's own hold, so 2 means that the host holds the handler and 1 that
    // it has let go.
    int references = 1;
    Log log;
};

// Each test gets its own scope object and so starts with a manager set up for it alone.
class CommandHostTest : public uctest::ControllerFixture
{
protected:
    GCommandManager* manager() { return cmdtest::ManagerScope::manager(); }
    GCommandManagerInterface* host() { return GCommandManager::getHostInterface(); }
    cmdtest::ManagerScope scope;
};

} // namespace

TEST_F(CommandHostTest, ComponentsFindTheInterfaceAsHostClassAndThroughTheManager)
{
    ASSERT_NE(nullptr, host());
    // Cast to the common base, because that is the type the class registry returns and the
    // comparison is between addresses.
    EXPECT_EQ(static_cast<FInterface*>(host()), getHostClassInstance(GCommandManager::hostIid.bytes()));
    void* obj = nullptr;
    EXPECT_EQ(kResultOk, manager()->queryInterface(GCommandManager::hostIid.bytes(), &obj));
    EXPECT_EQ(host(), obj);
    // Both calls answer 1, so the count does not move: components can't end the interface's life
    // by releasing it.
    EXPECT_EQ(1u, host()->addRef());
    EXPECT_EQ(1u, host()->release());
}

// Registers a command the program already has, a new one, and one while registration is locked;
// only the last is refused.
TEST_F(CommandHostTest, ARegisteredCommandKeepsItsTitleButCanNoLongerBeSwitchedOff)
{
    GCommand* command = manager()->addCommand("Tools", "Run", "Run It");
    ASSERT_TRUE(command->canDeactivate());
    EXPECT_EQ(kResultOk, host()->registerCommand("Tools", "Run"));
    // The interface passes no title, so registering a known command must leave "Run It" alone and
    // change only whether it can be switched off.
    EXPECT_STREQ("Run It", command->getTitle().text());
    EXPECT_FALSE(command->canDeactivate());
    EXPECT_EQ(kResultOk, host()->registerCommand("Tools", "New"));
    EXPECT_FALSE(manager()->findCommand("Tools", "New")->canDeactivate());
    // The lock stops a name the manager does not know yet. It is lifted again straight after,
    // before the command added earlier is unregistered.
    manager()->setRegistrationLocked(true);
    EXPECT_EQ(kResultFalse, host()->registerCommand("Tools", "Locked"));
    manager()->setRegistrationLocked(false);
    EXPECT_EQ(kResultOk, host()->unregisterCommand("Tools", "New"));
    EXPECT_EQ(nullptr, manager()->findCommand("Tools", "New"));
}

// Follows one handler from joining to leaving the chain, changing its answer in between to see
// what reaches the menu item and the host's callers.
TEST_F(CommandHostTest, AComponentsHandlerAnswersInTheDispatchChain)
{
    ComponentHandler component;
    EXPECT_EQ(kResultFalse, host()->removeCommandHandler(&component)) << "never added";
    ASSERT_EQ(kResultOk, host()->addCommandHandler(&component));
    EXPECT_EQ(2, component.references) << "the wrapper holds the component's handler";
    UMenu menu("Tools");
    UCommandMenuItem* item = menu.addCommandItem("Tools", "Run");

    EXPECT_TRUE(item->canSelect());
    EXPECT_EQ(kResultOk, host()->executeCommand("Tools", "Run"));
    component.answer = kResultFailed;
    EXPECT_FALSE(item->canSelect()) << "a failing answer disables the item";
    // Executing passes the failure on as it is, while the question whether the command can run
    // turns the same answer into a plain kResultFalse.
    EXPECT_EQ(kResultFailed, host()->executeCommand("Tools", "Run"));
    EXPECT_EQ(kResultFalse, host()->canExecuteCommand("Tools", "Run"));
    EXPECT_EQ(kResultFalse, host()->executeCommand("Tools", "Other")) << "nobody took it (the temporary command)";
    // The menu item and canExecuteCommand only check, and executeCommand only does: it does not
    // ask first. The last entry shows the handler was offered "Other" and declined it.
    EXPECT_EQ((Log{"check Tools/Run", "do Tools/Run", "check Tools/Run", "do Tools/Run", "check Tools/Run",
                   "do Tools/Other"}),
              component.log);

    EXPECT_EQ(kResultOk, host()->removeCommandHandler(&component));
    // Back to the test's own reference, so the wrapper released its hold when it was removed.
    EXPECT_EQ(1, component.references);
    EXPECT_EQ(kResultFalse, host()->removeCommandHandler(&component)) << "removed already";
}

TEST_F(CommandHostTest, AComponentsEditorClaimsItsCommandsFirst)
{
    ComponentHandler component;
    component.withEditor = true;
    host()->addCommandHandler(&component);
    FMessage interpret("Interpret");
    GAction* run = new GAction("Tools", "Run");
    interpret.setObject("Action", run, true);
    // The editor is asked by name first and the command is carried out only if it claims it. Run
    // gives two log entries, the claim and the execution; Other stops after the claim.
    EXPECT_TRUE(manager()->editorInterpret(nullptr, interpret));
    FMessage other("Interpret");
    other.setObject("Action", new GAction("Tools", "Other"), true);
    EXPECT_FALSE(manager()->editorInterpret(nullptr, other));
    EXPECT_EQ((Log{"editor Run", "do Tools/Run", "editor Other"}), component.log);
    // One reference is the test's and one the wrapper's. Asking for the editor interface took a
    // third each time, which must be gone by now.
    EXPECT_EQ(2, component.references) << "the editor interface was released again";
    host()->removeCommandHandler(&component);
}

// Fires from a worker, changes the registered commands, and only then delivers, to show that the
// lookup happens at delivery and not at the call.
TEST_F(CommandHostTest, ACommandFiredOnAnotherThreadRunsOnTheMainThread)
{
    ComponentHandler component;
    host()->addCommandHandler(&component);
    manager()->addCommand("Tools", "Run");
    manager()->addCommand("Tools", "Gone");
    std::vector<tresult> answers;
    // Only the worker writes the answers and the test reads them after join, so they need no lock.
    std::thread worker([&] {
        for (const char* name : {"Run", "Gone", "Unknown"})
            answers.push_back(host()->executeCommand("Tools", name));
    });
    worker.join();
    // Even "Unknown" is answered with kResultOk: off the main thread the answer can't tell how the
    // command will end, because it has not run yet.
    EXPECT_EQ((std::vector<tresult>{kResultOk, kResultOk, kResultOk}), answers);
    EXPECT_TRUE(component.log.empty()) << "nothing fired on the worker";
    // Falls between firing and delivery on purpose: "Gone" was registered when it was fired but no
    // longer is when its turn comes.
    manager()->removeCommand("Tools", "Gone");
    // Delivers the posted commands on the calling thread, here the test's main thread.
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ((Log{"do Tools/Run"}), component.log) << "a pair not registered at delivery runs nothing";
    host()->removeCommandHandler(&component);
}

namespace {

// A component whose handler removes itself while it answers.
class LeavingHandler : public ComponentHandler
{
public:
    // Leaves the chain before it answers, so the wrapper is removed while its own call is still
    // running. It must stay alive until that call returns.
    tresult CM_COMCALL interpretCommand(const char* category, const char* name, bool checkOnly) override
    {
        GCommandManager::getHostInterface()->removeCommandHandler(this);
        return ComponentHandler::interpretCommand(category, name, checkOnly);
    }
};

} // namespace

TEST_F(CommandHostTest, AHandlerThatRemovesItselfWhileAnsweringFinishesItsAnswer)
{
    LeavingHandler component;
    host()->addCommandHandler(&component);
    // The answer has to arrive although the handler is already out of the chain; the second
    // question then finds nobody and gives kResultFalse.
    EXPECT_EQ(kResultOk, host()->canExecuteCommand("Tools", "Run"));
    EXPECT_EQ(1, component.references) << "the wrapper went after its answer";
    EXPECT_EQ(kResultFalse, host()->canExecuteCommand("Tools", "Run")) << "no longer asked";
    // A single entry proves that the second question never reached the handler.
    EXPECT_EQ((Log{"check Tools/Run"}), component.log);
}

// Indexes follow the order of adding: Edit is 0 and Tools 1, and within Edit, Copy is 0 and Cut 1.
TEST_F(CommandHostTest, CategoriesAndCommandsAreListedWithTheirTitles)
{
    manager()->addCommand("Edit", "Copy", "Copy It");
    manager()->addCommand("Edit", "Cut");
    manager()->addCommand("Tools", "Run");
    EXPECT_EQ(2, host()->getCategoryCount());
    const char* text = nullptr;
    EXPECT_EQ(kResultOk, host()->getCategoryName(1, &text));
    EXPECT_STREQ("Tools", text);
    // No title was set for the category, so its name comes back as the title.
    EXPECT_EQ(kResultOk, host()->getCategoryTitle(0, &text));
    EXPECT_STREQ("Edit", text);
    EXPECT_EQ(1, host()->findCategoryIndex("Tools"));
    EXPECT_EQ(-1, host()->findCategoryIndex("Missing"));
    EXPECT_EQ(2, host()->getCommandCount(0));
    // Title and name differ for Copy, which shows that the two getters read different texts.
    EXPECT_EQ(kResultOk, host()->getCommandTitle(0, 0, &text));
    EXPECT_STREQ("Copy It", text);
    EXPECT_EQ(kResultOk, host()->getCommandName(0, 1, &text));
    EXPECT_STREQ("Cut", text);
    EXPECT_EQ(1, host()->findCommandIndex(0, "Cut"));
    EXPECT_EQ(-1, host()->findCommandIndex(0, "Paste"));

    // Bad indexes and missing out pointers.
    EXPECT_EQ(-1, host()->getCommandCount(2)) << "one past the end";
    EXPECT_EQ(kInvalidArgument, host()->getCategoryName(2, &text));
    EXPECT_EQ(kInvalidArgument, host()->getCategoryName(0, nullptr));
    EXPECT_EQ(kInvalidArgument, host()->getCommandName(0, 5, &text));
    EXPECT_EQ(kInvalidArgument, host()->getCommandTitle(-1, 0, &text));
    // An unknown name in a valid category gives -1, but a bad category gives the error code, cast
    // because the function returns a plain number.
    EXPECT_EQ(int32(kInvalidArgument), host()->findCommandIndex(7, "Cut"));
}

TEST_F(CommandHostTest, TheLastFiredCommandIsReported)
{
    const char* category = nullptr;
    const char* name = nullptr;
    // The last command is shared state that outlives a test, so it is reset to an empty one before
    // asking whether any was fired.
    GCommand::getLastCommand() = GCommand();
    EXPECT_EQ(kResultFalse, host()->getLastCommand(&category, &name)) << "none fired yet";
    // A missing out pointer is refused as a bad argument, whether or not a command has been fired.
    EXPECT_EQ(kInvalidArgument, host()->getLastCommand(nullptr, &name));
    // Running the command directly, without the host interface, is enough to make it the last one.
    manager()->addCommand("Tools", "Run")->execute(0);
    EXPECT_EQ(kResultOk, host()->getLastCommand(&category, &name));
    EXPECT_STREQ("Tools", category);
    EXPECT_STREQ("Run", name);
}

namespace {

// The stand-in view module's controller as a component command handler, with the host's command manager.
class ComponentCommandTest : public standinviews_test::StandinViewTest
{
protected:
    void SetUp() override
    {
        standinviews_test::StandinViewTest::SetUp();
        controller = standinviews_test::make(kStandinViewControllerWords);
        ASSERT_NE(nullptr, controller);
    }
    // The controller goes before the base class tears down its part. It may be null, because a
    // failed assertion in SetUp does not stop TearDown from running.
    void TearDown() override
    {
        if (controller)
            controller->release();
        standinviews_test::StandinViewTest::TearDown();
    }
    // The handler returned carries a reference the caller must release. On failure the result
    // stays null, which the tests assert before using it.
    GCommandHandlerInterface* handlerOf(FInterface* component)
    {
        void* handler = nullptr;
        EXPECT_EQ(kResultOk, component->queryInterface(GCommandManager::handlerIid.bytes(), &handler));
        return static_cast<GCommandHandlerInterface*>(handler);
    }
    GCommandManager* manager() { return cmdtest::ManagerScope::manager(); }
    GCommandManagerInterface* host() { return GCommandManager::getHostInterface(); }

    cmdtest::ManagerScope scope;
    FInterface* controller = nullptr;
};

} // namespace

// Runs the module's different answers through the three ways of asking: the host's check, a menu
// item and the execution.
TEST_F(ComponentCommandTest, TheComponentsAnswerCodesBecomeTheChainsAnswers)
{
    GCommandHandlerInterface* handler = handlerOf(controller);
    ASSERT_NE(nullptr, handler);
    ASSERT_EQ(kResultOk, host()->addCommandHandler(handler));
    handler->release(); // the wrapper holds its own
    UMenu menu("Tools");
    // Only "Fail" tells executing and checking apart: kResultFailed when executed, kResultFalse
    // when checked. "NotImplemented" and "BadArgument" come out like "Other", as if nobody had
    // taken the command.
    struct Case
    {
        const char* name;
        tresult canExecute; // canExecuteCommand
        bool itemEnabled;
        tresult executed; // executeCommand
    } cases[] = {
        {"Done", kResultOk, true, kResultOk},
        {"Fail", kResultFalse, false, kResultFailed},
        {"NotImplemented", kResultFalse, false, kResultFalse},
        {"BadArgument", kResultFalse, false, kResultFalse},
        {"Other", kResultFalse, false, kResultFalse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The item is made before the log is cleared, so whatever adding it may log is not
        // counted.
        UCommandMenuItem* item = menu.addCommandItem("Tools", c.name);
        clearLog();
        EXPECT_EQ(c.canExecute, host()->canExecuteCommand("Tools", c.name));
        EXPECT_EQ(c.itemEnabled, item->canSelect());
        EXPECT_EQ(c.executed, host()->executeCommand("Tools", c.name));
        // For "Done" the log must read check, check, do: one check from canExecuteCommand, one
        // from the menu item, and the execution without a check of its own.
        const std::string check = std::string("controller.check(Tools/") + c.name + ");";
        EXPECT_EQ(check + check + "controller.do(Tools/" + c.name + ");", log());
    }

    // Its editor takes the commands whose names start with "Editor".
    for (const char* name : {"EditorMove", "Done"}) {
        FMessage interpret("Interpret");
        interpret.setObject("Action", new GAction("Tools", name), true);
        // "Done" would be carried out by the handler, yet the editor does not claim it, so
        // editorInterpret must answer false.
        EXPECT_EQ(std::string(name) == "EditorMove", manager()->editorInterpret(nullptr, interpret)) << name;
    }

    // The reference to this pointer was given back above, but the fixture still holds the
    // controller, so it remains valid and identifies the handler to remove.
    EXPECT_EQ(kResultOk, host()->removeCommandHandler(handler));
    EXPECT_EQ(kResultFalse, host()->removeCommandHandler(handler));
    clearLog();
    EXPECT_EQ(kResultFalse, host()->executeCommand("Tools", "Done")) << "out of the chain";
    EXPECT_EQ("", log());
}

// The same rule as for the worker above, but here the module starts the thread itself and calls
// the host interface from its own side.
TEST_F(ComponentCommandTest, ACommandTheComponentFiresOnItsOwnThreadRunsOnTheMainThread)
{
    GCommandHandlerInterface* handler = handlerOf(controller);
    ASSERT_NE(nullptr, handler);
    host()->addCommandHandler(handler);
    handler->release();
    manager()->addCommand("Tools", "Done");
    manager()->addCommand("Tools", "Gone");
    clearLog();
    for (const char* name : {"Done", "Gone", "Unknown"})
        EXPECT_EQ(kResultOk, probe->executeOnThread(host(), "Tools", name)) << name;
    EXPECT_EQ("", log()) << "nothing ran on the component's thread";
    // Taken away after firing and before delivery; with "Unknown", which never existed, it leaves
    // "Done" as the only one to run.
    manager()->removeCommand("Tools", "Gone");
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ("controller.do(Tools/Done);", log()) << "only the pair registered at delivery ran";
    host()->removeCommandHandler(handler);
}

// Components may also fire through the host context, and its answers must match those of the
// command manager's interface.
TEST_F(ComponentCommandTest, TheHostContextsCommandGoesThroughTheManager)
{
    GCommandHandlerInterface* handler = handlerOf(controller);
    ASSERT_NE(nullptr, handler);
    host()->addCommandHandler(handler);
    handler->release();
    FHostInterface* context = FHostContext::instance();
    // The flag chooses between asking and doing: "Fail" gives kResultFalse when only asked and
    // kResultFailed when executed.
    struct Case
    {
        const char* name;
        bool execute;
        tresult answer;
    } cases[] = {{"Done", false, kResultOk}, {"Fail", false, kResultFalse}, {"Done", true, kResultOk},
                 {"Fail", true, kResultFailed}, {"Other", true, kResultFalse}};
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, context->command("Tools", c.name, c.execute)) << c.name << " " << c.execute;
    // Takes the handler out while the controller is still alive, since TearDown releases the
    // controller.
    host()->removeCommandHandler(handler);
}
