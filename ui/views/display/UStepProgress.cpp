/*
 * Maps two watched values onto one overall bar: the step value moves the bar inside the current
 * step's share, and the steps value sets the count and the current step.
 */
#include "ui/views/display/UStepProgress.h"

#include "ui/controls/values/UValue.h"

UStepProgress::UStepProgress(UValue* stepValue, UValue* overall, UValue* steps)
    : stepValue(stepValue), overall(overall), steps(steps)
{
    if (stepValue) {
        stepValue->incRef();
        stepValue->addDependent(this);
    }
    if (overall)
        overall->incRef();
    if (steps) {
        steps->incRef();
        steps->addDependent(this);
    }
}

UStepProgress::~UStepProgress()
{
    if (stepValue) {
        stepValue->removeDependent(this);
        stepValue->decRef();
    }
    if (steps) {
        steps->removeDependent(this);
        steps->decRef();
    }
    if (overall)
        overall->decRef();
}

int32 UStepProgress::limited(int32 index) const
{
    if (index > stepCount - 1)
        index = stepCount - 1;
    return index < 0 ? 0 : index;
}

void UStepProgress::setStepCount(int32 count)
{
    if (count == stepCount)
        return;
    stepCount = count > 0 ? count : 1;
    // The product is tested in 64 bits: 214749 steps x 10000 passes the 32-bit limit, so the
    // maximum stays at 0x7FFFFFFF.
    if (overall)
        overall->setMax(int32(int64(stepCount) * kUnitsPerStep > 0x7FFFFFFF ? 0x7FFFFFFF : stepCount * kUnitsPerStep));
    step = 0;
}

int32 UStepProgress::nextStep()
{
    step = limited(step + 1);
    return step;
}

void UStepProgress::setStep(int32 index) { step = limited(index); }

void UStepProgress::update(CmObject* subject, int32 changeCode)
{
    if (changeCode != 1 || !subject)
        return;
    if (subject == stepValue && overall) {
        // With 4 steps, index 1 half done gives (0.5 + 1) / 4 = 0.375.
        overall->setNormalized((stepValue->getNormalized() + float(step)) / float(stepCount));
    } else if (subject == steps) {
        setStepCount(int32(int64(steps->getMax()) - steps->getMin()));
        // Must follow setStepCount, which may reset the step and sets the limit used here. A range
        // of 5..9 with value 7 gives 4 steps and index 2.
        step = limited(int32(int64(steps->getValue()) - steps->getMin()));
    }
}
