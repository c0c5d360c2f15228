// Pre- and post-initializers: order by key, registration order, the first false answer stops the list.
#include "platform/tests/FStartupHookTestSupport.h"

#include "core/CmClassRecord.h"

#include <memory>

namespace fstartup_test {

// A function-local static, made at the first call, so every instance of hook<N> in any test file
// writes to the same record. reset() empties it before and after each test.
std::vector<int>& calls()
{
    static std::vector<int> c;
    return c;
}

// One slot for each hook number, so N in hook<N> must stay below 16, the bound that reset() loops
// to as well. The array starts as all false; only reset() makes the hooks answer true.
bool* answers()
{
    static bool a[16];
    return a;
}

namespace {

class FPreInitializerTest : public StartupHookTest
{
};

TEST_F(FPreInitializerTest, RunInOrderOfTheirKeys)
{
    struct Case
    {
        const char* what;
        // The index also picks from functions, so a case can have at most four keys.
        std::vector<int> keys;  // hook i has key keys[i]
        // Hook numbers, not keys. For keys 1, 9, 4, 4 the hooks run as 0, 2, 3, 1: both 4s go
        // before the 9, and the second 4 stays behind the first.
        std::vector<int> order;
    } cases[] = {
        {"5 then 1", {5, 1}, {1, 0}},
        {"equal keys", {0, 0, 0}, {0, 1, 2}},
        {"1, 5, then 1 again", {1, 5, 1}, {2, 0, 1}},
        {"ascending", {-3, 2, 7}, {0, 1, 2}},
        {"into the middle", {1, 9, 4, 4}, {0, 2, 3, 1}},
    };
    FHookFunction functions[] = {hook<0>, hook<1>, hook<2>, hook<3>};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole test, so each case has to clear the lists and the record
        // itself.
        reset();
        // Constructing a hook registers it. The vector keeps the objects alive until both runs are
        // over.
        std::vector<std::unique_ptr<FPreInitializer>> hooks;
        for (size_t i = 0; i < c.keys.size(); i++)
            hooks.emplace_back(new FPreInitializer(functions[i], "pre", c.keys[i]));
        EXPECT_TRUE(runPreInitializers());
        EXPECT_EQ(calls(), c.order);
        // The list is gone: a second run runs nothing.
        calls().clear();
        EXPECT_TRUE(runPreInitializers());
        EXPECT_TRUE(calls().empty());
    }
}

TEST_F(FPreInitializerTest, FalseStopsTheList)
{
    FPreInitializer a(hook<0>, "a", 0), b(hook<1>, "b", 1), c(hook<2>, "c", 2);
    // Hook 0 answers true, hook 1 answers false, and hook 2 is not reached. The next run answers
    // true and calls nothing, so a stopped run drops the hooks it did not reach too.
    answers()[1] = false;
    EXPECT_FALSE(runPreInitializers());
    EXPECT_EQ(calls(), std::vector<int>({0, 1}));
    EXPECT_TRUE(runPreInitializers());
    EXPECT_EQ(calls(), std::vector<int>({0, 1}));

    // Registered after the lists were used up, then disposed of without a run, so 3 must not show
    // up in the record.
    FPreInitializer d(hook<3>, "d", 0);
    disposePreInitializers();
    EXPECT_TRUE(runPreInitializers());
    EXPECT_EQ(calls(), std::vector<int>({0, 1}));
}

TEST_F(FPreInitializerTest, CompareCopyAndClassRecord)
{
    FPreInitializer low(hook<0>, "low", 1), high(hook<1>, "high", 5), same(hook<2>, "same", 1);
    EXPECT_EQ(low.compare(&high), -1);
    EXPECT_EQ(high.compare(&low), 1);
    EXPECT_EQ(low.compare(&same), 0);
    CmObject plain;
    // Against an object of another type the order key means nothing, and the result must be the
    // one of the base class. The qualified call gets that result past the override.
    EXPECT_EQ(low.compare(&plain), low.CmObject::compare(&plain));
    EXPECT_NE(low.compare(&plain), 0);

    // Copies and clones carry the fields but are not registered.
    FPreInitializer copy(low);
    // The clone comes back as a CmObject that this test must release at its end.
    CmObject* clone = high.clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->isTypeOf("FPreInitializer"));
    EXPECT_TRUE(clone->isTypeOf("CmObject"));
    EXPECT_EQ(static_cast<FPreInitializer*>(clone)->getOrder(), 5);
    EXPECT_STREQ(copy.getName(), "low");
    EXPECT_EQ(low.getClassRecord(), CmObject::staticRecord());
    EXPECT_TRUE(runPreInitializers());
    // `same` arrived with the first hook's key while a greater key stood at the end: it goes first.
    EXPECT_EQ(calls(), std::vector<int>({2, 0, 1}));
    clone->release();
}

class FPostInitializerTest : public StartupHookTest
{
};

TEST_F(FPostInitializerTest, RegistrationOrderUntilFalse)
{
    // With no hook registered the run counts as a success.
    EXPECT_TRUE(runPostInitializers());
    FPostInitializer a(hook<3>, "a"), b(hook<1>, "b"), c(hook<2>, "c");
    EXPECT_TRUE(runPostInitializers());
    EXPECT_EQ(calls(), std::vector<int>({3, 1, 2}));

    calls().clear();
    FPostInitializer d(hook<4>, "d"), e(hook<5>, "e"), f(hook<6>, "f");
    // The first run used up a, b and c, so only d, e and f are listed now. Hook 5 stops the list
    // before hook 6, and the last run answers true although slot 5 is still false, because nothing
    // is left to call.
    answers()[5] = false;
    EXPECT_FALSE(runPostInitializers());
    EXPECT_EQ(calls(), std::vector<int>({4, 5}));
    EXPECT_TRUE(FPostInitializer(d).isTypeOf("FPostInitializer"));
    EXPECT_TRUE(runPostInitializers());
}

} // namespace
} // namespace fstartup_test
