// Turns the progress of the current step and the number of the step into one overall bar value: each of
// stepCount steps fills an equal share of the overall value. It follows the step's progress value and
// the steps value (whose range is the number of steps and whose value is the current step).
#pragma once

#include "core/CmObject.h"

class UValue;

class UStepProgress : public CmObject
{
    CM_CLASS_UNREGISTERED(UStepProgress, CmObject)
public:
    enum : int32 { kUnitsPerStep = 10000 };

    // Holds a reference to each value and hears the step value and the steps value; one step.
    UStepProgress(UValue* stepValue, UValue* overall, UValue* steps);
    ~UStepProgress();

    // The step value moves the overall value to (its position + step) / stepCount; the steps value sets
    // the step count (when its range changed) and the current step.
    void update(CmObject* subject, int32 changeCode) override;

    // A count below 1 counts as 1. A new count makes the overall maximum count x 10000 and goes back to
    // the first step.
    void setStepCount(int32 count);
    // The next step (never beyond the last); answers it.
    int32 nextStep();
    // Limited to 0 .. stepCount - 1.
    void setStep(int32 index);
    void resetStep() { step = 0; }

    int32 getStepCount() const { return stepCount; }
    int32 getStep() const { return step; }

private:
    UStepProgress(const UStepProgress&) = delete;
    UStepProgress& operator=(const UStepProgress&) = delete;
    int32 limited(int32 index) const;

    int32 stepCount = 1;
    int32 step = 0;
    UValue* stepValue;
    UValue* overall;
    UValue* steps;
};
