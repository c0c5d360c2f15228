// Values without state of their own. A proxy follows another value (one reference, as its dependant),
// passes every value operation to it, mirrors its target and tag and relays its change signals, so a
// control bound to the proxy shows whatever value the proxy follows. An alias follows the same way but
// keeps its own tag and target. Without a followed value they answer neutral defaults.
#pragma once

#include "ui/controls/values/UValue.h"

class UValueProxy : public UValue
{
    CM_CLASS (UValueProxy, UValue)
public:
    explicit UValueProxy(UValue* value = nullptr);
    // Follows the other proxy's value (and so takes that value's target and tag).
    UValueProxy(const UValueProxy& other);
    ~UValueProxy();

    //--- Slots after those of UValue.
    // A value that leads back to this proxy (itself, or a proxy that follows it) is refused.
    virtual void setFollowedValue(UValue* value);
    // Its own target and tag and those of the followed value (neither owned); code 1 at once.
    virtual void setProxyTarget(CmObject* newTarget, int32 newTag);
    virtual UValue* getFollowedValue() const { return followed; }
    // Through proxies that follow proxies; null when nothing is followed.
    virtual UValue* getInnermostValue() const;

    //--- Value operations passed on.
    void setTag(int32 value) override;
    void setValue(int32 value) override;
    int32 getValue() const override;
    int32 getMin() const override { return followed ? followed->getMin() : 0; }
    void setMin(int32 value) override;
    int32 getMax() const override { return followed ? followed->getMax() : 1; }
    void setMax(int32 value) override;
    int32 clamp(int32 value) const override { return followed ? followed->clamp(value) : 0; }
    void setNormalized(float f) override;
    void enableSignals(bool on) override;
    void setImmediateSignal(bool on) override;
    UValue* getSwitchesPassedTo() const override { return followed; }
    void decrement() override;
    void increment() override;
    void copyValueFrom(UValue* other) override;
    bool getDefaultValue(int32& out) const override { return followed && followed->getDefaultValue(out); }
    bool setDefaultValue(int32 value) override { return followed && followed->setDefaultValue(value); }
    void updateTarget() override;
    void beginEdit() override;
    void endEdit() override;
    bool usesEditBrackets() const override { return followed && followed->usesEditBrackets(); }
    void setUsesEditBrackets(bool on) override;
    bool isDiscrete() const override { return !followed || followed->isDiscrete(); }
    void setDiscrete(bool on) override;
    bool isEditing() const override { return followed && followed->isEditing(); }
    void setEditing(bool on) override;
    void toString(CmCString& out) const override;
    void toStringWithOptions(CmCString& out, int32 option) const override;
    void keepExactState(ExactState& out) const override
    {
        if (followed)
            followed->keepExactState(out);
    }
    void restoreExactState(const ExactState& state) override
    {
        if (followed)
            followed->restoreExactState(state);
    }
    void setMode(int32 mode) override;
    int32 getMode() const override { return followed ? followed->getMode() : 0; }

    // The proxy's own answer first, then the followed value's.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    // Code 2 from the followed value ends the following; other codes take over its target and tag and
    // pass the code on at once.
    void update(CmObject* subject, int32 changeCode) override;

    //--- Interface operations passed to the followed value's interface.
    void CM_COMCALL setString(const char* text) override;
    int32 CM_COMCALL getType() override { return followed ? followed->getType() : 0; }
    void CM_COMCALL setEnabled(bool on) override;
    bool CM_COMCALL isEnabled() override { return followed && followed->isEnabled(); }
    float CM_COMCALL getFloatValue() override { return followed ? followed->getFloatValue() : 0.0f; }
    void CM_COMCALL setFloatValue(float value, bool updateTarget) override;
    float CM_COMCALL getFloatMin() override { return followed ? followed->getFloatMin() : 0.0f; }
    float CM_COMCALL getFloatMax() override { return followed ? followed->getFloatMax() : 0.0f; }
    void CM_COMCALL setFloatMin(float value) override;
    void CM_COMCALL setFloatMax(float value) override;
    float CM_COMCALL getNormalized() override { return followed ? followed->getNormalized() : 0.0f; }
    bool CM_COMCALL resetToDefault() override { return followed && followed->resetToDefault(); }
    // The followed value's edit; the proxy's target hears it when the followed value has none.
    void CM_COMCALL setIntValue(int32 value) override;
    void CM_COMCALL setNormalizedEx(float value, bool updateTarget) override;

protected:
    // Stops depending on the followed value and gives back its reference.
    void dropFollowed();
    // Registers with and holds the new value.
    void takeFollowed(UValue* value);
    // Change code 1: at once on the main thread, else through the proxy's own signal.
    void signalFollowChange();

    UValue* followed;
};

// Follows like a proxy but keeps its own target and tag.
class UAliasValue : public UValueProxy
{
    CM_CLASS (UAliasValue, UValueProxy)
public:
    explicit UAliasValue(UValue* value = nullptr);
    UAliasValue(const UAliasValue& other);
    ~UAliasValue() {}

    void setFollowedValue(UValue* value) override;
    // Only the followed value's target and tag.
    void setProxyTarget(CmObject* newTarget, int32 newTag) override;
    void setTag(int32 value) override { UValue::setTag(value); }
    void update(CmObject* subject, int32 changeCode) override;
};
