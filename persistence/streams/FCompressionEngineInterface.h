// The COM-style faces of a compression engine component and of its coders, as a component module offers
// them. Results: 0 success, 1 false; the coders are reference-counted objects of the component. Streams
// cross as FStreamInterface.
#pragma once

#include "core/FInterface.h"

class FStreamInterface;

class FCompressionEncoderInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL begin(FStreamInterface* packedTarget, float quality) = 0;
    // 0 when everything was taken and what was packed so far reached the target.
    virtual tresult CM_COMCALL write(const void* data, int32 count) = 0;
    virtual tresult CM_COMCALL end() = 0;

    static const FUID iid;
    // The identifier's source words, for components that build it without the framework.
    static constexpr uint32 iidWords[4] = {0x3F1C7A21, 0x51D44E0B, 0x8E2F6A13, 0x7C90B5D1};

protected:
    ~FCompressionEncoderInterface() {}
};

class FCompressionDecoderInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL begin(FStreamInterface* packedSource) = 0;
    // *done: bytes delivered (0 at the end of the data); a failure result for damaged or cut-off data.
    virtual tresult CM_COMCALL read(void* buffer, int32 count, int32* done) = 0;
    virtual tresult CM_COMCALL end() = 0;
    // 0 when `seek` works.
    virtual tresult CM_COMCALL canSeek() = 0;
    virtual tresult CM_COMCALL seek(int64 offset, int32 mode, int64* position) = 0;

    static const FUID iid;
    static constexpr uint32 iidWords[4] = {0x3F1C7A22, 0x51D44E0B, 0x8E2F6A13, 0x7C90B5D1};

protected:
    ~FCompressionDecoderInterface() {}
};

class FCompressionEngineInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL createEncoder(FCompressionEncoderInterface** encoder) = 0;
    virtual tresult CM_COMCALL createDecoder(FCompressionDecoderInterface** decoder) = 0;
    virtual tresult CM_COMCALL getClassId(char* cid16) = 0;
    virtual int32 CM_COMCALL getEngineKind() = 0;
    virtual tresult CM_COMCALL setKey(const uint8* bytes, int32 length) = 0;
    // Copies up to size bytes of the key and tells its whole length.
    virtual tresult CM_COMCALL getKey(uint8* buffer, int32 size, int32* length) = 0;

    static const FUID iid;
    static constexpr uint32 iidWords[4] = {0x3F1C7A20, 0x51D44E0B, 0x8E2F6A13, 0x7C90B5D1};

protected:
    ~FCompressionEngineInterface() {}
};
