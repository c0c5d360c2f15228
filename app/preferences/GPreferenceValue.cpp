/*
 * Keeps one setting in up to three values: a live one, a default cloned from it at construction,
 * and an edit copy that exists from prepareEditValue until viewClosed. The item makes itself the
 * target of the default and edit values, and of the live value when a callback is set; update then
 * tells by pointer which one changed. With a callback the owner holds the setting, so the live
 * value is filled from it before being shown or saved. Settings reach the store through writeValue
 * and come back through loadSettings, passwords being written in protected form.
 */
#include "app/preferences/GPreferenceValue.h"

#include "core/CmClassRecord.h"
#include "persistence/attributes/FAttributeSet.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaults.h"
#include "persistence/xml/FXmlParser.h"
#include "platform/keys/FProtectedData.h"
#include "ui/controls/values/UFloatValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/values/UValue.h"

#include <cstring>
#include <string>

CM_REGISTER_CLASS(GPreferenceValue, 0);

namespace {

UValue* makeValueOfKind(int32 kind, const char* name)
{
    switch (kind) {
    case GPreferenceValue::kCheckBox:
    case GPreferenceValue::kPushButton:
        return new UValue();
    case GPreferenceValue::kText:
    case GPreferenceValue::kPassword:
        return new UStringValue(name);
    // Kinds outside the enum land here too, so the item still gets a value.
    default:
        return new UIntValue(0, 1000);
    }
}

// Exactly a text value (a list or another derived class keeps its number).
bool isTextValue(const UValue* value) { return value->isClass("UStringValue"); }
bool isFloatValue(const UValue* value) { return value->isTypeOf("UFloatValue"); }

// The clone's own reference passes to the returned CmRef.
CmRef<UValue> copyOf(UValue* value) { return CmRef<UValue>::adopt(static_cast<UValue*>(value->clone())); }

// A password in the settings store is the marker and the hex text of its protected form; the member of a
// configuration holds the hex text alone.
const char kProtectedMark[] = "protected:";
const char* const kProtectedMember = "Protected";

// The stored form of a password; false (nothing to store) when the system refuses to protect it.
bool protectPassword(const CmCString& clear, CmCString& out)
{
    // The output is written only on success, so a caller that gets false still holds whatever text
    // it passed in.
    std::string hex;
    if (!protectToHex(clear.text(), clear.length(), hex))
        return false;
    out = hex.c_str();
    return true;
}

// The password behind a protected hex text; false when it cannot be opened.
bool unprotectPassword(const char* hex, CmCString& out)
{
    std::string clear;
    if (!unprotectFromHex(hex, clear))
        return false;
    out = CmCString(clear.c_str(), int32(clear.size()));
    // The local string would otherwise give back its memory with the clear password still in it.
    // The copy in out lives on with the caller.
    wipeSecret(clear);
    return true;
}

} // namespace

bool GPreferenceValue::readStoredNumber(FDefaults& defaults, const char* key, UValue* value, double& out)
{
    out = 0.0;
    // A missing key counts as a successful read of 0, which loadSettings then applies. False is
    // kept for an entry the store refused, where the item keeps its value.
    if (!defaults.getValues().find(key))
        return true;
    if (value && isFloatValue(value)) {
        UFloatValue* number = static_cast<UFloatValue*>(value);
        return defaults.readFloat(key, number->getFloatMin(), number->getFloatMax(), out,
                                  FStoredValue::Range::kClamp);
    }
    // Any 32-bit integer: the value's own setter keeps it within the value's range, and some values keep
    // a packed form outside min..max (a fraction).
    int32 whole = 0;
    if (!defaults.readInt(key, INT32_MIN, INT32_MAX, whole))
        return false;
    // A double holds every 32-bit integer exactly, so passing whole numbers through out loses
    // nothing.
    out = double(whole);
    return true;
}

GPreferenceValue::GPreferenceValue(int32 kind, const char* name, UValue* given)
    : GPreferenceValue(kind, name, nullptr, 0, given)
{
}

GPreferenceValue::GPreferenceValue(int32 kind, const char* name, Callback function, int32 tag, UValue* given)
    : GPreference(name), kind(kind), callback(nullptr), storedUnreadable(false)
{
    value = CmRef<UValue>::adopt(given ? given : makeValueOfKind(kind, name));
    // Without a function the live value keeps whatever target it came with, so this constructor
    // does not make the item hear its changes.
    if (function)
        setChangeCallback(function, tag);
    makeDefaultValue();
}

GPreferenceValue::GPreferenceValue(const GPreferenceValue& other)
    : GPreference(other), kind(other.kind), callback(other.callback), unitText(other.unitText),
      commandName(other.commandName), storedUnreadable(other.storedUnreadable)
{
    if (other.value) {
        value = copyOf(other.value);
        // The clone may still name the source item as its target. Only then is it turned to this
        // item, under the same tag; a target outside the two items is left alone.
        if (value->getTarget() == &other)
            value->setTarget(this, value->getTag(), false);
    }
    makeDefaultValue();
}

GPreferenceValue::~GPreferenceValue()
{
    forget(editValue);
    forget(defaultValue);
    forget(value);
}

void GPreferenceValue::forget(CmRef<UValue>& held)
{
    // A value that has since been given another target keeps it. The tag is passed through
    // unchanged because only the link to this item has to go.
    if (held && held->getTarget() == this)
        held->setTarget(nullptr, held->getTag(), false);
    held = nullptr;
}

void GPreferenceValue::makeDefaultValue()
{
    if (!value)
        return;
    defaultValue = copyOf(value);
    // The clone can carry the live value's target and tag. Both are replaced, so the default is
    // heard by this item under its own tag.
    defaultValue->setTarget(this, kDefaultTag, false);
}

void GPreferenceValue::notifyOwner(UValue* subject, int32 code) const
{
    if (callback && subject)
        callback(subject, code);
}

void GPreferenceValue::setChangeCallback(Callback function, int32 tag)
{
    callback = function;
    // Passing null drops the callback but leaves the live value's target and tag as they were.
    if (!function || !value)
        return;
    // The tag has to be in place before the first fill: the callback receives just the value and a
    // code, and reads the tag to know which setting is meant.
    value->setTarget(this, tag, false);
    callback(value, kFillValue);
}

void GPreferenceValue::update(CmObject* subject, int32 changeCode)
{
    if (changeCode != 1 || !subject || !value)
        return;
    if (subject == defaultValue.get()) {
        // The live value has no target during the copy, so the copy is not heard here as a change
        // of the live value. The tag is saved first because clearing the target also sets it to 0.
        const int32 tag = value->getTag();
        value->setTarget(nullptr, 0, false);
        value->copyValueFrom(defaultValue);
        value->setTarget(this, tag, false);
        settingTaken();
    } else if (subject == value.get()) {
        settingTaken();
        notifyOwner(value, kTakeValue);
    } else if (subject == editValue.get() && kind == kPushButton) {
        // When the live value reports this copy, update runs again with the live value as subject
        // and the owner is told. Edit values of the other kinds wait for applyValues.
        value->copyValueFrom(editValue);
    }
}

UValue* GPreferenceValue::prepareEditValue()
{
    if (!value)
        return nullptr;
    if (!editValue) {
        editValue = copyOf(value);
        editValue->setTarget(this, kEditTag, false);
    }
    // The owner is asked on every call, not just when the edit value is made, so a reused edit
    // value also starts from the current setting.
    notifyOwner(value, kFillValue);
    if (kind == kPushButton) {
        // update passes a push button's edit change straight on to the live value, so merely
        // loading the edit value must not be heard. For other kinds update ignores the edit value,
        // and it can stay attached.
        editValue->setTarget(nullptr, 0, false);
        editValue->copyValueFrom(value);
        editValue->setTarget(this, kEditTag, false);
    } else {
        editValue->copyValueFrom(value);
    }
    return editValue;
}

void GPreferenceValue::updateValues()
{
    // Only the edit value takes the default; the live value follows when applyValues runs. A push
    // button is left out because a change of its edit value would act at once.
    if (editValue && kind != kPushButton)
        editValue->copyValueFrom(defaultValue);
}

void GPreferenceValue::applyValues()
{
    if (editValue && kind != kPushButton && value) {
        // Without a callback the live value may not report to this item, so the flag is cleared
        // here instead of relying on update.
        settingTaken();
        value->copyValueFrom(editValue);
    }
}

// Edits that were not applied are dropped with the edit value. From here on stepValue works again
// and attributes come from the live value.
void GPreferenceValue::viewClosed() { forget(editValue); }

int32 GPreferenceValue::stepValue()
{
    // While an edit value exists a step is refused, since a later applyValues would overwrite it
    // with the edited state.
    if (editValue || !value || (kind != kCheckBox && kind != kOptionMenu))
        return -1;
    settingTaken();
    // Steps wrap at the top of the range: with a range of 0 to 2, repeated calls go 0, 1, 2 and
    // back to 0.
    if (value->getValue() == value->getMax())
        value->setIntValue(value->getMin());
    else
        value->increment();
    return value->getValue();
}

void GPreferenceValue::writeValue(FDefaults& defaults) const
{
    const char* key = entry.text();
    if (isPassword()) {
        CmCString stored;
        // When protection is refused the key is left as it was; the clear text is not written in
        // its place.
        if (protectPassword(static_cast<UStringValue*>(value.get())->getText(), stored)) {
            CmCString marked(kProtectedMark);
            marked.append(stored);
            defaults.setString(key, marked.text());
        }
        return;
    }
    if (isTextValue(value))
        defaults.setString(key, static_cast<UStringValue*>(value.get())->getText().text());
    else if (isFloatValue(value))
        defaults.setFloat(key, double(static_cast<UFloatValue*>(value.get())->getFloat()));
    else
        defaults.setInt(key, value->getValue());
}

void GPreferenceValue::setLocation(const char* groupName, const char* entryName)
{
    GPreference::setLocation(groupName, entryName);
    FDefaults* defaults = getSettingsGroup();
    if (!defaults || !value)
        return;
    notifyOwner(value, kFillValue);
    // A key that is already there is left alone, so a setting saved earlier is still there for
    // loadSettings to read.
    if (!defaults->getValues().find(entry.text()))
        writeValue(*defaults);
}

bool GPreferenceValue::saveSettings()
{
    // An item without a place in the store has nothing to save, and that counts as success.
    if (group.isEmpty() || entry.isEmpty() || !value)
        return true;
    notifyOwner(value, kFillValue);
    FDefaults* defaults = getSettingsGroup();
    if (defaults && !storedUnreadable)
        writeValue(*defaults);
    return true;
}

void GPreferenceValue::loadSettings()
{
    FDefaults* defaults = getSettingsGroup();
    if (!defaults || !value)
        return;
    const bool text = isTextValue(value);
    const char* storedText = nullptr;
    double number = 0.0;
    CmCString password;
    bool passwordUnreadable = false;
    // What the store refuses leaves it: the item's own value is then what a save writes.
    storedUnreadable = false;
    if (text) {
        // A missing key reads as an empty text and is applied as such, while a null from readText
        // means refusal and ends the load.
        const bool present = defaults->getValues().find(entry.text()) != nullptr;
        storedText = present ? defaults->readText(entry.text(), FXmlParser::kMaxValueLength) : "";
        // A value of another kind was refused by the store: the item keeps its own.
        if (!storedText)
            return;
        // A protected password that cannot be opened reads as empty; the stored one stays.
        const int32 markLength = int32(sizeof kProtectedMark - 1);
        // sizeof also counts the closing zero, so the mark's length is 11 - 1 = 10 and the hex
        // text begins right after the colon.
        if (storedText && isPassword() && std::strncmp(storedText, kProtectedMark, size_t(markLength)) == 0) {
            passwordUnreadable = !unprotectPassword(storedText + markLength, password);
            // storedText now points into password, which is declared outside this block so that
            // the text lasts until the calls below have used it.
            storedText = password.text();
        }
    } else if (!readStoredNumber(*defaults, entry.text(), value, number)) {
        return; // refused by the store: the item keeps its value
    }
    if (text) {
        if (!callback) {
            static_cast<UStringValue*>(value.get())->setText(storedText);
        } else {
            // The loaded text goes to the owner in a temporary value carrying the live value's
            // tag. The live value is then filled from the owner, so it ends up with what the owner
            // made of the text.
            auto taken = CmRef<UStringValue>::adopt(new UStringValue(storedText));
            taken->setTag(value->getTag());
            callback(taken, kTakeValue);
            callback(value, kFillValue);
        }
        // Set after the text was handed over, because a change of the live value can lead through
        // update, where settingTaken would clear the flag again.
        storedUnreadable = passwordUnreadable;
        return;
    }
    const bool floating = isFloatValue(value);
    if (!callback) {
        if (floating)
            static_cast<UFloatValue*>(value.get())->setFloat(float(number));
        else
            value->setValue(saturateToInt32(number));
        return;
    }
    // A copy has the live value's class and so takes the number in the same form. Its target is
    // cleared so that setting the number is not reported to this item, but the tag stays for the
    // owner.
    CmRef<UValue> taken = copyOf(value);
    taken->setTarget(nullptr, value->getTag(), false);
    if (floating)
        static_cast<UFloatValue*>(taken.get())->setFloat(float(number));
    else
        taken->setValue(saturateToInt32(number));
    callback(taken, kTakeValue);
    taken = nullptr;
    callback(value, kFillValue);
}

bool GPreferenceValue::storeAttributes(FAttributes& attributes)
{
    if (isPassword()) {
        if (!editValue)
            notifyOwner(value, kFillValue);
        // isPassword has checked the class of the live value, and the edit value is a clone of it,
        // so the cast below holds for either.
        UValue* shown = editValue ? editValue.get() : value.get();
        CmCString stored;
        if (protectPassword(static_cast<UStringValue*>(shown)->getText(), stored))
            attributes.setString(kProtectedMember, stored, true);
        return true;
    }
    if (editValue)
        editValue->storeAttributes(attributes);
    else if (value) {
        notifyOwner(value, kFillValue);
        value->storeAttributes(attributes);
    }
    return true;
}

bool GPreferenceValue::restoreAttributes(FAttributes& attributes)
{
    if (isPassword() && attributes.hasMember(kProtectedMember)) {
        // A password that cannot be opened changes nothing.
        CmCString password;
        const char* stored = attributes.getCString(kProtectedMember);
        if (!stored || !unprotectPassword(stored, password))
            return true;
        // With the row open the restored text goes into the edit value alone and waits for
        // applyValues. Otherwise it becomes the live setting at once and the owner is told.
        if (editValue) {
            static_cast<UStringValue*>(editValue.get())->setText(password.text());
        } else {
            static_cast<UStringValue*>(value.get())->setText(password.text());
            settingTaken();
            notifyOwner(value, kTakeValue);
        }
        return true;
    }
    if (editValue)
        editValue->restoreAttributes(attributes);
    else if (value) {
        value->restoreAttributes(attributes);
        settingTaken();
        notifyOwner(value, kTakeValue);
    }
    return true;
}

// The null test must come before isTextValue, which calls into the value. A kPassword item that
// was given a value of another class is handled as an ordinary number.
bool GPreferenceValue::isPassword() const { return kind == kPassword && value && isTextValue(value); }
