// The work that one build of a skin's views, or one resolution of its sizes, may cause, whatever the skin
// asks for: steps (elements visited, loop passes, variables set, names resolved), bytes of text made or
// searched or measured, views made and the depth of elements nested across templates. A budget is put in force on its
// thread by a scope; every loop over skin input charges the budget in force and stops once it has run out.
// A budget that ran out stays out and keeps the first reason, so the work ends as a whole with one failure.
#pragma once

#include "core/CmCString.h"

class UISkinBudget
{
public:
    // Each limit alone costs a build some tens of milliseconds on a current machine.
    enum : int32 { kMaxSteps = 100000, kMaxBytes = 16 * 1024 * 1024, kMaxViews = 20000, kMaxDepth = 160 };
    // A byte of text measured in a font costs the drawing system about what this many substituted do.
    enum : int32 { kMeasuredByteWeight = 64 };
    // A value inserted into a text costs about what this many bytes copied do, besides its own bytes.
    enum : int32 { kInsertionBytes = 16 };

    // Charges the budget in force on this thread: true while it lasts (always without one).
    static bool charge(int32 steps, int64 bytes = 0);
    // One view more of the budget in force, with the bytes of text it copies (its title).
    static bool chargeView(int64 bytes = 0);
    // The budget in force on this thread, or null.
    static UISkinBudget* current();
    // Ends the budget in force with a reason (its first reason stays); nothing without one.
    static void fail(const char* reason, const char* context);

    bool isSpent() const { return spent; }
    // Why it ran out: the translated reason and what it concerned; empty while it lasts.
    const CmCString& getReason() const { return reason; }
    const CmCString& getContext() const { return context; }
    int64 getSteps() const { return steps; }
    int64 getBytes() const { return bytes; }

private:
    friend class UISkinBudgetScope;
    friend class UISkinDepthScope;
    UISkinBudget() = default;
    UISkinBudget(const UISkinBudget&) = delete;
    UISkinBudget& operator=(const UISkinBudget&) = delete;
    bool spend(int64 moreSteps, int64 moreBytes, int32 moreViews);
    void end(const char* why, const char* what);

    int64 steps = 0;
    int64 bytes = 0;
    int32 views = 0;
    int32 depth = 0;
    bool spent = false;
    CmCString reason;
    CmCString context;
};

// Puts a new budget in force for its life when none is; inside another one's life it stands for the
// budget already in force, so nested work spends the outermost budget.
class UISkinBudgetScope
{
public:
    // `context` names the work in the failure of running out (a template's or a skin's name).
    explicit UISkinBudgetScope(const char* context);
    ~UISkinBudgetScope();
    bool isOutermost() const { return outermost; }
    UISkinBudget& budget() { return *inForce; }

private:
    UISkinBudgetScope(const UISkinBudgetScope&) = delete;
    UISkinBudgetScope& operator=(const UISkinBudgetScope&) = delete;

    UISkinBudget own;
    UISkinBudget* inForce;
    bool outermost;
};

// One level deeper in the budget in force for its life; `entered` is false (and the budget ends) past
// kMaxDepth.
class UISkinDepthScope
{
public:
    UISkinDepthScope();
    ~UISkinDepthScope();
    bool isEntered() const { return entered; }

private:
    UISkinDepthScope(const UISkinDepthScope&) = delete;
    UISkinDepthScope& operator=(const UISkinDepthScope&) = delete;

    UISkinBudget* budget;
    bool entered;
};
