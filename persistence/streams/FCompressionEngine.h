// What the compression stream uses of a compression engine: an object that makes encoders and decoders.
// Engines are components of the category "Compression Engine" made by the component registry. An engine
// whose kind has the bit value 2 packs with a key that it can be given and asked for.
#pragma once

#include "core/CmObject.h"

class FEncryptionKey;
class FStream;
class FUID;

// Packs what it is given into a target stream; `end` writes what is still pending.
class FCompressionEncoder
{
public:
    virtual ~FCompressionEncoder() {}
    virtual bool begin(FStream* packedTarget, float quality) = 0;
    [[nodiscard]] virtual bool write(const void* data, int32 count) = 0;
    virtual void end() = 0;
};

// Unpacks from a source stream. `read` answers the bytes delivered (0 at the end of the data, -1 for
// damaged or cut-off data). `begin` may be called again after `end` to start over.
class FCompressionDecoder
{
public:
    virtual ~FCompressionDecoder() {}
    virtual bool begin(FStream* packedSource) = 0;
    virtual int32 read(void* buffer, int32 count) = 0;
    virtual void end() = 0;
    virtual bool canSeek() = 0;
    virtual int64 seek(int64 offset, int32 mode) = 0;
};

class FCompressionEngine : public CmObject
{
    CM_CLASS_UNREGISTERED(FCompressionEngine, CmObject)
public:
    enum EngineKind : int32 { kGeneralEngine = 1, kKeyedEngine = 2 };

    FCompressionEngine() {}
    FCompressionEngine(const FCompressionEngine& other) : CmObject(other) {}
    ~FCompressionEngine() {}

    // New coders owned by the caller (destroyed with delete), or null.
    virtual FCompressionEncoder* createEncoder() = 0;
    virtual FCompressionDecoder* createDecoder() = 0;
    virtual void getClassId(FUID& id) = 0;
    virtual int32 getEngineKind() = 0;
    // Keyed engines only.
    virtual bool setKey(const FEncryptionKey& key);
    virtual bool getKey(FEncryptionKey& key);

    bool isKeyed() { return (getEngineKind() & kKeyedEngine) != 0; }
};
