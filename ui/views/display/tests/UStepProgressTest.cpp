// Step progress: the overall value follows the current step's progress within the step's share, the
// steps value sets the count and the current step, and steps stay within the count.
#include "core/CmRef.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/views/display/UStepProgress.h"
#include "ui/views/tests/ProgressTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace usteprogresstest {

// Connects one UStepProgress to three values that the tests own: the progress within a step, the
// overall progress, and the steps value, whose range gives the count and whose value gives the
// current step. Tests change the inputs and read the result from the overall value.
class StepProgressTest : public progresstest::ProgressFixture
{
protected:
    void SetUp() override
    {
        progresstest::ProgressFixture::SetUp();
        // Adopt takes over the reference that new created, so the fixture accounts for exactly one
        // on each value.
        stepValue = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
        overall = CmRef<UIntValue>::adopt(new UIntValue(0, 10000));
        steps = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
        // The tests read the result on the line after a change, so the signal has to reach the
        // step progress at once.
        for (UIntValue* value : {stepValue.get(), overall.get(), steps.get()})
            value->setImmediateSignal(true);
        progress = CmRef<UStepProgress>::adopt(new UStepProgress(stepValue.get(), overall.get(), steps.get()));
    }
    void TearDown() override
    {
        // The step progress holds references to the three values, so once it has gone the
        // fixture's are the last ones.
        progress = nullptr;
        stepValue = nullptr;
        overall = nullptr;
        steps = nullptr;
        progresstest::ProgressFixture::TearDown();
    }

    CmRef<UIntValue> stepValue;
    CmRef<UIntValue> overall;
    CmRef<UIntValue> steps;
    CmRef<UStepProgress> progress;
};

TEST_F(StepProgressTest, TheOverallValueFillsTheCurrentStepsShare)
{
    // The count is maximum less minimum, here 4 - 0. Each step has a share of 10000, which makes
    // the overall maximum 40000.
    steps->setMax(4); // four steps
    EXPECT_EQ(4, progress->getStepCount());
    EXPECT_EQ(40000, overall->getMax());
    struct Sample
    {
        int32 step;
        int32 stepProgress;
        int32 overallValue;
    };
    // Overall is step * 10000 + step progress * 100: step 1 at 25 gives 10000 + 2500 = 12500. A
    // full step 0 and an empty step 1 meet at 10000. The last sample goes back from step 3 to step
    // 2, so the overall value may also fall.
    const std::vector<Sample> samples = {
        {0, 50, 5000}, {0, 100, 10000}, {1, 0, 10000}, {1, 25, 12500}, {3, 100, 40000}, {2, 10, 21000},
    };
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.step * 1000 + sample.stepProgress);
        steps->setValue(sample.step);
        EXPECT_EQ(sample.step, progress->getStep());
        stepValue->setValue(sample.stepProgress);
        EXPECT_EQ(sample.overallValue, overall->getValue());
    }
}

TEST_F(StepProgressTest, TheStepsValueSetsCountAndStepWithinTheCount)
{
    struct Case
    {
        const char* name;
        int32 minimum, maximum, value;
        int32 count, step;
    };
    // Count is maximum less minimum but at least 1, and step is value less minimum but at most
    // count - 1. For 10 to 13 with value 12 that gives 3 and 2; for 0 to 5 with value 5 the step 5
    // is held at 4.
    const std::vector<Case> cases = {
        {"five steps, the third", 0, 5, 2, 5, 2},
        {"an offset range", 10, 13, 12, 3, 2},
        {"the value at the maximum is the last step", 0, 5, 5, 5, 4},
        {"an empty range is one step", 7, 7, 7, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto own = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
        own->setImmediateSignal(true);
        auto step = CmRef<UStepProgress>::adopt(new UStepProgress(stepValue.get(), overall.get(), own.get()));
        // Maximum goes before minimum: the value starts with the range 0 to 1, and a minimum of 10
        // set first would lie above its maximum.
        own->setMax(c.maximum);
        own->setMin(c.minimum);
        own->setValue(c.value);
        EXPECT_EQ(c.count, step->getStepCount());
        EXPECT_EQ(c.step, step->getStep());
        EXPECT_EQ(c.count * 10000, overall->getMax());
    }
}

TEST_F(StepProgressTest, StepOperationsStayWithinTheCount)
{
    progress->setStepCount(3);
    EXPECT_EQ(3, progress->getStepCount());
    EXPECT_EQ(30000, overall->getMax());
    // Returns the step it has moved to, counted from 0, so with three steps the highest answer is
    // 2.
    EXPECT_EQ(1, progress->nextStep());
    EXPECT_EQ(2, progress->nextStep());
    EXPECT_EQ(2, progress->nextStep()) << "never beyond the last step";
    // Steps out of range are moved to the nearest valid one, 7 to 2 and -3 to 0, instead of being
    // refused.
    progress->setStep(7);
    EXPECT_EQ(2, progress->getStep());
    progress->setStep(-3);
    EXPECT_EQ(0, progress->getStep());
    progress->setStep(1);
    progress->resetStep();
    EXPECT_EQ(0, progress->getStep());

    // Leaves the first step beforehand, so that the return to step 0 with the new count can be
    // seen.
    progress->setStep(2);
    progress->setStepCount(0);
    EXPECT_EQ(1, progress->getStepCount()) << "at least one step";
    EXPECT_EQ(0, progress->getStep()) << "a new count starts at the first step";
    EXPECT_EQ(10000, overall->getMax());
}

TEST_F(StepProgressTest, ItHoldsItsValuesAndStopsListeningWhenDestroyed)
{
    // One reference is the fixture's and one the step progress's.
    EXPECT_EQ(2, stepValue->getRefCount());
    EXPECT_EQ(2, overall->getRefCount());
    EXPECT_EQ(2, steps->getRefCount());
    progress = nullptr;
    EXPECT_EQ(1, stepValue->getRefCount());
    EXPECT_EQ(1, overall->getRefCount());
    EXPECT_EQ(1, steps->getRefCount());
    stepValue->setValue(30); // no listener left to reach
    // With a listener still attached, 30 in the first step would have put 3000 here.
    EXPECT_EQ(0, overall->getValue());
}

} // namespace usteprogresstest
