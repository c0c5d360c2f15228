// Initializers in prerequisite order with a forced last pass; terminators only after the initializers.
#include "platform/tests/FStartupHookTestSupport.h"

#include "core/CmClassRecord.h"

#include <memory>

namespace fstartup_test {
namespace {

// Adds nothing to the base fixture, which provides the call log and the hooks' answers; it only
// gives these tests a suite name.
class FInitializerTest : public StartupHookTest
{
};

// A hook waits until its prerequisite has run, and passes repeat while they make progress. When a
// pass runs nothing, the remaining hooks are forced in list order.
TEST_F(FInitializerTest, PrerequisitesDecideThePasses)
{
    struct Hook
    {
        const char* name;
        const char* prerequisite;
    };
    struct Case
    {
        const char* what;
        std::vector<Hook> hooks;  // hook i calls hook<i>
        // Indices of the hooks in the order of their calls. In the last case the first pass runs P
        // (2) and the second Q (1); X and Y still wait, so the forced pass runs them as 0 and 3.
        std::vector<int> order;
    } cases[] = {
        {"Q naming P before P", {{"Q", "P"}, {"P", nullptr}}, {1, 0}},
        {"Q and R name each other", {{"Q", "R"}, {"R", "Q"}}, {0, 1}},
        {"mixed passes", {{"A", nullptr}, {"Q", "P"}, {"B", nullptr}, {"P", nullptr}}, {0, 2, 3, 1}},
        {"chain in reverse", {{"C", "B"}, {"B", "A"}, {"A", nullptr}}, {2, 1, 0}},
        {"unknown prerequisite last", {{"X", "Nobody"}, {"A", nullptr}}, {1, 0}},
        {"names are case-sensitive", {{"Q", "p"}, {"P", nullptr}}, {1, 0}},
        {"satisfied later in the same pass", {{"P", nullptr}, {"Q", "P"}}, {0, 1}},
        {"forced pass after progress", {{"X", "Nobody"}, {"Q", "P"}, {"P", nullptr}, {"Y", "X"}}, {2, 1, 0, 3}},
    };
    // One function per position, so a case can have at most four hooks.
    FHookFunction functions[] = {hook<0>, hook<1>, hook<2>, hook<3>};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lists, the flag and the log are shared between cases; without this the check that
        // nothing has run yet would fail from the second case on.
        reset();
        std::vector<std::unique_ptr<FInitializer>> hooks;
        for (size_t i = 0; i < c.hooks.size(); i++)
            hooks.emplace_back(new FInitializer(functions[i], c.hooks[i].name, c.hooks[i].prerequisite));
        EXPECT_FALSE(haveInitializersRun());
        EXPECT_TRUE(runInitializers());
        EXPECT_TRUE(haveInitializersRun());
        EXPECT_EQ(calls(), c.order);
        calls().clear();
        // A repeated run succeeds without calling a hook again.
        EXPECT_TRUE(runInitializers());
        EXPECT_TRUE(calls().empty());
    }
}

// A runs, Q waits for P, and B answers false, which stops the pass before P. The next run reports
// success but does not take up Q and P again.
TEST_F(FInitializerTest, FalseEndsTheRun)
{
    FInitializer a(hook<0>, "A"), q(hook<1>, "Q", "P"), b(hook<2>, "B"), p(hook<3>, "P");
    answers()[2] = false;
    EXPECT_FALSE(runInitializers());
    EXPECT_EQ(calls(), std::vector<int>({0, 2}));
    EXPECT_TRUE(runInitializers());
    EXPECT_EQ(calls(), std::vector<int>({0, 2}));
}

TEST_F(FInitializerTest, EmptyRunSetsTheFlag)
{
    EXPECT_TRUE(runInitializers());
    EXPECT_TRUE(haveInitializersRun());
    FInitializer a(hook<0>, "A");
    // Drops the waiting hook, so the run below succeeds without calling it.
    disposeInitializers();
    EXPECT_TRUE(runInitializers());
    EXPECT_TRUE(calls().empty());
}

TEST_F(FInitializerTest, ClassRecordsMakeHooksWithoutFunction)
{
    for (const char* name : {"FInitializer", "FTerminator"}) {
        SCOPED_TRACE(name);
        CmClassRecord* record = CmClassRegistry::instance()->findRecord(name);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->getParent(), CmObject::staticRecord());
        CmObject* made = record->createInstance();
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->getClassName(), name);
        EXPECT_TRUE(made->isTypeOf("CmObject"));
        made->release();
    }
    // Hooks made by the factories are not in any list.
    EXPECT_TRUE(runInitializers());
    EXPECT_TRUE(runTerminators());
    EXPECT_TRUE(calls().empty());

    // Made after a run and still called by the next one. Neither the copy nor the clone joins the
    // list, so the log holds a single 0; the unknown prerequisite "B" only delays the hook to the
    // forced pass.
    FInitializer a(hook<0>, "A", "B");
    FInitializer copy(a);
    EXPECT_STREQ(copy.getPrerequisite(), "B");
    CmObject* clone = a.clone();
    EXPECT_TRUE(clone->isTypeOf("FInitializer"));
    clone->release();
    EXPECT_TRUE(runInitializers());
    EXPECT_EQ(calls(), std::vector<int>({0}));
}

class FTerminatorTest : public StartupHookTest
{
};

TEST_F(FTerminatorTest, OnlyAfterTheInitializers)
{
    // With no terminators waiting the run succeeds even before the initializers have run.
    EXPECT_TRUE(runTerminators());
    {
        FTerminator a(hook<0>, "a"), b(hook<1>, "b");
        // Refused because the initializers have not run, yet the waiting terminators are dropped:
        // a and b are not called later either.
        EXPECT_FALSE(runTerminators());
        EXPECT_TRUE(calls().empty());
        // The list was deleted all the same.
        EXPECT_TRUE(runInitializers());
        EXPECT_TRUE(runTerminators());
        EXPECT_TRUE(calls().empty());
    }
    // Unlike an initializer, a terminator that answers false does not stop the run; all three are
    // called, the one with an empty name too.
    FTerminator c(hook<2>, "c"), d(hook<3>, ""), e(hook<4>, "e");
    answers()[2] = false;
    answers()[4] = false;
    EXPECT_FALSE(runTerminators());
    EXPECT_EQ(calls(), std::vector<int>({2, 3, 4}));

    calls().clear();
    FTerminator f(hook<5>, "f"), g(hook<6>, "g");
    answers()[5] = false;
    // True although f answered false, because g, the last one called, answered true. In the run
    // before, the last one, e, had answered false.
    EXPECT_TRUE(runTerminators());
    EXPECT_EQ(calls(), std::vector<int>({5, 6}));
    FTerminator h(hook<7>, "h");
    disposeTerminators();
    EXPECT_TRUE(runTerminators());
    EXPECT_EQ(calls(), std::vector<int>({5, 6}));
}

} // namespace
} // namespace fstartup_test
