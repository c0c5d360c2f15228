// A page switcher: shows exactly the child whose position (counted from the value's minimum) equals its
// value, hides and disables the others, and can size itself, and its ancestors, to the shown child. It is
// a container to the outside: it does not answer as a control.
#pragma once

#include "ui/controls/handlers/UControl.h"

class UHandler;
class UIElement;

class UAlternateView : public UControl
{
    // Named after UView so that the class test skips the control: the view counts as a container.
    CM_CLASS_UNREGISTERED(UAlternateView, UView)
public:
    enum Option : int32 {
        kResizeToChild = 0x1,
        kResizeAncestors = 0x2,
        kIgnoreValueEnabled = 0x4,
        kLastChildByDefault = 0x8
    };

    UAlternateView(const URect& frame, UValue* value, int32 options);
    UAlternateView(const UAlternateView& other);
    ~UAlternateView() {}

    // Shows the child of the value (Algorithms of switching).
    void applyValue();
    int32 getOptions() const { return options; }
    void setOptions(int32 bits) { options = bits; }
    // The options of the style text of a description element ("resizeToChild", "resizeToParents").
    static int32 optionsFromStyle(const char* style);
    // Registers the control class "alternative" once: the view of the controller's value named by the
    // element's name over the element's frame, with the options of its "style".
    static void registerControlClass();
    static UView* createFromElement(UIElement* element, UHandler* controller);

    // Like sizeToFit, but the frame is applied directly, also under a parent.
    static void fitToChildren(UView* view, int32 marginH, int32 marginV);

    void update(CmObject* subject, int32 changeCode) override;
    bool attached(UView* parent = nullptr) override;
    bool addView(UView* child) override;
    // The next addition shows every child anew.
    bool removeView(UView* child) override;
    void removeAllViews() override;
    // "Wheel" is refused; any other message goes to the shown child's position, else to the control.
    int32 handleMessage(FMessage& message) override;

private:
    // What the last showing did: for the value (its position and minimum) and the options, the children
    // then (the last of them) and the child shown, by the value or by default. Count -1: nothing known.
    struct Showing
    {
        int32 count = -1;
        const UValue* value = nullptr;
        int32 wanted = 0;
        int32 min = 0;
        int32 options = 0;
        const UView* last = nullptr;
        UView* shown = nullptr;
        bool byDefault = false;
    };
    void resizeToShownChild(UView* shown);
    // Hides and disables the child; a focus inside it is taken away first.
    void hidePage(UView* child);
    // After the child was added at the end of children the last showing still stands for: shows or hides
    // it, and the child before it when that one was shown by default, as showing them all would. False,
    // doing nothing, when the last showing does not stand.
    bool showAdded(UView* child);

    int32 options;
    Showing showing;
};
