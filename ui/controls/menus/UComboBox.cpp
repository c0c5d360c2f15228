/*
 * Joins a text view and an arrow button to a list of choices taken from a second value. The
 * button's signal, arriving in update, and the down key both lead to dropDown, which lists the
 * choice value's strings, runs the popup, stores the picked choice and copies its text into the
 * main value. The box holds its own reference to the choice value, from makeButton or the copy
 * constructor until the destructor or setChoiceValue gives it up. Skins create boxes through a
 * class registered at start-up.
 */
#include "ui/controls/menus/UComboBox.h"

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "platform/startup/FInitializer.h"
#include "ui/controls/handlers/UControlLook.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/text/UTextDisplay.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/sliders/UUpDownBox.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/skin/model/UIControlElements.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/model/USkinClasses.h"
#include "ui/views/tables/UMatrixPopupClient.h"
#include "ui/views/tables/UStringList.h"

#include <algorithm>
#include <cstring>

namespace {

// A static inside the function exists from the first call on, so a popup can be installed even
// during static initialisation of another file.
UComboBox::ListPopup& comboListPopup()
{
    static UComboBox::ListPopup popup;
    return popup;
}

// An installed popup replaces the matrix popup entirely. Both answer the chosen row, and neither
// takes over the list, which dropDown releases afterwards.
int32 runListPopup(const UPoint& where, UStringList& list)
{
    if (comboListPopup())
        return comboListPopup()(where, list);
    UMatrixPopupClient client(&list);
    int32 row = -1;
    int32 column = -1;
    return client.popup(where, &row, &column, 0) ? row : -1;
}

} // namespace

// The caller can keep the returned popup to put it back later.
UComboBox::ListPopup UComboBox::setListPopup(ListPopup popup)
{
    ListPopup previous = comboListPopup();
    comboListPopup() = popup;
    return previous;
}

UComboBox::UComboBox(const URect& frame, int32 style, UValue* value, UValue* choice, const char* title,
                     int32 fieldWidth)
    : UControl(frame, nullptr, value), choiceValue(choice), textView(nullptr), listHeight(kDefaultListHeight),
      comboFlags(0)
{
    makeButton();
    const URect field(0, 0, frame.getWidth() - kButtonWidth, frame.getHeight());
    // this->value is the control's member as UControl set it up, not the parameter that hides it.
    UTextEdit* edit = new UTextEdit(field, style, this->value, title, fieldWidth);
    edit->setFrame(field, true);
    edit->setAttach(kAttachLeft | kAttachRight);
    textView = edit;
    addView(edit);
}

UComboBox::UComboBox(const URect& frame, UValue* value, UValue* choice, UView* view)
    : UControl(frame, nullptr, value), choiceValue(choice), textView(nullptr), listHeight(kDefaultListHeight),
      comboFlags(0)
{
    makeButton();
    setTextView(view);
}

UComboBox::UComboBox(const UComboBox& other)
    : UControl(other), choiceValue(other.choiceValue), textView(nullptr), listHeight(other.listHeight),
      comboFlags(other.comboFlags)
{
    // Both boxes release the choice value in their destructors, so the copy needs its own
    // reference.
    if (choiceValue)
        choiceValue->addRef();
}

UComboBox::~UComboBox()
{
    if (choiceValue)
        choiceValue->release();
}

// Also switches on target updates and takes the reference to the choice value that the destructor
// releases. Call it once per construction; a second call would add another button and a reference
// nobody gives back.
void UComboBox::makeButton()
{
    comboFlags |= kUpdateTargetOnSelect;
    if (choiceValue)
        choiceValue->addRef();
    const int32 width = getFrame().getWidth();
    const int32 height = getFrame().getHeight();
    UUpDownBox* button =
        new UUpDownBox(URect(width - kButtonWidth, 0, width, height - 1), UUpDownBox::kArrowDown, nullptr, nullptr);
    // The button reports to this box under kButtonTag, which is how update tells its signal from
    // others.
    button->setTarget(this, kButtonTag);
    button->setAttach(kAttachRight);
    addView(button);
}

// The box takes over the caller's reference to the view and releases it when the view is replaced.
// Null leaves the box without a text view, which the other methods allow for.
void UComboBox::setTextView(UView* view)
{
    if (textView) {
        UView* old = textView;
        // Cleared before the removal, so that a callback made meanwhile, such as onFocusGained,
        // does not reach the departing view.
        textView = nullptr;
        if (removeView(old))
            old->release();
    }
    if (!view)
        return;
    const URect field(0, 0, getFrame().getWidth() - kButtonWidth, getFrame().getHeight());
    view->setFrame(field, true);
    textView = view;
    addView(view);
}

void UComboBox::setChoiceValue(UValue* newValue)
{
    // Taking the new reference first keeps the value alive when it is the one already held.
    if (newValue)
        newValue->addRef();
    if (choiceValue)
        choiceValue->release();
    choiceValue = newValue;
}

void UComboBox::setFont(const UFont& font)
{
    // The text view can be of any class, so the cast is made only after the type check; other
    // views keep their font.
    if (textView && textView->isTypeOf("UTextDisplay"))
        static_cast<UTextDisplay*>(textView)->setFont(font);
}

void UComboBox::setTextAlignment(int8 alignment)
{
    if (textView && textView->isTypeOf("UTextEdit"))
        static_cast<UTextEdit*>(textView)->setAlignment(alignment);
}

void UComboBox::setUpdateTargetOnSelect(bool on)
{
    comboFlags = on ? (comboFlags | kUpdateTargetOnSelect) : (comboFlags & ~kUpdateTargetOnSelect);
}

UPoint UComboBox::bottomLeftOnScreen() const
{
    UPoint corner(0, getFrame().getHeight());
    return localToScreen(corner);
}

// Answers the chosen row, not the choice's value, and -1 when nothing was chosen or there is no
// choice value.
int32 UComboBox::dropDown()
{
    if (!choiceValue)
        return -1;
    // The popup runs the loop, and setting the values tells their targets: any of them may release the
    // combo box, which goes on with its value, window and text view afterwards.
    CmRef<UComboBox> keep(this);
    UValue* choice = choiceValue;
    // A second reference, because code run by the popup may call setChoiceValue and drop the box's
    // own.
    choice->addRef();
    // Signals stay off while the strings are read, and the current value is put back before they
    // return, so the targets notice nothing of the listing.
    choice->enableSignals(false);
    const int32 current = choice->getValue();
    // The rows a list can show: the whole range, or as many choices as the list takes around the current
    // one. Counted in 64 bits: a range up to INT32_MAX has no last value to step past.
    int64 first = choice->getMin();
    int64 last = choice->getMax();
    if (last - first >= kMaxListedChoices) {
        // Puts the current choice near the middle, then moves the window back if it runs past the
        // end. With a limit of 100 and a range of 0..999, current 500 lists 450..549; current 990
        // first gives 940..1039, which becomes 900..999.
        first = std::max<int64>(first, int64(current) - kMaxListedChoices / 2);
        last = first + kMaxListedChoices - 1;
        if (last > choice->getMax()) {
            last = choice->getMax();
            first = last - (kMaxListedChoices - 1);
        }
    }
    const int32 width = getFrame().getWidth() + UControlLook::getScheme(this).getMetric(UScheme::kMetricScrollBarWidth);
    UStringList* list = new UStringList(URect(0, 0, width, listHeight), kPopupListStyle, 0, nullptr);
    CmCString text;
    for (int64 v = first; v <= last; v++) {
        choice->getStringForValue(int32(v), text);
        list->appendString(text.text());
    }
    // Rows count from the first listed choice: with first 450, current 500 selects row 50. A
    // current value outside the listed range selects nothing.
    if (current >= first && current <= last)
        list->selectRow(int32(current - first));
    choice->setValue(current);
    choice->enableSignals(true);

    const int32 row = runListPopup(bottomLeftOnScreen(), *list);
    list->release();
    // An installed popup may return any number, so a row past the end of the list counts as no
    // choice.
    const bool chosen = row >= 0 && row <= last - first;
    if (chosen) {
        // The choice is set first because its text is then read back for the main value. With
        // first 450, row 60 stores 510.
        choice->setIntValue(int32(first + row));
        choice->toString(text);
        // Without the flag the value's target is set aside (not released) for the call.
        value->setStringEx(text.text(), (comboFlags & kUpdateTargetOnSelect) != 0);
    }
    // Read again after the loop, as the popup or a target may have replaced the view. The focus
    // goes to it even when nothing was chosen.
    if (textView) {
        if (UWindow* window = getWindow())
            window->setFocusView(textView);
    }
    choice->release();
    return chosen ? row : -1;
}

// The box passes the focus on to its text view, so typing lands there.
void UComboBox::onFocusGained()
{
    if (!textView)
        return;
    if (UWindow* window = getWindow())
        window->setFocusView(textView);
}

bool UComboBox::onKeyDown(UKeyCode key)
{
    if (key.keyCode == UKeyCode::kKeyDown) {
        // The key counts as handled even when no choice is made or no list can open.
        dropDown();
        return true;
    }
    return UView::onKeyDown(key);
}

void UComboBox::update(CmObject* subject, int32 changeCode)
{
    // Anything but the main value can only matter as the button's value. It opens the list when it
    // turns non-zero; its return to 0 does nothing.
    if (subject != value) {
        UValue* other = subject && subject->isTypeOf("UValue") ? static_cast<UValue*>(subject) : nullptr;
        if (other && other->getTag() == kButtonTag && other->getValue() != 0)
            dropDown();
        return;
    }
    // Signals of the main value with another code go no further than this.
    if (changeCode == 2)
        UControl::update(subject, changeCode);
}

namespace combo_box {

// Skins make combo boxes from control elements of the class "combobox".
bool registerSkinClass()
{
    UControlClass::registerClass("combobox", &UComboBox::createFromElement);
    return true;
}

// Being a namespace-scope object, it hands the registration to FInitializer during static
// initialisation, without a call from elsewhere.
FInitializer skinClassHook(&registerSkinClass, "UComboBox");

} // namespace combo_box

// Answers null for elements that are not views. A view element that is not a control element still
// makes a box, but with style 0 and no choice value.
UView* UComboBox::createFromElement(UIElement* element, UHandler* controller)
{
    if (!element || !element->isType(UIViewElement::kType))
        return nullptr;
    UIViewElement* viewElement = static_cast<UIViewElement*>(element);
    UIControlElement* control = element->isType(UIControlElement::kType) ? static_cast<UIControlElement*>(element) : nullptr;
    // Finds a value by name through the controller. A missing controller, an empty name or an
    // object of another class gives null.
    auto named = [controller](const char* name) -> UValue* {
        CmObject* object = controller && name && *name ? controller->getObjectByName(name) : nullptr;
        return object && object->isTypeOf("UValue") ? static_cast<UValue*>(object) : nullptr;
    };
    URect frame;
    viewElement->getRect(frame);
    UScheme* scheme = UScheme::getCurrent() ? UScheme::getCurrent() : &UScheme::getStandard();
    if (frame.getWidth() == 0)
        frame.right = frame.left + scheme->getMetric(4); // "datafieldwidth"
    if (frame.getHeight() == 0)
        frame.bottom = frame.top + scheme->getMetric(3); // "datafieldheight"
    int32 style = 0;
    int32 just = 0;
    const char* menu = nullptr;
    if (control) {
        control->getStyle(style);
        menu = control->getAttribute("menu");
    }
    // The element's name finds the value for the text, its "menu" attribute the one for the
    // choices.
    UComboBox* combo = new UComboBox(frame, style, named(element->getName().text()), named(menu), nullptr, 0);
    if (control && control->getJustification(just))
        combo->setTextAlignment(int8(just));
    UFont font;
    if (element->getFont(font))
        combo->setFont(font);
    // makeButton has already switched target updates on, so the attribute only has to switch them
    // off.
    if (control && std::strstr(control->getAttribute("style"), "noTargetUpdateOnSelect"))
        combo->setUpdateTargetOnSelect(false);
    return combo;
}
