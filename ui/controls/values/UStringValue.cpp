/*
 * Holds an observable text. Edits go through setText, which signals observers only on a real
 * difference, while the target is told by a separate step. Loading and restoring write the text
 * directly and signal even if it stayed the same.
 */
#include "ui/controls/values/UStringValue.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"

CM_REGISTER_CLASS(UStringValue, 0);

void UStringValue::setText(const char* newText)
{
    // Null counts as the empty text, so setting null on an empty value changes nothing.
    if (text == (newText ? newText : ""))
        return;
    text = newText;
    valueChanged();
}

void UStringValue::setTextAndUpdateTarget(const char* newText)
{
    const CmRef<UValue> self = cmHold(this); // a change told at once may drop the last reference
    setText(newText);
    updateTarget();
}

void UStringValue::copyValueFrom(UValue* other)
{
    if (other && other->isTypeOf("UStringValue"))
        setTextAndUpdateTarget(static_cast<UStringValue*>(other)->getText().text());
}

bool UStringValue::save(FArchive& archive)
{
    text.save(archive);
    return archive.getStatus() == kArchiveOk;
}

bool UStringValue::load(FArchive& archive)
{
    // The status is read only at the end, so target and observers are told even after a failed
    // read.
    text.load(archive);
    updateTarget();
    valueChanged();
    return archive.getStatus() == kArchiveOk;
}

bool UStringValue::storeAttributes(FAttributes& attributes)
{
    attributes.setString("String", text, true);
    return true;
}

bool UStringValue::restoreAttributes(FAttributes& attributes)
{
    const bool found = attributes.getString("String", text);
    valueChanged();
    return found;
}
