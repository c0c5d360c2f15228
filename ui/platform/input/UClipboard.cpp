/*
 * Keeps copied objects in a package inside the process and exchanges plain data with the Windows
 * clipboard. Adding an item exports its text, writes that to Windows and records the clipboard's
 * sequence number; removeAll() later compares this number to decide whether the content may be
 * emptied. The static text operations open and close the Windows clipboard themselves and leave
 * the package alone.
 */
#include "ui/platform/input/UClipboard.h"

#include "core/CmString.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/convert/UConverter.h"
#include "platform/convert/UTextFilter.h"
#include "ui/platform/input/UController.h"

#include <windows.h>

#include <cstring>

namespace {

// The clipboard's sequence number after this program's last write; 0 when it wrote nothing.
DWORD gOwnSequence = 0;

// Made before start-up, released at exit with its items; the Windows clipboard is not touched then.
struct ClipboardHolder
{
    ClipboardHolder() : clipboard(new UClipboard()) {}
    ~ClipboardHolder()
    {
        // The qualified call bypasses the override, which could empty the Windows clipboard.
        clipboard->UDataPackage::removeAll();
        clipboard->decRef();
    }
    UClipboard* clipboard;
};

ClipboardHolder& clipboardHolder()
{
    // Built on the first call, so static initialisers of other files can already use the
    // clipboard.
    static ClipboardHolder holder;
    return holder;
}

// Copies the bytes into a movable global block and hands it to the open clipboard; false (and the block
// freed) when the clipboard refuses it.
bool handOver(uint32 format, const void* bytes, size_t count, UINT flags)
{
    HGLOBAL block = GlobalAlloc(flags, count);
    if (!block)
        return false;
    void* memory = GlobalLock(block);
    if (!memory) {
        GlobalFree(block);
        return false;
    }
    memcpy(memory, bytes, count);
    GlobalUnlock(block);
    // Once this succeeds the system owns the block, so it is freed here only on failure.
    if (!SetClipboardData(format, block)) {
        GlobalFree(block);
        return false;
    }
    return true;
}

} // namespace

UClipboard* UClipboard::getInstance() { return clipboardHolder().clipboard; }

uint32 UClipboard::formatOf(int32 kind)
{
    switch (kind) {
    case kText:
        return CF_TEXT;
    case kRichText: {
        // Windows gives the same number for the same name, so registering once is enough.
        static const UINT richText = RegisterClipboardFormatA("Rich Text Format");
        return richText;
    }
    case kBitmap:
        return CF_BITMAP;
    default:
        return 0;
    }
}

void UClipboard::noteOwnContent() { gOwnSequence = GetClipboardSequenceNumber(); }

// Windows reports 0 when the number cannot be read; without the first test that would match a
// program that has written nothing.
bool UClipboard::holdsOwnContent() { return gOwnSequence != 0 && GetClipboardSequenceNumber() == gOwnSequence; }

bool UClipboard::addItem(CmObject* item)
{
    const FFileType& textType = UTextFilter::getTextFileType();
    UConverter* converter = UConverter::instance();
    if (item && converter && converter->canExport(item, &textType)) {
        FMemoryStream* stream = new FMemoryStream();
        stream->setFileType(textType);
        if (converter->exportObject(item, stream)) {
            UController* ui = UController::getInstance();
            if (OpenClipboard(ui ? ui->getFrameWindow() : nullptr)) {
                EmptyClipboard();
                if (stream->getSize() > 0)
                    handOver(CF_TEXT, stream->getData(), size_t(stream->getSize()), GMEM_MOVEABLE);
                CloseClipboard();
                // Emptying and writing both change the number, so it is taken after both.
                noteOwnContent();
            }
        }
        stream->decRef();
    }
    return UDataPackage::addItem(item);
}

void UClipboard::removeAll()
{
    // Only what this program put there goes; another program's content stays.
    if (holdsOwnContent() && OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
        gOwnSequence = 0;
    }
    UDataPackage::removeAll();
}

bool UClipboard::putText(CmObject* object, int32 kind)
{
    if (!object)
        return false;
    if (kind == kText || kind == kRichText) {
        if (!object->isTypeOf("CmString"))
            return false;
    } else if (kind != kBitmap || !object->isTypeOf("UBitmap")) {
        return false;
    }
    if (!OpenClipboard(nullptr))
        return false;
    bool handed = false;
    if (kind != kBitmap) {
        const CmString* text = static_cast<const CmString*>(object);
        // The extra byte carries the closing zero: "abc" is handed over as 4 bytes.
        handed = handOver(formatOf(kind), text->getText(), size_t(text->length()) + 1,
                          GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE);
    }
    CloseClipboard();
    if (handed)
        noteOwnContent();
    return handed;
}

bool UClipboard::hasFormat(int32 kind)
{
    UINT format = formatOf(kind);
    // The call gives 0 for an empty clipboard and -1 when the format is missing, so only an exact
    // match counts. It works without opening the clipboard.
    return format != 0 && GetPriorityClipboardFormat(&format, 1) == int(format);
}

CmString* UClipboard::getText(int32 kind)
{
    if (kind != kText && kind != kRichText)
        return nullptr;
    if (!OpenClipboard(nullptr))
        return nullptr;
    CmString* result = nullptr;
    if (HANDLE data = GetClipboardData(formatOf(kind))) {
        const SIZE_T size = GlobalSize(data);
        if (const char* text = static_cast<const char*>(GlobalLock(data))) {
            // Never past the block, and never more than the largest text; the text ends at its zero.
            size_t limit = size < kMaxTextBytes ? size_t(size) : size_t(kMaxTextBytes);
            // A 16-byte block holding "abc" and a zero gives length 3; without a zero the whole
            // limit is taken.
            const void* zero = memchr(text, 0, limit);
            const size_t length = zero ? size_t(static_cast<const char*>(zero) - text) : limit;
            result = new CmString(text, int32(length));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return result;
}
