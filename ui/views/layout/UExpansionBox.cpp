/*
 * Draws a small plus or minus box on top of a switch and creates such boxes from skin elements. A
 * static hook registers createFromElement as the factory, which reads frame, style and colours and
 * looks the value up by the element's name in the controller. Clicks are left to the base class;
 * draw asks showsPlus which sign the value calls for.
 */
#include "ui/views/layout/UExpansionBox.h"

#include "core/CmStringBuffer.h"
#include "persistence/xml/FXmlAttributeList.h"
#include "platform/startup/FInitializer.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/skin/model/UIAttributeValues.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/model/USkinClasses.h"
#include "ui/skin/schemes/UScheme.h"

#include <cstring>

namespace {

// Skins make expansion boxes from control elements of the class "ExpansionBox".
bool registerExpansionBoxClass()
{
    UControlClass::registerClass("ExpansionBox", &UExpansionBox::createFromElement);
    return true;
}

FInitializer expansionBoxHook(&registerExpansionBoxClass, "UExpansionBox");

} // namespace

UExpansionBox::UExpansionBox() : boxStyle(kFramed), backColor(UColor::kWhite), penColor(UColor::kBlack) {}

// A box with a free sign has the mode bits of switchStyle replaced by kToggle; only kAlwaysPlus or
// kAlwaysMinus lets the caller's mode through.
UExpansionBox::UExpansionBox(const URect& frame, UValue* value, int32 boxStyle, int32 switchStyle)
    : USwitchBase(frame, value, nullptr,
                  (boxStyle & (kAlwaysMinus | kAlwaysPlus)) ? switchStyle : ((switchStyle & ~kModeMask) | kToggle)),
      boxStyle(boxStyle), backColor(UColor::kWhite), penColor(UColor::kBlack)
{
}

UExpansionBox::UExpansionBox(const UExpansionBox& other)
    : USwitchBase(other), boxStyle(other.boxStyle), backColor(other.backColor), penColor(other.penColor)
{
}

int32 UExpansionBox::parseBoxStyle(const char* text)
{
    if (!text)
        return kFramed;
    // The words are matched as substrings, plus before minus: "transparent plus" gives 4 | 16 =
    // 20, and text that names both signs gets plus.
    int32 result = std::strstr(text, "transparent") ? kTransparent : kFramed;
    if (std::strstr(text, "plus"))
        result |= kAlwaysPlus;
    else if (std::strstr(text, "minus"))
        result |= kAlwaysMinus;
    return result;
}

UView* UExpansionBox::createFromElement(UIElement* element, UHandler* controller)
{
    if (!element || !element->isType(UIViewElement::kType))
        return nullptr;
    URect frame;
    static_cast<UIViewElement*>(element)->getRect(frame);
    CmObject* object = controller && !element->getName().isEmpty() ? controller->getObjectByName(element->getName().text())
                                                                   : nullptr;
    UValue* value = object && object->isTypeOf("UValue") ? static_cast<UValue*>(object) : nullptr;
    UIControlElement* control =
        element->isType(UIControlElement::kType) ? static_cast<UIControlElement*>(element) : nullptr;
    const int32 boxStyle = parseBoxStyle(control ? control->getAttribute("boxStyle") : "");
    UExpansionBox* box = new UExpansionBox(frame, value, boxStyle, kActOnPress);
    // A transparent box still draws its sign with penColor, which then keeps the constructor's
    // black.
    if (control && control->getAttributes() && !(boxStyle & kTransparent)) {
        UColor color;
        if (uivalues::getColor(*control->getAttributes(), "backCol", color))
            box->setBackColor(color);
        if (uivalues::getColor(*control->getAttributes(), "penCol", color))
            box->setPenColor(color);
    }
    return box;
}

URect& UExpansionBox::getBoxRect(URect& out) const
{
    URect local;
    getLocalRect(local);
    out.set(0, 0, kBoxSize, kBoxSize);
    out.center(local);
    // An odd side has a middle pixel for the strokes of the sign; a side of 9 is left as it is.
    if (out.getWidth() % 2 == 0)
        out.right -= 1;
    if (out.getHeight() % 2 == 0)
        out.bottom -= 1;
    return out;
}

bool UExpansionBox::showsPlus() const
{
    if (boxStyle & kAlwaysPlus)
        return true;
    if (boxStyle & kAlwaysMinus)
        return false;
    UValue* v = getValueObject();
    // With a minimum of 0, the value 0 shows plus and 1 shows minus; a missing value shows plus.
    return !v || v->getValue() <= v->getMin();
}

void UExpansionBox::draw(const URect&)
{
    UDrawPort port(this);
    URect box;
    getBoxRect(box);
    if (boxStyle & kFramed) {
        port.setPen(UPen(penColor));
        port.setBrush(UBrush(backColor));
        port.fillRect(box);
        port.frameRect(box);
    } else if (UScheme* scheme = getScheme()) {
        scheme->drawBevel(port, box, true);
    }
    port.setPen(UPen(penColor));
    // For a box from 0 to 9, half is 4 and the stroke runs from 2 to 6, centred on 4. The width
    // serves both strokes, so the box must stay square.
    const int32 half = box.getWidth() / 2;
    port.moveTo(UPoint(box.left + 2, box.top + half));
    port.lineTo(UPoint(box.right - 3, box.top + half));
    if (showsPlus()) {
        port.moveTo(UPoint(box.left + half, box.top + 2));
        port.lineTo(UPoint(box.left + half, box.bottom - 3));
    }
}

bool UExpansionBox::redrawRect(const URect& rect)
{
    // A framed box 9 wide takes the base path; one 10 wide has a margin beside the square and goes
    // through the window.
    if (!(boxStyle & kTransparent) && getWidth() <= kBoxSize)
        return USwitchBase::redrawRect(rect);
    if (isVisible())
        redrawThroughWindow(rect, true);
    return true;
}
