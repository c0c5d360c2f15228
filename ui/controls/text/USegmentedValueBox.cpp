/*
 * Shows a plain field in the scheme's data field colour while keeping its value's text in a string
 * for callers to read. The constructor and each update for the bound value refresh that string,
 * and drawing does not use it.
 */
#include "ui/controls/text/USegmentedValueBox.h"

#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/skin/schemes/UScheme.h"

namespace {

const int32 kTitledFieldWidth = 100;

} // namespace

USegmentedValueBox::USegmentedValueBox(const URect& frame, int32 style, const char* title, UValue* value, int32)
    : UTextDisplay(frame, style, value, title, -1)
{
    if (UScheme* scheme = getScheme())
        brush = scheme->getBrush(UScheme::kColorDataFieldBack);
    syncSize();
    // Replaces the automatic width chosen by the base: a box 80 wide gets a field of 80, one 300
    // wide gets 100.
    if (title && *title) {
        fieldWidth = frame.getWidth() < kTitledFieldWidth ? frame.getWidth() : kTitledFieldWidth;
        syncSize();
    }
    setFocusable(true);
    // Passes the member because the argument may be null, in which case the base has bound a
    // string value of its own.
    update(this->value, 1);
}

void USegmentedValueBox::update(CmObject* subject, int32 changeCode)
{
    if (subject && subject == value)
        value->toString(valueText);
    UControl::update(subject, changeCode);
}

void USegmentedValueBox::draw(const URect&)
{
    UDrawPort port(this);
    URect local;
    port.setBrush(brush);
    port.fillRect(getLocalRect(local));
    drawText(port, local);
}
