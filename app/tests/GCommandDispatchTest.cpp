// The command dispatch chain over real windows of the desktop's planes: the modal dialog alone, else the
// front panel, the front document window, the handlers and the application; and commands fired during
// the idle pass, which run in a later delivery pass.
#include "app/UApplication.h"
#include "app/commands/GAction.h"
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/tests/CommandTestSupport.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowPlane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using cmdtest::ManagerScope;
using cmdtest::ScriptedHandler;

namespace {

// Sends one command through real desktop windows, a handler and the application, and checks who
// was asked, in which order, and whose answer came back. Each participant writes "tag:message"
// into a shared log and gives a preset number: zero passes the command on, any other number ends
// the search, and a modal dialog ends it in either case. The parameterised tests build one such
// chain per table row. The idle test fires a command from inside the idle pass and finds it
// posted, with the handler asked only when the messenger delivers it.
typedef std::vector<std::string> Log;

// A window that answers the command messages with its own number.
class AnsweringWindow : public UWindow
{
    CM_CLASS_UNREGISTERED(AnsweringWindow, UWindow)
public:
    AnsweringWindow(Log* log, const char* tag, int32 answer)
        : UWindow(URect(0, 0, 100, 100), 0, tag), log(log), tag(tag), answer(answer)
    {
    }
    int32 handleMessage(FMessage& message) override
    {
        // Other messages go to UWindow, so the window behaves normally while it is added, removed
        // and drawn; just the two command messages are logged and answered.
        if (!message.isNamed("Interpret") && !message.isNamed("CanInterpret"))
            return UWindow::handleMessage(message);
        log->push_back(cmdtest::describe(tag, message));
        return answer;
    }
    Log* log;
    std::string tag;
    int32 answer;
};

// The last link of the chain: logs the two command messages and gives a settable answer, 0 unless
// a test changes it, and leaves the rest to UApplication.
class DispatchApplication : public UApplication
{
    CM_CLASS_UNREGISTERED(DispatchApplication, UApplication)
public:
    explicit DispatchApplication(Log* log) : UApplication(UController::kHiddenFrame, uctest::processAppName("GCommandDispatchApp"), 0), log(log)
    {
    }
    int32 handleMessage(FMessage& message) override
    {
        if (message.isNamed("Interpret") || message.isNamed("CanInterpret")) {
            log->push_back(cmdtest::describe("App", message));
            return answer;
        }
        return UApplication::handleMessage(message);
    }
    Log* log;
    int32 answer = 0;
};

// No window in the plane: kAbsent.
enum : int32 { kAbsent = 1000 };

// One row of the chain table. The five numbers are the answers of the participants, with kAbsent
// leaving a window out; result is what interpret() has to return, and visited names those asked up
// to the one that ended the search.
struct ChainCase
{
    const char* label;
    int32 modal, panel, document, handler, application;
    int32 result;
    Log visited; // tags in order
};

} // namespace

// Builds the planes anew for each row. The fixture holds a reference to every window it adds, so
// the windows outlive their stay in a plane.
class DispatchChain : public ::testing::TestWithParam<ChainCase>
{
protected:
    void SetUp() override { app = new DispatchApplication(&log); }
    void TearDown() override
    {
        UDesktop* desktop = UDesktop::getInstance();
        // Which plane a window went into is not recorded, so each window is taken out of all of
        // them. This happens before the references are dropped and before the application goes,
        // while the desktop is still there.
        for (auto& window : windows)
            for (int32 i = 0; i < UDesktop::kPlaneCount; ++i)
                desktop->getPlane(i)->removeView(window.get());
        windows.clear();
        app->destroy(1);
    }
    void addWindow(int32 plane, const char* tag, int32 answer)
    {
        // Lets a table row leave a plane empty without a branch in the test: kAbsent adds nothing,
        // while 0 adds a window that is asked and declines.
        if (answer == kAbsent)
            return;
        windows.push_back(CmRef<AnsweringWindow>::adopt(new AnsweringWindow(&log, tag, answer)));
        UDesktop::getInstance()->getPlane(plane)->addView(windows.back().get());
    }
    Log tagsOf(const Log& entries)
    {
        Log tags;
        // Keeps the part before the first colon: "Panel:Interpret Tools/Sort" becomes "Panel".
        // Tags therefore must not contain a colon themselves.
        for (const std::string& entry : entries)
            tags.push_back(entry.substr(0, entry.find(':')));
        return tags;
    }

    ManagerScope scope;
    Log log;
    DispatchApplication* app = nullptr;
    std::vector<CmRef<AnsweringWindow>> windows;
};

TEST_P(DispatchChain, TheFirstNonZeroAnswerEndsTheSearch)
{
    const ChainCase& c = GetParam();
    // A window behind the front one of each plane is never asked.
    addWindow(UDesktop::kPanelPlane, "BackPanel", c.panel == kAbsent ? kAbsent : 7);
    // Added before "Document", so it ends up behind it. If it were ever asked, its 7 would become
    // the result and its tag would show up in the log, and both checks would fail.
    addWindow(UDesktop::kDocumentPlane, "BackDocument", c.document == kAbsent ? kAbsent : 7);
    addWindow(UDesktop::kModalPlane, "Modal", c.modal);
    addWindow(UDesktop::kPanelPlane, "Panel", c.panel);
    addWindow(UDesktop::kDocumentPlane, "Document", c.document);
    // The handler gets the same answer for both messages, which is what lets the second half of
    // the test expect the same path.
    ScriptedHandler handler(&log, "Handler", c.handler, c.handler);
    scope.addHandler(&handler);
    app->answer = c.application;

    GAction action("Tools", "Sort");
    EXPECT_EQ(action.interpret(), c.result);
    EXPECT_EQ(tagsOf(log), c.visited);
    // The full text is compared for the first entry alone; the tags above cover the order of the
    // others.
    EXPECT_EQ(log.front(), c.visited.front() + ":Interpret Tools/Sort");
    log.clear();
    // canInterpret() turns the number into a yes or no: 2 gives true, while 0 and -1 both give
    // false. A failure thus ends the search just as it does for "Interpret", but counts as no.
    EXPECT_EQ(action.canInterpret(), c.result > 0); // "CanInterpret" travels the same road
    EXPECT_EQ(tagsOf(log), c.visited);
}

// Each row moves the deciding answer one place along the chain. In "HandlerAfterTheWindows", panel
// and document say 0, the handler's 2 ends the search, and the application's 1 is never reached;
// the modal rows stop at the dialog whatever stands behind it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DispatchChain,
    ::testing::Values(
        ChainCase{"ModalAnswerIsFinalEvenWhenZero", 0, 1, 1, 1, 1, 0, {"Modal"}},
        ChainCase{"ModalDone", 1, -1, -1, -1, -1, 1, {"Modal"}},
        ChainCase{"PanelPassesToDocument", kAbsent, 0, 1, -1, -1, 1, {"Panel", "Document"}},
        ChainCase{"PanelFailureEndsTheSearch", kAbsent, -1, 1, 1, 1, -1, {"Panel"}},
        ChainCase{"DocumentFails", kAbsent, kAbsent, -1, 1, 1, -1, {"Document"}},
        ChainCase{"HandlerAfterTheWindows", kAbsent, 0, 0, 2, 1, 2, {"Panel", "Document", "Handler"}},
        ChainCase{"ApplicationLast", kAbsent, kAbsent, 0, 0, -1, -1, {"Document", "Handler", "App"}},
        ChainCase{"NobodyTakesIt", kAbsent, 0, 0, 0, 0, 0, {"Panel", "Document", "Handler", "App"}}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.label); });

// The bare application with a command manager scope and a log, without windows, so that handlers
// added by the test are asked first.
class IdleFiring : public ::testing::Test
{
protected:
    void SetUp() override { app = new DispatchApplication(&log); }
    void TearDown() override { app->destroy(1); }
    ManagerScope scope;
    Log log;
    DispatchApplication* app = nullptr;
};

namespace {

// Fires the command when the idle pass reaches it.
class FiringIdleReceiver : public CmObject
{
    CM_CLASS_UNREGISTERED(FiringIdleReceiver, CmObject)
public:
    explicit FiringIdleReceiver(GCommand* command) : command(command) {}
    int32 handleMessage(FMessage& message) override
    {
        // Keeps what execute() returned inside the idle pass, so the test can compare it with the
        // answer given outside.
        if (message.isNamed("Idle"))
            answers.push_back(command->execute(0));
        return 1;
    }
    GCommand* command;
    std::vector<int32> answers;
};

} // namespace

TEST_F(IdleFiring, ACommandFiredDuringTheIdlePassRunsInALaterDeliveryPass)
{
    // The handler answers -1, which differs from the 1 of a posted command, so the two ways of
    // running can be told apart.
    ScriptedHandler handler(&log, "H", -1);
    scope.addHandler(&handler);
    GCommand* command = ManagerScope::manager()->addCommand("Tools", "Sort");
    FiringIdleReceiver receiver(command);
    UController* controller = UController::getInstance();
    controller->addIdleReceiver(&receiver);
    controller->idle(false);
    // The receiver lives on the stack, so it is taken off the controller before the test ends.
    controller->removeIdleReceiver(&receiver);
    EXPECT_FALSE(controller->isDispatchingIdle());
    EXPECT_EQ(receiver.answers, (std::vector<int32>{1})); // posted: counts as done
    // The pass that followed the idle pass was skipped, so nothing ran yet.
    EXPECT_TRUE(log.empty());
    // The command waits in the messenger under the manager, not under the command; the delivery
    // below empties that queue.
    EXPECT_TRUE(FMessenger::instance()->hasPosted(ManagerScope::manager()));
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(log, (Log{"H:Interpret Tools/Sort"}));
    EXPECT_FALSE(FMessenger::instance()->hasPosted(ManagerScope::manager()));
    // Outside the idle pass the command runs at once and answers the chain.
    log.clear();
    // The result is now the handler's own -1, and the log fills without any delivery.
    EXPECT_EQ(command->execute(0), -1);
    EXPECT_EQ(log, (Log{"H:Interpret Tools/Sort"}));
}
