// The control kinds of the view builder: buttons, switches, check boxes, radio buttons and groups, scroll
// bars, sliders, knobs and the text family. The builder hands each such element here with the bound
// value and the frame; the answer is a new view (one reference for the builder) or null.
#include "ui/skin/UIWizard.h"

#include "ui/platform/URect.h"
#include "ui/skin/UIElement.h"

UView* UIWizard::makeControl(UIElement*, UHandler*, CmObject*, const URect&)
{
    // No control kind is made yet: such an element builds nothing, and so none of its children.
    return nullptr;
}
