/*
 * Limits the steps, bytes, views and nesting depth spent on building a skin, separately for each
 * thread. The outermost UISkinBudgetScope puts its own budget in force, nested scopes share it,
 * and the static charge calls count against it. The first overrun or failure marks it spent, after
 * which charges return false. With no scope open, charges succeed and nothing is counted.
 */
#include "ui/skin/model/UISkinBudget.h"

#include "core/CmTranslation.h"

namespace {

thread_local UISkinBudget* uiSkinBudgetInForce = nullptr;

const char* const kUISkinTooLarge = "Skin too large to build!";

} // namespace

UISkinBudget* UISkinBudget::current() { return uiSkinBudgetInForce; }

bool UISkinBudget::charge(int32 moreSteps, int64 moreBytes)
{
    UISkinBudget* budget = uiSkinBudgetInForce;
    return !budget || budget->spend(moreSteps, moreBytes, 0);
}

bool UISkinBudget::chargeView(int64 moreBytes)
{
    UISkinBudget* budget = uiSkinBudgetInForce;
    return !budget || budget->spend(1, moreBytes, 1);
}

void UISkinBudget::fail(const char* why, const char* what)
{
    if (UISkinBudget* budget = uiSkinBudgetInForce)
        budget->end(why, what);
}

bool UISkinBudget::spend(int64 moreSteps, int64 moreBytes, int32 moreViews)
{
    if (spent)
        return false;
    // Negative amounts count as zero, so a charge cannot give anything back.
    steps += moreSteps > 0 ? moreSteps : 0;
    bytes += moreBytes > 0 ? moreBytes : 0;
    views += moreViews > 0 ? moreViews : 0;
    if (steps > kMaxSteps || bytes > kMaxBytes || views > kMaxViews)
        end(kUISkinTooLarge, nullptr);
    return !spent;
}

void UISkinBudget::end(const char* why, const char* what)
{
    // The first failure keeps its reason and context; later ones do not replace them.
    if (spent)
        return;
    spent = true;
    reason = CmTranslation::translate(why ? why : kUISkinTooLarge);
    if (what)
        context = what;
}

UISkinBudgetScope::UISkinBudgetScope(const char* name)
    : inForce(uiSkinBudgetInForce ? uiSkinBudgetInForce : &own), outermost(uiSkinBudgetInForce == nullptr)
{
    if (!outermost)
        return;
    own.context = name ? name : "";
    uiSkinBudgetInForce = &own;
}

UISkinBudgetScope::~UISkinBudgetScope()
{
    if (outermost)
        uiSkinBudgetInForce = nullptr;
}

UISkinDepthScope::UISkinDepthScope() : budget(uiSkinBudgetInForce), entered(true)
{
    if (!budget)
        return;
    if (budget->spent || budget->depth >= UISkinBudget::kMaxDepth) {
        budget->end(kUISkinTooLarge, nullptr);
        entered = false;
        // Nulled so that the destructor does not lower a depth that was not raised here.
        budget = nullptr;
        return;
    }
    ++budget->depth;
}

UISkinDepthScope::~UISkinDepthScope()
{
    if (budget)
        --budget->depth;
}
