/*
 * Keeps a bool variable, the item's live value and a stored integer in step. A changed live value
 * arrives in update, which hands it to the callback or writes the variable. Loading goes the other
 * way through setState, which writes the variable first and lets the value follow.
 */
#include "app/preferences/GPrefBoolValue.h"

#include "core/CmClassRecord.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaults.h"
#include "ui/controls/values/UValue.h"

CM_REGISTER_CLASS(GPrefBoolValue, 0);

GPrefBoolValue::GPrefBoolValue(const char* name, bool* variable)
    : GPreferenceValue(kCheckBox, name, nullptr), variable(variable)
{
    const int32 state = currentState() ? 1 : 0;
    defaultValue->setValue(state);
    value->setValue(state);
    value->setTarget(this, 0, false);
}

void GPrefBoolValue::setState(bool state)
{
    if (variable)
        *variable = state;
    // Reads the variable back instead of using the argument: without a variable the value becomes
    // 0 even for a true state.
    value->setValue(currentState() ? 1 : 0);
}

void GPrefBoolValue::update(CmObject* subject, int32 changeCode)
{
    if (changeCode != 1 || subject != value.get())
        return;
    settingTaken();
    // A callback replaces the direct write, so the variable is then not set here.
    if (callback)
        callback(value, kTakeValue);
    else if (variable)
        *variable = value->getValue() != 0;
}

void GPrefBoolValue::setLocation(const char* groupName, const char* entryName)
{
    GPreference::setLocation(groupName, entryName);
    if (FDefaults* defaults = getSettingsGroup())
        if (!defaults->getValues().find(entry.text()))
            defaults->setInt(entry.text(), currentState() ? 1 : 0);
}

bool GPrefBoolValue::saveSettings()
{
    FDefaults* defaults = getSettingsGroup();
    // While storedUnreadable is set, the entry in the store is not overwritten.
    if (defaults && !storedUnreadable)
        defaults->setInt(entry.text(), currentState() ? 1 : 0);
    return true;
}

void GPrefBoolValue::loadSettings()
{
    FDefaults* defaults = getSettingsGroup();
    if (!defaults)
        return;
    double number = 0.0;
    // Any integer, not 0 meaning on; another kind is refused by the store and the variable stays.
    if (!readStoredNumber(*defaults, entry.text(), nullptr, number))
        return;
    // A stored 5 turns the variable on, and the next save writes it back as 1.
    setState(number != 0.0);
}

bool GPrefBoolValue::storeAttributes(FAttributes& attributes)
{
    const bool state = editValue ? editValue->getValue() > 0 : currentState();
    attributes.setInt("State", state ? 1 : 0);
    return true;
}

bool GPrefBoolValue::restoreAttributes(FAttributes& attributes)
{
    int64 state = 0;
    if (!attributes.getInt64("State", state))
        return true;
    if (editValue) {
        editValue->setValue(state != 0 ? 1 : 0);
        return true;
    }
    settingTaken();
    setState(state != 0);
    return true;
}

UValue* GPrefBoolValue::prepareEditValue()
{
    // The owner can change the variable directly, so the live value catches up before editing
    // starts.
    value->setValue(currentState() ? 1 : 0);
    return GPreferenceValue::prepareEditValue();
}
