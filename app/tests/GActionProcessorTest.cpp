// Action processors: the undo history with merging of quick changes, the history limit, grouping, the
// change signals and the "UpdateEditMenus" notices, removal and search; the filtered view on another
// processor's history and the combined processor that undoes across its members in the order of their
// changes; the application falling back when its processor goes.
#include "app/UApplication.h"
#include "app/commands/GAction.h"
#include "app/commands/GActionProcessor.h"
#include "app/commands/GCombinedActionProcessor.h"
#include "app/commands/GExecutor.h"
#include "app/commands/GFilteredActionProcessor.h"
#include "app/tests/CommandTestSupport.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Entries stand in call order, so comparing a whole log checks the order of the calls and also
// that no other call took place.
typedef std::vector<std::string> Log;

// A processor on a clock the test sets.
class ClockedProcessor : public GActionProcessor
{
    CM_CLASS_UNREGISTERED(ClockedProcessor, GActionProcessor)
public:
    // Time stands still until a test moves it; two changes without a step in between share the
    // same tick.
    uint32 now = 10000;

protected:
    // The history takes its time from here, which makes the gap between two changes exact,
    // whatever the speed of the machine.
    uint32 currentTicks() const override { return now; }
};

// An executor that logs its calls under its name and unites with later executors of its class when told.
class NamedExecutor : public GExecutor
{
    CM_CLASS_UNREGISTERED(NamedExecutor, GExecutor)
public:
    // The log is a plain pointer and must outlive the executor, including the time a history holds
    // it, so the tests declare the log before the processors. The name is copied.
    NamedExecutor(Log* log, const char* name, bool unites = false) : log(log), name(name), unites(unites)
    {
        // This assignment replaces whatever flags the base constructor set. The tests rely on it
        // to get their changes into the undo history.
        flags = kUndoable;
    }
    void execute() override { log->push_back("execute " + name); }
    void undo() override { log->push_back("undo " + name); }
    // Asked of the earlier executor, with the later one as argument. A refusal is not logged, so a
    // log without "absorbs" does not by itself prove that nothing was asked of an executor that
    // does not unite.
    bool unite(GExecutor* later) override
    {
        if (!unites)
            return false;
        // The cast relies on the later executor being a NamedExecutor or derived from it, which
        // holds for the executors created in these tests.
        log->push_back(name + " absorbs " + static_cast<NamedExecutor*>(later)->name);
        return true;
    }
    bool getDescription(CmCString& text) override
    {
        text = name.c_str();
        return true;
    }

    Log* log;
    std::string name;
    bool unites;
};

// An executor of another class that always unites.
class OtherExecutor : public NamedExecutor
{
    CM_CLASS_UNREGISTERED(OtherExecutor, NamedExecutor)
public:
    OtherExecutor(Log* log, const char* name) : NamedExecutor(log, name, true) {}
};

// Records the change codes its subject signals.
class SignalRecorder : public CmObject
{
    CM_CLASS_UNREGISTERED(SignalRecorder, CmObject)
public:
    // Registers on construction and deregisters through the same plain pointer on destruction, so
    // the subject must outlive the recorder. The tests get this by declaring the recorder after
    // the processor.
    explicit SignalRecorder(CmObject* subject) : subject(subject) { subject->addDependent(this); }
    ~SignalRecorder() { subject->removeDependent(this); }
    void update(CmObject*, int32 code) override { codes.push_back(code); }
    CmObject* subject;
    // In the order received. The tests below show 1000 for an added action, 1001 for undo, 1002
    // for redo, 1003 for clearing and 1 for a removal.
    std::vector<int32> codes;
};

// Runs an executor through the processor in a new "Edit"/"Command" action.
void runExecutor(GExecutor* executor, GActionProcessorBase* processor, const char* description = "change")
{
    // Takes over the reference that came with new and drops it on return. From then on the
    // executor lives only as long as an action holds it, so callers that need it later must keep
    // their own reference and call run themselves.
    auto held = CmRef<GExecutor>::adopt(executor);
    executor->run(description, processor);
}

// The descriptions of a stack's actions from the top.
std::vector<std::string> descriptions(const CmStack& stack)
{
    std::vector<std::string> texts;
    // For an undo stack the first text is the newest change; for a redo stack it is the action
    // that redo would take next.
    for (CmLinkedListIterator it(&stack); !it.done(); it.next())
        texts.push_back(static_cast<GAction*>(it.current())->getDescription().text());
    return texts;
}

// The limit is static and so shared by the processors of every test. The old value is read in the
// initialiser, before the body overwrites it, and restored on destruction, even when an ASSERT
// leaves the test early.
class HistoryLimitScope
{
public:
    explicit HistoryLimitScope(int32 limit) : previous(GActionProcessor::getHistoryLimit())
    {
        GActionProcessor::setHistoryLimit(limit);
    }
    ~HistoryLimitScope() { GActionProcessor::setHistoryLimit(previous); }

private:
    int32 previous;
};

// Accepts actions by description.
class DescriptionFilter : public GActionFilter
{
public:
    explicit DescriptionFilter(const char* text) : text(text) {}
    bool matches(GAction* action) override { return action->getDescription() == text.c_str(); }
    std::string text;
};

} // namespace

TEST(GActionProcessor, QuickChangesWhoseExecutorsUniteMergeIntoOneEntry)
{
    struct Case
    {
        const char* name;
        uint32 gap;
        bool unites;
        bool secondOfOtherClass;
        std::vector<std::string> expectedStack;
        std::vector<int32> expectedSignals;
    };
    // Each later row changes one condition of the first, so a single cause decides whether the
    // changes merge. A merged change keeps the description "first" and sends no second 1000; an
    // unmerged one adds its own entry and signal.
    const std::vector<Case> cases = {
        {"500 ms apart", 500, true, false, {"first"}, {1000}},
        {"900 ms apart", 900, true, false, {"second", "first"}, {1000, 1000}},
        {"the earlier executor refuses", 500, false, false, {"second", "first"}, {1000, 1000}},
        {"executors of different classes", 500, true, true, {"second", "first"}, {1000, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        auto processor = CmRef<ClockedProcessor>::adopt(new ClockedProcessor());
        SignalRecorder signals(processor.get());
        runExecutor(new NamedExecutor(&log, "a", c.unites), processor.get(), "first");
        // The clock moves here only, so in the first case the two changes run at 10000 and 10500.
        processor->now += c.gap;
        runExecutor(c.secondOfOtherClass ? new OtherExecutor(&log, "b") : new NamedExecutor(&log, "b", c.unites),
                    processor.get(), "second");
        EXPECT_EQ(c.expectedStack, descriptions(processor->getUndoStack()));
        EXPECT_EQ(c.expectedSignals, signals.codes);
    }
}

TEST(GActionProcessor, AnActionWithSubActionsIsNeverMerged)
{
    Log log;
    auto processor = CmRef<ClockedProcessor>::adopt(new ClockedProcessor());
    runExecutor(new NamedExecutor(&log, "a", true), processor.get(), "first");
    auto action = CmRef<GAction>::adopt(new GAction("Edit", "Command"));
    // Both executors would unite and no time passes between the changes, which leaves the
    // sub-action as the one thing that can prevent the merge.
    auto executor = CmRef<NamedExecutor>::adopt(new NamedExecutor(&log, "b", true));
    GAction* sub = new GAction("Edit", "Part");
    sub->setUndoable(true);
    action->addSubAction(sub);
    executor->runIn(action.get(), "grouped", processor.get());
    EXPECT_EQ((std::vector<std::string>{"grouped", "first"}), descriptions(processor->getUndoStack()));
    // Had "a" been asked, it would have agreed and logged "a absorbs b".
    EXPECT_EQ((Log{"execute a", "execute b"}), log) << "no executor was asked to unite";
}

TEST(GActionProcessor, TheHistoryKeepsAtMostTheLimit)
{
    struct Case
    {
        int32 limit;
        std::vector<std::string> expected;
    };
    // Four changes run in every case. A limit of 3 drops the oldest, "1"; 0 keeps nothing; -1
    // keeps all four, so a negative value here means no limit.
    const std::vector<Case> cases = {
        {3, {"4", "3", "2"}},
        {0, {}},
        {-1, {"4", "3", "2", "1"}},
        {1, {"4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        HistoryLimitScope limit(c.limit);
        Log log;
        auto processor = CmRef<ClockedProcessor>::adopt(new ClockedProcessor());
        SignalRecorder signals(processor.get());
        for (const char* name : {"1", "2", "3", "4"}) {
            processor->now += 1000;
            runExecutor(new NamedExecutor(&log, name), processor.get(), name);
        }
        EXPECT_EQ(c.expected, descriptions(processor->getUndoStack()));
        // Listeners cannot conclude from an add signal that the action is in the history: with a
        // limit of 0 there are four signals and an empty stack.
        EXPECT_EQ(4u, signals.codes.size()) << "every add is signalled, kept or not";
        EXPECT_EQ((Log{"execute 1", "execute 2", "execute 3", "execute 4"}), log) << "every change was carried out";
    }
}

TEST(GActionProcessor, UndoAndRedoWalkTheStacksAndSignal)
{
    Log log;
    auto processor = CmRef<ClockedProcessor>::adopt(new ClockedProcessor());
    runExecutor(new NamedExecutor(&log, "a"), processor.get(), "A");
    processor->now += 1000;
    runExecutor(new NamedExecutor(&log, "b"), processor.get(), "B");
    // Attached after the two changes, so the recorded codes begin with the undo.
    SignalRecorder signals(processor.get());

    processor->undo();
    EXPECT_EQ("B", std::string(processor->getRedoAction()->getDescription().text()));
    EXPECT_EQ("A", std::string(processor->getUndoAction()->getDescription().text()));
    processor->redo();
    EXPECT_EQ((std::vector<std::string>{"B", "A"}), descriptions(processor->getUndoStack()));
    EXPECT_TRUE(processor->getRedoStack().isEmpty());
    EXPECT_EQ((std::vector<int32>{1001, 1002}), signals.codes);

    processor->undo();
    processor->undo();
    // Undo on an empty stack does nothing; the full log further down holds no entry for this call.
    processor->undo(); // nothing left
    // "A" was undone last and therefore lies on top, to be redone first.
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), descriptions(processor->getRedoStack()));
    processor->now += 1000;
    runExecutor(new NamedExecutor(&log, "c"), processor.get(), "C");
    EXPECT_TRUE(processor->getRedoStack().isEmpty()) << "a new action empties the redo stack";
    EXPECT_EQ((Log{"execute a", "execute b", "undo b", "execute b", "undo b", "undo a", "execute c"}), log);

    processor->clear();
    // Only the last code is compared, because the undos and the new change since the previous
    // check have added codes of their own.
    EXPECT_EQ(1003, signals.codes.back());
    EXPECT_EQ(nullptr, processor->getUndoAction());
}

TEST(GActionProcessor, UndoWaitsWhileGrouping)
{
    Log log;
    auto processor = CmRef<GActionProcessor>::adopt(new GActionProcessor());
    runExecutor(new NamedExecutor(&log, "a"), processor.get());
    processor->beginGroup(true);
    // Groups nest by count: after two begins, the first end leaves one group open and undo still
    // has no effect. Only the second end lets it through.
    processor->beginGroup(true);
    processor->undo();
    processor->beginGroup(false);
    processor->undo();
    EXPECT_EQ((Log{"execute a"}), log);
    EXPECT_TRUE(processor->isGrouping());
    processor->beginGroup(false);
    processor->undo();
    EXPECT_EQ((Log{"execute a", "undo a"}), log);
}

TEST(GActionProcessor, ActionsThatAreNotUndoableStayOutOfTheHistory)
{
    auto processor = CmRef<GActionProcessor>::adopt(new GActionProcessor());
    SignalRecorder signals(processor.get());
    // A new action is not undoable until setUndoable or an executor makes it so.
    auto plain = CmRef<GAction>::adopt(new GAction("Edit", "Copy"));
    processor->execute(plain.get());
    processor->addAction(nullptr);
    EXPECT_EQ(nullptr, processor->getUndoAction());
    EXPECT_TRUE(signals.codes.empty());
    // The processor ran the action but must not hold on to it, since it did not enter the history.
    EXPECT_EQ(1, plain->getRefCount()) << "the caller keeps its only reference";
}

TEST(GActionProcessor, RemovalAndSearchReachIntoEntries)
{
    Log log;
    auto processor = CmRef<ClockedProcessor>::adopt(new ClockedProcessor());
    auto kept = CmRef<NamedExecutor>::adopt(new NamedExecutor(&log, "kept"));
    // Run directly rather than through runExecutor, because the executor itself is needed later to
    // name the actions to remove.
    kept->run("kept", processor.get());
    processor->now += 1000;

    // An entry without executor whose one sub-action has one.
    auto outer = CmRef<GAction>::adopt(new GAction("Edit", "Outer"));
    outer->setDescription("outer");
    GAction* inner = new GAction("Edit", "Inner");
    inner->setDescription("inner");
    auto innerExecutor = CmRef<NamedExecutor>::adopt(new NamedExecutor(&log, "inner"));
    innerExecutor->attachTo(inner, "inner");
    outer->addSubAction(inner);
    processor->execute(outer.get());
    ASSERT_EQ((std::vector<std::string>{"outer", "kept"}), descriptions(processor->getUndoStack()));

    DescriptionFilter findInner("inner");
    // For the same match, findAction returns the nested action itself while findActionEntry
    // returns the entry on the stack that contains it.
    EXPECT_EQ(inner, processor->findAction(findInner));
    EXPECT_EQ(outer.get(), processor->findActionEntry(findInner));
    DescriptionFilter findNothing("nothing");
    EXPECT_EQ(nullptr, processor->findAction(findNothing));

    SignalRecorder signals(processor.get());
    // Taking out "inner" leaves "outer" with no executor in it or below it, so the entry would
    // have nothing to undo and is dropped as well. Both disappear under a single signal.
    EXPECT_TRUE(processor->removeAction(inner));
    EXPECT_EQ((std::vector<std::string>{"kept"}), descriptions(processor->getUndoStack()))
        << "the entry left without any executor went too";
    EXPECT_EQ((std::vector<int32>{1}), signals.codes);
    // A removal that finds nothing returns false and sends no signal; the final list holds just
    // the two codes of the successful removals.
    EXPECT_FALSE(processor->removeAction(inner));

    EXPECT_TRUE(processor->removeActions(kept.get()));
    EXPECT_EQ(nullptr, processor->getUndoAction());
    EXPECT_EQ((std::vector<int32>{1, 1}), signals.codes);
}

// Closing a document takes its changes out of a long history: one walk, whatever the count.
TEST(GActionProcessor, RemovingTheActionsOfAnExecutorWalksTheHistoryOnce)
{
    // Builds a history of n changes that alternate between two executors, removes those of one and
    // returns the element visits this took. With n = 6, changes 0, 2 and 4 belong to "gone", which
    // leaves 5, 3 and 1 from the top.
    auto removedFrom = [](int32 n, std::vector<std::string>* left) {
        Log log;
        auto processor = CmRef<ClockedProcessor>::adopt(new ClockedProcessor());
        auto gone = CmRef<NamedExecutor>::adopt(new NamedExecutor(&log, "gone"));
        auto kept = CmRef<NamedExecutor>::adopt(new NamedExecutor(&log, "kept"));
        for (int32 i = 0; i < n; ++i) {
            (i % 2 ? kept : gone)->run(std::to_string(i).c_str(), processor.get());
            processor->now += 1000;
        }
        // The counter keeps running, so its value is taken after the history is built and only the
        // removal is measured.
        const int64_t before = cmElementVisits();
        EXPECT_TRUE(processor->removeActions(gone.get()));
        // Computed before the descriptions are collected, as walking the stack for them must not
        // count as part of the removal.
        const int64_t visits = cmElementVisits() - before;
        if (left)
            *left = descriptions(processor->getUndoStack());
        return visits;
    };
    std::vector<std::string> left;
    removedFrom(6, &left);
    EXPECT_EQ((std::vector<std::string>{"5", "3", "1"}), left);
    std::string shown;
    // Adding n makes the measured work at least n for each size, so the comparison does not rest
    // on a count of zero.
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN([&](int32 n) { return removedFrom(n, nullptr) + n; }, 100, 10, shown)) << shown;
}

TEST(GFilteredActionProcessor, UndoesOnlyWhatItsFilterAccepts)
{
    Log log;
    auto target = CmRef<ClockedProcessor>::adopt(new ClockedProcessor());
    for (const char* name : {"older", "wanted", "newest"}) {
        target->now += 1000;
        runExecutor(new NamedExecutor(&log, name), target.get(), name);
    }
    auto filtered = CmRef<GFilteredActionProcessor>::adopt(new GFilteredActionProcessor(
        target.get(), [](GAction* action) { return action->getDescription() == "wanted"; }));
    SignalRecorder targetSignals(target.get());
    SignalRecorder filteredSignals(filtered.get());

    EXPECT_EQ("wanted", std::string(filtered->getUndoAction()->getDescription().text()));
    // "newest" lies above "wanted" on the target's stack, so the undo takes its action from the
    // middle and leaves the others in their order.
    filtered->undo();
    EXPECT_EQ((std::vector<std::string>{"newest", "older"}), descriptions(target->getUndoStack()));
    EXPECT_EQ((std::vector<std::string>{"wanted"}), descriptions(target->getRedoStack()));
    EXPECT_EQ(nullptr, filtered->getUndoAction());
    EXPECT_EQ((std::vector<int32>{1001}), targetSignals.codes);
    // The target signals its dependents during this undo too, and the filtered processor must not
    // turn that into a second code for its own listeners.
    EXPECT_EQ((std::vector<int32>{1001}), filteredSignals.codes) << "its own move is not passed on twice";

    filtered->redo();
    // Redo puts the action on top of the target's stack, not back into its former place between
    // "newest" and "older".
    EXPECT_EQ((std::vector<std::string>{"wanted", "newest", "older"}), descriptions(target->getUndoStack()));
    EXPECT_EQ((Log{"execute older", "execute wanted", "execute newest", "undo wanted", "execute wanted"}), log);

    // A change of the target's own is passed on.
    target->undo();
    // The previous code came from the redo, so a 1001 at the end can only stem from the target's
    // own undo.
    EXPECT_EQ(1001, filteredSignals.codes.back());
}

namespace {

// A combined processor over two members.
struct TwoMembers
{
    // The members are built by their initialisers before this body runs, so both processors exist
    // when they are joined.
    TwoMembers()
    {
        combined->addProcessor(a.get());
        combined->addProcessor(b.get());
    }
    CmRef<GActionProcessor> a = CmRef<GActionProcessor>::adopt(new GActionProcessor());
    CmRef<GActionProcessor> b = CmRef<GActionProcessor>::adopt(new GActionProcessor());
    // Declared last and therefore destroyed first, while this struct still holds both members.
    CmRef<GCombinedActionProcessor> combined = CmRef<GCombinedActionProcessor>::adopt(new GCombinedActionProcessor());
};

} // namespace

TEST(GCombinedActionProcessor, UndoesAcrossMembersInTheOrderOfTheirChanges)
{
    Log log;
    TwoMembers two;
    CmRef<GActionProcessor>& a = two.a;
    CmRef<GActionProcessor>& b = two.b;
    CmRef<GCombinedActionProcessor>& combined = two.combined;

    // A change run through the combined processor goes to its current member, here a. The next one
    // is run on b directly, and the combined order has to learn of it as well.
    combined->setCurrentProcessor(a.get());
    runExecutor(new NamedExecutor(&log, "a1"), combined.get(), "a1");
    runExecutor(new NamedExecutor(&log, "b1"), b.get(), "b1");
    EXPECT_EQ("b1", std::string(combined->getUndoAction()->getDescription().text()));

    combined->undo();
    combined->undo();
    EXPECT_EQ((Log{"execute a1", "execute b1", "undo b1", "undo a1"}), log);
    // "a1" was undone last, so it is redone first although it is also the older change.
    EXPECT_EQ("a1", std::string(combined->getRedoAction()->getDescription().text()));
    combined->redo();
    EXPECT_EQ("execute a1", log.back());
    EXPECT_EQ("b1", std::string(combined->getRedoAction()->getDescription().text()));

    combined->clear();
    EXPECT_EQ(nullptr, combined->getUndoAction());
    EXPECT_EQ(nullptr, combined->getRedoAction());
    // "a1" had just been redone and lay on a's undo stack, so this shows that clearing the
    // combined processor clears the member's own history.
    EXPECT_EQ(nullptr, a->getUndoAction());
}

// Joining n members (each once, whatever is offered twice) and hearing each one's signal finds each member
// in bounded work: the combined processor's members may not be searched per member.
TEST(GCombinedActionProcessor, JoiningAndHearingNMembersFindsEachInBoundedWork)
{
    const auto work = [](int32 n) {
        std::vector<CmRef<GActionProcessor>> members;
        for (int32 i = 0; i < n; ++i)
            members.push_back(CmRef<GActionProcessor>::adopt(new GActionProcessor()));
        auto combined = CmRef<GCombinedActionProcessor>::adopt(new GCombinedActionProcessor());
        // Taken after the members and the combined processor have been created, so only joining,
        // the repeated offer and the signals are counted.
        const int64 before = cmElementVisits() + cmNodeSteps();
        for (const auto& member : members)
            combined->addProcessor(member.get());
        // A member offered again must not be entered twice; the count below still has to be n.
        combined->addProcessor(members.front().get());
        for (const auto& member : members)
            member->clear();
        const int64 spent = cmElementVisits() + cmNodeSteps() - before;
        EXPECT_EQ(n, combined->getProcessorCount());
        return spent;
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 200, 8, shown)) << shown;
}

TEST(GCombinedActionProcessor, UndoReachesTheNextMemberWhenOneRemovedItsActions)
{
    for (bool enabled : {true, false}) {
        Log log;
        TwoMembers two;
        GActionProcessor* a = two.a.get();
        GActionProcessor* b = two.b.get();
        GCombinedActionProcessor* combined = two.combined.get();
        // The loop runs with a enabled and disabled because the combined order must follow a's
        // removals in both states.
        a->setEnabled(enabled, false);
        runExecutor(new NamedExecutor(&log, "b1"), b, "b1");
        auto a1 = CmRef<NamedExecutor>::adopt(new NamedExecutor(&log, "a1"));
        a1->run("a1", a);
        ASSERT_EQ("a1", std::string(combined->getUndoAction()->getDescription().text()));

        // "a1" is the newest change in the combined order. Once it is gone and a is empty, the
        // combined processor must move on to "b1" rather than report that nothing is left.
        a->removeActions(a1.get());
        ASSERT_EQ(nullptr, a->getUndoAction());
        ASSERT_NE(nullptr, combined->getUndoAction()) << (enabled ? "enabled" : "disabled");
        EXPECT_EQ("b1", std::string(combined->getUndoAction()->getDescription().text()));
        combined->undo();
        EXPECT_EQ("undo b1", log.back());
        EXPECT_EQ("b1", std::string(combined->getRedoAction()->getDescription().text()));
        combined->redo();
        EXPECT_EQ("execute b1", log.back());
    }
}

// The combined order and the members' histories stay one truth whatever is removed: undoing through the
// combined processor takes back exactly the members' remaining changes, newest first.
TEST(GCombinedActionProcessor, UndoFollowsTheHistoriesWhateverIsRemoved)
{
    // The limit applies to each member separately: with 2, the changes a1, b1, a2, a3 make a drop
    // a1 while b keeps b1, so undoing gives a3, a2, b1. In the "ua" case, a2 is undone first by a
    // itself, so it comes back last when the combined processor redoes.
    struct Case
    {
        const char* what;
        // "a1" changes through member a, "b1" through b; "-a2" removes a2's executor from a's history,
        // "x-a2" the single action a2 through the combined processor; "ua" undoes a directly.
        std::vector<std::string> script;
        int32 limit;
        Log undone; // undoing through the combined processor until nothing is left
        Log redone; // then redoing until nothing is left
    } cases[] = {
        {"the newest change removed", {"a1", "b1", "a2", "-a2"}, -1, {"undo b1", "undo a1"},
         {"execute a1", "execute b1"}},
        {"a change in the middle removed", {"a1", "b1", "a2", "a3", "-a2"}, -1, {"undo a3", "undo b1", "undo a1"},
         {"execute a1", "execute b1", "execute a3"}},
        {"the oldest change removed", {"a1", "b1", "a2", "-a1"}, -1, {"undo a2", "undo b1"},
         {"execute b1", "execute a2"}},
        {"an action removed through the combined processor", {"a1", "b1", "a2", "x-a2"}, -1, {"undo b1", "undo a1"},
         {"execute a1", "execute b1"}},
        {"the oldest change dropped by the history limit", {"a1", "b1", "a2", "a3"}, 2,
         {"undo a3", "undo a2", "undo b1"}, {"execute b1", "execute a2", "execute a3"}},
        {"a member undoing on its own", {"a1", "b1", "a2", "ua"}, -1, {"undo b1", "undo a1"},
         {"execute a1", "execute b1", "execute a2"}},
    };
    for (const Case& c : cases) {
        // The expected logs are the same for both states, so disabling a member must not change
        // the order.
        for (bool enabled : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (enabled ? "" : ", member a disabled"));
            HistoryLimitScope limit(c.limit);
            Log log;
            TwoMembers two;
            two.a->setEnabled(enabled, false);
            std::map<std::string, CmRef<NamedExecutor>> executors;
            std::map<std::string, GAction*> actions;
            for (const std::string& step : c.script) {
                GActionProcessor* member = step.find('a') != std::string::npos ? two.a.get() : two.b.get();
                // Cuts off the command prefix: "x-a2" and "-a2" both give "a2", the key under
                // which the earlier step stored its executor and action.
                const std::string name = step.substr(step.find_first_of("ab"));
                // Needs a branch of its own: it starts with neither 'x' nor '-', so it would
                // otherwise be run as a new change named "a".
                if (step == "ua") {
                    two.a->undo();
                } else if (step[0] == 'x') {
                    EXPECT_TRUE(two.combined->removeAction(actions[name]));
                } else if (step[0] == '-') {
                    EXPECT_TRUE(member->removeActions(executors[name].get()));
                } else {
                    // The map holds a reference, so the executor stays valid for a later removal
                    // step even if the history has already let its action go.
                    executors[name] = CmRef<NamedExecutor>::adopt(new NamedExecutor(&log, name.c_str()));
                    executors[name]->run(name.c_str(), member);
                    // Right after the run, the new action is on top of the member's stack. The
                    // pointer is not owned and is good only while the history keeps the action.
                    actions[name] = member->getUndoAction();
                }
            }
            log.clear();
            // No script makes more than four changes, so ten rounds are enough, and an undo that
            // failed to use up its action could not loop forever.
            for (int32 n = 0; n < 10 && two.combined->getUndoAction(); ++n) {
                // Copied before the undo, since the next action to undo is a different one
                // afterwards.
                const std::string next = two.combined->getUndoAction()->getDescription().text();
                two.combined->undo();
                // Stops the test here if the undo did nothing, because back() on an empty log is
                // undefined.
                ASSERT_FALSE(log.empty());
                EXPECT_EQ("undo " + next, log.back()) << "the action named next is the one undone";
            }
            EXPECT_EQ(c.undone, log);
            log.clear();
            for (int32 n = 0; n < 10 && two.combined->getRedoAction(); ++n)
                two.combined->redo();
            EXPECT_EQ(c.redone, log);
        }
    }
}

namespace {

// An application that keeps a current processor and counts the edit-menu notices it receives.
class ProcessorApplication : public uctest::TestApplication
{
    CM_CLASS_UNREGISTERED(ProcessorApplication, uctest::TestApplication)
public:
    ProcessorApplication() : uctest::TestApplication(UController::kHiddenFrame) {}
    GActionProcessorBase* getActionProcessor() override { return current; }
    void setActionProcessor(GActionProcessorBase* processor) override
    {
        // The pointer is not a counted reference, so the application does not keep its processor
        // alive. When that processor goes, the application has to be given another, and null
        // selects the default.
        current = processor ? processor : GActionProcessorBase::getDefaultProcessor();
    }
    int32 handleMessage(FMessage& message) override
    {
        // Returning 1 reports the notice as handled; every other message goes on to the base
        // application.
        if (message.isNamed("UpdateEditMenus")) {
            ++notices;
            return 1;
        }
        return uctest::TestApplication::handleMessage(message);
    }
    GActionProcessorBase* current = nullptr;
    int notices = 0;
};

class ProcessorApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = new ProcessorApplication();
        fallback = CmRef<GActionProcessor>::adopt(new GActionProcessor());
        GActionProcessorBase::setDefaultProcessor(fallback.get());
        // Null picks up the default processor, which is why the fallback is installed first.
        app->setActionProcessor(nullptr);
    }
    void TearDown() override
    {
        // The default is withdrawn before the fallback is released, and the application is
        // destroyed last, so it still exists when its current processor goes.
        GActionProcessorBase::setDefaultProcessor(nullptr);
        fallback = nullptr;
        app->destroy(1);
    }
    // The notices delivered by one delivery pass.
    int deliver()
    {
        // Counts by difference, so a test can call this once at its start to flush the notices
        // left from the set-up and then measure only its own.
        int before = app->notices;
        FMessenger::instance()->dispatchPosted();
        return app->notices - before;
    }

    ProcessorApplication* app = nullptr;
    CmRef<GActionProcessor> fallback;
};

} // namespace

TEST_F(ProcessorApplicationTest, ChangesOfAnEnabledHistoryPostOneNotice)
{
    Log log;
    deliver();
    // With null as the processor, the change goes to the application's current one, which SetUp
    // made the fallback.
    runExecutor(new NamedExecutor(&log, "a"), nullptr, "a");
    EXPECT_EQ("a", std::string(fallback->getUndoAction()->getDescription().text()))
        << "without a processor the application's current one keeps the change";
    fallback->undo();
    // The new change and its undo are two changes of the history, yet they share one waiting
    // notice.
    EXPECT_EQ(1, deliver()) << "at most one notice waits at a time";

    fallback->setEnabled(false, true);
    fallback->redo();
    EXPECT_EQ(0, deliver()) << "a disabled processor posts nothing";
    fallback->setEnabled(true, true);
    EXPECT_EQ(1, deliver());
    fallback->beginGroup(true);
    EXPECT_EQ(1, deliver());
    fallback->beginGroup(true);
    EXPECT_EQ(0, deliver()) << "only the outermost group begins with a notice";
}

TEST_F(ProcessorApplicationTest, ANoticeStillWaitingWhenTheApplicationGoesGoesWithIt)
{
    deliver();
    fallback->setEnabled(false, false);
    // Enabling again with true as the second argument leaves a notice waiting for the application,
    // which the assertion below confirms before the application is destroyed.
    fallback->setEnabled(true, true);
    FInterface* gone = app;
    ASSERT_TRUE(FMessenger::instance()->hasPosted(gone));
    // TearDown destroys whatever app points to, so a new application has to take its place before
    // the test ends.
    app->destroy(1);
    EXPECT_FALSE(FMessenger::instance()->hasPosted(gone));
    // The next pass reaches no application that went, and the next application hears only its own.
    app = new ProcessorApplication();
    EXPECT_EQ(0, deliver());
}

TEST_F(ProcessorApplicationTest, TheApplicationFallsBackWhenItsProcessorGoes)
{
    auto own = CmRef<GActionProcessor>::adopt(new GActionProcessor());
    app->setActionProcessor(own.get());
    // Releases the last reference; the application held only a plain pointer, so the processor is
    // destroyed here.
    own = nullptr;
    EXPECT_EQ(fallback.get(), app->current);

    // The default processor itself going leaves no dangling default.
    fallback = nullptr;
    EXPECT_EQ(nullptr, GActionProcessorBase::getDefaultProcessor());
    // This was the fallback until its release above; TearDown then destroys the application with
    // no processor set.
    app->current = nullptr;
}

namespace {

// An executor that counts the executors alive: each action holds its executor while it is kept.
class CountedExecutor : public NamedExecutor
{
    CM_CLASS_UNREGISTERED(CountedExecutor, NamedExecutor)
public:
    // The counter must outlive each executor, so the test declares it before the processors whose
    // histories hold them.
    CountedExecutor(Log* log, int32* alive) : NamedExecutor(log, "counted"), alive(alive) { ++*alive; }
    ~CountedExecutor() { --*alive; }
    int32* alive;
};

} // namespace

TEST(GActionProcessor, AHistoryReleasesWhatItsLimitLetsGoWhoeverListens)
{
    struct Case
    {
        const char* name;
        bool combined;
        bool filtered;
    };
    const Case cases[] = {
        {"nobody listens", false, false},
        {"a combined processor listens", true, false},
        {"a filtered processor listens", false, true},
        {"both listen", true, true},
    };
    // One limit serves the four cases; each case starts with new processors and its own counter.
    HistoryLimitScope limit(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        int32 alive = 0;
        auto member = CmRef<ClockedProcessor>::adopt(new ClockedProcessor());
        auto other = CmRef<GActionProcessor>::adopt(new GActionProcessor());
        auto combined = CmRef<GCombinedActionProcessor>::adopt(new GCombinedActionProcessor());
        if (c.combined) {
            combined->addProcessor(member.get());
            combined->addProcessor(other.get());
        }
        CmRef<GFilteredActionProcessor> filtered;
        // The filter accepts every action, so this listener is concerned with each one that the
        // history lets go.
        if (c.filtered)
            filtered = CmRef<GFilteredActionProcessor>::adopt(
                new GFilteredActionProcessor(member.get(), [](GAction*) { return true; }));
        for (int32 i = 0; i < 200; ++i) {
            member->now += 1000;
            // The helper drops its own reference on return, so alive counts just the executors
            // still held by the history or by a listener.
            runExecutor(new CountedExecutor(&log, &alive), member.get());
        }
        EXPECT_EQ(3, member->getUndoStack().getCount());
        EXPECT_EQ(3, alive) << "only the actions the limit keeps stay alive";
        if (c.combined) {
            // One undo more than there are kept actions: the fourth must find nothing, neither one
            // of the 197 dropped actions nor a kept one a second time.
            for (int32 i = 0; i < 4; ++i)
                combined->undo();
            EXPECT_EQ(3, member->getRedoStack().getCount()) << "the combined order reaches each kept action once";
            EXPECT_EQ(0, member->getUndoStack().getCount());
        }
        // In the combined cases the three actions have moved to the redo stack by now, so clearing
        // has to release that stack as well.
        member->clear();
        EXPECT_EQ(0, alive);
    }
}
