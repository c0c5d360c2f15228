// Edits a fraction such as a time signature as one composite control: a text edit in the middle shows
// and takes the fraction as text, an up/down pair at the left steps the numerator (0..10000) and one at
// the right the denominator (1..10000). Bound to a rational value or to a proxy that follows one.
#pragma once

#include "ui/controls/text/UTextDisplay.h"

class URationalValue;
class UTextEdit;
class UUpDownBox;

class URationalValueBox : public UTextDisplay
{
    CM_CLASS_UNREGISTERED (URationalValueBox, UTextDisplay)
public:
    // Target tags of the two up/down boxes' values.
    enum : int32 { kNumeratorTag = 6, kDenominatorTag = 7, kMaxTerm = 10000 };

    URationalValueBox() : edit(nullptr), numeratorBox(nullptr), denominatorBox(nullptr) {}
    // A null value binds a new rational value.
    URationalValueBox(const URect& frame, int32 style, const char* title, UValue* value);
    // The text display part over the same value, with children of its own.
    URationalValueBox(const URationalValueBox& other);
    ~URationalValueBox() {}

    // The bound rational value, or the one a bound proxy follows directly; else null.
    URationalValue* getRationalValue() const;
    UTextEdit* getEdit() const { return edit; }
    UUpDownBox* getNumeratorBox() const { return numeratorBox; }
    UUpDownBox* getDenominatorBox() const { return denominatorBox; }
    UValue* getNumeratorValue() const;
    void setNumeratorValue(UValue* value);
    void setDenominatorValue(UValue* value);

    // The rational value moves the arrows; the arrows' values move the rational value.
    void update(CmObject* subject, int32 changeCode) override;
    // The children draw themselves.
    void draw(const URect& updateRect) override;
    bool redrawRect(const URect&) override { return true; }
    void setFont(const UFont& newFont) override;
    void setAlignment(int8 value) override;
    void setBackgroundBrush(const UBrush& newBrush) override;
    // The edit takes the style without the border bit; the box keeps it whole.
    void setStyle(int32 value) override;

private:
    void buildParts();

    UTextEdit* edit;
    UUpDownBox* numeratorBox;
    UUpDownBox* denominatorBox;
};
