// The control kinds of the view builder: makes the control of a button, switch, check box, radio
// button, radio group, scroll bar, slider, knob, text family, rational box or up/down box element from
// the element's members, the bound value, the description's resources and the current scheme. Missing
// resources fall back to plainer forms; a kind the scheme makes no standard control for gives null.
#pragma once

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "ui/skin/model/UIElement.h"

#include <functional>

class CmObject;
class UAnimatedBitmap;
class UBitmap;
class UHandler;
class UScheme;
class URect;
class UValue;
class UView;
class UISwitchElement;
class UIViewElement;
class UIWizard;

class UIControlBuilder
{
public:
    // Builds one nested element into the parent and answers its view (the view builder's step).
    typedef std::function<UView*(UView* parent, UIElement* element, UHandler* controller)> ChildBuilder;
    // A skin text with its variables substituted.
    typedef std::function<CmCString(const char* text)> Substituter;

    // The description may be null (no resources then); without a child builder a radio group builds
    // no buttons of its own; without a substituter texts stand as written. Variant conditions are the
    // building skin manager's (without one: the current skin manager's).
    UIControlBuilder(UIDescription* description, UHandler* controller, ChildBuilder buildChild = nullptr,
                     Substituter substitute = nullptr, UIWizard* wizard = nullptr);

    // True for the element kinds made here.
    static bool isControlKind(const UIElement* element);
    // A new control (owned by the caller) for the element and the bound value (may be null); null for
    // another kind or when the form it falls back to is not made.
    UView* build(UIViewElement* element, UValue* value);

    // The element's descendants in document order, without a variant whose condition the skin manager
    // (null: the current one) finds false (or that has none) and its subtree; true when any was listed.
    static bool collectVariantElements(UIElement* element, UHandler* controller, UIElementArray& out,
                                       UIWizard* wizard = nullptr);

private:
    UView* buildButton(UIViewElement* element, UValue* value, URect& frame);
    UView* buildSwitch(UIViewElement* element, UValue* value, URect& frame);
    // The switch without the scheme's form; with event actions its icon (else its bitmap) is wrapped in
    // an animated bitmap, handed out in animated.
    UView* makeSwitch(UIViewElement* element, UValue* value, URect& frame, CmRef<UAnimatedBitmap>& animated);
    // The switch's event actions, registered with the UI events for the control: "script:" and "inline:"
    // scripts, and animations of the skin played on the animated bitmap (when there is one).
    void registerEventActions(UISwitchElement* element, UView* control, UAnimatedBitmap* animated);
    UView* buildCheckBox(UIViewElement* element, UValue* value, URect& frame);
    UView* buildRadioGroup(UIViewElement* element, UValue* value, URect& frame);
    UView* buildScrollBar(UIViewElement* element, UValue* value, URect& frame);
    UView* buildSlider(UIViewElement* element, UValue* value, URect& frame);
    UView* buildKnob(UIViewElement* element, UValue* value, URect& frame);
    UView* buildText(UIViewElement* element, UValue* value, URect& frame);

    // A zero width or height of the frame becomes the scheme's metric, measured from its left or top.
    void defaultSize(URect& frame, int32 widthMetric, int32 heightMetric) const;
    UScheme* scheme() const;
    CmCString substituted(const char* text) const;
    UBitmap* bitmap(const char* name) const;
    // The controller's object of that name; null without controller or name.
    CmObject* object(const char* name) const;

    UIDescription* description;
    UHandler* controller;
    ChildBuilder buildChild;
    Substituter substitute;
    UIWizard* wizard;
};
