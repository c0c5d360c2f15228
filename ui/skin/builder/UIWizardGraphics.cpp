// The view builder's "graphics" kind.
#include "ui/skin/builder/UIWizard.h"

#include "ui/platform/drawing/URect.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/scripts/UGraphicsView.h"
#include "ui/skin/scripts/UIScriptContext.h"

// The element must already be known as a graphics element, since the cast does not test it. A
// missing description or an unknown script gives null and not an empty view.
UView* UIWizard::makeGraphicsView(UIElement* element, const URect& frame)
{
    UIGraphicsElement* graphics = static_cast<UIGraphicsElement*>(element);
    UIScript* script = description ? description->getScript(graphics->getScript().getText()) : nullptr;
    if (!script)
        return nullptr;
    return new UGraphicsView(frame, graphics->getTitle().getText(), script);
}
