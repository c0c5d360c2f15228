/*
 * Keeps an editor's text in one normal form and moves it between the view, archives and attribute
 * sets. Text from outside passes through setTextFromBytes, which drops CRs and ends the text with
 * a zero; text from the view arrives through takeViewText. Both ways of storing pull the view's
 * text first, so edits not yet written back are included. The view is a plain pointer without a
 * reference, so a view must call clearView before it goes away.
 */
#include "ui/views/text/UTextEditorBuffer.h"

#include "core/CmByteBuffer.h"
#include "core/CmClassRecord.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"
#include "ui/views/text/UTextEditorView.h"

#include <cstring>

CM_REGISTER_CLASS(UTextEditorBuffer, 0);

UTextEditorBuffer::UTextEditorBuffer(const UTextEditorBuffer& other) : CmBuffer(other), cursor(other.cursor) {}

UTextEditorBuffer::~UTextEditorBuffer() {}

void UTextEditorBuffer::clearView(UTextEditorView* oldView)
{
    // A view that leaves late must not cut off another one that has since taken its place.
    if (view == oldView)
        view = nullptr;
}

CmCString& UTextEditorBuffer::getText(CmCString& out) const
{
    const CmByteBuffer& bytes = getBlock();
    uint32 length = 0;
    // The fill is limited to the allocated size, so the scan stays inside the block even when no
    // zero is found.
    const uint32 fill = bytes.fill <= bytes.size ? bytes.fill : bytes.size;
    while (length < fill && bytes.data[length] != 0)
        ++length;
    out.assign(reinterpret_cast<const char*>(bytes.data), length);
    return out;
}

void UTextEditorBuffer::setText(const char* text)
{
    setTextFromBytes(text, text ? uint32(strlen(text)) : 0);
}

void UTextEditorBuffer::setTextFromBytes(const void* bytes, uint32 count)
{
    CmByteBuffer text;
    const uint8* in = static_cast<const uint8*>(bytes);
    uint32 kept = 0;
    // One byte more than count leaves room for the zero when no CR is dropped. For the four bytes
    // a, CR, LF, b, three are kept and the final size and fill are 4.
    if (in && count > 0 && text.setSize(count + 1)) {
        for (uint32 i = 0; i < count && in[i] != 0; ++i)
            if (in[i] != 13)
                text.data[kept++] = in[i];
        text.data[kept] = 0;
    }
    // A text made of CRs alone also ends here: an empty text is stored as no bytes, not as a
    // single zero.
    if (kept == 0) {
        getBlock().setSize(0);
        getBlock().resetFill();
        return;
    }
    text.setSize(kept + 1);
    text.setFill(kept + 1);
    getBlock().take(text);
}

void UTextEditorBuffer::takeViewText()
{
    // A view without its control has no text of its own: the buffer keeps what it holds.
    if (!view || !view->getControlHandle())
        return;
    CmByteBuffer text;
    view->getText(text, true);
    getBlock().take(text);
    int32 start = 0;
    int32 end = 0;
    cursor = view->getSelection(start, end) ? start : 0;
}

void UTextEditorBuffer::showInView()
{
    if (!view)
        return;
    CmCString text;
    view->setText(getText(text).text());
}

bool UTextEditorBuffer::save(FArchive& archive)
{
    takeViewText();
    FStream* stream = archive.getStream();
    if (!writeToStream(stream))
        return false;
    return stream->writeInt32(cursor) && stream->writeInt32(0) && stream->writeInt32(0);
}

bool UTextEditorBuffer::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // The buffer form (size, fill, the block), refused above the largest text before anything is read.
    uint32 size = 0;
    uint32 fill = 0;
    if (!stream->readUInt32(&size) || !stream->readUInt32(&fill))
        return false;
    CmByteBuffer read;
    // The size is tested before readBlock, so an excessive length from the stream never leads to
    // an allocation.
    if (size > kMaxTextBytes || !stream->readBlock(read, size)) {
        stream->noteFailedTransfer();
        return false;
    }
    int32 storedCursor = 0;
    int32 reserved = 0;
    // All fields are read before the buffer changes, so a stream that ends early leaves the old
    // text and cursor intact.
    if (!stream->readInt32(&storedCursor) || !stream->readInt32(&reserved) || !stream->readInt32(&reserved))
        return false;
    setTextFromBytes(read.data, fill <= size ? fill : size);
    // The cursor is set before showInView because the view applies it when it shows the text.
    cursor = storedCursor;
    showInView();
    return true;
}

bool UTextEditorBuffer::storeAttributes(FAttributes& attributes)
{
    takeViewText();
    attributes.setBinary("Data", getData(), getFill(), true);
    attributes.setInt("Cursor", cursor);
    return true;
}

bool UTextEditorBuffer::restoreAttributes(FAttributes& attributes)
{
    if (const void* data = attributes.getBinaryData("Data")) {
        const uint32 count = attributes.getBinarySize("Data");
        if (count > kMaxTextBytes)
            return false;
        setTextFromBytes(data, count);
    }
    int32 storedCursor = 0;
    if (attributes.getInt32("Cursor", storedCursor))
        cursor = storedCursor;
    return true;
}
