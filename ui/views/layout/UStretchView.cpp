/*
 * Sizes the first child of a view from up to two values, one per axis. Each pass takes a copy of
 * the child's frame, turns a value into a position, moves the edges that the style names and sets
 * the frame once at the end. The pass runs at construction and again through arrange(). It gives
 * the same result when repeated, because a one-sided stretch reads only the edge it leaves alone
 * and a two-sided one reads neither.
 */
#include "ui/views/layout/UStretchView.h"

#include "platform/startup/FInitializer.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UValue.h"
#include "ui/skin/model/UIAttributeValues.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/model/USkinClasses.h"

namespace {

// One axis: the near and far edges of the child between 0 and the extent, by the stretch edges.
void stretchAxis(int32& nearEdge, int32& farEdge, int32 extent, float f, float m, bool fromNear, bool fromFar)
{
    // Both edges move about the centre. With extent 81, m 0.25 and f 0.5, half is 40 and k is 10,
    // so the far edge is 40 + 15 + 10 = 65 and the near edge 80 - 65 = 15. An odd extent leaves
    // its last pixel uncovered even at f = 1.
    if (fromNear && fromFar) {
        const int32 half = extent / 2;
        const int32 k = int32(m * float(half));
        farEdge = int32(float(half) + float(half - k) * f + float(k));
        nearEdge = 2 * half - farEdge;
    } else if (fromNear) {
        // The far edge stays and sets the room. With it at 100, m 0.25 and f 0.5, the near edge is
        // 75 * 0.5, cut to 37; f = 1 brings it to 0.
        const int32 r = farEdge;
        const int32 k = int32(m * float(r));
        nearEdge = int32(float(r - k) * (1.0f - f));
    } else if (fromFar) {
        // The near edge stays. With extent 100, near edge 20, m 0.25 and f 0.5, the room is 80 and
        // k is 20, so the far edge is 30 + 20 + 20 = 70.
        const int32 room = extent - nearEdge;
        const int32 k = int32(m * float(room));
        farEdge = int32(float(room - k) * f + float(nearEdge) + float(k));
    }
}

// The row with the null word ends the table. "stretch-all" is the four edge bits together, so both
// axes then stretch about their centres.
const UIWordRow kStretchStyleWords[] = {{"invert-xvalue", UStretchView::kInvertX},
                                        {"invert-yvalue", UStretchView::kInvertY},
                                        {"stretch-left", UStretchView::kStretchLeft},
                                        {"stretch-top", UStretchView::kStretchTop},
                                        {"stretch-right", UStretchView::kStretchRight},
                                        {"stretch-bottom", UStretchView::kStretchBottom},
                                        {"stretch-all", UStretchView::kStretchAll},
                                        {nullptr, 0}};

// Skins make stretch views from control elements of the class "ustretchview".
bool registerStretchViewClass()
{
    UControlClass::registerClass("ustretchview", &UStretchView::createFromElement);
    return true;
}

FInitializer stretchViewHook(&registerStretchViewClass, "UStretchView");

} // namespace

UStretchView::UStretchView(const URect& frame, UValue* x, UValue* y, int32 newStyle, float newMinX, float newMinY)
    : UAxisValueView(frame, x, y, newStyle), minX(newMinX), minY(newMinY)
{
    if (xValue)
        xValue->deferSignal(1);
    if (yValue)
        yValue->deferSignal(1);
    applyStretch();
}

UStretchView::UStretchView(const UStretchView& other) : UAxisValueView(other), minX(other.minX), minY(other.minY) {}

// The value is read without a null check, so callers test it first. A given fraction wins before
// the maximum is looked at; otherwise a minimum of 10 and a maximum of 200 give 0.05.
bool UStretchView::minimumOf(float given, UValue* value, float& out)
{
    if (given != 0.0f) {
        out = given;
        return true;
    }
    const float maximum = value->getFloatMax();
    if (maximum == 0.0f)
        return false;
    out = value->getFloatMin() / maximum;
    return true;
}

void UStretchView::applyStretch()
{
    // Without a child there is nothing to size, so the call is harmless before one is added.
    UView* child = getFirstChild();
    if (!child)
        return;
    URect f(child->getFrame());
    float m = 0.0f;
    // An axis without a value, or without a usable minimum, keeps the child's present edges.
    if (xValue && minimumOf(minX, xValue, m)) {
        stretchAxis(f.left, f.right, getWidth(), positionOf(*xValue, kInvertX), m, (style & kStretchLeft) != 0,
                    (style & kStretchRight) != 0);
    }
    if (yValue && minimumOf(minY, yValue, m)) {
        stretchAxis(f.top, f.bottom, getHeight(), positionOf(*yValue, kInvertY), m, (style & kStretchTop) != 0,
                    (style & kStretchBottom) != 0);
    }
    child->setFrame(f, true);
}

UView* UStretchView::createFromElement(UIElement* element, UHandler* controller)
{
    URect frame;
    UIControlElement* control = nullptr;
    UValue* x = nullptr;
    UValue* y = nullptr;
    if (!readElement(element, controller, frame, control, x, y))
        return nullptr;
    // A percentage held to 0..100; an empty or unreadable text gives 0 (the value's own minimum).
    auto fraction = [control](const char* attribute) -> float {
        // 150 becomes 1.0, which keeps the child at full stretch whatever the value.
        int32 percent = 0;
        if (!control || !control->getIntAttribute(attribute, percent))
            return 0.0f;
        return float(percent < 0 ? 0 : percent > 100 ? 100 : percent) / 100.0f;
    };
    const int32 style = control ? uivalues::parseStyleFlags(control->getAttribute("style"), kStretchStyleWords) : 0;
    return new UStretchView(frame, x, y, style, fraction("xminpercent"),
                            fraction("yminpercent"));
}
