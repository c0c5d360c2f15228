// A stream that packs what is written to it, or unpacks what is read from it, through a compression
// engine component. The packed data is complete only when the encoder ends, that is when the stream is
// destroyed. Without a seekable decoder, seeking reads and drops bytes; seeking back restarts decoding
// from the start of the target.
#pragma once

#include "core/CmBuffer.h"
#include "persistence/streams/FStream.h"

class FCompressionDecoder;
class FCompressionEncoder;
class FCompressionEngine;
class FComponentRegistry;
class FMemoryStream;
class FUID;

class FCompressionStream : public FStream
{
    CM_CLASS_UNREGISTERED(FCompressionStream, FStream)
public:
    // The engine is the component with that class identifier (when it is one).
    FCompressionStream(FStream* target, const FUID& engineId);
    // Takes a reference to the engine; without one, the first usable engine of the registry.
    FCompressionStream(FStream* target, FCompressionEngine* engine);
    ~FCompressionStream();

    bool beginEncoding(float quality);
    bool beginDecoding(int64 unpackedSize);

    // -1 for damaged or cut-off packed data, and for data that unpacks past a known unpacked size (at most
    // that size is delivered); 0 without a decoder.
    int64 read(void* buffer, int64 count) override;
    // 0 without an encoder or when the encoder refused the bytes.
    int64 write(const void* buffer, int64 count) override;
    int64 seek(int64 offset, int32 mode) override;
    int64 tell() override { return position; }
    void rewind() override;

    FStream* getTarget() const { return target; }
    FCompressionEngine* getEngine() const { return engine; }
    int64 getUnpackedSize() const { return unpackedSize; }

    // The first engine of the category "Compression Engine" whose kind is 1 (the caller owns it).
    static FCompressionEngine* findCompressionEngine();
    static FCompressionEngine* findCompressionEngineIn(FComponentRegistry* registry);
    static bool engineHasClassId(FCompressionEngine* engine, const FUID& id);
    // Packs the whole source into the target; false for a failed write, a refused read or an abort.
    static bool compressStream(FStream* source, FStream* packedTarget, FCompressionEngine* engine, float quality,
                               UProgressNotifier* progress);
    // Unpacks into the target in pieces of bufferSize bytes (65536 for 0 or less); false for a failed
    // write, damaged packed data or an abort.
    static bool decompressStream(FStream* packedSource, FStream* target, FCompressionEngine* engine,
                                 UProgressNotifier* progress, int32 bufferSize);
    // Packed size / unpacked size over the first 8192 bytes or more of the source; 1.0 when nothing
    // could be packed.
    static float estimateCompressionRatio(FStream* source, FCompressionEngine* engine, float quality);

private:
    FCompressionStream(const FCompressionStream&) = delete;

    // Reads and drops up to count bytes.
    void skip(int64 count);

    FStream* target;
    FCompressionEngine* engine;
    FCompressionEncoder* encoder;
    FCompressionDecoder* decoder;
    int64 unpackedSize;
    int64 position;
    bool overrun;
};

// The whole unpacked content of a decoding stream in memory, when its unpacked size is known (memory grows
// as the data arrives, up to that size); otherwise the stream itself.
class FCompressedBuffer
{
public:
    explicit FCompressedBuffer(FStream* stream);
    ~FCompressedBuffer();

    FStream* getStream() const;

private:
    FCompressedBuffer(const FCompressedBuffer&) = delete;
    FCompressedBuffer& operator=(const FCompressedBuffer&) = delete;

    FStream* source;
    FMemoryStream* memory;
    CmBuffer* block;
};
