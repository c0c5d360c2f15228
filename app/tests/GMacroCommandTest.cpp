// Macro commands: steps fired in order with an idle pass between them, the stop at a failing step, the
// collection of undoable changes into one action, nested macros, the modal-dialog rule, and the manager's
// macro registry with its rule that no macro keeps a removed command.
#include "app/commands/GAction.h"
#include "app/commands/GActionProcessor.h"
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GExecutor.h"
#include "app/commands/GMacroCommand.h"
#include "app/commands/GMacroRunBound.h"
#include "app/tests/CommandTestSupport.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/containers/CmSlotArray.h"
#include "core/tests/CmWorkGrowth.h"
#include "platform/crashlog/FCrashLog.h"
#include "platform/crashlog/tests/FCrashLogTestFile.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/views/layout/UView.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using cmdtest::ManagerScope;

namespace {

typedef std::vector<std::string> Log;

// A change that logs itself; undoable.
class LoggedChange : public GExecutor
{
    CM_CLASS_UNREGISTERED(LoggedChange, GExecutor)
public:
    LoggedChange(Log* log, const std::string& name) : log(log), name(name) { flags = kUndoable; }
    void execute() override { log->push_back("do " + name); }
    void undo() override { log->push_back("undo " + name); }
    // Borrowed, not owned: the vector must outlive each later undo or redo of this change, since
    // both write to it.
    Log* log;
    std::string name;
};

// Answers "Interpret" per command name and logs each one with the controller's busy state; a name listed
// in `undoable` adds an undoable sub-action to the open collection, as an action processor would.
class StepHandler : public CmObject
{
    CM_CLASS_UNREGISTERED(StepHandler, CmObject)
public:
    // Messages other than the two tested here, or without an action, get 0. The log entry is
    // written first, then onInterpret runs, then the change is made. So a step whose hook faults
    // is still in the log, and a hook that clears `processor` affects the step it runs in.
    int32 handleMessage(FMessage& message) override
    {
        GAction* action = cmCast<GAction>(message.getObject("Action"));
        if (!action || (!message.isNamed("Interpret") && !message.isNamed("CanInterpret")))
            return 0;
        std::string name = action->getName().text();
        // Without an entry a command counts as unavailable, whereas "Interpret" below answers 1 by
        // default. The count() test keeps the map's operator[] from inserting an entry for every
        // name asked about.
        if (message.isNamed("CanInterpret"))
            return available.count(name) ? available[name] : 0;
        UController* controller = UController::getInstance();
        log.push_back(name + (controller && controller->isWaitCursor() ? " busy" : ""));
        keys.push_back(action->getInt("KeyCommand"));
        if (onInterpret)
            onInterpret(name);
        // Two ways to produce a change. With a processor the executor is run through it, so the
        // test can later undo and redo it. Without one, a bare sub-action is put into the
        // collection of the open run, if there is one.
        if (processor && undoable.count(name)) {
            auto change = CmRef<LoggedChange>::adopt(new LoggedChange(&changes, name));
            change->run(name.c_str(), processor);
        } else if (undoable.count(name) && GMacroCommand::getCollectingAction()) {
            GAction* change = new GAction("Edit", name.c_str());
            change->setUndoable(true);
            GMacroCommand::getCollectingAction()->addSubAction(change);
            // The address is kept so that a test can tell whether two steps saw the same
            // collection. It is meant for comparing, not for use after the run, when
            // getCollectingAction() is null again.
            collections.push_back(GMacroCommand::getCollectingAction());
        }
        return answers.count(name) ? answers[name] : 1;
    }
    Log log;
    std::vector<int64> keys;
    std::map<std::string, int32> answers;
    std::map<std::string, int32> available;
    // The presence of a name is what counts, as the handler asks count() and does not read the
    // bool. Clear the map or erase the name to make a step plain again.
    std::map<std::string, bool> undoable;
    std::vector<GAction*> collections;
    GActionProcessorBase* processor = nullptr; // runs the undoable changes through it when set
    // Filled by the LoggedChange objects through their pointer to it, with "do X" and "undo X"
    // entries. `log` in contrast holds the steps fired.
    Log changes;
    // Lets a test act in the middle of a run: reenter the macro, drop the processor, fault, or
    // look at the open collection.
    std::function<void(const std::string&)> onInterpret;
};

// Counts idle passes.
class IdleCounter : public CmObject
{
    CM_CLASS_UNREGISTERED(IdleCounter, CmObject)
public:
    int32 handleMessage(FMessage& message) override
    {
        if (message.isNamed("Idle"))
            ++passes;
        return 1;
    }
    int passes = 0;
};

} // namespace

class MacroTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first. Macro support must be on before a test calls macroOf(),
        // because addMacro() returns null without it and macroOf() uses the result unchecked.
        ControllerFixture::SetUp();
        scope.addHandler(&steps);
        manager()->setMacroSupport(true);
    }
    void TearDown() override
    {
        manager()->setMacroSupport(false);
        ControllerFixture::TearDown();
    }
    GCommandManager* manager() { return ManagerScope::manager(); }
    // Builds on addMacro(), which hands back an existing macro of the same name. A second call
    // with the same macroName in one test therefore adds to the first macro's steps instead of
    // starting a new one, so tests with several macros name each.
    GMacroCommand* macroOf(std::initializer_list<const char*> names, const char* macroName = "M")
    {
        GMacroCommand* macro = manager()->addMacro(macroName, nullptr);
        for (const char* name : names)
            macro->addStep("Tools", name);
        return macro;
    }
    // "M1": a thousand times "M0", which fires "Tools"/"Run".
    GMacroCommand* thousandRuns()
    {
        GMacroCommand* m0 = macroOf({"Run"}, "M0");
        GMacroCommand* m1 = macroOf({}, "M1");
        for (int i = 0; i < 1000; ++i)
            m1->appendCommand(m0);
        // Confirms that no append was refused. A run of M1 then fires 2000 commands: 1000 M0 steps
        // and the "Run" inside each.
        EXPECT_EQ(1000, m1->getStepCount());
        return m1;
    }
    ManagerScope scope;
    StepHandler steps;
};

TEST_F(MacroTest, StepsRunInOrderWithTheKeyAndAnIdlePassBetweenThem)
{
    IdleCounter idle;
    controller()->addIdleReceiver(&idle);
    GMacroCommand* macro = macroOf({"A", "B", "C"});
    // Differs from the handler's default of 1, so the 0 expected below can be told apart from the
    // answers of A and B.
    steps.answers["C"] = 0;
    const UKeyCode key('M', 0, UKeyCode::kCtrl);
    EXPECT_EQ(macro->execute(int32(key.pack())), 0); // the last step's answer
    controller()->removeIdleReceiver(&idle);
    EXPECT_EQ(steps.log, (Log{"A busy", "B busy", "C busy"}));
    EXPECT_EQ(steps.keys, (std::vector<int64>{int64(key.pack()), int64(key.pack()), int64(key.pack())}));
    // Three steps have two gaps: no idle pass is made before A or after C.
    EXPECT_EQ(idle.passes, 2);
    EXPECT_FALSE(controller()->isWaitCursor()); // the busy state is back as it was
    EXPECT_EQ(GMacroCommand::getCollectingAction(), nullptr);
}

TEST_F(MacroTest, AFailingStepEndsTheRun)
{
    GMacroCommand* macro = macroOf({"A", "B", "C"});
    // A negative answer is a failure. C is missing from the expected log because the run ends at
    // B.
    steps.answers["B"] = -1;
    EXPECT_EQ(macro->execute(0), -1);
    EXPECT_EQ(steps.log, (Log{"A busy", "B busy"}));
    // Changes collected before the failure still count as one undoable step.
    steps.log.clear();
    steps.undoable["A"] = true;
    // B still fails with -1, but A has already put a change into the collection, so the run
    // answers 1 in place of the failure.
    EXPECT_EQ(macro->execute(0), 1);
    EXPECT_EQ(steps.log, (Log{"A busy", "B busy"}));
}

// Outer fires A and then Inner, which fires B and C. The handler logs no "Inner" entry, as the
// nested macro runs its own steps. A and C are undoable at different depths and must still see the
// same collection.
TEST_F(MacroTest, UndoableChangesOfNestedMacrosGoIntoOneCollection)
{
    GMacroCommand* inner = macroOf({"B", "C"}, "Inner");
    GMacroCommand* outer = macroOf({"A"}, "Outer");
    outer->appendCommand(inner);
    steps.undoable["A"] = true;
    steps.undoable["C"] = true;
    steps.answers["C"] = 0;
    // C, the last step, answers 0, yet the result is 1 because changes were collected.
    EXPECT_EQ(outer->execute(0), 1);
    EXPECT_EQ(steps.log, (Log{"A busy", "B busy", "C busy"}));
    ASSERT_EQ(steps.collections.size(), 2u);
    EXPECT_EQ(steps.collections[0], steps.collections[1]);
    EXPECT_EQ(GMacroCommand::getCollectingAction(), nullptr);
    // Without undoable changes the answer is the last step's.
    steps.undoable.clear();
    // C's 0 now passes through Inner and comes out as Outer's answer.
    EXPECT_EQ(outer->execute(0), 0);
}

TEST_F(MacroTest, NothingRunsWithoutStepsOrWhileAModalDialogRuns)
{
    GMacroCommand* empty = macroOf({});
    EXPECT_EQ(empty->execute(0), 0);
    EXPECT_FALSE(empty->canExecute(nullptr));
    GMacroCommand* macro = macroOf({"A"}, "One");
    auto dialog = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 50, 50), 0, "Dialog"));
    UWindowPlane* modal = controller()->getDesktop()->getModalPlane();
    modal->addView(dialog);
    // The 0 here means the macro did not start: the log is still empty afterwards. Once the dialog
    // has left the modal plane, the same macro answers 1.
    EXPECT_EQ(macro->execute(0), 0);
    modal->removeView(dialog);
    EXPECT_TRUE(steps.log.empty());
    EXPECT_EQ(macro->execute(0), 1);
    EXPECT_EQ(steps.log, (Log{"A busy"}));
}

TEST_F(MacroTest, AMacroCanRunWhenItsFirstStepCan)
{
    GMacroCommand* macro = macroOf({"A", "B"});
    // B alone being available is not enough, since A comes first and has no entry yet.
    steps.available["B"] = 1;
    EXPECT_FALSE(macro->canExecute(nullptr));
    steps.available["A"] = 1;
    EXPECT_TRUE(macro->canExecute(nullptr));
}

// The list goes from A, B to A, C, B by the insert and to A, C, B, C by the append. Removing C
// leaves A, B, removing A leaves B, and removing index 0 leaves nothing. Removing something not
// listed answers false and changes nothing.
TEST_F(MacroTest, StepListOperations)
{
    GMacroCommand* macro = macroOf({"A", "B"});
    EXPECT_NE(manager()->findCommand("Tools", "A"), nullptr); // addStep registers a missing command
    GCommand* c = manager()->addCommand("Tools", "C");
    macro->insertCommandAt(1, c);
    macro->appendCommand(c);
    ASSERT_EQ(macro->getStepCount(), 4);
    EXPECT_STREQ(macro->getStepAt(1)->getName().text(), "C");
    EXPECT_TRUE(macro->removeCommand(c)); // every occurrence
    EXPECT_EQ(macro->getStepCount(), 2);
    EXPECT_FALSE(macro->removeCommand(c));
    EXPECT_TRUE(macro->removeStep("Tools", "A"));
    EXPECT_FALSE(macro->removeStep("Tools", "Missing"));
    EXPECT_TRUE(macro->removeCommandAt(0));
    EXPECT_EQ(macro->getStepCount(), 0);
    EXPECT_STREQ(macro->getCategory().text(), "Macro");
}

// Taking every occurrence of a command out of a macro moves each other step at most once: for n steps and
// ten times as many, the slots moved grow at most as n log n.
TEST_F(MacroTest, EveryOccurrenceOfAStepLeavesInOnePass)
{
    auto work = [this](int32 count) -> int64_t {
        // Needed because the lambda runs once per size: addMacro() would otherwise return the
        // "Long" of the previous size with its remaining Y steps, and the count below would be
        // wrong.
        manager()->removeAll();
        GMacroCommand* macro = macroOf({"X", "Y"}, "Long");
        GCommand* x = manager()->findCommand("Tools", "X");
        GCommand* y = manager()->findCommand("Tools", "Y");
        // X and Y alternate, with X at the even indices. For 200 steps that makes 100 of each, so
        // the removals are spread over the whole list and 100 Y steps must remain.
        for (int32 i = 2; i < count; ++i)
            EXPECT_TRUE(macro->appendCheckedCommand(i % 2 ? y : x));
        const int64 moves = cmSlotMoves();
        EXPECT_TRUE(macro->removeCommand(x));
        const int64 done = cmSlotMoves() - moves;
        EXPECT_EQ(count / 2, macro->getStepCount());
        for (int32 i = 0; i < macro->getStepCount(); ++i)
            EXPECT_EQ(y, macro->getStepAt(i));
        // Adding the step count keeps the measured work at n or more, so the comparison of the two
        // sizes has no zero to start from.
        return done + count;
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 200, 10, shown)) << shown;
}

// Second holds B and First. Removing B shortens both macros to one step, and removing First,
// itself a command in category "Macro", empties Second. Executing Second then answers 0 and fires
// nothing.
TEST_F(MacroTest, ARemovedCommandLeavesEveryMacro)
{
    GMacroCommand* first = macroOf({"A", "B"}, "First");
    GMacroCommand* second = macroOf({"B"}, "Second");
    second->appendCommand(first);
    manager()->removeCommand("Tools", "B");
    EXPECT_EQ(first->getStepCount(), 1);
    EXPECT_EQ(second->getStepCount(), 1);
    manager()->removeCommand("Macro", "First");
    EXPECT_EQ(second->getStepCount(), 0);
    EXPECT_EQ(second->execute(0), 0);
    EXPECT_TRUE(steps.log.empty());
}

TEST_F(MacroTest, TheManagerRegistersMacrosOnlyWithMacroSupport)
{
    GMacroCommand* macro = manager()->addMacro("Mine", "My Macro");
    ASSERT_NE(macro, nullptr);
    EXPECT_STREQ(macro->getTitle().text(), "My Macro");
    EXPECT_EQ(manager()->findCommand("Macro", "Mine"), macro);
    EXPECT_EQ(manager()->addMacro("Mine", "Other"), macro);
    // Takes the name "Plain" in the "Macro" category with an ordinary command. Both ways of adding
    // a macro then return null instead of replacing it or returning it as a macro.
    manager()->addCommand("Macro", "Plain");
    EXPECT_EQ(manager()->addMacro("Plain", nullptr), nullptr); // not a macro
    EXPECT_EQ(manager()->addMacroWithKey("Plain", UKeyCode('P', 0, UKeyCode::kAlt)), nullptr);

    GMacroCommand* keyed = manager()->addMacroWithKey("Keyed", UKeyCode('K', 0, UKeyCode::kAlt));
    ASSERT_NE(keyed, nullptr);
    // The name exists already, so the same macro comes back and the new key joins its default
    // keys, which makes two.
    EXPECT_EQ(manager()->addMacroWithKey("Keyed", UKeyCode(0, 44, UKeyCode::kAlt)), keyed);
    EXPECT_EQ(keyed->getDefaultKeyCount(), 2);
    GKeyCommand* binding = manager()->findKeyCommand(UKeyCode('K', 0, UKeyCode::kAlt));
    ASSERT_NE(binding, nullptr);
    EXPECT_STREQ(binding->getName().text(), "Keyed");

    manager()->setMacroSupport(false);
    EXPECT_EQ(manager()->addMacro("Other", nullptr), nullptr);
    EXPECT_EQ(manager()->addMacroWithKey("Other", UKeyCode('O', 0, UKeyCode::kAlt)), nullptr);
    EXPECT_EQ(manager()->findCommand("Macro", "Other"), nullptr);
}

TEST_F(MacroTest, TheChangesOfAMacroEnterTheHistoryAsOneStep)
{
    auto processor = CmRef<GActionProcessor>::adopt(new GActionProcessor());
    steps.processor = processor.get();
    GMacroCommand* macro = macroOf({"A", "B", "C", "D"}, "Three Changes");
    steps.undoable = {{"A", true}, {"B", true}, {"D", true}};
    EXPECT_EQ(macro->execute(0), 1);
    ASSERT_NE(processor->getUndoAction(), nullptr);
    EXPECT_EQ(processor->getUndoStack().getCount(), 1);
    // macroOf() passes no title, so the history shows the macro's name.
    EXPECT_STREQ(processor->getUndoAction()->getDescription().text(), "Three Changes");
    EXPECT_EQ(processor->getUndoAction()->countSubActions(false), 3);
    EXPECT_EQ(GMacroCommand::getReceivingProcessor(), nullptr);
    processor->undo();
    // Undo goes backwards through the sub-actions, D, B, A. C made no change and has no part in
    // it.
    EXPECT_EQ(steps.changes, (Log{"do A", "do B", "do D", "undo D", "undo B", "undo A"}));
    processor->redo();
    // Redo goes forwards again, so D is the last change carried out.
    EXPECT_EQ(steps.changes.back(), "do D");

    // A macro without undoable changes leaves the history alone and answers the last step's answer.
    steps.undoable.clear();
    steps.answers["D"] = 0;
    EXPECT_EQ(macro->execute(0), 0);
    EXPECT_EQ(processor->getUndoStack().getCount(), 1);
}

// A's change makes the processor the receiver of the run. While B is handled, the last reference
// to it is dropped, so at the end there is nobody to take the collected change. The run must still
// answer 1 and leave no receiver behind.
TEST_F(MacroTest, AReceivingProcessorThatGoesDuringTheRunGetsNothing)
{
    CmRef<GActionProcessor> processor = CmRef<GActionProcessor>::adopt(new GActionProcessor());
    steps.processor = processor.get();
    steps.undoable = {{"A", true}};
    steps.onInterpret = [&](const std::string& name) {
        if (name == "B") {
            EXPECT_EQ(GMacroCommand::getReceivingProcessor(), processor.get());
            // Cleared before the reference goes, because the handler holds a raw pointer and looks
            // at it again right after this hook returns.
            steps.processor = nullptr;
            processor = nullptr;
        }
    };
    GMacroCommand* macro = macroOf({"A", "B"});
    EXPECT_EQ(macro->execute(0), 1);
    EXPECT_EQ(GMacroCommand::getReceivingProcessor(), nullptr);
}

TEST_F(MacroTest, NoMacroListsItselfDirectlyOrInACircle)
{
    GMacroCommand* a = macroOf({"X"}, "A");
    GMacroCommand* b = macroOf({}, "B");
    GMacroCommand* c = macroOf({}, "C");
    EXPECT_FALSE(a->appendCommand(a));
    // Reaches the macro by category and name instead of by pointer; the refusal is the same, shown
    // as a null result.
    EXPECT_EQ(a->addStep("Macro", "A"), nullptr);
    EXPECT_TRUE(a->appendCommand(b));
    EXPECT_TRUE(b->appendCommand(c));
    EXPECT_FALSE(c->appendCommand(a)) << "A lists B, B lists C";
    EXPECT_FALSE(c->insertCommandAt(0, b));
    EXPECT_TRUE(c->appendCommand(manager()->findCommand("Tools", "X")));
    EXPECT_TRUE(a->appendCommand(c)) << "a second path to C closes no circle";
    EXPECT_TRUE(a->reaches(c));
    EXPECT_FALSE(c->reaches(a));
    EXPECT_EQ(a->execute(0), 1);
    // One X comes from A's own step, one through B and C, and one from C listed directly in A.
    EXPECT_EQ(steps.log, (Log{"X busy", "X busy", "X busy"}));
}

// The handler fires the macro again from inside its only step, so each level interprets "Again"
// once. The level past the limit fires nothing, and the open ones unwind. This is not a circle in
// the step lists, so the checks on adding steps can't catch it.
TEST_F(MacroTest, RunsThatReenterThroughAHandlerStopAtTheNestingLimit)
{
    GMacroCommand* macro = macroOf({"Again"}, "Loop");
    int interpreted = 0;
    steps.onInterpret = [&](const std::string&) {
        ++interpreted;
        macro->execute(0);
    };
    // The handler ignores the answers of the inner runs, so the refusal at the limit doesn't reach
    // the outermost answer.
    EXPECT_EQ(macro->execute(0), 1);
    EXPECT_EQ(interpreted, int(GMacroCommand::kMaxNesting));
    EXPECT_EQ(GMacroCommand::getCollectingAction(), nullptr);
}

namespace {

// Fires a macro once from the idle pass, as a view may.
class MacroFiringView : public UView
{
public:
    void onIdle(uint32) override
    {
        if (macro && !fired) {
            // Set before the run, not after it: the fired macro makes idle passes between its own
            // steps, which would come back here and fire it again.
            fired = true;
            answer = macro->execute(0);
        }
    }
    GMacroCommand* macro = nullptr;
    bool fired = false;
    int32 answer = 0;
};

} // namespace

// The idle pass after A fires Inner, which runs X and Y to the end before Outer goes on with B.
// X's change must not end up in the collection that A opened.
TEST_F(MacroTest, AMacroFiredFromTheIdlePassBetweenStepsIsARunOfItsOwn)
{
    auto processor = CmRef<GActionProcessor>::adopt(new GActionProcessor());
    steps.processor = processor.get();
    steps.undoable = {{"A", true}, {"X", true}};
    GMacroCommand* outer = macroOf({"A", "B"}, "Outer");
    GMacroCommand* inner = macroOf({"X", "Y"}, "Inner");
    MacroFiringView view;
    view.macro = inner;
    controller()->setIdleView(&view, true);
    const int32 answer = outer->execute(0);
    controller()->setIdleView(&view, false);

    EXPECT_EQ(1, answer);
    EXPECT_EQ(1, view.answer);
    EXPECT_EQ((Log{"A busy", "X busy", "Y busy", "B busy"}), steps.log);
    ASSERT_EQ(2, processor->getUndoStack().getCount()) << "each run enters the history as one step";
    // Inner finishes first and enters the history first, so Outer lies on top, with A's change as
    // its one sub-action.
    EXPECT_STREQ("Outer", processor->getUndoAction()->getDescription().text());
    EXPECT_EQ(1, processor->getUndoAction()->countSubActions(false));
    processor->undo();
    EXPECT_EQ((Log{"do A", "do X", "undo A"}), steps.changes) << "the outer run's undo takes back its own change";
    EXPECT_EQ(nullptr, GMacroCommand::getCollectingAction());
}

TEST_F(MacroTest, NoStepLetsARunFireMoreThanTheBound)
{
    GMacroCommand* m1 = thousandRuns();
    GMacroCommand* m0 = cmCast<GMacroCommand>(manager()->findCommand("Macro", "M0"));
    // Each step of M2 fires M1's 2000 commands and itself.
    GMacroCommand* m2 = macroOf({}, "M2");
    int32 taken = 0;
    // The cap of 100 ends the loop even if no append is ever refused; the check below would then
    // fail.
    while (taken < 100 && m2->appendCommand(m1))
        ++taken;
    EXPECT_EQ(GMacroRunBound::kMaxFiredCommands / 2001, taken);
    EXPECT_FALSE(m2->insertCommandAt(0, m1));
    // A step added deep down would let the run of a macro that lists it exceed the bound.
    EXPECT_FALSE(m0->addStep("Tools", "Stop"));
    EXPECT_EQ(1, m0->getStepCount());
    // M0 adds two fired commands, itself and its "Run", and that still fits in what is left.
    EXPECT_TRUE(m2->appendCommand(m0));
}

TEST_F(MacroTest, ARunStopsAtTheBoundOfFiredCommands)
{
    GMacroCommand* m1 = thousandRuns();
    GMacroCommand* m0 = cmCast<GMacroCommand>(manager()->findCommand("Macro", "M0"));
    GMacroCommand* m2 = macroOf({}, "M2");
    // appendCheckedCommand() takes steps that appendCommand() would refuse here. Sixty of them
    // come to 60 * 2001 = 120060 fired commands, so the run itself has to stop.
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(m2->appendCheckedCommand(m1)); // as a restore would, past the bound
    EXPECT_EQ(-1, m2->execute(0));
    // Each "Run" was fired with its M0 step; M1 steps count too.
    EXPECT_LT(steps.log.size(), size_t(GMacroRunBound::kMaxFiredCommands / 2));
    // Two fired commands go with each "Run", so the log holds about half the bound. The M1 steps,
    // 60 at most, use up a little of it, which the margin of 100 allows for.
    EXPECT_GT(steps.log.size(), size_t(GMacroRunBound::kMaxFiredCommands / 2 - 100));
    EXPECT_EQ(nullptr, GMacroCommand::getCollectingAction());
    steps.log.clear();
    EXPECT_EQ(1, m0->execute(0)) << "the next run counts afresh";
    EXPECT_EQ(Log{"Run busy"}, steps.log);
}

namespace {

int32 answerCrashBox(const char*) { return 1; }

} // namespace

TEST_F(MacroTest, AStepThatFaultsEndsTheRunAndLeavesNoRunOpen)
{
    FCrashLogTestFile crashLog;
    const bool wasSilenced = FCrashLogDetail::isSilenced();
    FCrashLogDetail::setSilenced(false);
    // The hook and the silenced state are global and must be put back. The checks up to that point
    // use EXPECT, because a failing ASSERT would return from the test before the two restoring
    // calls.
    FCrashAnswerFunction previous = setCrashMessageHook(&answerCrashBox);
    steps.onInterpret = [](const std::string& name) {
        if (name == "Fault") {
            // volatile keeps the compiler from dropping the write, so the fault really happens
            // inside the step.
            volatile int* nowhere = nullptr;
            *nowhere = 1;
        }
    };
    GMacroCommand* outer = macroOf({"A", "Fault", "B"}, "Outer");
    EXPECT_EQ(-1, outer->execute(0));
    setCrashMessageHook(previous);
    FCrashLogDetail::setSilenced(wasSilenced);
    EXPECT_EQ((Log{"A busy", "Fault busy"}), steps.log);
    EXPECT_EQ(nullptr, GMacroCommand::getCollectingAction()) << "the run closed";
    EXPECT_FALSE(controller()->isWaitCursor());

    // The next macro is a run of its own.
    steps.onInterpret = nullptr;
    steps.log.clear();
    GMacroCommand* next = macroOf({"C"}, "Next");
    steps.onInterpret = [&](const std::string&) {
        // The collection is open while a step is handled, even if no step makes a change. A run
        // left open by the fault would make this one look nested.
        EXPECT_NE(nullptr, GMacroCommand::getCollectingAction());
    };
    EXPECT_EQ(1, next->execute(0));
    EXPECT_EQ((Log{"C busy"}), steps.log);
}
