// A preference item held in a value: the live value (the setting as the program sees it), a copy of it
// as the default, and while the editor shows the item's row an edit value that the row's control edits.
// The kind selects the row and the behaviour; an owner that keeps the setting itself is kept in step
// through a change callback that fills a value (code 0) or takes one (code 1), telling its items apart
// by the value's tag. The setting persists under the item's settings group and key; a password (kind 7)
// persists, in the store and in configurations, only in the system's protected form for this user.
#pragma once

#include "app/preferences/GPreference.h"
#include "core/CmRef.h"

class FDefaults;
class UValue;

class GPreferenceValue : public GPreference
{
    CM_CLASS(GPreferenceValue, GPreference)
public:
    enum Kind : int32 {
        kCheckBox = 0,    // one bit; a key command toggles it
        kText = 1,        // a text holding the name
        kOptionMenu = 2,  // a choice; a key command steps to the next entry
        kValueBox = 3,
        kSlider = 4,
        kFramedSlider = 5,
        kPushButton = 6,  // acts at once while the editor is open
        kPassword = 7
    };
    // Codes of the change callback.
    enum Code : int32 { kFillValue = 0, kTakeValue = 1 };
    // Tags under which the item hears its default and edit values.
    enum : int32 { kDefaultTag = 10000, kEditTag = 20000 };
    // The width of the title part of text-like rows, and the same for a double-byte language.
    enum : int32 { kLabelWidth = 80, kWideLabelWidth = 120 };

    typedef void (*Callback)(UValue* value, int32 code);

    GPreferenceValue() : GPreferenceValue(kCheckBox, "", nullptr) {}
    // Takes over the caller's reference on value; without one a value is made by the kind (one bit for 0
    // and 6, a text holding the name for 1 and 7, an integer 0 to 1000 otherwise).
    GPreferenceValue(int32 kind, const char* name, UValue* value);
    // As above; with a callback the item becomes the live value's target under the tag and the callback
    // fills the live value once before the default is copied from it.
    GPreferenceValue(int32 kind, const char* name, Callback callback, int32 tag, UValue* value);
    // Copies of the values (the copy's own, heard by the copy); no edit value.
    GPreferenceValue(const GPreferenceValue& other);
    ~GPreferenceValue();

    //--- GPreference
    void updateValues() override;
    void applyValues() override;
    // The row of the kind (none for a kind above 7) showing the edit value, made or reused and loaded from
    // the live value after the owner filled it.
    UView* createView(const URect& frame) override;
    void viewClosed() override;
    bool isPageRow() override { return true; }
    // Fills the live value from the owner and writes it under the key when the key is missing.
    void setLocation(const char* groupName, const char* entryName) override;
    [[nodiscard]] bool saveSettings() override;
    void loadSettings() override;

    //--- CmObject
    // The default value resets the live value; the live value reaches the callback; a push button's edit
    // value reaches the live value at once.
    void update(CmObject* subject, int32 changeCode) override;
    // The edit value's attributes while the row is shown, else the live value's.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // The edit value of the item's row: made on first use as a copy of the live value (heard by the item
    // under kEditTag) and loaded from the live value after the owner filled it.
    virtual UValue* prepareEditValue();
    // The callback setup of the five-argument constructor, on an existing item.
    void setChangeCallback(Callback function, int32 tag);
    // A key command: toggles a check box, moves a choice to its next entry (after the last the first).
    // The new value, or -1 while the row is shown or for other kinds.
    int32 stepValue();
    bool appliesAtOnce() const { return kind == kPushButton; }
    // A password item (kind 7 of a text value): its setting is kept only in the system's protected form,
    // readable by this user on this machine.
    bool isPassword() const;

    void setUnitText(const char* text) { unitText = text; }
    const CmCString& getUnitText() const { return unitText; }
    void setCommandName(const char* text) { commandName = text; }
    const CmCString& getCommandName() const { return commandName; }
    int32 getKind() const { return kind; }

    // The width of the title part of rows (twice this for texts, choices and passwords).
    static int32 getLabelWidth();
    static void setLabelWidth(int32 width);
    // The start-up initializer "GPreferenceValue": the label width of the language in use; true.
    static bool initLabelWidth();
    Callback getChangeCallback() const { return callback; }
    UValue* getValue() const { return value; }
    UValue* getDefaultValue() const { return defaultValue; }
    UValue* getEditValue() const { return editValue; }

protected:
    void notifyOwner(UValue* subject, int32 code) const;
    // The value under the key, in the form its class keeps (text, double or 32-bit integer).
    void writeValue(FDefaults& defaults) const;
    // The number under the key (0 when missing) as the value's writer stores it: for a floating value a
    // number brought into the value's range, else any 32-bit integer (the value's setter keeps it within
    // its range; without a value, not 0 means on); false when the store refused what the key held (another
    // kind, NaN, beyond 32 bits: it then no longer holds it).
    static bool readStoredNumber(FDefaults& defaults, const char* key, UValue* value, double& out);
    // The setting went through the item's own paths: what the store holds may be replaced again.
    void settingTaken() { storedUnreadable = false; }

    CmRef<UValue> defaultValue;
    CmRef<UValue> value;
    CmRef<UValue> editValue;
    int32 kind;
    Callback callback;
    CmCString unitText;
    CmCString commandName;
    // The key held a password that cannot be opened here: the value kept its own, and saving does not
    // replace the stored setting until the item took a new one.
    bool storedUnreadable;

private:
    void makeDefaultValue();
    // Detaches a value the item hears, so that a value that outlives the item does not call it.
    void forget(CmRef<UValue>& held);
};
