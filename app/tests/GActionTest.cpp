// Actions: execution of sub-actions before the executor, undo in reverse and redo in order, the subtree
// searches and removals, descriptions, attributes, and the dispatch of "Interpret" and "CanInterpret".
#include "app/commands/GAction.h"
#include "app/commands/GCommandManager.h"
#include "app/tests/CommandTestSupport.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessenger.h"
#include "core/containers/CmLinkedList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using cmdtest::LoggingExecutor;
using cmdtest::ManagerScope;
using cmdtest::ScriptedHandler;

namespace {

typedef std::vector<std::string> Log;

// An action with an executor that the action keeps alive through its "Executor" attribute.
GAction* newAction(const char* name, Log* log, bool withExecutor, bool makesUndoable = true)
{
    // The caller owns the creation reference and has to pass it on, either to CmRef::adopt() or to
    // addSubAction(), which takes it over.
    GAction* action = new GAction("Test", name);
    if (withExecutor) {
        LoggingExecutor* executor = new LoggingExecutor(log, name, makesUndoable);
        // Passing true hands the executor's creation reference to the attribute, so nothing is
        // released here. setExecutor() then makes the same object the one that runs.
        action->setObject("Executor", executor, true);
        action->setExecutor(executor);
    }
    return action;
}

std::vector<std::string> namesOf(const CmLinkedList& list)
{
    std::vector<std::string> names;
    // The cast below is unchecked, so the list may hold nothing but GAction objects. Names come
    // out in list order.
    for (CmLinkedListIterator it(&list); !it.done(); it.next())
        names.push_back(static_cast<GAction*>(it.current())->getName().text());
    return names;
}

} // namespace

TEST(GAction, StartsEmptyAndKeepsItsTexts)
{
    auto action = CmRef<GAction>::adopt(new GAction("Edit", "Copy"));
    EXPECT_STREQ(action->getCategory().text(), "Edit");
    EXPECT_STREQ(action->getName().text(), "Copy");
    EXPECT_STREQ(action->getDescription().text(), "");
    EXPECT_FALSE(action->isUndoable());
    EXPECT_EQ(action->getExecutor(), nullptr);
    EXPECT_EQ(action->countSubActions(true), 0);
    // adopt() adds no reference of its own, so the count is still the one from construction.
    EXPECT_EQ(action->getRefCount(), 1);
    // The class registry creates the object from its class name without constructor arguments, so
    // category and name have to start as empty texts.
    auto byName = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject("GAction"));
    ASSERT_NE(cmCast<GAction>(byName), nullptr);
    EXPECT_STREQ(cmCast<GAction>(byName)->getName().text(), "");
}

// Which sub-actions survive execution, and whether the parent becomes undoable.
struct ExecuteCase
{
    // Becomes the suffix of the test's name, so it has to be unique and made of letters, digits or
    // underscores only.
    const char* label;
    bool parentExecutor;
    bool parentMakesUndoable;
    std::vector<bool> subsUndoable; // each sub-action has an executor that marks it undoable or not
    std::vector<std::string> survivors;
    // Expected state of the parent after execute(): true when its own executor marks it or when at
    // least one sub-action survives.
    bool undoable;
};

class GActionExecute : public ::testing::TestWithParam<ExecuteCase>
{
};

TEST_P(GActionExecute, DropsSubActionsThatStayNotUndoable)
{
    const ExecuteCase& c = GetParam();
    Log log;
    auto parent = CmRef<GAction>::adopt(newAction("P", &log, c.parentExecutor, c.parentMakesUndoable));
    for (size_t i = 0; i < c.subsUndoable.size(); ++i) {
        std::string name = "S" + std::to_string(i);
        // Each sub-action gets an executor, and only the undoable flag differs. For {false, true}
        // S0 is dropped and S1 stays.
        parent->addSubAction(newAction(name.c_str(), &log, true, c.subsUndoable[i]));
    }
    // The result is true in all the cases, even with no executor and no sub-actions, so it says
    // nothing about whether anything can be undone.
    EXPECT_TRUE(parent->execute());
    EXPECT_EQ(namesOf(parent->getSubActions()), c.survivors);
    // ParentExecutorWithoutUndo shows that a surviving child is enough: P's executor does not mark
    // it, but S1 does remain, so P is undoable.
    EXPECT_EQ(parent->isUndoable(), c.undoable);
    // Children run before the parent's executor.
    if (c.parentExecutor) {
        // Checked only with a parent executor, because otherwise P writes no entry, and in the
        // case without sub-actions the log is empty and back() would be invalid.
        EXPECT_EQ(log.back(), "P:Execute");
    }
}

// The lambda at the end turns each label into the name under which the case is reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, GActionExecute,
    ::testing::Values(ExecuteCase{"NothingUndoable", false, false, {false, false}, {}, false},
                      ExecuteCase{"OneOfTwoUndoable", false, false, {true, false}, {"S0"}, true},
                      ExecuteCase{"ParentExecutorWithoutUndo", true, false, {false, true}, {"S1"}, true},
                      ExecuteCase{"ParentExecutorMarksItself", true, true, {false}, {}, true},
                      ExecuteCase{"NoSubActionsNoExecutor", false, false, {}, {}, false}),
    [](const ::testing::TestParamInfo<ExecuteCase>& info) { return std::string(info.param.label); });

TEST(GAction, ExecutesChildrenBeforeTheParentAndUndoesInReverse)
{
    Log log;
    // The three actions use the default that marks them undoable. Otherwise execute() would drop A
    // and B, and the undo below would have no sub-actions to visit.
    auto parent = CmRef<GAction>::adopt(newAction("P", &log, true));
    parent->addSubAction(newAction("A", &log, true));
    parent->addSubAction(newAction("B", &log, true));
    parent->execute();
    EXPECT_EQ(log, (Log{"A:Execute", "B:Execute", "P:Execute"}));
    log.clear();
    EXPECT_TRUE(parent->undo());
    // Only the sub-actions are reversed. The parent's own executor comes last in undo, just as it
    // does in execute and redo, so undo is not a full mirror of the execution order.
    EXPECT_EQ(log, (Log{"B:Undo", "A:Undo", "P:Undo"}));
    log.clear();
    EXPECT_TRUE(parent->redo());
    EXPECT_EQ(log, (Log{"A:Redo", "B:Redo", "P:Redo"}));
}

TEST(GAction, FindsExecutorsAtAnyDepth)
{
    Log log;
    auto root = CmRef<GAction>::adopt(new GAction("Test", "Root"));
    GAction* middle = new GAction("Test", "Middle");
    GAction* leaf = newAction("Leaf", &log, true);
    // Only the leaf has an executor, two levels below the root, so both searches have to go
    // through a middle action that has none.
    middle->addSubAction(leaf);
    root->addSubAction(middle);
    EXPECT_TRUE(root->hasExecutor());
    EXPECT_TRUE(root->usesExecutor(leaf->getExecutor()));
    // The stranger is of the same class and shares the log but is attached to no action, so
    // usesExecutor() has to compare the objects themselves and not their kind.
    LoggingExecutor stranger(&log, "X");
    EXPECT_FALSE(root->usesExecutor(&stranger));
    auto bare = CmRef<GAction>::adopt(new GAction("Test", "Bare"));
    // A sub-action alone is not enough for hasExecutor(): somewhere in the subtree an executor has
    // to be set.
    bare->addSubAction(new GAction("Test", "Child"));
    EXPECT_FALSE(bare->hasExecutor());
}

// Removing a sub-action two levels down: its parent goes too unless the parent still has an executor.
struct RemoveCase
{
    const char* label;
    bool middleExecutor;
    // Names of the root's direct sub-actions after the leaf is gone. "Other" is not on the path to
    // the leaf and stays in both cases.
    std::vector<std::string> rootSubsAfter;
};

class GActionRemove : public ::testing::TestWithParam<RemoveCase>
{
};

TEST_P(GActionRemove, RemovesFromTheSubtree)
{
    const RemoveCase& c = GetParam();
    Log log;
    auto root = CmRef<GAction>::adopt(new GAction("Test", "Root"));
    GAction* middle = newAction("Middle", &log, c.middleExecutor);
    GAction* leaf = newAction("Leaf", &log, true);
    // Keeps the leaf alive after its removal. The pointer is passed to removeSubAction() twice
    // more, and the reference count is read through this reference.
    CmRef<GAction> watch(leaf);
    middle->addSubAction(leaf);
    root->addSubAction(middle);
    root->addSubAction(new GAction("Test", "Other"));
    // The call is made on the root although the leaf sits in Middle, so the removal has to search
    // downwards.
    EXPECT_TRUE(root->removeSubAction(leaf));
    // Leaf was Middle's only sub-action. Without an executor Middle is then left with nothing to
    // do and is removed as well. From here on the raw middle pointer must not be used.
    EXPECT_EQ(namesOf(root->getSubActions()), c.rootSubsAfter);
    EXPECT_EQ(watch->getRefCount(), 1); // the list released its reference
    // A second removal finds nothing and answers false, as does a removal from an action without
    // sub-actions below.
    EXPECT_FALSE(root->removeSubAction(leaf));
    auto empty = CmRef<GAction>::adopt(new GAction("Test", "Empty"));
    EXPECT_FALSE(empty->removeSubAction(leaf));
}

INSTANTIATE_TEST_SUITE_P(Cases, GActionRemove,
                         ::testing::Values(RemoveCase{"ParentWithoutExecutorGoesToo", false, {"Other"}},
                                           RemoveCase{"ParentWithExecutorStays", true, {"Middle", "Other"}}),
                         [](const ::testing::TestParamInfo<RemoveCase>& info) { return std::string(info.param.label); });

TEST(GAction, CollectsCountsAndSearchesInPreOrder)
{
    auto root = CmRef<GAction>::adopt(new GAction("Test", "Root"));
    GAction* a = new GAction("Test", "A");
    a->addSubAction(new GAction("Test", "A1"));
    a->addSubAction(new GAction("Test", "A2"));
    root->addSubAction(a);
    root->addSubAction(new GAction("Test", "B"));
    CmLinkedList collected;
    EXPECT_TRUE(root->collectSubActions(collected));
    // Each action comes directly before its own sub-actions, and the root itself is not collected.
    EXPECT_EQ(namesOf(collected), (std::vector<std::string>{"A", "A1", "A2", "B"}));
    collected.removeAll();
    // False counts the direct sub-actions A and B. True adds A1 and A2, which makes four. The root
    // is not part of either count.
    EXPECT_EQ(root->countSubActions(false), 2);
    EXPECT_EQ(root->countSubActions(true), 4);

    struct NameFilter : GActionFilter
    {
        explicit NameFilter(const char* prefix) : prefix(prefix) {}
        // rfind() with start position 0 can only match at the beginning of the name, which makes
        // this a prefix test.
        bool matches(GAction* action) override { return std::string(action->getName().text()).rfind(prefix, 0) == 0; }
        std::string prefix;
    };
    NameFilter secondLevel("A2");
    NameFilter anyA("A");
    NameFilter none("Z");
    ASSERT_NE(root->findSubAction(secondLevel), nullptr);
    EXPECT_STREQ(root->findSubAction(secondLevel)->getName().text(), "A2");
    // A, A1 and A2 all match the prefix, and the search returns the first one in pre-order, the
    // parent A.
    EXPECT_STREQ(root->findSubAction(anyA)->getName().text(), "A");
    EXPECT_EQ(root->findSubAction(none), nullptr);
    auto leaf = CmRef<GAction>::adopt(new GAction("Test", "Leaf"));
    // With no sub-actions to search the result is null, not the action the search started from.
    EXPECT_EQ(leaf->findSubAction(anyA), nullptr);
}

// Only an answer of exactly 1 counts as described; every executor still writes.
struct DescriptionCase
{
    // Answers the two executors give to the description query. They are int32 rather than bool so
    // that values such as 2 and -1 can be tried.
    int32 parentAnswer;
    int32 childAnswer;
    bool described;
};

class GActionDescription : public ::testing::TestWithParam<DescriptionCase>
{
};

TEST_P(GActionDescription, CountsOnlyAnswersOfOne)
{
    const DescriptionCase& c = GetParam();
    Log log;
    auto parent = CmRef<GAction>::adopt(newAction("P", &log, true));
    // The cast is valid because newAction() was asked for an executor and always attaches a
    // LoggingExecutor. The answer has to be set before the query.
    static_cast<LoggingExecutor*>(parent->getExecutor())->descriptionAnswer = c.parentAnswer;
    GAction* child = newAction("C", &log, true);
    static_cast<LoggingExecutor*>(child->getExecutor())->descriptionAnswer = c.childAnswer;
    parent->addSubAction(child);
    CmString text;
    // One answer of 1 anywhere in the tree is enough: {0, 1} is described through the child, while
    // {2, -1} is not described at all.
    EXPECT_EQ(parent->queryDescription(text), c.described);
    // The parent's text comes before the child's, and the text is the same in all the cases, so a
    // caller has to look at the result and not at whether text is empty.
    EXPECT_STREQ(text.text(), "PC");
}

INSTANTIATE_TEST_SUITE_P(Answers, GActionDescription,
                         ::testing::Values(DescriptionCase{1, 0, true}, DescriptionCase{0, 1, true},
                                           DescriptionCase{2, -1, false}, DescriptionCase{-1, 0, false}));

TEST(GAction, AttributesAndDuplicates)
{
    auto action = CmRef<GAction>::adopt(new GAction("Edit", "Paste"));
    action->setDescription("Paste Text");
    action->setInt("KeyCommand", 0x04430043);
    action->setFloat("Amount", 2.5);
    EXPECT_EQ(action->getInt("KeyCommand"), 0x04430043);
    // A missing number reads as zero and a missing string as null, so a stored 0 cannot be told
    // from an absent attribute by its value.
    EXPECT_EQ(action->getInt("Missing"), 0);
    EXPECT_DOUBLE_EQ(action->getFloat("Amount"), 2.5);
    EXPECT_DOUBLE_EQ(action->getFloat("Missing"), 0.0);
    EXPECT_EQ(action->getString("Missing"), nullptr);
    int marker = 0;
    action->setPointer("Where", &marker);
    EXPECT_EQ(action->getPointer("Where"), &marker);

    CmString* owned = new CmString("kept");
    // The count is 2 from here: the creation reference and this one. setObject() with true takes
    // over the first without adding another, which is why it stays 2.
    CmRef<CmString> watch(owned);
    action->setObject("Owned", owned, true);
    EXPECT_EQ(watch->getRefCount(), 2);
    EXPECT_EQ(action->getObject("Owned"), owned);
    CmString plain("plain");
    // With false the attribute takes no reference and merely points at the object. The string
    // lives on the stack, so the entry must not be used after this scope, and clearAttributes()
    // drops it earlier.
    action->setObject("Plain", &plain, false);
    EXPECT_EQ(plain.getRefCount(), 1);

    action->addSubAction(new GAction("Test", "Sub"));
    // The duplicate carries category, name, description and attributes but none of the
    // sub-actions.
    auto copy = CmRef<GAction>::adopt(action->duplicate());
    EXPECT_STREQ(copy->getCategory().text(), "Edit");
    EXPECT_STREQ(copy->getName().text(), "Paste");
    EXPECT_STREQ(copy->getDescription().text(), "Paste Text");
    EXPECT_EQ(copy->getInt("KeyCommand"), 0x04430043);
    EXPECT_EQ(copy->countSubActions(true), 0);

    action->removeAttribute("Owned");
    EXPECT_EQ(action->getObject("Owned"), nullptr);
    action->clearAttributes();
    EXPECT_EQ(action->getInt("KeyCommand"), 0);
    // The copy was made while "Owned" was still set, so it is released before the count is
    // checked. Only watch may hold the object after that.
    copy = nullptr;
    EXPECT_EQ(watch->getRefCount(), 1);
}

// "CanInterpret" answers: only a positive answer makes the command available.
class GActionCanInterpret : public ::testing::TestWithParam<std::pair<int32, bool>>
{
};

TEST_P(GActionCanInterpret, IsTrueOnlyForPositiveAnswers)
{
    ManagerScope scope;
    Log log;
    // The third argument is the answer to "Interpret", the fourth the answer to "CanInterpret".
    // Only the fourth varies here.
    ScriptedHandler handler(&log, "H", 0, GetParam().first);
    scope.addHandler(&handler);
    GAction action("Tools", "Sort");
    EXPECT_EQ(action.canInterpret(), GetParam().second);
    // The handler is asked once, and asking whether a command is available must not run it.
    EXPECT_EQ(log, (Log{"H:CanInterpret Tools/Sort"}));
}

// Unlike descriptions, where only 1 counts, 2 is a yes here. Zero and negative answers both mean
// no.
INSTANTIATE_TEST_SUITE_P(Answers, GActionCanInterpret,
                         ::testing::Values(std::make_pair(1, true), std::make_pair(2, true), std::make_pair(0, false),
                                           std::make_pair(-1, false)));

TEST(GAction, InterpretAnswersTheChainUnlessDeliveryIsSuspended)
{
    ManagerScope scope;
    Log log;
    ScriptedHandler handler(&log, "H", -1, 1);
    scope.addHandler(&handler);
    GAction action("Tools", "Sort");
    // The handler's -1 reaches the caller unchanged.
    EXPECT_EQ(action.interpret(), -1);
    EXPECT_EQ(log, (Log{"H:Interpret Tools/Sort"}));

    log.clear();
    FMessenger* messenger = FMessenger::instance();
    // Returns the former state, which is put back below because the messenger is a shared instance
    // and later tests would otherwise run with delivery suspended.
    bool previous = messenger->suspendDelivery(true);
    // The value is the same -1 as before, so it proves nothing by itself. The empty log shows that
    // the handler was not reached this time.
    EXPECT_EQ(action.interpret(), -1);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(messenger->isDeliverySuspended()); // the test put the flag back as it was
    // "CanInterpret" still reaches the handler while delivery is suspended, as the single log
    // entry checked below confirms.
    EXPECT_TRUE(action.canInterpret());
    messenger->suspendDelivery(previous);
    EXPECT_EQ(log, (Log{"H:CanInterpret Tools/Sort"}));
}
