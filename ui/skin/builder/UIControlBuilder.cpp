/*
 * Turns one skin element into a live control. The entry point checks the element's kind, reads its
 * rectangle and branches to a helper per family, which looks up resources by name through the
 * description and controller and picks the richest form those resources allow. Where they are
 * absent, most helpers ask the current scheme for a standard control, which may answer null. Zero
 * sides of the frame are filled from scheme metrics in many of the helpers, so the frame travels
 * by reference and changes on the way. Switches get a second pass that attaches event handlers and
 * an action once the control exists.
 */
#include "ui/skin/builder/UIControlBuilder.h"

#include "app/help/UHelpButton.h"
#include "core/CmRef.h"
#include "ui/controls/sliders/UAnimatedKnob.h"
#include "ui/controls/sliders/UBitmapKnob.h"
#include "ui/controls/text/UBitmapRotateTextDisplay.h"
#include "ui/controls/sliders/UBitmapScrollBar.h"
#include "ui/controls/sliders/UBitmapSlider.h"
#include "ui/controls/text/UBitmapTextDisplay.h"
#include "ui/controls/buttons/UBlinkSwitch.h"
#include "ui/controls/buttons/UCheckBox.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/sliders/UKnob.h"
#include "ui/controls/menus/UOptionMenu.h"
#include "ui/controls/buttons/UOptionToggle.h"
#include "ui/controls/buttons/URadioGroup.h"
#include "ui/controls/text/URationalValueBox.h"
#include "ui/controls/sliders/URibbonSlider.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/buttons/USwitch.h"
#include "ui/controls/buttons/USwitchBase.h"
#include "ui/controls/text/UTextDisplay.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/buttons/UTextSwitch.h"
#include "ui/controls/buttons/UTransparentButton.h"
#include "ui/controls/sliders/UUpDownBox.h"
#include "ui/controls/values/UValue.h"
#include "ui/controls/text/UValueBox.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/bitmaps/UDelegatedBitmap.h"
#include "ui/platform/bitmaps/UFilmStrip.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/model/UIControlElements.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIStructureElements.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/events/UIEventCollection.h"
#include "ui/skin/events/UIEventHandler.h"
#include "ui/skin/scripts/UIScriptContext.h"
#include "ui/views/display/UViewAnimation.h"

#include <cstring>

namespace {

// Scheme metrics of the default sizes.
enum : int32 {
    // These are indexes for the scheme's getMetric, handed to defaultSize as its width and height
    // arguments; renumbering one makes controls take their size from another metric.
    kButtonHeight = 1,
    kButtonWidth = 2,
    kDataFieldHeight = 3,
    kDataFieldWidth = 4,
    kScrollBarWidth = 6,
    kRadioButtonHeight = 8,
    kCheckBoxHeight = 9
};

// Standard control kinds of the scheme.
enum : int32 {
    // The first argument of the scheme's createControl. The numbers are shared with the scheme, so
    // they must match what it expects there.
    kStandardButton = 0,
    kStandardCheckBox = 2,
    kStandardRadioButton = 3,
    kStandardScrollBar = 4,
    kStandardSlider = 5,
    kStandardKnob = 6,
    kStandardSwitch = 7
};

// The element's bitmap when it is a film strip.
UFilmStrip* uiFilmStrip(UBitmap* bitmap) { return bitmap && bitmap->isTypeOf("UFilmStrip") ? static_cast<UFilmStrip*>(bitmap) : nullptr; }

// An empty frame becomes one frame of the strip at the origin.
void uiStripFrame(URect& frame, UFilmStrip* strip)
{
    // One missing side is enough to replace the whole rectangle, position included. With strip
    // frames of 32 by 48, a frame at left 10 with width 0 and height 60 ends as 32 by 48 at 0, 0.
    // defaultSize, in contrast, fills only the side that is zero and keeps the position.
    if (frame.getWidth() <= 0 || frame.getHeight() <= 0)
        frame.set(0, 0, strip->getFrameWidth(), strip->getFrameHeight());
}

// With the style word "action", the property "action" as category|name becomes the switch's action; a
// text without "|", or one that begins with it, sets nothing.
void uiSwitchAction(UISwitchElement* element, UView* control)
{
    // The type test must come before the cast further down: makeSwitch can answer the scheme's
    // standard button, whose class is not known here.
    if (!(element->getStyle() & UISwitchElement::kAction) || !control || !control->isTypeOf("USwitchBase"))
        return;
    // Only the first bar splits the text: "Edit|Copy" gives category "Edit" and name "Copy", while
    // "A|B|C" gives "A" and "B|C".
    const char* text = element->getProperty("action");
    const char* bar = text ? std::strchr(text, '|') : nullptr;
    if (!bar || bar == text)
        return;
    // The category needs its own copy because the bar, not a terminating zero, ends it in the
    // property text. The name runs to the end of the text and can be passed as it stands.
    const CmCString category(text, int32(bar - text));
    static_cast<USwitchBase*>(control)->setAction(category.text(), bar + 1);
}

// Accepts null so that callers can pass on a control the scheme did not make without testing it
// first.
void uiTitle(UView* view, const CmCString& title)
{
    if (view)
        view->setTitle(title.text());
}

} // namespace

// Description, controller and wizard are kept as plain pointers with no reference taken, so they
// must stay alive for as long as the builder is used.
UIControlBuilder::UIControlBuilder(UIDescription* description, UHandler* controller, ChildBuilder buildChild,
                                   Substituter substitute, UIWizard* wizard)
    : description(description), controller(controller), buildChild(buildChild), substitute(substitute), wizard(wizard)
{
}

// The test relies on the numeric order of the kind constants, from the button to the bitmap text.
// A new kind numbered inside that range is accepted here and, without a case of its own in build,
// is treated as a text element.
bool UIControlBuilder::isControlKind(const UIElement* element)
{
    if (!element)
        return false;
    const int32 type = element->getType();
    return (type >= UIButtonElement::kType && type <= UIBitmapTextElement::kType) ||
           type == UIBitmapRadioButtonElement::kType;
}

// Kinds with little to decide are made directly in the switch; the others go to their helpers. A
// null result can also come from the scheme, so callers must test it even for a control kind.
UView* UIControlBuilder::build(UIViewElement* element, UValue* value)
{
    if (!isControlKind(element))
        return nullptr;
    URect frame;
    element->getRect(frame);
    switch (element->getType()) {
    case UIButtonElement::kType:
        return buildButton(element, value, frame);
    case UISwitchElement::kType:
        return buildSwitch(element, value, frame);
    case UICheckBoxElement::kType:
        return buildCheckBox(element, value, frame);
    // Both radio kinds end in the same standard control. The button height metric for radio
    // buttons fills either side, so an element without a size gets a square frame.
    case UIRadioButtonElement::kType:
    case UIBitmapRadioButtonElement::kType:
        defaultSize(frame, kRadioButtonHeight, kRadioButtonHeight);
        return scheme()->createControl(kStandardRadioButton, frame, 0, value, element->getTitle().text());
    case UIRadioGroupElement::kType:
        return buildRadioGroup(element, value, frame);
    case UIScrollBarElement::kType:
        return buildScrollBar(element, value, frame);
    case UISliderElement::kType:
        return buildSlider(element, value, frame);
    case UIKnobElement::kType:
        return buildKnob(element, value, frame);
    case UIRationalBoxElement::kType: {
        defaultSize(frame, kButtonWidth, kButtonHeight);
        UITextElement* text = static_cast<UITextElement*>(element);
        URationalValueBox* box = new URationalValueBox(frame, text->getStyle(), element->getTitle().text(), value);
        box->setAlignment(int8(text->getJustification()));
        return box;
    }
    case UIUpDownBoxElement::kType:
        defaultSize(frame, kButtonHeight, kButtonHeight);
        return new UUpDownBox(frame, static_cast<UIUpDownBoxElement*>(element)->getStyle(), value,
                              element->getTitle().text());
    case UIHelpButtonElement::kType: {
        defaultSize(frame, kButtonWidth, kButtonHeight);
        // An empty title is passed as null rather than as an empty text, which keeps "no title"
        // distinct for the help button.
        const CmCString& title = element->getTitle();
        return new UHelpButton(frame, 0, title.isEmpty() ? nullptr : title.text(),
                               static_cast<UIHelpButtonElement*>(element)->getLocator().text());
    }
    // Everything left in the accepted range goes to buildText, which casts the element to
    // UITextElement without a further check.
    default:
        return buildText(element, value, frame);
    }
}

UView* UIControlBuilder::buildButton(UIViewElement* element, UValue* value, URect& frame)
{
    defaultSize(frame, kButtonWidth, kButtonHeight);
    return scheme()->createControl(kStandardButton, frame, 0, value, element->getTitle().text());
}

// Tries the scheme's own switch first when the style asks for it. That control is returned as it
// is, without event handlers or an action; if the scheme makes none, the switch is built from the
// element's bitmaps and title.
UView* UIControlBuilder::buildSwitch(UIViewElement* element, UValue* value, URect& frame)
{
    UISwitchElement* sw = static_cast<UISwitchElement*>(element);
    const int32 style = sw->getStyle();
    if (style & UISwitchElement::kScheme)
        if (UView* made = scheme()->createControl(kStandardSwitch, frame, style, value, nullptr))
            return made;
    // Filled by makeSwitch only when it wraps a bitmap. Holding the reference here keeps the
    // animated bitmap alive until the handlers that play on it have been registered.
    CmRef<UAnimatedBitmap> animated;
    UView* made = makeSwitch(element, value, frame, animated);
    registerEventActions(sw, made, animated.get());
    uiSwitchAction(sw, made);
    return made;
}

// The title decides the family. Without one, the bitmap, icon and blink value choose between blink
// switch, transparent button, icon switch and plain switch; with one, the result is a titled icon
// button, a standard button or a text switch.
UView* UIControlBuilder::makeSwitch(UIViewElement* element, UValue* value, URect& frame,
                                   CmRef<UAnimatedBitmap>& animated)
{
    UISwitchElement* sw = static_cast<UISwitchElement*>(element);
    const int32 style = sw->getStyle();

    const CmCString& title = element->getTitle();
    if (title.isEmpty()) {
        UBitmap* picture = bitmap(substituted(sw->getBitmap().text()).text());
        UBitmap* icon = bitmap(substituted(sw->getIcon().text()).text());
        // Event actions may animate the picture: the icon, else the bitmap, is drawn through an animated
        // bitmap that takes its place.
        if (sw->hasEventScripts() && (icon || picture)) {
            // A reference to the pointer, so the assignment below swaps the animated bitmap into
            // whichever local is used, and the constructors further down receive it without
            // knowing of the change.
            UBitmap*& wrapped = icon ? icon : picture;
            animated = CmRef<UAnimatedBitmap>::adopt(new UAnimatedBitmap(wrapped));
            wrapped = animated.get();
        }
        // The blink name is looked up among the controller's objects. It counts only if the object
        // is a UValue and there is a picture to blink; otherwise the choice goes on as if no blink
        // had been given.
        CmObject* blink = sw->getBlink().isEmpty() ? nullptr : object(sw->getBlink().text());
        if (blink && blink->isTypeOf("UValue") && picture)
            return new UBlinkSwitch(frame, picture, value, static_cast<UValue*>(blink));
        // Without a picture only the icon can be drawn, and that may be null too, which leaves a
        // button that has just its frame, value and style.
        if (!picture)
            return new UTransparentButton(frame, value, icon, style, nullptr);
        if (icon) {
            UIconSwitch* made = new UIconSwitch(frame, picture, icon, style, value);
            made->setIconOffset(sw->getOffset());
            return made;
        }
        return new USwitch(frame, value, picture, style);
    }

    // From here on there is a title. No bitmap is wrapped on this path, so event texts that name
    // an animation have nothing to play on and are passed over later.
    defaultSize(frame, kButtonWidth, kButtonHeight);
    UBitmap* picture = bitmap(substituted(sw->getBitmap().text()).text());
    UBitmap* icon = bitmap(substituted(sw->getIcon().text()).text());
    if (icon) {
        UTransparentButton* made = new UTransparentButton(frame, value, icon, style, nullptr);
        made->setTitle(title.text());
        return made;
    }
    // The title may be the name of a controller object. If that is a UStringValue, the switch is
    // built on the value instead of the fixed text; an object of another class leaves the title as
    // plain text.
    CmObject* named = object(title.text());
    // Only a frame exactly as high as the scheme's button becomes a standard button. An element
    // with height 0 qualifies, since defaultSize has just given it that height. This return comes
    // before the text offset, alignment and font, so those members have no effect on a standard
    // button.
    if (!named && frame.getHeight() == scheme()->getMetric(kButtonHeight) && (style == 0 || style == 4))
        return scheme()->createControl(kStandardButton, frame, 0, value, title.text());
    UTextSwitch* made;
    if (named && named->isClass("UStringValue"))
        made = new UTextSwitch(frame, picture, style, value, static_cast<UStringValue*>(named));
    else
        made = new UTextSwitch(frame, picture, title.text(), style, value);
    made->setTextOffset(sw->getOffset());
    made->setTextAlign(sw->getJustification());
    // The font is applied only when the element supplies one; otherwise the switch keeps the font
    // it was made with.
    UFont font;
    if (element->getFont(font))
        made->setFont(font);
    return made;
}

// Walks the event texts of the element and adds one handler for each that leads to a script or an
// animation. A text that leads to nothing is skipped without affecting the other events.
void UIControlBuilder::registerEventActions(UISwitchElement* element, UView* control, UAnimatedBitmap* animated)
{
    if (!control || !element->hasEventScripts())
        return;
    static const char kScriptPrefix[] = "script:";
    static const char kInlinePrefix[] = "inline:";
    UIEventCollection* events = UIEventCollection::getInstance();
    // The same number selects the element's event text and the event the handler is added for, so
    // both numberings must stay in step.
    for (int32 kind = 0; kind < UISwitchElement::kEventCount; ++kind) {
        const char* action = element->getEvent(kind).text();
        if (!*action)
            continue;
        // Declared inside the loop so that it starts null for each event; a script found for one
        // event cannot carry over to the next.
        CmRef<UIScript> script;
        // sizeof counts the terminating zero, hence the minus 1: the array for "script:" has 8
        // bytes and 7 are compared. The same 7 are skipped to reach the name, so "script:onDown"
        // asks for "onDown".
        if (std::strncmp(action, kScriptPrefix, sizeof kScriptPrefix - 1) == 0) {
            if (description)
                script = description->getScript(action + sizeof kScriptPrefix - 1);
        } else if (std::strncmp(action, kInlinePrefix, sizeof kInlinePrefix - 1) == 0) {
            // Without a script context, or when compiling gives no handle, the script stays null
            // and no handler is added.
            if (UIScriptContext* context = UIScriptContext::getInstance())
                if (void* handle = context->compile(action + sizeof kInlinePrefix - 1, -1, nullptr))
                    script = CmRef<UIScript>::adopt(new UIScript(handle));
        } else if (animated && description) {
            // Any other text names an animation of the skin, played on the switch's animated bitmap.
            if (UAnimation* animation = description->createAnimation(action, control, animated)) {
                // The executor must be made before the local hold on the animation is released;
                // the other order could hand it an object that is already gone.
                events->addHandler(control, kind, new UAnimationExecutor(animation, animated));
                animation->release();
            }
            continue;
        }
        if (script)
            events->addHandler(control, kind, new UIScriptExecutor(script.get(), control));
    }
}

// A bitmap wins over the cross style, and the cross style wins over the scheme's standard check
// box. Flags and font are applied afterwards, in one place for the three forms.
UView* UIControlBuilder::buildCheckBox(UIViewElement* element, UValue* value, URect& frame)
{
    UICheckBoxElement* box = static_cast<UICheckBoxElement*>(element);
    defaultSize(frame, kCheckBoxHeight, kCheckBoxHeight);
    const char* title = element->getTitle().text();
    UView* made;
    if (UBitmap* picture = bitmap(box->getBitmap().text()))
        made = new UBitmapCheckBox(frame, value, title, picture);
    else if (box->getStyle() & UICheckBoxElement::kCross)
        made = new UCrossCheckBox(frame, value, title);
    else
        made = scheme()->createControl(kStandardCheckBox, frame, 0, value, title);
    // The scheme decides what it returns, possibly null or a control of another class. Such a
    // result goes back unchanged, because the setters below exist only on UCheckBoxBase.
    if (!made || !made->isTypeOf("UCheckBoxBase"))
        return made;
    UCheckBoxBase* check = static_cast<UCheckBoxBase*>(made);
    const int32 style = box->getStyle();
    if (style & UICheckBoxElement::kRadio)
        check->setCheckBoxFlags(UCheckBoxBase::kRadio, true);
    UFont font;
    // Both are needed: the style word that asks for the font and a font the element can supply.
    if ((style & UICheckBoxElement::kUseFont) && element->getFont(font))
        check->setFont(font);
    if (style & UICheckBoxElement::kPush)
        check->setCheckBoxFlags(UCheckBoxBase::kMomentary, true);
    return made;
}

// Bound to a string list value, the group becomes a single control and the element's children are
// not built. With another value or none, it is a container whose buttons come from the child
// elements.
UView* UIControlBuilder::buildRadioGroup(UIViewElement* element, UValue* value, URect& frame)
{
    UIRadioGroupElement* group = static_cast<UIRadioGroupElement*>(element);
    if (value && value->isClass("UStringListValue")) {
        // Any alignment other than horizontal takes the 0x100 orientation here, whereas the
        // container form below tells vertical, horizontal and neither apart.
        const int16 orientation = group->getAlignment() == UIRadioGroupElement::kHorizontal ? 0x200 : 0x100;
        UBitmapCollection* bitmaps = description ? description->getCollection(group->getBitmaps().text()) : nullptr;
        return new URadioGroupControl(frame, orientation, value, bitmaps);
    }
    URadioGroup* made = new URadioGroup(frame, nullptr, value, group->getStyle());
    UIElementArray list;
    // An empty group is still a valid result, both without a child builder and when no element
    // passes the variant conditions.
    if (!buildChild || !collectVariantElements(element, controller, list, wizard))
        return made;
    // Running position along the group's axis. With vertical alignment, spacing 4 and three
    // buttons 20 high, the tops become 0, 24 and 48.
    int32 offset = 0;
    for (int32 i = 0; i < list.getCount(); ++i) {
        UIElement* child = list[i];
        if (!child->isType(UIViewElement::kType))
            continue;
        // The group is the parent, so the view is read and moved only after the child builder has
        // finished. An element that yields no view takes up no space in the row.
        UView* view = buildChild(made, child, controller);
        if (!view)
            continue;
        URect place(view->getFrame());
        if (group->getAlignment() == UIRadioGroupElement::kVertical) {
            place.moveTo(UPoint(0, offset));
            offset += place.getHeight() + group->getSpacing();
        } else if (group->getAlignment() == UIRadioGroupElement::kHorizontal) {
            place.moveTo(UPoint(offset, 0));
            offset += place.getWidth() + group->getSpacing();
        } else {
            // With neither alignment the view keeps the frame its own element gave it.
            continue;
        }
        view->setFrame(place, false);
    }
    return made;
}

UView* UIControlBuilder::buildScrollBar(UIViewElement* element, UValue* value, URect& frame)
{
    UIScrollBarElement* bar = static_cast<UIScrollBarElement*>(element);
    defaultSize(frame, kScrollBarWidth, kScrollBarWidth);
    UView* made;
    // The bitmap collection decides the form; without a description or a collection of that name,
    // the scheme draws the bar. The one metric has already filled either missing side, whatever
    // the orientation.
    if (UBitmapCollection* bitmaps = description ? description->getCollection(bar->getBitmaps().text()) : nullptr)
        made = new UBitmapScrollBar(frame, bitmaps, bar->getOrientation(), value, true, 2, 4);
    else
        made = scheme()->createControl(kStandardScrollBar, frame, bar->getOrientation(), value, nullptr);
    uiTitle(made, element->getTitle());
    return made;
}

// A film strip makes a ribbon slider, and a named handle or background makes a bitmap slider. Only
// when none of these is given does the scheme make its standard slider.
UView* UIControlBuilder::buildSlider(UIViewElement* element, UValue* value, URect& frame)
{
    UISliderElement* slider = static_cast<UISliderElement*>(element);
    const int32 style = slider->getStyle();
    UView* made = nullptr;
    if (UFilmStrip* strip = uiFilmStrip(bitmap(slider->getBitmap().text()))) {
        uiStripFrame(frame, strip);
        made = new URibbonSlider(frame, int16(style), value, strip, 16, bitmap(slider->getHandle().text()));
    } else if (!slider->getHandle().isEmpty() || !slider->getBackground().isEmpty()) {
        // The test above looks at the names, not the bitmaps: a name that finds nothing still
        // leads here and passes null on. Without a background bitmap the 0x4000 bit is added to
        // the style.
        UBitmap* handle = bitmap(slider->getHandle().text());
        UBitmap* background = bitmap(slider->getBackground().text());
        UBitmapSlider* bitmapSlider = new UBitmapSlider(frame, background ? style : (style | 0x4000), value, handle,
                                                        background, slider->getOffset());
        bitmapSlider->setStripColor(slider->getStripColor());
        made = bitmapSlider;
    }
    if (!made)
        made = scheme()->createControl(kStandardSlider, frame, style, value, nullptr);
    uiTitle(made, element->getTitle());
    return made;
}

// A film strip wins over a background bitmap, and both win over the scheme. The plain UKnob at the
// end means a knob element gets a control even when the scheme makes none.
UView* UIControlBuilder::buildKnob(UIViewElement* element, UValue* value, URect& frame)
{
    UIKnobElement* knob = static_cast<UIKnobElement*>(element);
    const int16 style = int16(knob->getStyle());
    UView* made = nullptr;
    if (UFilmStrip* strip = uiFilmStrip(bitmap(knob->getBitmap().text()))) {
        uiStripFrame(frame, strip);
        // The knob classes take the style as 16 bits, while the scheme below is given the full
        // 32-bit value.
        made = new UAnimatedKnob(frame, style, value, strip);
    } else if (UBitmap* background = bitmap(knob->getBackground().text()))
        made = new UBitmapKnob(frame, style, value, bitmap(knob->getHandle().text()), background, knob->getOffset());
    if (!made)
        made = scheme()->createControl(kStandardKnob, frame, knob->getStyle(), value, nullptr);
    if (!made)
        made = new UKnob(frame, style, value);
    uiTitle(made, element->getTitle());
    return made;
}

// Only the class differs between the text kinds; frame, style, title and display width are
// prepared first, and alignment and unit text are set once at the end through the common base
// UTextDisplay.
UView* UIControlBuilder::buildText(UIViewElement* element, UValue* value, URect& frame)
{
    UITextElement* text = static_cast<UITextElement*>(element);
    defaultSize(frame, kDataFieldWidth, kDataFieldHeight);
    const int32 type = element->getType();
    int32 width = text->getDisplayWidth();
    // A display width of -1 is kept only for the plain text element; for the other kinds it
    // becomes 0 before it reaches the constructor.
    if (width == -1 && type != UITextElement::kType)
        width = 0;
    // Kept as a local because the constructors below are handed a pointer into it.
    const CmCString title = substituted(element->getTitle().text());
    const int32 style = text->getStyle();
    UTextDisplay* made;
    switch (type) {
    case UIEditElement::kType:
        made = new UTextEdit(frame, style, value, title.text(), width);
        break;
    case UIValueBoxElement::kType:
        made = new UValueBox(frame, style, value, title.text(), width);
        break;
    case UIOptMenuElement::kType: {
        UOptionMenu* menu = new UOptionMenu(frame, style, value, title.text(), width);
        menu->setPopupRect(static_cast<UIOptMenuElement*>(element)->getPopupSize());
        made = menu;
        break;
    }
    case UIOptToggleElement::kType:
        made = new UOptionToggle(frame, style, value, title.text(), width);
        break;
    case UIBitmapTextElement::kType: {
        UIBitmapTextElement* bitmapText = static_cast<UIBitmapTextElement*>(element);
        // A bitmap font that cannot be found, or a null description, leads to the ordinary text
        // display, so the text still appears. The rotate style matters only when the font was
        // found.
        UBitmapFont* font = description ? description->getBitmapFont(bitmapText->getBitmapFont().text()) : nullptr;
        if (font && (style & UIBitmapTextElement::kRotateMask))
            made = new UBitmapRotateTextDisplay(frame, style, value, font, title.text(), width);
        else if (font)
            made = new UBitmapTextDisplay(frame, style, value, font, title.text(), width);
        else
            made = new UTextDisplay(frame, style, value, title.text(), width);
        break;
    }
    default:
        made = new UTextDisplay(frame, style, value, title.text(), width);
        break;
    }
    made->setAlignment(int8(text->getJustification()));
    made->setUnitText(substituted(text->getUnits().text()).text());
    return made;
}

// Depth first: each element is listed before its own children. A null element lists nothing.
bool UIControlBuilder::collectVariantElements(UIElement* element, UHandler* controller, UIElementArray& out,
                                               UIWizard* wizard)
{
    // Settled at the outermost call and handed down, so one wizard judges the conditions of the
    // whole tree.
    if (!wizard)
        wizard = UIWizard::getCurrent();
    for (int32 i = 0; element && i < element->countChildren(); ++i) {
        UIElement* child = element->getChild(i);
        // Skipping here leaves out the variant and everything below it. The test for an empty name
        // comes first, so the wizard is never asked about an empty condition.
        if (child->getType() == UIVariantElement::kType) {
            // The condition is held as the variant's name.
            if (child->getName().isEmpty() ||
                !wizard->evaluateCondition(child->getName().text(), controller))
                continue;
        }
        // A variant that holds is listed as well, ahead of its children, so callers must pick out
        // the kinds they can use, as buildRadioGroup does.
        out.add(child);
        collectVariantElements(child, controller, out, wizard);
    }
    // The list is not cleared at the start, so entries already in it count too; pass an empty list
    // if the answer is to speak for this element alone.
    return out.getCount() > 0;
}

// Each side is treated alone, and only an exact 0 is replaced. With left 10, width 0 and a metric
// of 80, right becomes 90 while top and bottom stay; a negative width is left as it is.
void UIControlBuilder::defaultSize(URect& frame, int32 widthMetric, int32 heightMetric) const
{
    if (frame.getWidth() == 0)
        frame.right = frame.left + scheme()->getMetric(widthMetric);
    if (frame.getHeight() == 0)
        frame.bottom = frame.top + scheme()->getMetric(heightMetric);
}

// Asked anew at each use, so a change of the current scheme takes effect with the next control.
// The standard scheme stands in when neither a current nor a default one is set, so callers need
// no null test.
UScheme* UIControlBuilder::scheme() const
{
    UScheme* current = UScheme::getCurrent();
    return current ? current : &UScheme::getStandard();
}

CmCString UIControlBuilder::substituted(const char* text) const
{
    return substitute ? substitute(text) : CmCString(text);
}

// An empty name counts as no bitmap and never reaches the description. Callers take null as the
// sign to choose a plainer form.
UBitmap* UIControlBuilder::bitmap(const char* name) const
{
    return description && name && *name ? description->getBitmap(name, true) : nullptr;
}

CmObject* UIControlBuilder::object(const char* name) const
{
    return controller && name && *name ? controller->getObjectByName(name) : nullptr;
}
