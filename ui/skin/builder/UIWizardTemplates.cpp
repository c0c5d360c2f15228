// Template instantiation: the root view of a template and the walk over the structure elements below it.
#include "ui/skin/builder/UIWizard.h"

#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/buttons/URadioGroup.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/dialogs/UModalDialog.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/drawing/URegion.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UISkinBudget.h"
#include "ui/skin/model/UIStructureElements.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/builder/UIWizardVariable.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/model/USkinClasses.h"
#include "ui/views/display/UImage.h"
#include "ui/views/layout/URowColumn.h"
#include "ui/views/layout/URowColumnHold.h"
#include "ui/views/layout/USeparatorView.h"
#include "ui/views/layout/UView.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Cuts the text at '|' into trimmed pieces, dropping empty ones.
std::vector<std::unique_ptr<CmCString>> uiWizardSplit(const CmCString& text)
{
    std::vector<std::unique_ptr<CmCString>> pieces;
    const char* p = text.getText();
    for (;;) {
        const char* end = p;
        while (*end && *end != '|')
            ++end;
        const char* first = p;
        const char* last = end;
        // Any byte up to the space counts as blank, so tabs and line ends go too. The unsigned
        // cast keeps bytes above 127 from comparing as negative and being trimmed.
        while (first < last && static_cast<unsigned char>(*first) <= ' ')
            ++first;
        while (last > first && static_cast<unsigned char>(last[-1]) <= ' ')
            --last;
        // An empty piece takes no place in the result: " a | |b" gives "a" at index 0 and "b" at
        // index 1. An index therefore counts kept pieces, not the bars before them.
        if (last > first)
            pieces.push_back(std::make_unique<CmCString>(first, int32(last - first)));
        if (!*end)
            break;
        p = end + 1;
    }
    return pieces;
}

// Marks a template as being built for the length of its build; refuses a template already in the build
// (a template that reaches itself) and nesting beyond the limit.
class UIWizardTemplateScope
{
public:
    UIWizardTemplateScope(std::vector<const UIElement*>& chain, const UIElement* element, int32 limit)
        : chain(chain), entered(false)
    {
        // Elements are compared by address, so the same template met again on the way down is
        // refused whatever name it was reached by. The size test comes first and also bounds the
        // search.
        if (int32(chain.size()) >= limit || std::find(chain.begin(), chain.end(), element) != chain.end())
            return;
        chain.push_back(element);
        entered = true;
    }
    ~UIWizardTemplateScope()
    {
        // Scopes nest like the calls that hold them, so the last entry is this scope's own. A
        // refused scope pushed nothing and must not take away an outer template's entry.
        if (entered)
            chain.pop_back();
    }
    bool isEntered() const { return entered; }

private:
    std::vector<const UIElement*>& chain;
    bool entered;
};

} // namespace

// Looks a template up by name and builds it. A null answer means there is no description, no
// element of that name, an element that is no template, or a build that gave nothing. With
// existing set, that view is refilled instead of a new one being made.
UView* UIWizard::createView(const char* templateName, UHandler* controller, UBaseView* existing)
{
    if (!description)
        return nullptr;
    UIElement* element = description->findTemplate(templateName);
    if (!element || !element->isType(UITemplateElement::kType))
        return nullptr;
    return buildTemplate(static_cast<UITemplateElement*>(element), controller, existing);
}

namespace {

// Telling of a build that ran out, which may itself build an alert, tells of no further one meanwhile.
thread_local bool uiWizardTellingBuildFailure = false;

} // namespace

// Wraps buildTemplateView in a budget and decides what becomes of the result. Templates inside
// templates come through here again, by way of makeNamedView, so this runs once for each level.
UBaseView* UIWizard::buildTemplate(UITemplateElement* element, UHandler* controller, UBaseView* existing)
{
    if (!element)
        return nullptr;
    UISkinBudgetScope budget(element->getName().getText());
    UBaseView* view = buildTemplateView(element, controller, existing);
    // A template refused for its depth or for reaching itself also comes out here, as null with
    // the budget unspent, and so without a message.
    if (!budget.budget().isSpent())
        return view;
    // Nothing of a build that ran out is handed on.
    if (view && view != existing)
        view->decRef();
    // A view the caller passed in is not released, only emptied, so that no half-built children
    // stay in it.
    if (existing)
        while (UView* child = existing->getLastChild()) {
            existing->removeView(child);
            child->decRef();
        }
    // Inner levels only clean up and return null; the outermost one reports, so one failed build
    // gives one message. The two texts are set before showValidationError and are replaced even
    // while an earlier message is being shown.
    if (budget.isOutermost()) {
        errorText = budget.budget().getReason();
        contextText = budget.budget().getContext();
        if (!uiWizardTellingBuildFailure) {
            uiWizardTellingBuildFailure = true;
            showValidationError();
            uiWizardTellingBuildFailure = false;
        }
    }
    return nullptr;
}

// Builds the root view and everything below it. The order matters: the scheme is made current
// before the children, fitting follows the children, and the controller is told last, when the
// view is complete.
UBaseView* UIWizard::buildTemplateView(UITemplateElement* element, UHandler* controller, UBaseView* existing)
{
    // The scope lives until this method returns, so the element is still in the chain while
    // buildChildren runs below; that is how a template naming itself among its descendants is
    // caught.
    UIWizardTemplateScope scope(templatesInBuild, element, kMaxTemplateDepth);
    // The root view and the template's title it copies.
    if (!scope.isEntered() || !UISkinBudget::chargeView(element->getTitle().length()))
        return nullptr;

    URect frame;
    element->getRect(frame);
    UBaseView* view = existing;
    // A reused view loses its old children first, then takes the template's title and frame. Its
    // template name and, further down, its controller are left as they were.
    if (existing) {
        while (UView* child = existing->getLastChild()) {
            existing->removeView(child);
            child->decRef();
        }
        existing->setTitle(element->getTitle().getText());
        existing->setFrame(frame, false);
    } else {
        view = new UBaseView(frame, 0, element->getTitle().getText());
        view->setTemplateName(element->getName().getText());
    }

    // A sub-controller named by the template's data takes over for everything that follows: the
    // children, the view's controller and the final notice. Without one of that name the given
    // controller stays.
    if (!element->getData().isEmpty() && controller)
        if (UHandler* sub = controller->getSubHandler(element->getData().getText()))
            controller = sub;

    view->setWindowStyle(uint32(element->getStyle()));
    if (element->hasSizeLimits())
        view->setSizeLimits(element->getSizeLimits());

    // The scheme has to be current before the children are built, since makeLabel takes its
    // default field sizes from the current scheme.
    UScheme* scheme = USchemeClass::findScheme(element->getScheme().getText());
    if (scheme)
        UScheme::setCurrent(scheme);

    // Children go into content, which is the background image when there is one and the root view
    // otherwise.
    UView* content = view;
    if (!element->getBackground().isEmpty() && description) {
        UIElement* bitmapElement = description->findBitmapElement(element->getBackground().getText());
        UBitmap* bitmap = bitmapElement ? description->getElementBitmap(bitmapElement, false) : nullptr;
        const int32 width = bitmap ? bitmap->getWidth() : 0;
        const int32 height = bitmap ? bitmap->getHeight() : 0;
        if (width > 0 && height > 0) {
            UImage* image = UImage::createImageView(URect(0, 0, width, height), bitmap, element->getBackgroundStyle());
            if (image) {
                if (element->getBackgroundStyle() != 0)
                    image->setAttach(0xF00);
                view->addView(image);
                content = image;
            }
            // The earlier state is remembered and put back, because a view passed in may already
            // be suspended and must stay so.
            const bool wasSuspended = view->hasFlag(UView::kLayoutSuspended);
            view->setLayoutSuspended(true);
            const URect& at = view->getFrame();
            // The window takes the bitmap's size and keeps its corner: a template at 10, 20 with a
            // bitmap of 300 by 200 gets the frame 10, 20, 310, 220, whatever size it asked for.
            view->setFrame(URect(at.left, at.top, at.left + width, at.top + height), false);
            view->setLayoutSuspended(wasSuspended);
            // Read back so that the test for an empty frame below sees the bitmap's size and does
            // not fit the view to its children.
            frame = view->getFrame();
            // Without a shape resource, the background's transparent colour outlines the window; the
            // template keeps the outline for every window built from it.
            if (element->getShape().isEmpty() && !element->getWindowShape() && bitmap->hasTransparentColor()) {
                URegion* outline = new URegion(bitmap, *bitmap->getTransparentColor());
                element->setWindowShape(outline);
                outline->release();
            }
        }
    }

    buildChildren(content, element, controller);

    // A template without a size is fitted to its children and then moved to its place. With left
    // 30 and top 40 and children needing 200 by 100, the frame becomes 30, 40, 230, 140. If either
    // coordinate is 0 or less, the view stays where the fit left it.
    if (frame.isEmpty()) {
        fitView(view);
        if (frame.left > 0 && frame.top > 0) {
            const URect& fitted = view->getFrame();
            view->setFrame(URect(frame.left, frame.top, frame.left + fitted.getWidth(), frame.top + fitted.getHeight()),
                           false);
        }
    }
    if (element->getAttach())
        view->setAttach(element->getAttach());
    if (!existing)
        view->setController(controller);
    view->setBuilder(this);
    if (scheme)
        view->setScheme(scheme);
    if (controller)
        controller->templateBuilt(view, element);
    return view;
}

// Walks the children of one element and adds what they make to parent. Structure elements call
// this again with the same parent, so their children land beside their siblings; a view element
// calls it with its own view as the parent.
void UIWizard::buildChildren(UView* parent, UIElement* element, UHandler* controller)
{
    if (!parent || !element)
        return;
    // Counts the nesting of this walk itself, which can grow deep through plain elements without
    // any template being involved. Beyond the limit the subtree is left out.
    UISkinDepthScope level;
    if (!level.isEntered())
        return;
    // Children are asked by index: a controller told of a view may not change the element tree, but the
    // count is read anew each time all the same. Each child visited is a step of the build.
    for (int32 i = 0; i < element->countChildren() && UISkinBudget::charge(1); ++i) {
        UIElement* child = element->getChild(i);
        const int32 type = child->getType();
        if (child->isType(UIFrameElement::kType)) {
            buildFrame(parent, child, controller);
        } else if (type == UIVariantElement::kType) {
            const CmCString& condition = child->getName();
            // The condition is kept in the element's name; an empty one lets the children through.
            if (condition.isEmpty() || evaluateCondition(condition.getText(), controller))
                buildChildren(parent, child, controller);
        } else if (type < UIViewElement::kType) {
            // Kinds numbered below UIViewElement::kType make no view for the element itself, and
            // all others go to buildView. The number of a new kind therefore decides which way it
            // is handled.
            switch (type) {
            case UIControllerElement::kType: {
                const CmCString name(substituteVariables(child->getName().getText()));
                // Without a sub-controller of that name the whole subtree is skipped; it is not
                // built with the outer controller instead.
                if (UHandler* sub = controller ? controller->getSubHandler(name.getText()) : nullptr)
                    buildChildren(parent, child, sub);
                break;
            }
            case UISeparatedElement::kType:
                buildSeparated(parent, child, controller);
                break;
            case UIForElement::kType:
                buildFor(parent, child, controller);
                break;
            case UISetElement::kType: {
                // Copied, so that undefine gets the same text as define even if the element's name
                // is changed in between.
                const CmCString name(child->getName());
                if (name.isEmpty()) {
                    buildChildren(parent, child, controller);
                    break;
                }
                // The defined names it is compared with are steps.
                if (!UISkinBudget::charge(int32(defines.size())))
                    break;
                define(name.getText());
                buildChildren(parent, child, controller);
                undefine(name.getText());
                break;
            }
            case UIMutableElement::kType: {
                const UIMutableElement* mutableElement = static_cast<const UIMutableElement*>(child);
                // The length of both texts is charged before they are split, so the copying is
                // paid for before it is done.
                if (!UISkinBudget::charge(0, int64(mutableElement->getVariable().length()) +
                                                 mutableElement->getSetting().length()))
                    break;
                // The variables borrow their names from this list, so it has to outlive them; they
                // are popped below before it goes out of scope.
                std::vector<std::unique_ptr<CmCString>> names = uiWizardSplit(mutableElement->getVariable());
                std::vector<std::unique_ptr<CmCString>> settings = uiWizardSplit(mutableElement->getSetting());
                if (!UISkinBudget::charge(int32(names.size())))
                    break;
                // A name without its setting stands for the empty text.
                for (size_t n = 0; n < names.size(); ++n) {
                    UIWizardVariable* variable = new UIWizardVariable(names[n].get());
                    // Names "a|b|c" with settings "1|2" give a the text 1, b the text 2 and c the
                    // empty text. Settings beyond the last name are not used.
                    variable->getValue().setString(n < settings.size() ? settings[n]->getText() : "", true);
                    pushVariable(variable);
                }
                buildChildren(parent, child, controller);
                // As many pops as pushes keep the variable stack level for the elements that
                // follow.
                for (size_t n = 0; n < names.size(); ++n)
                    if (UIWizardVariable* variable = popVariable())
                        variable->decRef();
                break;
            }
            default:
                buildChildren(parent, child, controller);
                break;
            }
        } else {
            // Null can mean a spent budget, a kind that makes nothing or a controller that
            // declined the view. The element's children are then skipped and the walk goes on with
            // the next sibling.
            UView* view = buildView(parent, child, controller);
            if (!view)
                continue;
            if (!view->isTypeOf("URadioGroup")) {
                // Laid out once after its children where that places them as a layout at each one would.
                URowColumnHold hold(view->isTypeOf("URowColumn") ? static_cast<URowColumn*>(view) : nullptr);
                buildChildren(view, child, controller);
            }
            // A template's view keeps the template's size.
            URect childFrame;
            // buildView fitted the view while it had no children. An element without a size is
            // fitted again now that they are in place.
            if (child->isType(UIViewElement::kType))
                static_cast<UIViewElement*>(child)->getRect(childFrame);
            if (childFrame.isEmpty() && !(child->getType() == UIViewElement::kType && view->isTypeOf("UBaseView")))
                fitView(view);
        }
    }
}

// Builds a row or column completely, children and final size included, before it is added to
// parent, so the parent meets it only once and at its full size.
void UIWizard::buildFrame(UView* parent, UIElement* element, UHandler* controller)
{
    if (!parent || !element || !element->isType(UIFrameElement::kType))
        return;
    const UIFrameElement* frameElement = static_cast<const UIFrameElement*>(element);
    if (!UISkinBudget::chargeView(frameElement->getTitle().length()))
        return;
    const int32 direction = element->getType() == UIRowElement::kType ? URowColumnLayout::kHorizontal
                                                                       : URowColumnLayout::kVertical;
    const int32 flags = frameElement->getStyle() | direction;
    const int32 width = frameElement->getWidth();
    const int32 height = frameElement->getHeight();
    // A negative size counts as 0 for the starting frame. The added kSuspendAttach holds for the
    // build only and is taken off at the end, unless the element's own style asks for it.
    URowColumn* rowColumn =
        new URowColumn(URect(0, 0, std::max(width, 0), std::max(height, 0)), flags | URowColumnLayout::kSuspendAttach);
    rowColumn->setTitle(frameElement->getTitle().getText());
    rowColumn->setMargins(frameElement->getMargin(), frameElement->getMargin(), frameElement->getSpacing(),
                          frameElement->getSpacing());
    {
        // Laid out once after its children, not at each one.
        URowColumnHold hold(rowColumn);
        buildChildren(rowColumn, element, controller);
    }

    const bool wasSuspended = rowColumn->hasFlag(UView::kLayoutSuspended);
    rowColumn->setLayoutSuspended(true);
    rowColumn->sizeToFit(0, 0);
    URect fitted = rowColumn->getFrame();
    // Width and height are minimums. With a width of 200, children needing 150 give 200 and
    // children needing 260 give 260.
    if (width > 0 && fitted.getWidth() < width)
        fitted.right = fitted.left + width;
    if (height > 0 && fitted.getHeight() < height)
        fitted.bottom = fitted.top + height;
    rowColumn->setFrame(fitted, false);
    rowColumn->setLayoutSuspended(wasSuspended);

    if (frameElement->getAttach())
        rowColumn->setAttach(frameElement->getAttach());
    parent->addView(rowColumn);
    if (!(frameElement->getStyle() & URowColumnLayout::kSuspendAttach))
        rowColumn->getLayout().setFlags(uint32(flags));
}

// Builds the children into parent and then puts a separator between each two neighbours among
// them. Views that parent held before are not paired.
void UIWizard::buildSeparated(UView* parent, UIElement* element, UHandler* controller)
{
    if (!parent || !element)
        return;
    const int32 first = parent->countChildren();
    buildChildren(parent, element, controller);
    const int32 last = parent->countChildren();
    // The separators take their places from their neighbours'.
    URowColumnHold::layOutNow(parent);

    const UISeparatedElement* separated = static_cast<const UISeparatedElement*>(element);
    UBitmap* bitmap = description ? description->getBitmap(separated->getBitmap().getText(), true) : nullptr;
    std::vector<UView*> separators;
    // With 2 children before and 5 after, first is 2 and last is 5, so the pairs are 2 with 3 and
    // 3 with 4. One new child or none gives no separator.
    for (int32 i = first; i + 1 < last; ++i) {
        if (!UISkinBudget::chargeView())
            break;
        USeparatorView* separator =
            new USeparatorView(parent->getChild(i), parent->getChild(i + 1), separated->getStyle(), bitmap);
        separator->setMinimumBefore(separated->getMinimumBefore());
        separator->setMinimumAfter(separated->getMinimumAfter());
        // Collected first and added afterwards, so the pairing runs over a child list that does
        // not change. If the budget ends early, those already made still reach the next loop.
        separators.push_back(separator);
    }
    for (UView* separator : separators) {
        UView* view = controller ? controller->viewCreated(separator, element) : separator;
        if (view != separator)
            separator->decRef();
        if (view)
            parent->addView(view);
    }
}

void UIWizard::buildFor(UView* parent, UIElement* element, UHandler* controller)
{
    if (!parent || !element || element->getType() != UIForElement::kType)
        return;
    const UIForElement* loop = static_cast<const UIForElement*>(element);
    const int32 start = loop->getRange()[0];
    const int32 end = loop->getRange()[1];
    const int32 step = loop->getStep();
    // A step below 1 makes no pass. Each pass is a step of the build: the build's budget ends a loop, and
    // loops inside it, that would run on.
    if (step < 1)
        return;
    // Going from 5 to 1 by 1 makes (4 + 1) / 1 = 5 passes, with the values 5, 4, 3, 2, 1. The sums
    // are done in 64 bits because the distance between two int32 limits does not fit in 32.
    const int64 passes = (std::llabs(int64(end) - int64(start)) + 1) / step;
    const int64 direction = end > start ? step : end < start ? -int64(step) : 0;

    // The variable borrows the element's name. Every way out of the loop below leads to the one
    // popVariable at the end, which must stay matched with this push.
    UIWizardVariable* variable = new UIWizardVariable(&element->getName());
    pushVariable(variable);
    int64 current = start;
    int32 offsetH = 0;
    int32 offsetV = 0;
    const int32 style = loop->getStyle();
    for (int64 pass = 0; pass < passes && UISkinBudget::charge(1); ++pass) {
        variable->getValue() = CmVariant(int32(current));
        // Advanced before the condition is tested, so a skipped pass still moves on to the next
        // value. After the last pass it may lie outside int32, which is why it is kept wider.
        current += direction;
        if (!loop->getCondition().isEmpty() && !evaluateCondition(loop->getCondition().getText(), controller)) {
            // Bit 1 skips the pass and closes the gap, bit 2 skips it and leaves the gap, and with
            // neither the loop ends. With an offset of 20 and the second of three passes failing,
            // the third is moved by 20 under bit 1 and by 40 under bit 2.
            if (style & 1)
                continue;
            if (style & 2) {
                offsetH += loop->getOffset()[0];
                offsetV += loop->getOffset()[1];
                continue;
            }
            break;
        }
        const int32 before = parent->countChildren();
        buildChildren(parent, element, controller);
        if (offsetH || offsetV) {
            // Only what this pass added is moved; the offset is the sum over the earlier passes,
            // so the first pass stays in place.
            for (int32 i = before; i < parent->countChildren(); ++i) {
                UView* child = parent->getChild(i);
                URect moved = child->getFrame();
                moved.offset(offsetH, offsetV);
                child->setFrame(moved, true);
            }
        }
        offsetH += loop->getOffset()[0];
        offsetV += loop->getOffset()[1];
    }
    if (UIWizardVariable* popped = popVariable())
        popped->decRef();
}

// Builds the template under the dialog scheme and runs it in a modal window. True says that the
// dialog was run, not how it was answered.
bool UIWizard::runModalTemplate(const char* templateName, UHandler* controller, uint32 windowStyle, const char* title,
                                int32 margin)
{
    USchemeSwitch current(USchemeSwitch::kCurrentScheme, UScheme::getDialogScheme());
    UView* view = createView(templateName, controller, nullptr);
    if (!view)
        return false;
    const CmCString viewTitle(view->getTitle());
    if (!title)
        title = viewTitle.getText();
    UModalDialog* dialog = new UModalDialog(URect(0, 0, 100, 100), windowStyle, title);
    // This gives the dialog its real size, so the 100 by 100 above is only a start, and centring
    // has to come after it.
    placeInWindow(view, dialog, margin);
    dialog->takeDefaultButtonOf(dialog);
    if (controller)
        dialog->setController(controller->asObject());
    dialog->setSettingsName(templateName);
    dialog->centerOnScreen();
    dialog->runModal();
    dialog->decRef();
    return true;
}

void UIWizard::fitView(UView* view)
{
    // Text the fit measures is charged where it is measured; a build that ran out fits nothing more.
    if (UISkinBudget* budget = UISkinBudget::current())
        if (budget->isSpent())
            return;
    const bool wasSuspended = view->hasFlag(UView::kLayoutSuspended);
    view->setLayoutSuspended(true);
    view->sizeToFit(0, 0);
    view->setLayoutSuspended(wasSuspended);
}

void UIWizard::placeInWindow(UView* view, UWindow* window, int32 margin)
{
    if (!view || !window)
        return;
    // A negative margin asks for the scheme's own; 0 is a real value and means no margin.
    if (margin < 0) {
        UScheme* scheme = window->getScheme();
        margin = scheme ? scheme->getMetric(UScheme::kMetricMargin) : 0;
    }
    window->addView(view);
    const bool wasSuspended = window->hasFlag(UView::kLayoutSuspended);
    window->setLayoutSuspended(true);
    window->sizeToFit(margin, margin);
    window->setLayoutSuspended(wasSuspended);
    const URect& size = window->getSize();
    // The fitted size becomes the smallest one allowed, with no practical upper bound, so this has
    // to follow sizeToFit.
    window->setSizeLimits(URect(size.getWidth(), size.getHeight(), 2147483647, 2147483647));
}
