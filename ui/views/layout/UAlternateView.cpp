/*
 * Shows one child at a time, chosen by a value, and keeps the rest hidden and disabled. A change
 * of the value or attaching the view leads to applyValue, which walks all the children and records
 * the outcome in showing. Adding a child first tries showAdded, which needs that record to be
 * still valid and then touches at most the last two children; otherwise the full walk runs again.
 * Removing children voids the record. Either path may end in resizeToShownChild, which fits the
 * view and, by option, its ancestors.
 */
#include "ui/views/layout/UAlternateView.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/model/USkinClasses.h"
#include "ui/views/layout/URowColumn.h"

#include <algorithm>
#include <vector>
#include <cstring>

UAlternateView::UAlternateView(const URect& frame, UValue* newValue, int32 newOptions)
    : UControl(frame, nullptr, newValue), options(newOptions)
{
    // applyValue leaves the enabled state alone under this option, so it is set once here.
    if (options & kIgnoreValueEnabled)
        setEnabled(true);
}

UAlternateView::UAlternateView(const UAlternateView& other) : UControl(other), options(other.options) {}

int32 UAlternateView::optionsFromStyle(const char* style)
{
    int32 result = 0;
    // The words are searched for anywhere in the text, so they may be combined: "resizeToChild
    // resizeToParents" gives 0x1 | 0x2 = 3.
    if (style && strstr(style, "resizeToChild"))
        result |= kResizeToChild;
    if (style && strstr(style, "resizeToParents"))
        result |= kResizeAncestors;
    return result;
}

void UAlternateView::registerControlClass()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    UControlClass::registerClass("alternative", &UAlternateView::createFromElement);
}

UView* UAlternateView::createFromElement(UIElement* element, UHandler* controller)
{
    if (!element || !element->isType(UIViewElement::kType))
        return nullptr;
    URect frame;
    static_cast<UIViewElement*>(element)->getRect(frame);
    CmObject* object = controller ? controller->getObjectByName(element->getName().text()) : nullptr;
    // The type is checked before the cast, so a controller object of that name which is no value
    // counts as none.
    UValue* bound = object && object->isTypeOf("UValue") ? static_cast<UValue*>(object) : nullptr;
    UAlternateView* view = new UAlternateView(frame, bound, 0);
    const char* style = element->isType(UIControlElement::kType)
                            ? static_cast<UIControlElement*>(element)->getAttribute("style")
                            : "";
    view->setOptions(optionsFromStyle(style));
    return view;
}

void UAlternateView::fitToChildren(UView* view, int32 marginH, int32 marginV)
{
    if (!view || view->countChildren() == 0)
        return;
    // The bounds start inside out, so the first child replaces all four of them.
    URect all(30000, 30000, -30000, -30000);
    for (int32 i = 0; i < view->countChildren(); ++i) {
        const URect& r = view->getChild(i)->getFrame();
        all.set(std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
                std::max(all.bottom, r.bottom));
    }
    const URect& frame = view->getFrame();
    const URect& size = view->getSize();
    URect fitted(frame);
    // The difference between frame and size is added so that the children still fit inside it.
    // With a lowest child edge of 80, a margin of 5, a frame 104 high and a size 100 high, the new
    // height is 80 + 5 + 4 = 89. A negative margin leaves its axis unchanged.
    if (marginV >= 0)
        fitted.bottom = fitted.top + all.bottom + marginV + (frame.getHeight() - size.getHeight());
    if (marginH >= 0)
        fitted.right = fitted.left + all.right + marginH + (frame.getWidth() - size.getWidth());
    if (!(fitted == frame))
        view->setFrame(fitted, false);
}

void UAlternateView::applyValue()
{
    if (!(options & kIgnoreValueEnabled))
        setEnabled(value->isEnabled());
    if (countChildren() == 0)
        return;
    // A hidden child's focus loss commits a field, whose target may rebuild the panel around this view:
    // the view and its children are walked held.
    CmRef<UAlternateView> self = cmHold(this);
    // The walk uses this list and not the live children, so a child added or removed on the way
    // cannot shift the positions.
    std::vector<CmRef<UView>> children;
    for (int32 i = 0; i < countChildren(); ++i)
        children.push_back(CmRef<UView>(getChild(i)));
    const int32 count = int32(children.size());
    const int32 wanted = value->getValue();
    // Positions count from the minimum: with a minimum of 2 and a value of 3, the second child is
    // shown.
    int32 position = value->getMin();
    UView* shown = nullptr;
    for (int32 i = 0; i < count; ++i, ++position) {
        UView* child = children[size_t(i)];
        if (position == wanted) {
            child->show();
            child->setEnabled(true);
            shown = child;
            continue;
        }
        hidePage(child);
    }
    // The value may point at no child at all; with this option the last one, hidden by the loop
    // above, is then shown again.
    const bool byDefault = !shown && (options & kLastChildByDefault);
    if (byDefault) {
        shown = getLastChild();
        shown->show();
        shown->setEnabled(true);
    }
    // Recorded after the switching, so that showAdded compares with the state the children are
    // really in.
    showing = Showing{countChildren(), value, wanted, value->getMin(), options, getLastChild(), shown, byDefault};
    if (options & kResizeToChild)
        resizeToShownChild(shown);
    if (UWindow* window = getWindow())
        window->redraw(true);
}

// The focus is cleared in the controller and the window before onFocusLost runs, so code called
// from there no longer finds the old focus view in them. The focus view is held throughout, since
// that code may release it.
void UAlternateView::hidePage(UView* child)
{
    UController* ui = UController::getInstance();
    CmRef<UView> focus = cmHold(ui ? ui->getFocusView() : nullptr);
    if (focus && focus->isDescendantOf(child)) {
        ui->setFocusView(reinterpret_cast<UView*>(intptr_t(-1)));
        if (UWindow* window = focus->getWindow())
            window->setFocusView(nullptr);
        focus->onFocusLost();
    }
    child->hide();
    child->setEnabled(false);
}

// Spares a panel built child by child the full walk at each addition. The record must match in the
// value, its position and minimum, the options, and the children except for the new one at the
// end. The first child fails the count test and goes through applyValue.
bool UAlternateView::showAdded(UView* child)
{
    const int32 count = countChildren();
    if (showing.count < 1 || showing.count != count - 1 || getChild(count - 1) != child ||
        getChild(count - 2) != showing.last || showing.value != value || showing.options != options ||
        value->getValue() != showing.wanted || value->getMin() != showing.min)
        return false;
    if (!(options & kIgnoreValueEnabled))
        setEnabled(value->isEnabled());
    CmRef<UAlternateView> self = cmHold(this);
    const CmRef<UView> added(child);
    const CmRef<UView> before(getChild(count - 2));
    UView* const wasShown = showing.shown;
    // Shown by default, the child before goes: the new one is shown by the value or in its place.
    if (showing.byDefault)
        hidePage(before);
    // The new child's position is the minimum plus its index: with a minimum of 0 and a value of
    // 2, the third child gives 0 + 3 - 1 = 2 and is shown by the value.
    const bool byValue = showing.min + count - 1 == showing.wanted;
    if (!byValue)
        hidePage(child);
    UView* shown = showing.byDefault ? nullptr : wasShown;
    if (byValue || showing.byDefault) {
        child->show();
        child->setEnabled(true);
        shown = child;
    }
    showing.count = count;
    showing.last = child;
    showing.shown = shown;
    // Each later child takes over as the default until the value's own child arrives; after that,
    // additions are just hidden.
    showing.byDefault = showing.byDefault && !byValue;
    // Fitted to the child it shows already, the view and its ancestors stay as they are.
    if (options & kResizeToChild) {
        // For a view at (10, 20) whose shown child ends at (80, 50), the fitted frame ends at (90,
        // 70).
        const URect fitted(frame.left, frame.top, frame.left + (shown ? shown->getFrame().right : 0),
                           frame.top + (shown ? shown->getFrame().bottom : 0));
        if (shown != wasShown || fitted != frame)
            resizeToShownChild(shown);
    }
    if (UWindow* window = getWindow())
        window->redraw(true);
    return true;
}

// Without a shown child the view shrinks to an empty frame at its old corner.
void UAlternateView::resizeToShownChild(UView* shown)
{
    URect fitted(frame.left, frame.top, frame.left, frame.top);
    if (shown) {
        fitted.right += shown->getFrame().right;
        fitted.bottom += shown->getFrame().bottom;
    }
    // The old state is saved and put back, not simply cleared, so a suspension begun by a caller
    // stays in force.
    const bool wasSuspended = hasFlag(kLayoutSuspended);
    setLayoutSuspended(true);
    setFrame(fitted, true);
    setLayoutSuspended(wasSuspended);
    if (!(options & kResizeAncestors))
        return;
    // Goes from the inside outwards, because each ancestor is fitted to children whose frames must
    // already be final.
    for (UView* ancestor = getParent(); ancestor; ancestor = ancestor->getParent()) {
        const bool suspended = ancestor->hasFlag(kLayoutSuspended);
        ancestor->setLayoutSuspended(true);
        if (ancestor->isTypeOf("URowColumn")) {
            static_cast<URowColumn*>(ancestor)->layout();
        } else {
            fitToChildren(ancestor, 0, 0);
            ancestor->invalidate();
        }
        ancestor->setLayoutSuspended(suspended);
    }
    if (UWindow* window = getWindow()) {
        // A local struct, because a plain local function cannot be declared in C++ and the walk
        // has to call itself for every level.
        struct Mover
        {
            static void visit(UView* view)
            {
                for (int32 i = 0; i < view->countChildren(); ++i) {
                    UView* child = view->getChild(i);
                    // The control is given its own present size as the old one: nothing has
                    // changed for it, but its reaction to a size change runs again.
                    if (child->isTypeOf("UDialogControl"))
                        child->sizeChanged(child->getSize());
                    visit(child);
                }
            }
        };
        Mover::visit(window);
    }
}

void UAlternateView::update(CmObject* subject, int32 changeCode)
{
    if (subject != value)
        return;
    if (changeCode == 1)
        applyValue();
    else
        UControl::update(subject, changeCode);
}

bool UAlternateView::attached(UView* parent)
{
    applyValue();
    return UView::attached(parent);
}

bool UAlternateView::addView(UView* child)
{
    const bool result = UView::addView(child);
    // When the base refuses the child, showAdded is not asked and the full walk runs.
    if (!result || !showAdded(child))
        applyValue();
    return result;
}

bool UAlternateView::removeView(UView* child)
{
    // Voided before the base acts, since the recorded child pointers may not outlive the removal.
    showing.count = -1;
    return UView::removeView(child);
}

void UAlternateView::removeAllViews()
{
    showing.count = -1;
    UView::removeAllViews();
}

int32 UAlternateView::handleMessage(FMessage& message)
{
    if (message.isNamed("Wheel"))
        return 0;
    if (UView* child = getChild(value->getValue()))
        return child->handleMessage(message);
    return UControl::handleMessage(message);
}
