// Floating-point values with a range and a number of decimals: the plain value, one with a default, and
// one whose normalized position follows a component's curve. Components read and set the decimals
// through UNumberFormatInterface.
#pragma once

#include "ui/controls/values/UValue.h"

#include <cmath>

// Decimals of a float value's text.
class UNumberFormatInterface : public FInterface
{
public:
    static const FUID iid;

    virtual void CM_COMCALL setPrecision(int32 decimals) = 0;   // 3
    virtual int32 CM_COMCALL getPrecision() = 0;                // 4

protected:
    ~UNumberFormatInterface() {}
};

// A component's curve between the normalized position (0..1) and the value.
class UValueTransform : public FInterface
{
public:
    virtual double CM_COMCALL toNormalized(float value) = 0;    // 3
    virtual double CM_COMCALL fromNormalized(float position) = 0; // 4

protected:
    ~UValueTransform() {}
};

// Where a transform value keeps its transform.
class UValueTransformHolder : public FInterface
{
public:
    static const FUID iid;

    virtual UValueTransform* CM_COMCALL getTransform() = 0;     // 3
    virtual void CM_COMCALL setTransform(UValueTransform* transform) = 0; // 4

protected:
    ~UValueTransformHolder() {}
};

class UFloatValue : public UValue, public UNumberFormatInterface
{
    CM_CLASS (UFloatValue, UValue)
public:
    // Decimals are kept within these bounds; a negative count shows up to two digits without trailing
    // zeros.
    enum : int32 { kMinDecimals = -1, kMaxDecimals = 12 };

    UFloatValue() : UFloatValue(0.0f, 1.0f) {}
    UFloatValue(float minimum, float maximum);
    UFloatValue(const UFloatValue& other);
    ~UFloatValue() {}

    //--- Slots after those of UValue.
    virtual float getFloat() const { return value; }
    // Clamped; code 1 on a real change.
    virtual void setFloat(float f);
    virtual float clampFloat(float f);
    // The user-edit path: setFloat, then the target's update (value, 1).
    virtual void setFloatAndUpdateTarget(float f);
    virtual bool getDefaultFloat(float& out) const;
    virtual bool setDefaultFloat(float f);

    //--- The integer view.
    void setValue(int32 v) override { setFloat(float(v)); }
    int32 getValue() const override { return saturateToInt32(value); }
    int32 getMin() const override { return saturateToInt32(minimum); }
    int32 getMax() const override { return saturateToInt32(maximum); }
    void setMin(int32 v) override { setFloatMin(float(v)); }
    void setMax(int32 v) override { setFloatMax(float(v)); }
    void setNormalized(float f) override;
    // A step of 0.1 with one decimal, 0.01 with two or fewer than none, else 1.
    void decrement() override;
    void increment() override;
    void copyValueFrom(UValue* other) override;
    bool getDefaultValue(int32& out) const override;
    bool setDefaultValue(int32 v) override { return setDefaultFloat(float(v)); }
    void toString(CmCString& out) const override;
    void keepExactState(ExactState& out) const override { out.exact = value; }
    void restoreExactState(const ExactState& state) override { setFloat(float(state.exact)); }

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return CmObject::addRef(); }
    uint32 CM_COMCALL release() override { return CmObject::release(); }
    // A 32-bit float; loading tells the target.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // Only "Value", as a double.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    //--- UValueInterface
    int32 CM_COMCALL getType() override { return kTypeFloat; }
    float CM_COMCALL getFloatValue() override { return getFloat(); }
    void CM_COMCALL setFloatValue(float f, bool updateTarget) override;
    float CM_COMCALL getFloatMin() override { return minimum; }
    float CM_COMCALL getFloatMax() override { return maximum; }
    void CM_COMCALL setFloatMin(float v) override;
    void CM_COMCALL setFloatMax(float v) override;
    float CM_COMCALL getNormalized() override;
    void CM_COMCALL setString(const char* text) override;
    bool CM_COMCALL resetToDefault() override;
    void CM_COMCALL setFloatDefault(float f) override { setDefaultFloat(f); }
    bool CM_COMCALL getFloatDefault(float* out) override;

    //--- UNumberFormatInterface: the count is held within kMinDecimals..kMaxDecimals; no signal.
    void CM_COMCALL setPrecision(int32 count) override;
    int32 CM_COMCALL getPrecision() override { return decimals; }

protected:
    float value;
    float minimum;
    float maximum;
    int32 decimals;
};

class UFloatDefValue : public UFloatValue
{
    CM_CLASS (UFloatDefValue, UFloatValue)
public:
    UFloatDefValue() : UFloatDefValue(0.0f, 1.0f, 0.0f) {}
    UFloatDefValue(float minimum, float maximum, float defaultValue)
        : UFloatValue(minimum, maximum), defaultValue(defaultValue)
    {
    }
    UFloatDefValue(const UFloatDefValue& other) : UFloatValue(other), defaultValue(other.defaultValue) {}
    ~UFloatDefValue() {}

    bool getDefaultFloat(float& out) const override
    {
        out = defaultValue;
        return true;
    }
    bool setDefaultFloat(float f) override
    {
        if (std::isnan(f))
            return false;
        defaultValue = f;
        return true;
    }

protected:
    float defaultValue;
};

// A float value whose normalized position goes through a component's curve (one reference held).
class UFloatTransformValue : public UFloatDefValue, public UValueTransformHolder
{
    CM_CLASS_UNREGISTERED (UFloatTransformValue, UFloatDefValue)
public:
    explicit UFloatTransformValue(UValueTransform* transform = nullptr);
    UFloatTransformValue(const UFloatTransformValue& other);
    ~UFloatTransformValue();

    void setNormalized(float f) override;
    float CM_COMCALL getNormalized() override;
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return CmObject::addRef(); }
    uint32 CM_COMCALL release() override { return CmObject::release(); }

    UValueTransform* CM_COMCALL getTransform() override { return transform; }
    // The range becomes the curve's ends.
    void CM_COMCALL setTransform(UValueTransform* newTransform) override;

private:
    UValueTransform* transform;
};

// The text of a number with that many decimals (negative: up to two, trailing zeros dropped), written
// into at most size bytes; no negative zero. Answers the buffer.
char* formatFloat(char* buffer, int32 size, double value, int32 decimals);
CmCString& formatFloat(CmCString& out, double value, int32 decimals);
