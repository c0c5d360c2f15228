#include "app/preferences/GPreferenceValue.h"

#include "core/CmClassRecord.h"
#include "persistence/attributes/FAttributeSet.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/settings/FDefaults.h"
#include "ui/controls/UFloatValue.h"
#include "ui/controls/UIntValue.h"
#include "ui/controls/UStringValue.h"
#include "ui/controls/UValue.h"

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
    default:
        return new UIntValue(0, 1000);
    }
}

// Exactly a text value (a list or another derived class keeps its number).
bool isTextValue(const UValue* value) { return value->isClass("UStringValue"); }
bool isFloatValue(const UValue* value) { return value->isTypeOf("UFloatValue"); }

CmRef<UValue> copyOf(UValue* value) { return CmRef<UValue>::adopt(static_cast<UValue*>(value->clone())); }

} // namespace

bool GPreferenceValue::readStoredNumber(const FDefaults& defaults, const char* key, double& out)
{
    out = 0.0;
    FStringIDAttribute* stored = defaults.getValues().find(key);
    if (!stored)
        return true;
    switch (stored->getType()) {
    case kAttrInt:
        out = double(stored->getInt());
        return true;
    case kAttrFloat:
        out = stored->getFloat();
        return true;
    case kAttrString:
        return FAttributeValue::textToFloat(stored->getString(), &out);
    default:
        return false;
    }
}

GPreferenceValue::GPreferenceValue(int32 kind, const char* name, UValue* given)
    : GPreferenceValue(kind, name, nullptr, 0, given)
{
}

GPreferenceValue::GPreferenceValue(int32 kind, const char* name, Callback function, int32 tag, UValue* given)
    : GPreference(name), kind(kind), callback(nullptr), storedUnreadable(false)
{
    value = CmRef<UValue>::adopt(given ? given : makeValueOfKind(kind, name));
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
    if (held && held->getTarget() == this)
        held->setTarget(nullptr, held->getTag(), false);
    held = nullptr;
}

void GPreferenceValue::makeDefaultValue()
{
    if (!value)
        return;
    defaultValue = copyOf(value);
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
    if (!function || !value)
        return;
    value->setTarget(this, tag, false);
    callback(value, kFillValue);
}

void GPreferenceValue::update(CmObject* subject, int32 changeCode)
{
    if (changeCode != 1 || !subject || !value)
        return;
    if (subject == defaultValue.get()) {
        const int32 tag = value->getTag();
        value->setTarget(nullptr, 0, false);
        value->copyValueFrom(defaultValue);
        value->setTarget(this, tag, false);
        settingTaken();
    } else if (subject == value.get()) {
        settingTaken();
        notifyOwner(value, kTakeValue);
    } else if (subject == editValue.get() && kind == kPushButton) {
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
    notifyOwner(value, kFillValue);
    if (kind == kPushButton) {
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
    if (editValue && kind != kPushButton)
        editValue->copyValueFrom(defaultValue);
}

void GPreferenceValue::applyValues()
{
    if (editValue && kind != kPushButton && value) {
        settingTaken();
        value->copyValueFrom(editValue);
    }
}

void GPreferenceValue::viewClosed() { forget(editValue); }

int32 GPreferenceValue::stepValue()
{
    if (editValue || !value || (kind != kCheckBox && kind != kOptionMenu))
        return -1;
    settingTaken();
    if (value->getValue() == value->getMax())
        value->setIntValue(value->getMin());
    else
        value->increment();
    return value->getValue();
}

void GPreferenceValue::writeValue(FDefaults& defaults) const
{
    const char* key = entry.text();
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
    if (!defaults->getValues().find(entry.text()))
        writeValue(*defaults);
}

void GPreferenceValue::saveSettings()
{
    if (group.isEmpty() || entry.isEmpty() || !value)
        return;
    notifyOwner(value, kFillValue);
    FDefaults* defaults = getSettingsGroup();
    if (defaults && !storedUnreadable)
        writeValue(*defaults);
}

void GPreferenceValue::loadSettings()
{
    FDefaults* defaults = getSettingsGroup();
    if (!defaults || !value)
        return;
    const bool text = isTextValue(value);
    const char* storedText = nullptr;
    double number = 0.0;
    if (text) {
        FStringIDAttribute* stored = defaults->getValues().find(entry.text());
        storedText = stored ? stored->getString() : "";
        storedUnreadable = storedText == nullptr;
    } else {
        storedUnreadable = !readStoredNumber(*defaults, entry.text(), number);
    }
    if (storedUnreadable)
        return;
    if (text) {
        if (!callback) {
            static_cast<UStringValue*>(value.get())->setText(storedText);
            return;
        }
        auto taken = CmRef<UStringValue>::adopt(new UStringValue(storedText));
        taken->setTag(value->getTag());
        callback(taken, kTakeValue);
        callback(value, kFillValue);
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
    if (editValue)
        editValue->restoreAttributes(attributes);
    else if (value) {
        value->restoreAttributes(attributes);
        settingTaken();
        notifyOwner(value, kTakeValue);
    }
    return true;
}
