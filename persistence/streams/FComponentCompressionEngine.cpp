/*
 * Lets the host use a component's compression engine and coders through the framework's own
 * classes. adapt asks a wrapper for the engine interface and builds the engine object around it;
 * that object makes coders, which pass calls on and turn the component's result codes into bool,
 * byte counts or -1. Lifetimes form a chain: a coder holds the engine object and the engine object
 * holds the wrapper. Each gives up its component interface before the reference that keeps the
 * module loaded.
 */
#include "persistence/streams/FComponentCompressionEngine.h"

#include "core/CmClassRecord.h"
#include "persistence/streams/FCompressionEngineInterface.h"
#include "persistence/streams/FStream.h"
#include "platform/components/FComponentRegistry.h"
#include "platform/keys/FEncryptionKey.h"

#include <vector>

// Takes the words from the interface class itself, so that the host's identifiers and those a
// component builds from iidWords have one source.
#define FCOMPRESSION_DEFINE_IID(Class)                                                                       \
    CM_DEFINE_IID(Class, Class::iidWords[0], Class::iidWords[1], Class::iidWords[2], Class::iidWords[3])
FCOMPRESSION_DEFINE_IID(FCompressionEngineInterface);
FCOMPRESSION_DEFINE_IID(FCompressionEncoderInterface);
FCOMPRESSION_DEFINE_IID(FCompressionDecoderInterface);
#undef FCOMPRESSION_DEFINE_IID

// An engine without a key refuses both calls; keyed engines override them.
bool FCompressionEngine::setKey(const FEncryptionKey&) { return false; }
bool FCompressionEngine::getKey(FEncryptionKey&) { return false; }

namespace fcomponentengine_detail {

// Coders hold the engine object so that the component's module stays loaded while they live.
class ComponentEncoder : public FCompressionEncoder
{
public:
    // Takes over the one reference to the coder that the caller holds, and adds its own to the
    // engine.
    ComponentEncoder(CmObject* engine, FCompressionEncoderInterface* coder) : engine(engine), coder(coder)
    {
        engine->incRef();
    }
    ~ComponentEncoder() override
    {
        // The coder's code lives in the component's module, so it is released while the engine
        // still keeps that module loaded.
        coder->release();
        engine->decRef();
    }
    bool begin(FStream* target, float quality) override
    {
        return target && coder->begin(target->getStreamInterface(), quality) == kResultOk;
    }
    bool write(const void* data, int32 count) override { return coder->write(data, count) == kResultOk; }
    void end() override { coder->end(); }

private:
    CmObject* engine;
    FCompressionEncoderInterface* coder;
};

class ComponentDecoder : public FCompressionDecoder
{
public:
    ComponentDecoder(CmObject* engine, FCompressionDecoderInterface* coder) : engine(engine), coder(coder)
    {
        engine->incRef();
    }
    ~ComponentDecoder() override
    {
        coder->release();
        engine->decRef();
    }
    bool begin(FStream* source) override { return source && coder->begin(source->getStreamInterface()) == kResultOk; }
    int32 read(void* buffer, int32 count) override
    {
        int32 done = 0;
        tresult result = coder->read(buffer, count, &done);
        // done must lie within 0 to count, since callers use the answer as the number of valid
        // bytes in their buffer.
        if (done < 0 || done > count)
            return -1; // a component that answers nonsense
        // A failure that still delivered bytes answers those bytes: 100 of 4096 with a failure
        // result gives 100. A failure with none gives -1, and success with none gives 0, the end
        // of the data.
        if (result != kResultOk && done == 0)
            return -1;
        return done;
    }
    void end() override { coder->end(); }
    bool canSeek() override { return coder->canSeek() == kResultOk; }
    int64 seek(int64 offset, int32 mode) override
    {
        int64 position = -1;
        return coder->seek(offset, mode, &position) == kResultOk ? position : -1;
    }

private:
    CmObject* engine;
    FCompressionDecoderInterface* coder;
};

} // namespace fcomponentengine_detail

namespace fced = fcomponentengine_detail;

// The wrapper gets a reference of its own; the engine interface does not, because the one handed
// in is kept until the destructor.
FComponentCompressionEngine::FComponentCompressionEngine(CmObject* wrapper, FCompressionEngineInterface* engine)
    : wrapper(wrapper), engine(engine)
{
    if (wrapper)
        wrapper->incRef();
}

FComponentCompressionEngine::~FComponentCompressionEngine()
{
    if (engine)
        engine->release();
    if (wrapper)
        wrapper->decRef(); // last: it may unload the module
}

FCompressionEncoder* FComponentCompressionEngine::createEncoder()
{
    FCompressionEncoderInterface* coder = nullptr;
    if (engine->createEncoder(&coder) != kResultOk || !coder)
        return nullptr;
    // The coder is given this object rather than the wrapper, so it keeps the engine interface
    // alive as well as the module. The caller deletes the coder.
    return new fced::ComponentEncoder(this, coder);
}

FCompressionDecoder* FComponentCompressionEngine::createDecoder()
{
    FCompressionDecoderInterface* coder = nullptr;
    if (engine->createDecoder(&coder) != kResultOk || !coder)
        return nullptr;
    return new fced::ComponentDecoder(this, coder);
}

void FComponentCompressionEngine::getClassId(FUID& id)
{
    FUIDBytes bytes = {};
    if (engine->getClassId(bytes) == kResultOk)
        id.assignBytes(bytes);
    else
        id = FUID();
}

int32 FComponentCompressionEngine::getEngineKind() { return engine->getEngineKind(); }

bool FComponentCompressionEngine::setKey(const FEncryptionKey& key)
{
    // The kind is checked first, so a component that is not keyed never sees the key.
    return isKeyed() && engine->setKey(key.getBytes(), key.getLength()) == kResultOk;
}

bool FComponentCompressionEngine::getKey(FEncryptionKey& key)
{
    if (!isKeyed())
        return false;
    int32 length = 0;
    std::vector<uint8> buffer(256);
    // The component tells the key's whole length even when the buffer is too small. A key of 300
    // bytes does not fit the first 256, so the buffer grows to 300 and the key is asked for again.
    if (engine->getKey(buffer.data(), int32(buffer.size()), &length) != kResultOk || length < 0)
        return false;
    if (length > int32(buffer.size())) {
        // Bounds what a component can make the host allocate: a stated length above 1 MB is
        // refused.
        if (length > 0x100000)
            return false;
        buffer.resize(size_t(length));
        // The second call writes length anew, so it is checked against the buffer again before the
        // bytes are used.
        if (engine->getKey(buffer.data(), length, &length) != kResultOk || length > int32(buffer.size()))
            return false;
    }
    return key.setBytes(buffer.data(), length);
}

CmObject* FComponentCompressionEngine::adapt(CmObject* wrapper, FComponentDescription*)
{
    if (!wrapper)
        return nullptr;
    void* found = nullptr;
    // A successful query hands over one reference with the pointer, which the engine object below
    // takes and later releases. A component without this interface gets no adapter.
    if (wrapper->queryInterface(FCompressionEngineInterface::iid.bytes(), &found) != kResultOk || !found)
        return nullptr;
    return new FComponentCompressionEngine(wrapper, static_cast<FCompressionEngineInterface*>(found));
}

void FComponentCompressionEngine::registerAdapter()
{
    // The static's initializer runs at the first call, so later calls do not register the adapter
    // again.
    static bool done = FComponentRegistry::instance()->registerWrapper("Compression Engine", &adapt);
    (void)done;
}
