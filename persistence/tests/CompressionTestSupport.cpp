#include "persistence/tests/CompressionTestSupport.h"

#include "core/CmCString.h"
#include "persistence/streams/FStream.h"
#include "platform/components/FComponentRegistry.h"
#include "platform/components/FModuleBase.h"
#include "platform/components/FPluginComponent.h"
#include "platform/files/FFolderLocations.h"
#include "standins/compression/ZlibStandin.h"

namespace compressiontest {

FUID zlibClassId()
{
    return FUID(kZlibStandinClassWords[0], kZlibStandinClassWords[1], kZlibStandinClassWords[2],
                kZlibStandinClassWords[3]);
}

bool registerZlibStandin()
{
    // The static's initializer runs at the first call only, so a failure is remembered too and not
    // tried again.
    static bool registered = [] {
        CmCString path;
        if (!FFolderLocations::getFolder(FFolderLocations::kProgramFolder, path))
            return false;
        path.append("\\" ZLIB_STANDIN_MODULE);
        // Lives for the run, as the modules of the scanner's list do.
        FModule* module = new FModule(path.getText());
        FPluginFactoryInterface* factory = module->getFactory(true);
        if (!factory)
            return false;
        FFactoryInfo info = {};
        factory->getFactoryInfo(&info);
        if (info.flags & 8)
            module->setKeepLoaded(true);
        FComponentRegistry* registry = FComponentRegistry::instance();
        for (int32 i = 0; i < factory->countClasses(); ++i) {
            FClassInfo classInfo = {};
            factory->getClassInfo(i, &classInfo);
            FUID cid(classInfo.cid);
            // An id the registry already knows keeps its present component.
            if (!registry->findComponentById(cid))
                registry->registerComponent(new FPluginComponent(module, classInfo));
        }
        return true;
    }();
    return registered;
}

namespace {

class AddingEncoder : public FCompressionEncoder
{
public:
    explicit AddingEncoder(const FEncryptionKey& key) : key(key) {}
    bool begin(FStream* packedTarget, float) override
    {
        target = packedTarget;
        return target != nullptr;
    }
    bool write(const void* data, int32 count) override
    {
        int64 limit = TestEngine::switches().failWriteAfter;
        // A block that would pass the limit is refused whole, before anything is written: with a
        // limit of 10 and 8 bytes taken, a block of 4 fails and taken stays 8.
        if (limit >= 0 && taken + count > limit)
            return false;
        const uint8* in = static_cast<const uint8*>(data);
        std::string out(size_t(count), '\0');
        // The sum is cut to one byte: 0xF0 + 0x5A = 0x14A is stored as 0x4A, and the decoder's
        // 0x4A - 0x5A wraps back to 0xF0.
        for (int32 i = 0; i < count; ++i)
            out[size_t(i)] = char(in[i] + keyByte(taken + i));
        taken += count;
        return target->write(out.data(), count) == count;
    }
    void end() override {}

private:
    uint8 keyByte(int64 i) const
    {
        // The key repeats over the stream: with 3 key bytes, position 4 uses byte 1. The empty key
        // is tested first, as its length would be a zero divisor.
        return key.isEmpty() ? uint8(0x5A) : key.getBytes()[i % key.getLength()];
    }
    const FEncryptionKey& key;
    FStream* target = nullptr;
    int64 taken = 0;
};

class AddingDecoder : public FCompressionDecoder
{
public:
    explicit AddingDecoder(const FEncryptionKey& key) : key(key) {}
    bool begin(FStream* packedSource) override
    {
        source = packedSource;
        at = 0;
        return source != nullptr;
    }
    int32 read(void* buffer, int32 count) override
    {
        int64 got = source->read(buffer, count);
        // End of data and errors go to the caller as they came, without moving the key position.
        if (got <= 0)
            return int32(got);
        uint8* out = static_cast<uint8*>(buffer);
        // Undone in place and only over the bytes delivered, so a short read leaves the rest of
        // the buffer alone.
        for (int64 i = 0; i < got; ++i)
            out[i] = uint8(out[i] - (key.isEmpty() ? uint8(0x5A) : key.getBytes()[(at + i) % key.getLength()]));
        at += got;
        return int32(got);
    }
    void end() override {}
    bool canSeek() override { return false; }
    int64 seek(int64, int32) override { return -1; }

private:
    const FEncryptionKey& key;
    FStream* source = nullptr;
    int64 at = 0;
};

} // namespace

FCompressionEncoder* TestEngine::createEncoder()
{
    return switches().noEncoder ? nullptr : new AddingEncoder(key);
}

FCompressionDecoder* TestEngine::createDecoder()
{
    return switches().noDecoder ? nullptr : new AddingDecoder(key);
}

FUID TestEngine::classId() { return FUID(0x7E57E061, 0x00000001, 0x00000002, 0x00000003); }

int& TestEngine::live()
{
    static int n = 0;
    return n;
}

TestEngine::Switches& TestEngine::switches()
{
    // A test that changes a switch has to set it back, or later tests in the process meet it too.
    static Switches s;
    return s;
}

CmObject* TestEngine::createKeyed(CmObject*, FComponentDescription*) { return new TestEngine(3); }

void TestEngine::registerKeyed()
{
    static bool done = [] {
        FUID cid = classId();
        return FComponentRegistry::instance()->registerClass("Compression Engine", "Test Keyed Engine", 1,
                                                             &TestEngine::createKeyed, &cid);
    }();
    (void)done;
}

std::string patternBytes(size_t n, uint32 seed)
{
    std::string out;
    out.reserve(n);
    const char* words[] = {"skin ", "bitmap ", "<view name=\"", "\"/>\n", "frame ", "0123456789 "};
    // Whole words are added until n is reached or passed; the resize below cuts the excess.
    while (out.size() < n) {
        seed = seed * 1664525u + 1013904223u;
        // The word is chosen from the upper half of the seed, because the low bits of such a
        // generator repeat after short periods.
        out += words[(seed >> 16) % 6];
    }
    out.resize(n);
    return out;
}

std::string randomBytes(size_t n, uint32 seed)
{
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        out[i] = char(seed >> 24);
    }
    return out;
}

} // namespace compressiontest
