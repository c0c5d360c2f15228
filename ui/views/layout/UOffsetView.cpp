#include "ui/views/layout/UOffsetView.h"

#include "platform/startup/FInitializer.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UValue.h"
#include "ui/skin/model/UIAttributeValues.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/model/USkinClasses.h"

#include <climits>

namespace {

void watch(CmObject* owner, UValue* value)
{
    if (!value)
        return;
    value->incRef();
    value->addDependent(owner);
}

void unwatch(CmObject* owner, UValue* value)
{
    if (!value)
        return;
    value->removeDependent(owner);
    value->decRef();
}

const UIWordRow kOffsetStyleWords[] = {{"invert-xvalue", UOffsetView::kInvertX},
                                       {"invert-yvalue", UOffsetView::kInvertY},
                                       {nullptr, 0}};

// Skins make offset views from control elements of the class "uoffsetview".
bool registerOffsetViewClass()
{
    UControlClass::registerClass("uoffsetview", &UOffsetView::createFromElement);
    return true;
}

FInitializer offsetViewHook(&registerOffsetViewClass, "UOffsetView");

} // namespace

UOffsetView::UOffsetView(const URect& frame, UValue* x, UValue* y, int32 newStyle)
    : UControl(frame, nullptr, nullptr), xValue(x), yValue(y), style(newStyle)
{
    watch(this, xValue);
    watch(this, yValue);
    applyOffset();
}

UOffsetView::UOffsetView(const UOffsetView& other)
    : UControl(other), xValue(other.xValue), yValue(other.yValue), style(other.style)
{
    watch(this, xValue);
    watch(this, yValue);
}

UOffsetView::~UOffsetView()
{
    unwatch(this, xValue);
    unwatch(this, yValue);
}

void UOffsetView::applyOffset()
{
    const int32 count = countChildren();
    if (count == 0)
        return;
    URect group(INT_MAX, INT_MAX, -INT_MAX, -INT_MAX);
    for (int32 i = 0; i < count; ++i)
        group.join(getChild(i)->getFrame());
    int32 dx = 0;
    int32 dy = 0;
    if (xValue) {
        float f = xValue->getNormalized();
        if (style & kInvertX)
            f = 1.0f - f;
        dx = int32(f * float(frame.getWidth() - group.getWidth()) - float(group.left));
    }
    if (yValue) {
        float f = yValue->getNormalized();
        if (style & kInvertY)
            f = 1.0f - f;
        dy = int32(f * float(frame.getHeight() - group.getHeight()) - float(group.top));
    }
    if (dx == 0 && dy == 0)
        return;
    for (int32 i = 0; i < count; ++i) {
        UView* child = getChild(i);
        URect moved(child->getFrame());
        moved.offset(dx, dy);
        child->setFrame(moved, true);
    }
}

void UOffsetView::update(CmObject* subject, int32 changeCode)
{
    if (changeCode == 1 && subject && (subject == xValue || subject == yValue))
        applyOffset();
}

bool UOffsetView::attached(UView* parent)
{
    const bool result = UView::attached(parent);
    applyOffset();
    return result;
}

bool UOffsetView::removed(UView* parent)
{
    const bool result = UView::removed(parent);
    applyOffset();
    return result;
}

UView* UOffsetView::createFromElement(UIElement* element, UHandler* controller)
{
    if (!element || !element->isType(UIViewElement::kType))
        return nullptr;
    URect frame;
    static_cast<UIViewElement*>(element)->getRect(frame);
    UIControlElement* control =
        element->isType(UIControlElement::kType) ? static_cast<UIControlElement*>(element) : nullptr;
    auto named = [control, controller](const char* attribute) -> UValue* {
        const char* name = control ? control->getAttribute(attribute) : "";
        CmObject* object = controller && *name ? controller->getObjectByName(name) : nullptr;
        return object && object->isTypeOf("UValue") ? static_cast<UValue*>(object) : nullptr;
    };
    const int32 style = control ? uivalues::parseStyleFlags(control->getAttribute("style"), kOffsetStyleWords) : 0;
    return new UOffsetView(frame, named("xvalue"), named("yvalue"), style);
}
