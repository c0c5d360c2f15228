// A text field with a drop-down list of choices, built of framework views: a text edit bound to the
// combo box's value fills the control but for a 13-pixel strip at the right that holds a down-arrow
// button. The button or the Down Arrow key drops down the entries of a second value, the choice value;
// choosing one sets the choice value and copies its text into the combo box's value.
#pragma once

#include <functional>

#include "ui/controls/handlers/UControl.h"

class UFont;
class UStringList;

class UHandler;
class UIElement;

class UComboBox : public UControl
{
    CM_CLASS_UNREGISTERED (UComboBox, UControl)
public:
    enum : int32 { kButtonWidth = 13, kButtonTag = 100, kDefaultListHeight = 100 };
    enum : int32 { kUpdateTargetOnSelect = 0x1 };
    // The most choices the drop-down list holds; a wider range lists those around the current value.
    enum : int32 { kMaxListedChoices = 1000 };
    // The string list style word of the popup list.
    enum : uint32 { kPopupListStyle = 0x8380012 };

    UComboBox() : choiceValue(nullptr), textView(nullptr), listHeight(kDefaultListHeight), comboFlags(0) {}
    // A text edit with the style, title and field width, bound to the value, fills the field.
    UComboBox(const URect& frame, int32 style, UValue* value, UValue* choiceValue, const char* title,
              int32 fieldWidth);
    // The given view becomes the text view; its reference is taken over.
    UComboBox(const URect& frame, UValue* value, UValue* choiceValue, UView* textView);
    // The control part, the list height, the flags and the choice value; no text view and no button.
    UComboBox(const UComboBox& other);
    ~UComboBox();

    //--- Slot after those of UControl.
    // Given to a text display.
    virtual void setFont(const UFont& font);

    // The old text view leaves the children; the new one (null allowed) fills the field.
    void setTextView(UView* view);
    UView* getTextView() const { return textView; }
    void setChoiceValue(UValue* value);
    UValue* getChoiceValue() const { return choiceValue; }
    // Given to a text edit.
    void setTextAlignment(int8 alignment);
    void setListHeight(int32 height) { listHeight = height; }
    int32 getListHeight() const { return listHeight; }
    // Without the flag a choice changes the shown text without telling the value's target.
    void setUpdateTargetOnSelect(bool on);
    bool updatesTargetOnSelect() const { return (comboFlags & kUpdateTargetOnSelect) != 0; }

    // The skin's combo box of a "combobox" control element: the controller's value of the element's name,
    // the choice value named by "menu", the style words, "just" and the element's frame (an empty width
    // or height from the scheme's data field metrics) and font; "noTargetUpdateOnSelect" in the style
    // keeps a choice from telling the value's target. Any element gives a combo box.
    static UView* createFromElement(UIElement* element, UHandler* controller);

    // Offers the choices; the index of the chosen one, or -1.
    int32 dropDown();

    //--- UView
    void onFocusGained() override;
    bool onKeyDown(UKeyCode key) override;
    //--- CmObject
    // The button's press drops the choices down; code 2 of the own value as the control.
    void update(CmObject* subject, int32 changeCode) override;

    // Shows the popup list of rows at a screen point and answers the chosen row or -1. Tests put a
    // person's choice in its place (null restores the real popup list).
    typedef std::function<int32(const UPoint& where, UStringList& list)> ListPopup;
    static ListPopup setListPopup(ListPopup popup);

private:
    void makeButton();
    UPoint bottomLeftOnScreen() const;

    UValue* choiceValue;
    UView* textView;
    int32 listHeight;
    int32 comboFlags;
};
