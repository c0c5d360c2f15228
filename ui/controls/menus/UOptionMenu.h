// A text display that shows the current choice of its value and, when clicked, pops up all choices:
// the entries of its menu value's menu, or the texts of every value of an integer range. Arrow keys and the
// wheel step through the choices. Styles make it a framed field with a drop-down arrow, an LED-look
// field, a rollover field, a command button with a fixed title, or an invisible hot area.
#pragma once

#include "ui/controls/text/UTextDisplay.h"

#include <functional>
#include <vector>

struct HMENU__;
class UMenu;
class UMenuItem;
class UMenuValue;
class UStringList;

// The custom popup a menu value may offer in place of the list of choices.
class UMenuPopupInterface : public FInterface
{
public:
    static const FUID iid;

    virtual void CM_COMCALL showPopup(const UPoint& where) = 0; // 3

protected:
    ~UMenuPopupInterface() {}
};

// One choice of a popup: a title with its tag, or a separator. A disabled choice cannot be chosen; a
// column break starts a new column of the popup with this choice.
struct UChoiceEntry
{
    CmCString title;
    int32 tag = 0;
    bool checked = false;
    bool separator = false;
    bool enabled = true;
    bool columnBreak = false;
};
typedef std::vector<UChoiceEntry> UChoiceList;

class UOptionMenu : public UTextDisplay
{
    CM_CLASS_UNREGISTERED (UOptionMenu, UTextDisplay)
public:
    enum Style : int32 {
        kNoDropDown = 0x8000,
        kPopDown = 0x10000,
        kCommandMenu = 0x20000,
        kUpdateEnabled = 0x40000,
        kMenuBreak = 0x80000,
        kPopupSelect = 0x100000,
        kRollover = 0x200000,
        kInvisible = 0x400000,
        kHideFirst = 0x800000
    };
    // The list popup's table: type-ahead, a field frame and a vertical scroll bar.
    enum : uint64 { kListPopupStyle = 0x8000012 };
    // The list popup's height when the popup rectangle gives none.
    enum : int32 { kListPopupHeight = 100 };
    // The pressed look of the arrow, in the own-resources byte.
    enum : uint8 { kPressed = 0x10 };
    enum Direction : int32 { kArrowLeft, kArrowRight, kArrowUp, kArrowDown };
    // The menu flag that "menubreak" sets.
    enum : uint32 { kMenuFlagBreak = 0x4 };

    UOptionMenu();
    // Left-aligned text; with a title and without "no-title" focusable and, unless "size-display", sized.
    UOptionMenu(const URect& frame, int32 style, UValue* value, const char* title, int32 fieldWidth);
    // Over a new menu value of the menu (null: an empty menu of its own); "menubreak" sets the menu's flag 0x4.
    UOptionMenu(const URect& frame, int32 style, UMenu* menu, const char* title, int32 fieldWidth, bool byTag);
    UOptionMenu(const UOptionMenu& other);
    ~UOptionMenu() {}

    int32 handleMessage(FMessage& message) override;
    void draw(const URect& updateRect) override;
    bool drawBackground(const URect& updateRect) override;
    bool redrawRect(const URect& rect) override;
    // Pops up the choices; always taken.
    bool onMouseDown(const UPoint& where) override;
    bool onMouseMove(const UPoint&) override { return true; }
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseLeave(const UPoint& where) override;
    bool onKeyDown(UKeyCode key) override;
    void onFocusLost() override {}
    void drawFocus(bool on) override;
    bool sizeChanged(const URect& oldSize) override;
    void sizeToFit(int32 marginH = 0, int32 marginV = 0) override;
    void syncSize() override;
    bool onMouseDownInFrame(const UPoint& where) override;
    CmCString& getDisplayText(CmCString& out) const override;
    const UFont& getTextFont() const override;

    //--- Slots after those of UTextDisplay.
    // The menu of the menu value; null without one.
    virtual UMenu* getMenu() const;
    // Binds a new menu value of the menu in index mode, with the old value's target and tag.
    virtual void setMenu(UMenu* menu);

    // The bound value when it is a menu value, or the innermost value of a proxy when that is one.
    UMenuValue* getMenuValue() const;
    void drawArrowButton(UDrawPort& port);
    static void drawArrow(UDrawPort& port, const URect& rect, int32 direction);
    void setPopupRect(const URect& rect) { popupRect = rect; }
    const URect& getPopupRect() const { return popupRect; }

    // One choice per value of the range, tagged with the value; the current one checked unless noCheck.
    // A range of more than kMaxRangeChoices values gives no choices (nor a list of them in the popup list).
    static UChoiceList buildChoicesFromValue(UValue* value, bool noCheck);
    enum : int32 { kMaxRangeChoices = 10000 };
    // The native popup menu of the choices, each command the choice's index + 1, titles shown as they
    // stand; the caller destroys it.
    static HMENU__* createNativeChoiceMenu(const UChoiceList& choices);
    // A new menu (the caller's) with one entry per value of the range: its text, the value as tag and the
    // target; flag 0x400, and 0x4 with menuBreak; the current value's entry checked unless noCheck.
    static UMenu* buildMenuFromValue(UValue* value, CmObject* target, bool menuBreak, bool noCheck);
    // Pops up the value's choices at the screen point and sets the chosen one as a user edit; -1 when
    // cancelled, else the chosen index (tag mode) or the value set. A menu built from the range breaks
    // into columns with menuBreak (see popupChoices).
    static int32 popupValueMenu(const UPoint& where, UValue* value, bool menuBreak, bool noCheck);

    // Shows choices at a screen point and answers the chosen index, -1 for none. The default shows a
    // native popup menu; tests put a person's choice in its place (null restores the default).
    typedef std::function<int32(const UPoint& where, const UChoiceList& choices)> ChoicePopup;
    static ChoicePopup setChoicePopup(ChoicePopup popup);
    // With menuBreak the choices first get their column breaks for the system's menu metrics.
    static int32 popupChoices(const UPoint& where, UChoiceList& choices, bool menuBreak = false);
    // Marks the choices that start a new column: a choice starts one when the choices above it in its
    // column are already taller than the area; separators count separatorHeight, others itemHeight.
    static void markColumnBreaks(UChoiceList& choices, int32 itemHeight, int32 separatorHeight, int32 areaHeight);

protected:
    int32 arrowWidth() const { return isLed() ? 7 : 12; }
    bool isMouseOver() const { return hasFlag(kMouseOverLook); }
    // Redraws the arrow and the field now (or invalidates while drawing is deferred).
    void showPressedLook();
    // The menu value's current entry (tag mode: the entry with the value's tag, which becomes the
    // preselected tag; index mode: the menu's own item at the value); null for none.
    static UMenuItem* findCurrentItem(UMenuValue& menuValue, int32& preselectedTag);
    // The menu value's own popup or the scrolling list of the choices below the field; the chosen row
    // sets the value as a user edit.
    void popupList(UMenuValue* menuValue);
    // Fills the list with the choices and answers the value of each row.
    std::vector<int32> fillList(UStringList& list, UMenuValue* menuValue) const;

    URect popupRect;
};

// An option menu whose popup a subclass supplies.
class UOptionPopup : public UOptionMenu
{
    CM_CLASS_UNREGISTERED (UOptionPopup, UOptionMenu)
public:
    UOptionPopup(const URect& frame, int32 style, UValue* value, const char* title, int32 fieldWidth)
        : UOptionMenu(frame, style, value, title, fieldWidth)
    {
    }

    // Shows the subclass's popup; true when taken.
    virtual bool openPopup() = 0;
    bool onMouseDown(const UPoint& where) override;
    bool redrawRect(const URect& rect) override { return UTextDisplay::redrawRect(rect); }
};
