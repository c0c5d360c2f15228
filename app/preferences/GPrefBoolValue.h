// An on/off preference that follows a bool variable of its owner: the item reads the variable into its
// value, and a change of the value (Apply, OK, a key command, a restored configuration) writes it back.
// The variable must outlive the item (in practice a static of the owner).
#pragma once

#include "app/preferences/GPreferenceValue.h"

class GPrefBoolValue : public GPreferenceValue
{
    CM_CLASS(GPrefBoolValue, GPreferenceValue)
public:
    GPrefBoolValue() : GPrefBoolValue("", nullptr) {}
    // A check box item whose default and live values start as the variable; the item hears the live value
    // under tag 0.
    GPrefBoolValue(const char* name, bool* variable);
    GPrefBoolValue(const GPrefBoolValue& other) : GPreferenceValue(other), variable(other.variable) {}
    ~GPrefBoolValue() {}

    // The live value's change reaches the callback, or without one the variable.
    void update(CmObject* subject, int32 changeCode) override;
    // The variable is written under the key (1 or 0) when the key is missing.
    void setLocation(const char* groupName, const char* entryName) override;
    [[nodiscard]] bool saveSettings() override;
    // The variable becomes whether the stored integer is not 0 (false when missing), then the live value
    // follows it.
    void loadSettings() override;
    // "State" (1 or 0) of the edit value while the row is shown, else of the variable.
    bool storeAttributes(FAttributes& attributes) override;
    // Without "State" nothing changes.
    bool restoreAttributes(FAttributes& attributes) override;
    // The live value first follows the variable.
    UValue* prepareEditValue() override;

    bool* getVariable() const { return variable; }

private:
    bool currentState() const { return variable && *variable; }
    void setState(bool state);

    bool* variable;
};
