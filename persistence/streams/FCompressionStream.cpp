/*
 * Passes bytes through a compression engine on their way to or from another stream. One stream
 * works in one direction: beginEncoding or beginDecoding makes the coder that write or read then
 * needs, and once a coder exists both calls refuse. The position counts unpacked bytes, which is
 * what seek, skip and the check against the declared size work with. The static helpers run a
 * source through a temporary stream and rely on its destruction to end the encoder. The buffer
 * class at the end drains a decoding stream of known size into memory.
 */
#include "persistence/streams/FCompressionStream.h"

#include "core/CmRef.h"
#include "persistence/streams/FComponentCompressionEngine.h"
#include "persistence/streams/FCompressionEngine.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/streams/FStreamCounter.h"
#include "persistence/streams/UProgressNotifier.h"
#include "platform/components/FComponentRegistry.h"

#include <vector>

namespace fcompressionstream_detail {

const char kCompressionCategory[] = "Compression Engine";
const int32 kWholeStreamPiece = 65536;
const int32 kEstimatePiece = 8192;

struct AdapterRegistration
{
    // Runs during static initialization, whose order across source files is not fixed. The
    // constructor and the engine search therefore call registerAdapter again, so it has to
    // tolerate repeated calls.
    AdapterRegistration() { FComponentCompressionEngine::registerAdapter(); }
};
AdapterRegistration compressionAdapterRegistration;

// Takes over the caller's reference: an object of the right type is passed on with it, another
// object is released here. The cast is valid only because of the type test before it.
FCompressionEngine* engineOf(CmObject* object)
{
    if (object && object->isTypeOf("FCompressionEngine"))
        return static_cast<FCompressionEngine*>(object);
    if (object)
        object->release();
    return nullptr;
}

} // namespace fcompressionstream_detail

namespace fcsd = fcompressionstream_detail;

FCompressionStream::FCompressionStream(FStream* target, const FUID& engineId)
    : target(target), engine(nullptr), encoder(nullptr), decoder(nullptr), unpackedSize(-1), position(0),
      overrun(false)
{
    FComponentCompressionEngine::registerAdapter();
    engine = fcsd::engineOf(FComponentRegistry::instance()->createComponentById(this, engineId, fcsd::kCompressionCategory));
    if (target)
        target->incRef();
}

FCompressionStream::FCompressionStream(FStream* target, FCompressionEngine* given)
    : target(target), engine(given), encoder(nullptr), decoder(nullptr), unpackedSize(-1), position(0),
      overrun(false)
{
    // A given engine gains a reference, while a found one already comes with its own. Either way
    // the destructor has exactly one to release.
    if (engine)
        engine->incRef();
    else
        engine = findCompressionEngine();
    if (target)
        target->incRef();
}

FCompressionStream::~FCompressionStream()
{
    // The coders go before the engine that made them.
    if (encoder) {
        encoder->end();
        delete encoder;
    }
    if (decoder) {
        decoder->end();
        delete decoder;
    }
    if (engine)
        engine->release();
    if (target)
        target->decRef();
}

bool FCompressionStream::beginEncoding(float quality)
{
    // A coder whose begin failed is kept until destruction, so a second attempt on the same stream
    // is refused here. Callers start over with a new stream.
    if (!engine || !target || encoder || decoder)
        return false;
    encoder = engine->createEncoder();
    return encoder && encoder->begin(target, quality);
}

bool FCompressionStream::beginDecoding(int64 size)
{
    // A negative size means unknown and turns off the limit in read.
    unpackedSize = size;
    if (!engine || !target || encoder || decoder)
        return false;
    decoder = engine->createDecoder();
    return decoder && decoder->begin(target);
}

int64 FCompressionStream::read(void* buffer, int64 count)
{
    if (!decoder || count <= 0)
        return 0;
    if (overrun)
        return -1;
    if (unpackedSize >= 0) {
        // At most the declared size; packed data that unpacks to more is damaged.
        int64 left = unpackedSize - position;
        // With a declared size of 10 and position 8, a read of 5 is cut to 2. The next read finds
        // nothing left and asks the decoder for one more byte: 0 confirms a proper end, while a
        // byte or an error sets overrun, and reads then answer -1 until rewind clears it.
        if (left <= 0) {
            char extra;
            int32 more = decoder->read(&extra, 1);
            if (more == 0)
                return 0;
            overrun = true;
            return -1;
        }
        if (count > left)
            count = left;
    }
    // The decoder takes a 32-bit count, so one call asks for at most 0x40000000 bytes. A larger
    // request comes back short and the caller has to read on.
    int32 n = decoder->read(buffer, count > 0x40000000 ? 0x40000000 : int32(count));
    if (n > 0)
        position += n;
    return n;
}

int64 FCompressionStream::write(const void* buffer, int64 count)
{
    if (!encoder || count <= 0)
        return 0;
    const char* bytes = static_cast<const char*>(buffer);
    int64 taken = 0;
    while (taken < count) {
        // Splits counts that do not fit the encoder's 32-bit length: 0xC0000000 bytes go in as
        // three pieces of 0x40000000. If a later piece is refused the result is 0 and position
        // stays, although the earlier pieces have already gone in.
        int32 piece = count - taken > 0x40000000 ? 0x40000000 : int32(count - taken);
        if (!encoder->write(bytes + taken, piece))
            return 0;
        taken += piece;
    }
    position += count;
    return count;
}

void FCompressionStream::skip(int64 count)
{
    char scrap[4096];
    // Goes through read so that position and the size limit stay right. It stops early at the end
    // or on an error, and a negative count does nothing.
    while (count > 0) {
        int64 n = read(scrap, count < int64(sizeof scrap) ? count : int64(sizeof scrap));
        if (n <= 0)
            break;
        count -= n;
    }
}

void FCompressionStream::rewind()
{
    if (position != 0 && decoder) {
        if (decoder->canSeek())
            position = decoder->seek(0, 0);
        // Still non-zero when the decoder cannot seek or did not land on 0. Decoding then
        // restarts, and the target must be back at its start before begin reads from it, so the
        // packed data has to begin there.
        if (position != 0) {
            decoder->end();
            target->rewind();
            decoder->begin(target);
        }
    }
    position = 0;
    overrun = false;
}

int64 FCompressionStream::seek(int64 offset, int32 mode)
{
    if (decoder && decoder->canSeek()) {
        position = decoder->seek(offset, mode);
        return position;
    }
    // Without a seekable decoder only forward movement is direct. From position 100, seek(150, 0)
    // drops 50 bytes, while seek(40, 0) rewinds and drops 40. A negative relative offset and mode
    // 2 move nothing, so callers should check the returned position.
    if (mode == 1) {
        skip(offset);
    } else if (mode == 0) {
        if (offset < position)
            rewind();
        skip(offset - position);
    }
    return position;
}

FCompressionEngine* FCompressionStream::findCompressionEngine()
{
    return findCompressionEngineIn(FComponentRegistry::instance());
}

FCompressionEngine* FCompressionStream::findCompressionEngineIn(FComponentRegistry* registry)
{
    FComponentCompressionEngine::registerAdapter();
    if (!registry)
        return nullptr;
    int32 n = registry->countComponents(fcsd::kCompressionCategory);
    for (int32 i = 0; i < n; ++i) {
        // Each candidate has to be created before its kind can be asked. Rejected ones are
        // released at once, and the match is returned with its reference.
        FCompressionEngine* engine = fcsd::engineOf(registry->createComponent(nullptr, fcsd::kCompressionCategory, i));
        if (!engine)
            continue;
        if (engine->getEngineKind() == FCompressionEngine::kGeneralEngine)
            return engine;
        engine->release();
    }
    return nullptr;
}

bool FCompressionStream::engineHasClassId(FCompressionEngine* engine, const FUID& id)
{
    if (!engine)
        return false;
    FUID own;
    engine->getClassId(own);
    return own == id;
}

bool FCompressionStream::compressStream(FStream* source, FStream* packedTarget, FCompressionEngine* engine,
                                        float quality, UProgressNotifier* progress)
{
    if (!source || !packedTarget)
        return false;
    auto packer = cmNew<FCompressionStream>(packedTarget, engine);
    if (!packer->beginEncoding(quality))
        return false;
    std::vector<char> piece(fcsd::kWholeStreamPiece);
    int64 total = 0;
    bool good = true;
    for (;;) {
        int64 got = source->read(piece.data(), fcsd::kWholeStreamPiece);
        if (got < 0)
            good = false; // a refused read leaves the copy incomplete
        if (got <= 0)
            break;
        if (packer->write(piece.data(), got) != got) {
            good = false;
            break;
        }
        if (progress) {
            total += got;
            // A scale of 0 or less counts as 1, which avoids a division by zero. With a scale of
            // 1024, three full pieces of 65536 bytes report 192.
            int32 scale = progress->getScale() > 0 ? progress->getScale() : 1;
            progress->setProgress(int32(total / scale));
            if (progress->isAborted()) {
                good = false;
                break;
            }
        }
    }
    packer = nullptr; // ends the encoder: its last bytes reach the target
    return good && packedTarget->isValid();
}

bool FCompressionStream::decompressStream(FStream* packedSource, FStream* target, FCompressionEngine* engine,
                                          UProgressNotifier* progress, int32 bufferSize)
{
    if (!packedSource || !target)
        return false;
    auto unpacker = cmNew<FCompressionStream>(packedSource, engine);
    // The size is passed as unknown, so the end is wherever the decoder returns 0.
    if (!unpacker->beginDecoding(-1))
        return false;
    int32 size = bufferSize > 0 ? bufferSize : fcsd::kWholeStreamPiece;
    std::vector<char> piece(static_cast<size_t>(size));
    int64 total = 0;
    for (;;) {
        int64 got = unpacker->read(piece.data(), size);
        if (got < 0)
            return false; // damaged or cut-off data
        if (got == 0)
            return true;
        if (target->write(piece.data(), got) != got)
            return false;
        if (progress) {
            total += got;
            int32 scale = progress->getScale() > 0 ? progress->getScale() : 1;
            progress->setProgress(int32(total / scale));
            if (progress->isAborted())
                return false;
        }
    }
}

float FCompressionStream::estimateCompressionRatio(FStream* source, FCompressionEngine* engine, float quality)
{
    if (!source)
        return 1.0f;
    auto counter = cmNew<FStreamCounter>();
    int64 taken = 0;
    bool good;
    {
        // The inner scope destroys the packer before the counter is read. Bytes the encoder holds
        // back until its end would otherwise be missing from the ratio.
        auto packer = cmNew<FCompressionStream>(counter.get(), engine);
        good = packer->beginEncoding(quality);
        char piece[fcsd::kEstimatePiece];
        // Each read may bring a full piece, so short reads can take the sample past 8192: 5000
        // bytes and then 8192 make 13192. The source is left behind the sample, not rewound.
        while (good && taken < fcsd::kEstimatePiece) {
            int64 got = source->read(piece, fcsd::kEstimatePiece);
            if (got < 0)
                good = false;
            if (got <= 0)
                break;
            if (packer->write(piece, got) != got) {
                good = false;
                break;
            }
            taken += got;
        }
    }
    if (!good || taken < 1)
        return 1.0f;
    // Below 1 means the data shrinks: 2048 packed bytes for 8192 taken give 0.25.
    return float(counter->getCount()) / float(taken);
}

// ---- buffer ----

FCompressedBuffer::FCompressedBuffer(FStream* stream) : source(stream), memory(nullptr), block(nullptr)
{
    if (!stream || !stream->isTypeOf("FCompressionStream"))
        return;
    int64 size = static_cast<FCompressionStream*>(stream)->getUnpackedSize();
    // The upper bound keeps the length within the int32 that the memory stream takes.
    if (size < 1 || size > 0x7FFFFFFF)
        return;
    // The block grows with what arrives, never past the declared size: a declared size says nothing of
    // the data behind it.
    block = new CmBuffer();
    CmByteBuffer& bytes = block->getBlock();
    int64 got = 0;
    while (got < size) {
        if (got == int64(bytes.size)) {
            // Doubles from 65536 and stops at the declared size: for 200000 bytes the block goes
            // 65536, 131072, 200000.
            int64 grown = got < fcsd::kWholeStreamPiece ? fcsd::kWholeStreamPiece : got * 2;
            if (!bytes.setSize(uint32(grown < size ? grown : size))) {
                block->release(); // memory cannot be had: the stream stays the source
                block = nullptr;
                return;
            }
        }
        int64 n = stream->read(bytes.data + got, int64(bytes.size) - got);
        if (n <= 0)
            break;
        got += n;
    }
    // Made only after the last growth, since setSize may move the bytes and this stream borrows
    // their address. It covers what arrived, which can be less than the declared size.
    memory = new FMemoryStream(bytes.data, int32(got));
}

FCompressedBuffer::~FCompressedBuffer()
{
    // The memory stream points into the block, so it is released first.
    if (memory)
        memory->release();
    if (block)
        block->release();
}

// The source is held without a reference, so it must outlive this object wherever it is the one
// returned.
FStream* FCompressedBuffer::getStream() const { return memory ? static_cast<FStream*>(memory) : source; }
