// Compression engines for the tests: the stand-in zlib component, registered from its module file the way
// the module scan registers a component module, and an in-process engine with a key and failure switches.
#pragma once

#include "core/FUID.h"
#include "persistence/streams/FCompressionEngine.h"
#include "platform/keys/FEncryptionKey.h"

#include <string>

class FComponentDescription;

namespace compressiontest {

// Registers the stand-in module's classes once; false when the module cannot be loaded.
bool registerZlibStandin();
FUID zlibClassId();

// An engine that "packs" by adding the key bytes (or 0x5A without a key) to each byte. Its kind can be
// chosen; switches make coders fail.
class TestEngine : public FCompressionEngine
{
    CM_CLASS_UNREGISTERED(TestEngine, FCompressionEngine)
public:
    explicit TestEngine(int32 kind = 3) : kind(kind) { ++live(); }
    ~TestEngine() { --live(); }

    FCompressionEncoder* createEncoder() override;
    FCompressionDecoder* createDecoder() override;
    void getClassId(FUID& id) override { id = classId(); }
    int32 getEngineKind() override { return kind; }
    bool setKey(const FEncryptionKey& value) override { return key.assign(value); }
    bool getKey(FEncryptionKey& out) override { return out.assign(key); }

    static FUID classId();
    // Registers the keyed engine (kind 3) under the category in the process-wide registry.
    static void registerKeyed();
    static CmObject* createKeyed(CmObject* context, FComponentDescription* description);
    static int& live();
    struct Switches
    {
        bool noEncoder = false;
        bool noDecoder = false;
        int64 failWriteAfter = -1; // the encoder refuses writes once this many bytes were taken
    };
    static Switches& switches();

    int32 kind;
    FEncryptionKey key;
};

std::string patternBytes(size_t n, uint32 seed);
std::string randomBytes(size_t n, uint32 seed);

} // namespace compressiontest
