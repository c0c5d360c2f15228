/*
 * Keeps two optional values watched for a view whose derived class places the children.
 * Construction and copying retain and watch the values, and the destructor undoes both. In
 * between, a change of either value, attaching and removing all end in arrange, which can read the
 * positions through positionOf.
 */
#include "ui/views/layout/UAxisValueView.h"

#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UValue.h"
#include "ui/skin/model/UIViewElements.h"

namespace {

void watchAxisValue(CmObject* owner, UValue* value)
{
    if (!value)
        return;
    value->incRef();
    value->addDependent(owner);
}

// Undoes watchAxisValue in reverse order: the value is still retained while the owner is taken
// off, since decRef may destroy it.
void unwatchAxisValue(CmObject* owner, UValue* value)
{
    if (!value)
        return;
    value->removeDependent(owner);
    value->decRef();
}

} // namespace

UAxisValueView::UAxisValueView(const URect& frame, UValue* x, UValue* y, int32 newStyle)
    : UControl(frame, nullptr, nullptr), xValue(x), yValue(y), style(newStyle)
{
    watchAxisValue(this, xValue);
    watchAxisValue(this, yValue);
}

UAxisValueView::UAxisValueView(const UAxisValueView& other)
    : UControl(other), xValue(other.xValue), yValue(other.yValue), style(other.style)
{
    // The copied pointers carry no reference of their own, so the copy retains and watches for
    // itself; its destructor will release once more.
    watchAxisValue(this, xValue);
    watchAxisValue(this, yValue);
}

UAxisValueView::~UAxisValueView()
{
    unwatchAxisValue(this, xValue);
    unwatchAxisValue(this, yValue);
}

void UAxisValueView::update(CmObject* subject, int32 changeCode)
{
    // The subject is tested for null because an absent axis value is null too and would otherwise
    // match.
    if (changeCode == 1 && subject && (subject == xValue || subject == yValue))
        arrange();
}

bool UAxisValueView::attached(UView* parent)
{
    // The base goes first, so arrange runs once its part of the attaching is done.
    const bool result = UView::attached(parent);
    arrange();
    return result;
}

bool UAxisValueView::removed(UView* parent)
{
    const bool result = UView::removed(parent);
    arrange();
    return result;
}

float UAxisValueView::positionOf(UValue& value, int32 invertFlag) const
{
    // A normalised 0.25 becomes 0.75 when inverted.
    const float f = value.getNormalized();
    return (style & invertFlag) ? 1.0f - f : f;
}

bool UAxisValueView::readElement(UIElement* element, UHandler* controller, URect& frame, UIControlElement*& control,
                                 UValue*& x, UValue*& y)
{
    if (!element || !element->isType(UIViewElement::kType))
        return false;
    static_cast<UIViewElement*>(element)->getRect(frame);
    control = element->isType(UIControlElement::kType) ? static_cast<UIControlElement*>(element) : nullptr;
    // Handles both attributes alike: a plain view element, a missing controller, an unknown name
    // or an object of another type each give null.
    auto named = [control, controller](const char* attribute) -> UValue* {
        const char* name = control ? control->getAttribute(attribute) : "";
        CmObject* object = controller && *name ? controller->getObjectByName(name) : nullptr;
        return object && object->isTypeOf("UValue") ? static_cast<UValue*>(object) : nullptr;
    };
    x = named("xvalue");
    y = named("yvalue");
    return true;
}
