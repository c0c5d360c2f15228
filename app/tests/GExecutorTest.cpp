// Executors: the answers to the action's messages with the state and flags they leave, running and
// recording through a processor, and macro executors with their failure roll-back, dropped members,
// joined descriptions, pairwise merging and member search.
#include "app/commands/GAction.h"
#include "app/commands/GActionProcessor.h"
#include "app/commands/GExecutor.h"
#include "app/commands/GMacroExecutor.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks executors, the objects that carry out and take back the change behind an action, alone
// and grouped in a macro executor. A small executor writes a line to a log whenever it is
// executed, undone or asked to unite, so the expected log gives both the calls and their order.
// Executors are reached by a message, through their action, through a processor or by a direct
// call, and the tests compare the state and undoable flag each way leaves behind.
typedef std::vector<std::string> Log;

// A test executor whose results are set from outside: it can fail, refuse to unite or have no
// description. The log belongs to the test and must outlive the executor.
class StepExecutor : public GExecutor
{
    CM_CLASS_UNREGISTERED(StepExecutor, GExecutor)
public:
    StepExecutor(Log* log, const char* name, int16 stepFlags = kUndoable, const char* description = nullptr)
        : log(log), name(name), description(description)
    {
        // The flags belong to the base class, so they cannot be set in the initializer list.
        flags = stepFlags;
    }
    void execute() override
    {
        log->push_back("execute " + name);
        // Failure is reported by a flag, not by a return value; a macro reads it after running the
        // member.
        if (failsOnExecute)
            flags |= kFailed;
    }
    void undo() override { log->push_back("undo " + name); }
    // Called on the earlier executor with the later one as argument. The line is logged before the
    // answer, so a refused offer shows up too. The cast relies on the caller having matched the
    // classes first.
    bool unite(GExecutor* later) override
    {
        log->push_back(name + " unites " + static_cast<StepExecutor*>(later)->name);
        return unites;
    }
    bool getDescription(CmCString& text) override
    {
        if (!description)
            return false;
        text = description;
        return true;
    }

    Log* log;
    std::string name;
    // Only the pointer is kept, so the text has to outlive the executor, as string literals do.
    const char* description;
    bool failsOnExecute = false;
    bool unites = true;
};

// Behaves just like its base class but is a class of its own, which is enough to make a check for
// exactly the same class fail.
class OtherStep : public StepExecutor
{
    CM_CLASS_UNREGISTERED(OtherStep, StepExecutor)
public:
    OtherStep(Log* log, const char* name) : StepExecutor(log, name) {}
};

// Delivers a message straight to the executor, without going through the action's own methods. The
// extra object is attached only when given, so a test can also leave out a parameter the message
// expects.
int32 send(GExecutor* executor, const char* name, GAction* action, CmObject* extra = nullptr, const char* extraName = nullptr)
{
    FMessage message(name);
    message.setObject("Action", action, false);
    if (extra)
        message.setObject(extraName, extra, false);
    return executor->handleMessage(message);
}

} // namespace

TEST(GExecutor, AnswersTheActionsMessages)
{
    struct Case
    {
        const char* message;
        int16 flags;
        const char* description;
        bool withString;
        int32 answer;
        int16 state;
        bool undoable;
        Log log;
    };
    // An executor without the undoable flag still ends as done, but its action stays not undoable.
    // The Undo row goes to an executor that was never executed and still runs undo: the message
    // does not look at the state. Redo runs execute again. A description needs both a text and a
    // String object to write it to, otherwise the answer is -1.
    const std::vector<Case> cases = {
        {"Execute", GExecutor::kUndoable, nullptr, false, 1, GExecutor::kDone, true, {"execute x"}},
        {"Execute", 0, nullptr, false, 1, GExecutor::kDone, false, {"execute x"}},
        {"Undo", GExecutor::kUndoable, nullptr, false, 1, GExecutor::kUndone, false, {"undo x"}},
        {"Redo", GExecutor::kUndoable, nullptr, false, 1, GExecutor::kDone, false, {"execute x"}},
        {"Get Action Description", 0, "Move", true, 1, GExecutor::kNotDone, false, {}},
        {"Get Action Description", 0, nullptr, true, -1, GExecutor::kNotDone, false, {}},
        {"Get Action Description", 0, "Move", false, -1, GExecutor::kNotDone, false, {}},
        {"Something Else", 0, nullptr, false, 0, GExecutor::kNotDone, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message) + (c.description ? " with a text" : ""));
        Log log;
        auto executor = CmRef<StepExecutor>::adopt(new StepExecutor(&log, "x", c.flags, c.description));
        auto action = CmRef<GAction>::adopt(new GAction("Edit", "Command"));
        CmString text;
        EXPECT_EQ(c.answer, send(executor.get(), c.message, action.get(), c.withString ? &text : nullptr, "String"));
        EXPECT_EQ(c.state, executor->getState());
        EXPECT_EQ(c.undoable, action->isUndoable());
        EXPECT_EQ(c.log, log);
        // The text is filled in only when the request succeeds, so failed rows do not look at it.
        if (c.answer == 1 && c.description) {
            EXPECT_STREQ(c.description, text.text());
        }
    }
}

TEST(GExecutor, UnitesOnlyWithAnEarlierExecutorOfExactlyItsClass)
{
    Log log;
    auto earlier = CmRef<StepExecutor>::adopt(new StepExecutor(&log, "earlier"));
    auto previous = CmRef<GAction>::adopt(new GAction("Edit", "Command"));
    // Attaching makes the executor the action's Executor object and gives the action its
    // description.
    earlier->attachTo(previous.get(), "first");
    EXPECT_EQ(earlier.get(), previous->getObject("Executor"));
    EXPECT_EQ(earlier.get(), previous->getExecutor());
    EXPECT_STREQ("first", previous->getDescription().text());

    auto same = CmRef<StepExecutor>::adopt(new StepExecutor(&log, "same"));
    auto other = CmRef<OtherStep>::adopt(new OtherStep(&log, "other"));
    auto action = CmRef<GAction>::adopt(new GAction("Edit", "Command"));
    // The message goes to the later executor, which finds the earlier one through PrevAction and
    // offers itself to it.
    EXPECT_EQ(1, send(same.get(), "UniteActions", action.get(), previous.get(), "PrevAction"));
    // OtherStep derives from StepExecutor, yet it is turned away before unite is called, so this
    // attempt leaves no line in the log.
    EXPECT_EQ(0, send(other.get(), "UniteActions", action.get(), previous.get(), "PrevAction"));
    earlier->unites = false;
    EXPECT_EQ(0, send(same.get(), "UniteActions", action.get(), previous.get(), "PrevAction"));
    // Without a previous action there is nothing to unite with, and the answer is 0. Of the four
    // messages only the first and third reached unite.
    EXPECT_EQ(0, send(same.get(), "UniteActions", action.get()));
    EXPECT_EQ((Log{"earlier unites same", "earlier unites same"}), log);
}

TEST(GExecutor, RunExecutesThroughTheProcessorAndRecordOnlyKeepsTheChange)
{
    Log log;
    auto processor = CmRef<GActionProcessor>::adopt(new GActionProcessor());
    auto ran = CmRef<StepExecutor>::adopt(new StepExecutor(&log, "ran"));
    ran->unites = false; // the two changes follow closely: they stay apart
    ran->run("Ran", processor.get());
    auto recorded = CmRef<StepExecutor>::adopt(new StepExecutor(&log, "recorded"));
    // The change counts as already made: the state becomes done and the action goes on the undo
    // stack, but execute is not called.
    recorded->record("Recorded", processor.get());
    EXPECT_EQ((Log{"execute ran", "ran unites recorded"}), log) << "offered, refused";
    EXPECT_EQ(GExecutor::kDone, recorded->getState());
    ASSERT_EQ(2, processor->getUndoStack().getCount());
    EXPECT_STREQ("Recorded", processor->getUndoAction()->getDescription().text());
    EXPECT_STREQ("Command", processor->getUndoAction()->getName().text());
    // The newest action is undone first, which is the recorded one; the other stays carried out.
    processor->undo();
    EXPECT_EQ(GExecutor::kUndone, recorded->getState());
    EXPECT_FALSE(recorded->performUndo()) << "only a change that is carried out can be taken back";
    // Executing directly does not depend on the state: this one was already done and runs a second
    // time, after which performUndo is allowed.
    ran->performExecute();
    EXPECT_TRUE(ran->performUndo());
    EXPECT_EQ((Log{"execute ran", "ran unites recorded", "undo recorded", "execute ran", "undo ran"}), log);
}

TEST(GMacroExecutor, AFailingMemberTakesBackThoseBeforeIt)
{
    Log log;
    auto macro = CmRef<GMacroExecutor>::adopt(new GMacroExecutor());
    macro->addExecutor(new StepExecutor(&log, "one"));
    // Flags 0 make this member not undoable, so the roll-back has to pass over it.
    macro->addExecutor(new StepExecutor(&log, "plain", 0));
    StepExecutor* failing = new StepExecutor(&log, "two");
    failing->failsOnExecute = true;
    macro->addExecutor(failing);
    macro->addExecutor(new StepExecutor(&log, "three"));
    macro->execute();
    // The roll-back covers undoable members before the failing one: one is undone, plain is
    // skipped, two is not undone itself and three never starts. The macro then drops its members,
    // so there is nothing left to undo.
    EXPECT_EQ((Log{"execute one", "execute plain", "execute two", "undo one"}), log);
    EXPECT_EQ(0, macro->getMemberCount());
    EXPECT_FALSE(macro->isUndoable());
    EXPECT_TRUE(macro->hasFailed());
}

TEST(GMacroExecutor, MembersThatNeedNoUndoAreDropped)
{
    Log log;
    auto action = CmRef<GAction>::adopt(new GAction("Edit", "Command"));
    auto macro = CmRef<GMacroExecutor>::adopt(new GMacroExecutor());
    macro->addExecutor(new StepExecutor(&log, "a", 0));
    macro->addExecutor(new StepExecutor(&log, "b", 0));
    macro->attachTo(action.get(), "nothing to undo");
    // Execution goes through the action, so the action's own undoable flag is set from the macro
    // after its members have been dropped.
    action->execute();
    EXPECT_EQ(0, macro->getMemberCount());
    EXPECT_FALSE(macro->isUndoable());
    EXPECT_FALSE(action->isUndoable());

    // With undoable members, undo and redo walk them in reverse and in order.
    log.clear();
    auto kept = CmRef<GMacroExecutor>::adopt(new GMacroExecutor());
    for (const char* name : {"a", "b", "c"})
        kept->addExecutor(new StepExecutor(&log, name));
    kept->execute();
    kept->undo();
    kept->redo();
    EXPECT_EQ((Log{"execute a", "execute b", "execute c", "undo c", "undo b", "undo a", "execute a", "execute b",
                   "execute c"}),
              log);
    // Setting the state on the macro passes it on to its members, checked here on the last of the
    // three.
    kept->setState(GExecutor::kUndone);
    EXPECT_EQ(GExecutor::kUndone, kept->getMemberAt(2)->getState());
}

TEST(GMacroExecutor, DescribesWithTheFirstTenMemberTexts)
{
    struct Case
    {
        int describing;
        bool silentFirst;
        std::string expected;
    };
    // With twelve texts the first ten are joined and three dots mark the rest; with exactly ten
    // there are no dots. A member without a text is skipped and leaves no stray comma, and with no
    // text at all the call returns false and the string stays empty.
    const std::vector<Case> cases = {
        {12, false, "d0, d1, d2, d3, d4, d5, d6, d7, d8, d9..."},
        {10, false, "d0, d1, d2, d3, d4, d5, d6, d7, d8, d9"},
        {2, true, "d0, d1"},
        {0, true, ""},
    };
    static const char* const texts[] = {"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9", "d10", "d11"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.describing);
        Log log;
        auto macro = CmRef<GMacroExecutor>::adopt(new GMacroExecutor());
        if (c.silentFirst)
            macro->addExecutor(new StepExecutor(&log, "silent"));
        for (int i = 0; i < c.describing; ++i)
            macro->addExecutor(new StepExecutor(&log, "x", GExecutor::kUndoable, texts[i]));
        CmCString text;
        EXPECT_EQ(c.describing > 0, macro->getDescription(text));
        EXPECT_EQ(c.expected, std::string(text.text()));
    }
}

TEST(GMacroExecutor, UnitesPairByPair)
{
    Log log;
    // Builds a macro from a list of flags, where true adds an OtherStep and false a StepExecutor.
    // The cast gives both branches of the conditional one common type.
    auto make = [&](std::initializer_list<bool> others) {
        auto macro = CmRef<GMacroExecutor>::adopt(new GMacroExecutor());
        for (bool other : others)
            macro->addExecutor(other ? static_cast<GExecutor*>(new OtherStep(&log, "o"))
                                     : new StepExecutor(&log, "s"));
        return macro;
    };
    EXPECT_TRUE(make({false, true})->unite(make({false, true}).get()));
    EXPECT_FALSE(make({false, true})->unite(make({true, false}).get())) << "classes differ pairwise";
    EXPECT_FALSE(make({false})->unite(make({false, false}).get())) << "counts differ";
    // This macro needs a name because its first member must be told to refuse before the call.
    auto refusing = make({false, false});
    static_cast<StepExecutor*>(refusing->getMemberAt(0))->unites = false;
    log.clear();
    EXPECT_FALSE(refusing->unite(make({false, false}).get()));
    EXPECT_EQ(1u, log.size()) << "the first pair that fails ends the walk";
}

TEST(GMacroExecutor, TakesTheActionsCarriedOutExecutorAsFirstMember)
{
    Log log;
    auto action = CmRef<GAction>::adopt(new GAction("Edit", "Command"));
    auto first = CmRef<StepExecutor>::adopt(new StepExecutor(&log, "first"));
    first->attachTo(action.get(), "change");
    // The action's executor has not been carried out yet, so this macro starts empty and leaves it
    // in place, which is why the execute below still runs it.
    auto notYet = CmRef<GMacroExecutor>::adopt(new GMacroExecutor(action.get()));
    EXPECT_EQ(GExecutor::kNotDone, notYet->getState());
    EXPECT_EQ(0, notYet->getMemberCount());

    action->execute();
    // Now the executor is done, so the macro takes its place on the action and holds it as member
    // 0. The macro starts as done, and nothing is run again.
    auto macro = CmRef<GMacroExecutor>::adopt(new GMacroExecutor(action.get()));
    EXPECT_EQ(GExecutor::kDone, macro->getState());
    EXPECT_EQ(macro.get(), action->getObject("Executor"));
    EXPECT_EQ(macro.get(), action->getExecutor());
    ASSERT_EQ(1, macro->getMemberCount());
    EXPECT_EQ(first.get(), macro->getMemberAt(0));

    // Further changes join while the macro is carried out.
    auto nested = CmRef<GMacroExecutor>::adopt(new GMacroExecutor());
    StepExecutor* deep = new StepExecutor(&log, "deep");
    nested->addExecutor(deep);
    // The macro takes over one reference with executeMember while the local CmRef keeps its own,
    // so one more is needed.
    nested->incRef();
    EXPECT_TRUE(macro->executeMember(nested.get()));
    // The member is executed and reported as a success, but with flags 0 it is then let go. The
    // two members left are first and nested.
    EXPECT_TRUE(macro->executeMember(new StepExecutor(&log, "second", 0)));
    EXPECT_EQ(2, macro->getMemberCount()) << "a member that needs no undo is not kept";
    // The search goes down into nested macros: deep is a member of nested, not of macro itself,
    // and removal reaches it there too.
    EXPECT_TRUE(macro->containsMember(deep));
    EXPECT_TRUE(macro->removeMember(deep));
    EXPECT_FALSE(macro->containsMember(deep));
    EXPECT_TRUE(macro->isOfType("GMacroExecutor"));
    EXPECT_FALSE(macro->isOfType("OtherStep"));

    // Only first has something to take back: deep was removed from the nested macro, and second
    // was not kept after it ran.
    action->undo();
    EXPECT_EQ((Log{"execute first", "execute deep", "execute second", "undo first"}), log);
}
