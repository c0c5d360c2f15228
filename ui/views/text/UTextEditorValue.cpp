/*
 * Links a counted text buffer to the value interface and registers a factory for such values with
 * the host class registry. Reading takes the text from the buffer, while writing goes to the view
 * showing it, so the two can differ until the view writes back.
 */
#include "ui/views/text/UTextEditorValue.h"

#include "core/CmClassRecord.h"
#include "core/FUID.h"
#include "platform/components/FHostClassRegistry.h"
#include "ui/views/text/UTextEditorBuffer.h"
#include "ui/views/text/UTextEditorView.h"

CM_REGISTER_CLASS(UTextEditorValue, 0);

namespace {

const FUID kTextValueHostClass(0x9cb036d5, 0xd1f34e26, 0x908e80ad, 0x78962e01);

// A new text value with a new buffer; the component holds the one reference.
FInterface* createTextValueInstance()
{
    UTextEditorValue* value = new UTextEditorValue();
    UValueInterface* part = UValue::getInterface(value);
    // The interface must be taken before this release; in the other order the value's first
    // reference would be its last and the object would be gone.
    value->decRef();
    return part;
}

FHostClassRegistrar gTextValueHostClass(&UTextEditorValue::registerHostClass);

} // namespace

void UTextEditorValue::registerHostClass()
{
    ::registerHostClass(kTextValueHostClass.bytes(), &createTextValueInstance);
}

UTextEditorValue::UTextEditorValue(UTextEditorBuffer* given)
{
    if (given) {
        // A given buffer gains a reference, while a new one already starts with the reference that
        // the destructor gives back.
        given->incRef();
        buffer = given;
    } else {
        buffer = new UTextEditorBuffer();
    }
}

UTextEditorValue::UTextEditorValue(const UTextEditorValue& other) : UValue(other), buffer(other.buffer)
{
    if (buffer)
        buffer->incRef();
}

UTextEditorValue::~UTextEditorValue()
{
    if (buffer)
        buffer->decRef();
}

void UTextEditorValue::setBuffer(UTextEditorBuffer* newBuffer)
{
    // Retaining first keeps the buffer alive when the same one is set again.
    if (newBuffer)
        newBuffer->incRef();
    if (buffer)
        buffer->decRef();
    buffer = newBuffer;
}

void UTextEditorValue::toString(CmCString& out) const
{
    if (buffer)
        buffer->getText(out);
    else
        out = "";
}

void CM_COMCALL UTextEditorValue::setString(const char* text)
{
    if (buffer && buffer->getView())
        buffer->getView()->setText(text);
}
