/*
 * Keeps three child controls and one fraction in step. buildParts creates a text edit on the box's
 * own value and two arrow boxes with separate values that have this box as their target. Changes
 * from both sides arrive in update, which carries an arrow value into the fraction and the
 * fraction's terms back into the arrows. Font, alignment and brush settings are passed on to the
 * children, which do the drawing.
 */
#include "ui/controls/text/URationalValueBox.h"

#include "ui/controls/values/URationalValue.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/sliders/UUpDownBox.h"
#include "ui/controls/values/UValueProxy.h"

URationalValueBox::URationalValueBox(const URect& frame, int32 style, const char* title, UValue* value)
    : UTextDisplay(frame, style, value, title, -1), edit(nullptr), numeratorBox(nullptr), denominatorBox(nullptr)
{
    if (!value) {
        URationalValue* own = new URationalValue();
        setValueObject(own);
        // The box gives up its creating reference once setValueObject has the value.
        own->release();
    }
    buildParts();
}

URationalValueBox::URationalValueBox(const URationalValueBox& other)
    : UTextDisplay(other), edit(nullptr), numeratorBox(nullptr), denominatorBox(nullptr)
{
    buildParts();
}

void URationalValueBox::buildParts()
{
    syncSize();
    const int32 w = getWidth(), h = getHeight();
    const bool led = hasStyle(kLed);
    const int32 s = led ? 7 : 9;

    // In a box 60 wide without kLed, s is 9: the edit spans 9 to 51, the numerator arrows 0 to 10
    // and the denominator arrows 51 to 61, so each arrow frame reaches one pixel further than its
    // margin. With kLed the parts meet exactly, at 7 and 53.
    edit = new UTextEdit(URect(s, 0, w - s, h), style & ~kBorder, value, title.text(), 0);
    edit->setAttach(kAttachAll);
    edit->setAlignment(0);

    const int32 arrows = led ? (UUpDownBox::kStacked | UUpDownBox::kLed) : UUpDownBox::kStacked;
    denominatorBox = new UUpDownBox(led ? URect(w - 7, 0, w, h) : URect(w - 9, 0, w + 1, h + 1), arrows, nullptr, nullptr);
    denominatorBox->setPairBrush(getBackgroundBrush());
    denominatorBox->setAttach(kAttachTop | kAttachRight | kAttachBottom);
    denominatorBox->setTarget(this, kDenominatorTag);
    denominatorBox->setMax(kMaxTerm);
    denominatorBox->setMin(1);
    denominatorBox->getValueObject()->setDiscrete(true);
    addView(denominatorBox);

    numeratorBox = new UUpDownBox(led ? URect(0, 0, 7, h) : URect(0, 0, 10, h + 1), arrows, nullptr, nullptr);
    numeratorBox->setPairBrush(getBackgroundBrush());
    numeratorBox->setAttach(kAttachLeft | kAttachTop | kAttachBottom);
    numeratorBox->setTarget(this, kNumeratorTag);
    numeratorBox->setMax(kMaxTerm);
    numeratorBox->getValueObject()->setDiscrete(true);
    addView(numeratorBox);

    addView(edit);
    setFocusable(true);
    // Without a rational value, as with a proxy that follows another kind, the arrows keep their
    // initial values.
    if (URationalValue* rational = getRationalValue()) {
        numeratorBox->setValue(rational->getNumerator());
        denominatorBox->setValue(rational->getDenominator());
    }
}

URationalValue* URationalValueBox::getRationalValue() const
{
    if (!value)
        return nullptr;
    if (value->isTypeOf("URationalValue"))
        return static_cast<URationalValue*>(value);
    if (value->isTypeOf("UValueProxy")) {
        // Just one step is followed: a proxy that follows another proxy gives null.
        UValue* followed = static_cast<UValueProxy*>(value)->getFollowedValue();
        if (followed && followed->isTypeOf("URationalValue"))
            return static_cast<URationalValue*>(followed);
    }
    return nullptr;
}

UValue* URationalValueBox::getNumeratorValue() const { return numeratorBox ? numeratorBox->getValueObject() : nullptr; }

void URationalValueBox::setNumeratorValue(UValue* newValue)
{
    if (numeratorBox)
        numeratorBox->setValueObject(newValue);
}

void URationalValueBox::setDenominatorValue(UValue* newValue)
{
    if (denominatorBox)
        denominatorBox->setValueObject(newValue);
}

void URationalValueBox::update(CmObject* subject, int32 changeCode)
{
    URationalValue* rational = getRationalValue();
    UValue* numeratorValue = numeratorBox ? numeratorBox->getValueObject() : nullptr;
    UValue* denominatorValue = denominatorBox ? denominatorBox->getValueObject() : nullptr;
    if (subject && (subject == numeratorValue || subject == denominatorValue)) {
        if (!rational)
            return;
        // With 3/4 and the numerator stepped to 4, typed differs from 3 and the fraction is set to
        // 4 and 4. When the arrows are then set from the fraction, the terms are equal and the
        // comparison ends the round trip.
        const int32 typed = static_cast<UValue*>(subject)->getValue();
        if (subject == numeratorValue && typed != rational->getNumerator())
            rational->setAndUpdateTarget(typed, rational->getDenominator());
        else if (subject == denominatorValue && typed != rational->getDenominator())
            rational->setAndUpdateTarget(rational->getNumerator(), typed);
        return;
    }
    if (changeCode == 1 && rational && subject == value) {
        setEnabled(value->isEnabled());
        // While the value is disabled the arrows keep the terms they last showed.
        if (value->isEnabled() && numeratorBox && denominatorBox) {
            numeratorBox->setValue(rational->getNumerator());
            denominatorBox->setValue(rational->getDenominator());
        }
        return;
    }
    UControl::update(subject, changeCode);
}

// Passes over UTextDisplay's drawing, since the edit already shows the text.
void URationalValueBox::draw(const URect& updateRect) { UView::draw(updateRect); }

void URationalValueBox::setFont(const UFont& newFont)
{
    if (edit)
        edit->setFont(newFont);
}

void URationalValueBox::setAlignment(int8 newAlignment)
{
    if (edit)
        edit->setAlignment(newAlignment);
}

void URationalValueBox::setBackgroundBrush(const UBrush& newBrush)
{
    if (edit)
        edit->setBackgroundBrush(newBrush);
    if (numeratorBox)
        numeratorBox->setPairBrush(newBrush);
    if (denominatorBox)
        denominatorBox->setPairBrush(newBrush);
}

void URationalValueBox::setStyle(int32 newStyle)
{
    // The arrow boxes are not touched here: their frames and look follow kLed as it was when
    // buildParts ran.
    if (edit)
        edit->setStyle(newStyle & ~kBorder);
    UTextDisplay::setStyle(newStyle);
}
