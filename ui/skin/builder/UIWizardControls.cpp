// The control kinds of the view builder: buttons, switches, check boxes, radio buttons and groups, scroll
// bars, sliders, knobs and the text family. The builder hands each such element here with the bound
// value and the frame; the control builder makes it, building a radio group's own buttons through the
// view builder and reading texts with the skin's variables substituted.
#include "ui/skin/builder/UIWizard.h"

#include "core/CmCString.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/builder/UIControlBuilder.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/model/UIViewElements.h"

UView* UIWizard::makeControl(UIElement* element, UHandler* controller, CmObject* value, const URect&)
{
    if (!UIControlBuilder::isControlKind(element))
        return nullptr;
    UIControlBuilder builder(
        getDescription(), controller,
        [this](UView* parent, UIElement* child, UHandler* childController) {
            return buildView(parent, child, childController);
        },
        [this](const char* text) { return CmCString(substituteVariables(text)); }, this);
    return builder.build(static_cast<UIViewElement*>(element), cmCast<UValue>(value));
}
