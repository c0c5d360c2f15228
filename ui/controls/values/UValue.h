// The observable value behind controls, preferences and component parameters: a flags word (mode,
// enabled, signal switches, edit state), a tag and a target that hears user edits. Dependants hear change
// code 1 on every real change, deferred or at once; a value being destroyed tells them code 2 at once.
// Programmatic changes (setValue) only signal; user edits (the interface's setIntValue and friends) also
// call the target's update (value, 1). The base holds one on/off bit. Main thread only.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/CmRef.h"
#include "ui/controls/values/UValueInterface.h"

#include <vector>

class CmDate;
class CmTime;

class UValue : public CmObject, public UValueInterface
{
    CM_CLASS (UValue, CmObject)
public:
    enum : uint32 {
        kModeMask = 0x0F,
        kOwnsTarget = 0x20,
        kOn = 0x100,
        kEnabled = 0x200,
        kEditing = 0x400,
        kSignalsOff = 0x800,
        kImmediateSignal = 0x1000,
        kEditBrackets = 0x2000,
        kComponentFlag2 = 0x4000,
        kDiscrete = 0x8000,
        kEditMessages = 0x10000,
        kComponentFlag4 = 0x20000,
        kFineStep = 0x40000,
        kComponentFlag8 = 0x100000
    };
    // Modes (flags & 15).
    enum Mode : int32 { kModeOnOff = 1, kModeRange = 2, kModeList = 3, kModeReversedRange = 4 };

    UValue() : flags(0x201), tag(0), target(nullptr) {}
    // Flags, tag and target; an owned target gets a reference of the copy's own; no edit stays open.
    UValue(const UValue& other);
    // Releases an owned target, tells the dependants code 2 at once and drops queued signals.
    ~UValue();

    // One reference added; the receiver releases it. Null for null.
    static UValueInterface* getInterface(UValue* value);
    // The value behind an interface of the family, or null.
    static UValue* fromInterface(FInterface* unknown);

    //--- Slots after those of CmObject.
    // Releases an owned previous target; owns the new one only when asked and not null.
    virtual void setTarget(CmObject* newTarget, int32 newTag, bool owned);
    virtual void setTag(int32 value) { tag = value; }
    // The base: the on/off bit; code 1 when it changed. No target is told.
    virtual void setValue(int32 value);
    virtual int32 getValue() const { return (flags & kOn) ? 1 : 0; }
    virtual int32 getMin() const { return 0; }
    virtual void setMin(int32) {}
    virtual int32 getMax() const { return 1; }
    virtual void setMax(int32) {}
    // Raised to the minimum, then lowered to the maximum.
    virtual int32 clamp(int32 value) const;
    // Maximum minus minimum, in 64 bits: over the whole int32 range the difference does not fit 32.
    int64 getSpan() const { return int64(getMax()) - getMin(); }
    // min + (max - min) * f, truncated toward zero.
    virtual void setNormalized(float f);
    virtual void enableSignals(bool on);
    virtual void setImmediateSignal(bool on);
    // The value that enableSignals and setImmediateSignal are passed on to as well (a proxy's followed
    // value); null for a value that keeps them to itself.
    virtual UValue* getSwitchesPassedTo() const { return nullptr; }
    // One step down or up through the interface's setIntValue (the target is told).
    virtual void decrement();
    virtual void increment();
    virtual void copyValueFrom(UValue* other);
    virtual bool getDefaultValue(int32& out) const;
    virtual bool setDefaultValue(int32 value);
    // The target's update (this, 1), when there is a target.
    virtual void updateTarget();
    virtual void beginEdit();
    virtual void endEdit();
    virtual bool usesEditBrackets() const { return (flags & kEditBrackets) != 0; }
    virtual void setUsesEditBrackets(bool on) { setFlagBits(kEditBrackets, on); }
    virtual bool isDiscrete() const { return (flags & kDiscrete) != 0; }
    virtual void setDiscrete(bool on) { setFlagBits(kDiscrete, on); }
    virtual bool isFineStep() const { return (flags & kFineStep) != 0; }
    virtual void setFineStep(bool on) { setFlagBits(kFineStep, on); }
    virtual bool isEditing() const { return (flags & kEditing) != 0; }
    // The edit bit alone: no messages, no target.
    virtual void setEditing(bool on) { setFlagBits(kEditing, on); }
    // The text the value would show at another position; nobody hears of the trip, and the value comes
    // back exactly as it was.
    virtual void getStringForNormalized(float normalized, CmCString& out) const;
    virtual void getStringForValue(int32 value, CmCString& out) const;
    // What the value holds, kept across such a trip: the integer view, and what a value keeps beyond it.
    struct ExactState
    {
        int32 whole = 0;
        double exact = 0.0;
    };
    virtual void keepExactState(ExactState& out) const { out.whole = getValue(); }
    virtual void restoreExactState(const ExactState& state) { setValue(state.whole); }
    // The base: the translated "On" or "Off".
    virtual void toString(CmCString& out) const;
    virtual void toStringWithOptions(CmCString& out, int32 option) const;
    virtual void setMode(int32 mode) { flags = (flags & ~kModeMask) | (uint32(mode) & kModeMask); }
    virtual int32 getMode() const { return int32(flags & kModeMask); }

    //--- CmObject
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return CmObject::addRef(); }
    uint32 CM_COMCALL release() override { return CmObject::release(); }
    // Nothing while signals are off; at once with the immediate flag; deferred otherwise.
    void signal(int32 changeCode) override;
    // The value as a 32-bit integer.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // "Value", "Min", "Max" as 64-bit integers; restored in the order "Min", "Max", "Value".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    //--- UValueInterface
    void CM_COMCALL getStringBuffer(char* buffer128) override;
    // The base: the translated "On" gives 1, any other text 0.
    void CM_COMCALL setString(const char* text) override;
    int32 CM_COMCALL getIntValue() override { return getValue(); }
    // The user's edit: setValue, then the target's update (value, 1).
    void CM_COMCALL setIntValue(int32 value) override;
    int32 CM_COMCALL getIntMin() override { return getMin(); }
    int32 CM_COMCALL getIntMax() override { return getMax(); }
    void CM_COMCALL setComponentTarget(UValueTargetInterface* component, int32 newTag) override;
    int32 CM_COMCALL getType() override { return kTypeOnOff; }
    int32 CM_COMCALL getTag() override { return tag; }
    void CM_COMCALL setSignalsEnabled(bool on) override { enableSignals(on); }
    void CM_COMCALL setEnabled(bool on) override;
    bool CM_COMCALL isEnabled() override { return (flags & kEnabled) != 0; }
    void CM_COMCALL edit(bool begin) override;
    bool CM_COMCALL isInEdit() override { return isEditing(); }
    // No buffer: the size needed (length + 1) into *size. With a buffer, at most *size - 1 characters
    // and the terminator; nothing is written without a size.
    void CM_COMCALL getString(char* buffer, int32* size) override;
    // Null: nothing. Without updateTarget the target is set aside for the call and put back after it.
    void CM_COMCALL setStringEx(const char* text, bool updateTarget) override;
    void CM_COMCALL setIntValueEx(int32 value, bool updateTarget) override;
    void CM_COMCALL setIntMin(int32 value) override { setMin(value); }
    void CM_COMCALL setIntMax(int32 value) override { setMax(value); }
    float CM_COMCALL getFloatValue() override { return float(getValue()); }
    void CM_COMCALL setFloatValue(float value, bool updateTarget) override;
    float CM_COMCALL getFloatMin() override { return float(getMin()); }
    float CM_COMCALL getFloatMax() override { return float(getMax()); }
    void CM_COMCALL setFloatMin(float value) override;
    void CM_COMCALL setFloatMax(float value) override;
    float CM_COMCALL getNormalized() override;
    void CM_COMCALL setNormalizedEx(float value, bool updateTarget) override;
    uint32 CM_COMCALL getFlags() override { return flags; }
    bool CM_COMCALL resetToDefault() override;
    void CM_COMCALL setFloatDefault(float value) override;
    bool CM_COMCALL getFloatDefault(float* out) override;
    bool CM_COMCALL hasFlag(int32 which) override;
    void CM_COMCALL setFlag(int32 which, bool on) override;

    //--- Helpers
    // The default's position in the range, through the value's own interface; false without a default
    // or with an empty range.
    bool getDefaultNormalized(float& out);
    // The translated "Yes" or "No" by the on/off bit.
    CmCString& toYesNoString(CmCString& out) const;
    // Programmatic (the target is not told): a time's seconds or a date's day number, at most 2147483647.
    void setFromTime(const CmTime& time);
    void setFromTime(const CmDate& date);
    CmObject* getTarget() const { return target; }
    bool areSignalsEnabled() const { return (flags & kSignalsOff) == 0; }
    bool hasImmediateSignal() const { return (flags & kImmediateSignal) != 0; }
    // The "BeginEdit"/"EndEdit" messages to the target (set for components that answer the edit interface).
    void setEditMessages(bool on) { setFlagBits(kEditMessages, on); }
    bool ownsTarget() const { return (flags & kOwnsTarget) != 0; }

protected:
    // Code 1 to the dependants (through signal, which obeys the flags).
    void valueChanged() { signal(1); }
    void setFlagBits(uint32 bits, bool on) { flags = on ? (flags | bits) : (flags & ~bits); }
    // Sends "BeginEdit" or "EndEdit" to the target; true when a component target took it.
    bool sendEditMessage(const char* name);

    uint32 flags;
    int32 tag;
    CmObject* target;
};

// Sets a signal switch of a value for a scope and then puts back every switch it touched as it was, not
// on: the value's own and those of the values it passes its switches to (a proxy's followed value, which
// its owner may have switched off for reasons of its own). The values are held for the scope.
class UValueSwitchHold
{
public:
    enum Switch { kSignals, kImmediateSignal };

    UValueSwitchHold(UValue* value, Switch which, bool on);
    ~UValueSwitchHold();

private:
    UValueSwitchHold(const UValueSwitchHold&) = delete;
    UValueSwitchHold& operator=(const UValueSwitchHold&) = delete;

    struct Kept
    {
        CmRef<UValue> value;
        bool on;
    };
    bool isOn(const UValue& value) const;
    void set(UValue& value, bool on) const;

    Switch which;
    std::vector<Kept> kept; // outermost first
};

// Saturating conversion of a typed or computed number: NaN gives 0, numbers beyond int32 the nearest end.
int32 saturateToInt32(double number);

// Holds a component's target interface (without a reference) as a value's target: update becomes
// valueChanged, "BeginEdit"/"EndEdit" become the component's edit brackets.
class UPlugTarget : public CmObject
{
    CM_CLASS_UNREGISTERED (UPlugTarget, CmObject)
public:
    explicit UPlugTarget(UValueTargetInterface* component) : component(component) {}
    UPlugTarget(const UPlugTarget& other) : CmObject(other), component(other.component) {}
    ~UPlugTarget() {}

    void update(CmObject* subject, int32 changeCode) override;
    int32 handleMessage(FMessage& message) override;

    UValueTargetInterface* getComponent() const { return component; }

private:
    UValueTargetInterface* component;
};
