/*
 * Moves CmString objects to and from plain text streams, one byte at a time, and registers a
 * filter for this with UConverter. Reading gathers chunks in a builder and hands the result over
 * at the end; writing includes the terminating zero.
 */
#include "platform/convert/UTextFilter.h"

#include "core/CmClassRecord.h"
#include "core/CmString.h"
#include "core/CmTextBuilder.h"
#include "persistence/streams/FStream.h"
#include "platform/convert/UConverter.h"
#include "platform/startup/FInitializer.h"

CM_REGISTER_CLASS(UTextFilter, 0);

namespace {

const int32 kChunkBytes = 255;

bool converterHook() { return registerTextFilter(); }

FInitializer gConverterHook(&converterHook, "UConverter");

} // namespace

const FFileType& UTextFilter::getTextFileType()
{
    static const FFileType type("Text File", "TEXT", "txt", "txt", "text/plain");
    return type;
}

UTextFilter::UTextFilter(FStream* stream) : UFileFilter(stream, "CmString", getTextFileType()) {}

bool UTextFilter::readObject(CmObject* object)
{
    // This check is what makes the static_cast below valid.
    if (!object || !object->isTypeOf("CmString"))
        return false;
    FStream* stream = getStream();
    if (!stream)
        return false;
    CmString* text = static_cast<CmString*>(object);
    // The text is built whole and taken once: appending each chunk to it would copy it each time.
    CmTextBuilder read;
    // Text already in the object is kept, and what is read follows it.
    read.add(*text);
    char chunk[kChunkBytes + 1];
    bool ended = false;
    while (!ended) {
        int32 count = 0;
        while (count < kChunkBytes) {
            if (stream->read(&chunk[count], 1) != 1) {
                ended = true;
                break;
            }
            ++count;
        }
        // The array has one byte more than kChunkBytes, leaving room for this zero after a full
        // chunk. A stream of 300 bytes gives chunks of 255 and 45.
        chunk[count] = 0;
        read.add(chunk);
    }
    return read.moveTo(*text);
}

bool UTextFilter::writeObject(CmObject* object)
{
    if (!object || !object->isTypeOf("CmString"))
        return false;
    FStream* stream = getStream();
    if (!stream)
        return false;
    const CmString* text = static_cast<const CmString*>(object);
    const char* bytes = text->getText();
    // Counts the terminating zero, so "abc" writes 4 bytes.
    int32 count = text->length() + 1;
    for (int32 i = 0; i < count; ++i) {
        if (stream->write(&bytes[i], 1) != 1)
            return false;
    }
    return true;
}

bool registerTextFilter()
{
    // The registry takes ownership. The filter needs no stream yet, as importObject and
    // exportObject set one before each use.
    UConverter::instance()->addFileFilter(new UTextFilter(nullptr));
    return true;
}
