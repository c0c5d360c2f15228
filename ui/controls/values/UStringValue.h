// The observable text behind text fields, labels and text preferences (mode 1; its integer view is 1 for
// a non-empty text).
#pragma once

#include "ui/controls/values/UValue.h"

class UStringValue : public UValue
{
    CM_CLASS (UStringValue, UValue)
public:
    explicit UStringValue(const char* text = nullptr) : text(text) {}
    UStringValue(const UStringValue& other) : UValue(other), text(other.text) {}
    ~UStringValue() {}

    // Code 1 when the text differs (default case mode); the target is not told.
    void setText(const char* newText);
    UStringValue& operator=(const char* newText)
    {
        setText(newText);
        return *this;
    }
    // setText, then the target's update (value, 1) whether or not the text changed.
    void setTextAndUpdateTarget(const char* newText);

    //--- Slot after those of UValue.
    virtual const CmCString& getText() const { return text; }

    int32 getValue() const override { return text.isEmpty() ? 0 : 1; }
    void toString(CmCString& out) const override { out = text; }
    // From another string value only.
    void copyValueFrom(UValue* other) override;

    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // The member "String"; restoring signals code 1 in any case and answers whether it was there.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    void CM_COMCALL setString(const char* newText) override { setTextAndUpdateTarget(newText); }
    int32 CM_COMCALL getType() override { return kTypeText; }

protected:
    CmCString text;
};
