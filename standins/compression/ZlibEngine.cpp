// Deflate encoder and inflate decoder behind the engine interface; built without the framework, on the
// interface headers alone.
#include "standins/compression/ZlibStandin.h"

#include "standins/StandinIdentifier.h"

#include "persistence/streams/FCompressionEngineInterface.h"
#include "persistence/streams/FStreamInterface.h"
#include "platform/components/FPluginFactoryInterface.h"

#include <zlib.h>

#include <windows.h>

#include <cstring>
#include <new>

namespace zlibstandin {

// Packs a byte stream with deflate and unpacks it again, reading and writing through streams the
// caller supplies. GetPluginFactory hands out one static Factory, whose createInstance makes an
// Engine, and the Engine makes the Encoder and Decoder objects that do the work. Each of those
// runs as a session: begin takes a reference on the stream and sets up the zlib state, write or
// read moves the data, and end or the destructor closes both again. Only end tells whether the
// closing packed bytes reached the target; the destructor drops that result.
typedef StandinIdentifier Identifier;

const Identifier& unknownId()
{
    static const Identifier id(kStandinUnknownWords);
    return id;
}

const int kChunk = 16384;

// Reference counting shared by the component's objects.
template <class Interface> class Counted : public Interface
{
public:
    // The count starts at 1, so whoever creates an object already owns a reference and must
    // release it.
    uint32 CM_COMCALL addRef() override { return uint32(InterlockedIncrement(&refs)); }
    uint32 CM_COMCALL release() override
    {
        // The new count is kept in a local because the object, and refs with it, may be gone by
        // the time it is returned.
        LONG n = InterlockedDecrement(&refs);
        if (n == 0)
            delete this;
        return uint32(n);
    }

protected:
    virtual ~Counted() {}
    // Shared body of the queryInterface methods: the base identifier and the class's own one both
    // give the same Interface pointer, with a reference added for the caller. Any other identifier
    // sets the result to null.
    tresult answer(const char* iid, void** obj, const Identifier& own)
    {
        if (!obj)
            return kInvalidArgument;
        if (unknownId().is(iid) || own.is(iid)) {
            addRef();
            *obj = static_cast<Interface*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

private:
    volatile LONG refs = 1;
};

class Encoder : public Counted<FCompressionEncoderInterface>
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        static const Identifier own(FCompressionEncoderInterface::iidWords);
        return answer(iid, obj, own);
    }
    tresult CM_COMCALL begin(FStreamInterface* packedTarget, float quality) override
    {
        // A session still open from an earlier begin is completed first, so its stream gets its
        // end mark and its target is released before z is set up anew.
        finish();
        if (!packedTarget)
            return kInvalidArgument;
        // Maps quality 0 to 1 onto zlib levels 1 to 9, rounding to the nearest: 0 gives 1, 0.5
        // gives 1 + int(4.5) = 5, and 1 gives 1 + int(8.5) = 9. The next line clamps what lies
        // outside, so 2.0 gives 17 and then 9.
        int level = 1 + int(quality * 8.0f + 0.5f);
        level = level < 1 ? 1 : (level > 9 ? 9 : level);
        // Zeroed allocator fields make zlib use its own default allocation functions.
        std::memset(&z, 0, sizeof z);
        if (deflateInit(&z, level) != Z_OK)
            return kResultFailed;
        target = packedTarget;
        target->addRef();
        open = true;
        failed = false;
        return kResultOk;
    }
    tresult CM_COMCALL write(const void* data, int32 count) override
    {
        if (!open || failed || count < 0)
            return kResultFalse;
        z.next_in = static_cast<Bytef*>(const_cast<void*>(data));
        z.avail_in = uInt(count);
        // One deflate call may stop early because its output chunk is full, so it is repeated
        // until the input is used up. Output deflate still holds back comes with a later write or
        // with finish. A count of 0 skips the loop and succeeds.
        while (z.avail_in > 0)
            if (!pump(Z_NO_FLUSH))
                return kResultFalse;
        return kResultOk;
    }
    tresult CM_COMCALL end() override { return finish() ? kResultOk : kResultFalse; }

private:
    ~Encoder() override { finish(); }

    // Runs deflate once and hands its output to the target.
    bool pump(int flush)
    {
        // A stack buffer is enough because its content goes to the target before pump returns;
        // deflate keeps no pointer to it that it uses later, as next_out is set anew for each
        // call.
        unsigned char out[kChunk];
        z.next_out = out;
        z.avail_out = kChunk;
        int rc = deflate(&z, flush);
        if (rc == Z_STREAM_ERROR) {
            failed = true;
            return false;
        }
        int32 produced = int32(kChunk - z.avail_out);
        // Deflate often takes input without giving output yet, and then nothing is written. A
        // short write counts as a failure, since a gap would spoil the packed stream; failed then
        // makes later writes return kResultFalse.
        if (produced > 0) {
            int32 done = 0;
            if (target->write(out, produced, &done) != kResultOk || done != produced) {
                failed = true;
                return false;
            }
        }
        return true;
    }
    // Drains deflate with Z_FINISH until it reports the stream end, then frees the zlib state and
    // releases the target. With 40000 bytes left to come out, the target gets writes of 16384,
    // 16384 and 7232. Without an open session it returns true, so a second end succeeds.
    bool finish()
    {
        if (!open)
            return true;
        // After an earlier failure the loop is skipped, so nothing more is written, yet the
        // cleanup below still runs. The guard bounds the loop at 1048576 rounds.
        bool ok = !failed;
        z.next_in = nullptr;
        z.avail_in = 0;
        for (int guard = 0; ok && guard < 1 << 20; ++guard) {
            unsigned char out[kChunk];
            z.next_out = out;
            z.avail_out = kChunk;
            int rc = deflate(&z, Z_FINISH);
            int32 produced = int32(kChunk - z.avail_out);
            if (produced > 0) {
                int32 done = 0;
                if (target->write(out, produced, &done) != kResultOk || done != produced)
                    ok = false;
            }
            if (rc == Z_STREAM_END)
                break;
            if (rc != Z_OK && rc != Z_BUF_ERROR)
                ok = false;
        }
        deflateEnd(&z);
        target->release();
        target = nullptr;
        open = false;
        return ok;
    }

    z_stream z = {};
    FStreamInterface* target = nullptr;
    bool open = false;
    bool failed = false;
};

class Decoder : public Counted<FCompressionDecoderInterface>
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        static const Identifier own(FCompressionDecoderInterface::iidWords);
        return answer(iid, obj, own);
    }
    tresult CM_COMCALL begin(FStreamInterface* packedSource) override
    {
        finish();
        if (!packedSource)
            return kInvalidArgument;
        // Besides choosing the default allocators, this sets avail_in to 0, which makes the first
        // read fetch packed data from the source.
        std::memset(&z, 0, sizeof z);
        if (inflateInit(&z) != Z_OK)
            return kResultFailed;
        source = packedSource;
        source->addRef();
        open = true;
        ended = false;
        damaged = false;
        return kResultOk;
    }
    tresult CM_COMCALL read(void* buffer, int32 count, int32* done) override
    {
        if (!done)
            return kInvalidArgument;
        *done = 0;
        if (!open || damaged)
            return kResultFailed;
        // At the end of the data a read succeeds with *done at 0, which is how the caller sees the
        // end.
        if (ended || count <= 0)
            return kResultOk;
        z.next_out = static_cast<Bytef*>(buffer);
        z.avail_out = uInt(count);
        while (z.avail_out > 0) {
            // Packed bytes are fetched only when the previous chunk is used up; what one read
            // leaves over stays in input for the next.
            if (z.avail_in == 0) {
                int32 got = 0;
                if (source->read(input, kChunk, &got) > kResultFalse || got <= 0 || got > kChunk) {
                    damaged = true; // the packed data ends before its end mark
                    break;
                }
                z.next_in = input;
                z.avail_in = uInt(got);
            }
            int rc = inflate(&z, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) {
                ended = true;
                break;
            }
            // Z_BUF_ERROR only means that no progress was possible with the present buffers, so
            // the loop goes on and fetches more input. Other codes, such as one for corrupt data,
            // end the session's output.
            if (rc != Z_OK && rc != Z_BUF_ERROR) {
                damaged = true;
                break;
            }
        }
        *done = int32(uInt(count) - z.avail_out);
        // Bytes unpacked before the damage are still delivered: if 60 of 100 wanted bytes came
        // out, this call succeeds with *done at 60 and the next one fails at the damaged check.
        return damaged && *done == 0 ? kResultFailed : kResultOk;
    }
    tresult CM_COMCALL end() override
    {
        finish();
        return kResultOk;
    }
    tresult CM_COMCALL canSeek() override { return kResultFalse; }
    tresult CM_COMCALL seek(int64, int32, int64* position) override
    {
        if (position)
            *position = -1;
        return kNotImplemented;
    }

private:
    ~Decoder() override { finish(); }

    void finish()
    {
        if (!open)
            return;
        inflateEnd(&z);
        source->release();
        source = nullptr;
        open = false;
    }

    z_stream z = {};
    FStreamInterface* source = nullptr;
    // A member and not a local, because z.next_in points into it from one read call to the next.
    unsigned char input[kChunk];
    bool open = false;
    bool ended = false;
    bool damaged = false;
};

class Engine : public Counted<FCompressionEngineInterface>
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        static const Identifier own(FCompressionEngineInterface::iidWords);
        return answer(iid, obj, own);
    }
    tresult CM_COMCALL createEncoder(FCompressionEncoderInterface** encoder) override
    {
        if (!encoder)
            return kInvalidArgument;
        *encoder = new (std::nothrow) Encoder();
        return *encoder ? kResultOk : kResultFailed;
    }
    tresult CM_COMCALL createDecoder(FCompressionDecoderInterface** decoder) override
    {
        if (!decoder)
            return kInvalidArgument;
        *decoder = new (std::nothrow) Decoder();
        return *decoder ? kResultOk : kResultFailed;
    }
    tresult CM_COMCALL getClassId(char* cid16) override
    {
        static const Identifier cid(kZlibStandinClassWords);
        if (!cid16)
            return kInvalidArgument;
        std::memcpy(cid16, cid.b, 16);
        return kResultOk;
    }
    int32 CM_COMCALL getEngineKind() override { return 1; }
    tresult CM_COMCALL setKey(const uint8*, int32) override { return kResultFalse; }
    // Reports a key length of 0 and leaves the key buffer untouched.
    tresult CM_COMCALL getKey(uint8*, int32, int32* length) override
    {
        if (length)
            *length = 0;
        return kResultFalse;
    }
};

class Factory : public FPluginFactoryInterface
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        if (unknownId().is(iid)) {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The factory lives as long as the module.
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
    tresult CM_COMCALL getFactoryInfo(FFactoryInfo* info) override
    {
        if (!info)
            return kInvalidArgument;
        // Clearing the whole structure first leaves the fields not set below at zero.
        std::memset(info, 0, sizeof *info);
        std::strcpy(info->vendor, "Orbelune Stand-ins");
        info->flags = 8; // keep the module loaded
        return kResultOk;
    }
    int32 CM_COMCALL countClasses() override { return 1; }
    tresult CM_COMCALL getClassInfo(int32 index, FClassInfo* info) override
    {
        static const Identifier cid(kZlibStandinClassWords);
        if (!info || index != 0)
            return kInvalidArgument;
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->cid, cid.b, 16);
        info->cardinality = 0x7FFFFFFF;
        std::strcpy(info->category, "Compression Engine");
        std::strcpy(info->name, ZLIB_STANDIN_CLASS_NAME);
        return kResultOk;
    }
    tresult CM_COMCALL createInstance(const char* cid, const char* iid, void** obj) override
    {
        static const Identifier own(kZlibStandinClassWords);
        if (!obj)
            return kInvalidArgument;
        *obj = nullptr;
        if (!cid || !iid || !own.is(cid))
            return kNoInterface;
        Engine* engine = new (std::nothrow) Engine();
        if (!engine)
            return kResultFailed;
        // The engine starts with one reference and queryInterface adds the caller's, so the
        // release brings it from 2 to 1. If the interface is refused, the same release takes it
        // from 1 to 0 and destroys the engine.
        tresult result = engine->queryInterface(iid, obj);
        engine->release();
        return result;
    }
};

} // namespace zlibstandin

extern "C" FPluginFactoryInterface* CM_COMCALL GetPluginFactory()
{
    // Built on the first call and shared by all later ones, which is why its reference counting
    // can be constant.
    static zlibstandin::Factory factory;
    return &factory;
}
