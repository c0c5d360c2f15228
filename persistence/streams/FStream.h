// The byte stream base of files, memory blocks, windows, filters and network connections. A stream is a
// framework object, an `FStreamer` (the four primitives and the typed binary operations) and offers an
// `FStreamInterface` part to components, which shares the object's reference count.
#pragma once

#include "core/CmObject.h"
#include "persistence/streams/FStreamInterface.h"
#include "persistence/streams/FStreamer.h"
#include "platform/files/FFileType.h"

class CmBuffer;
class CmByteBuffer;
class UProgressNotifier;

class FStream : public CmObject, public FStreamer
{
    CM_CLASS(FStream, CmObject)
public:
    FStream();
    FStream(const FStream& other);
    FStream& operator=(const FStream& other);
    ~FStream() {}

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;

    // Stream operations every subclass answers.
    virtual void rewind() = 0;
    // Hands buffered bytes on; false when that failed (a file's system buffers included).
    virtual bool flush();
    // False once the stream has failed; archives then report status -99.
    virtual bool isValid();
    virtual bool copyTo(FStream* destination);
    // One text line into a caller's buffer of size bytes (CR LF removed, zero-terminated); its length.
    virtual int64 readTextLine(char* buffer, int64 size);
    // The characters of a text (and its zero when withZero), no length prefix; what `write` answered.
    [[nodiscard]] virtual int64 writeText(const char* text, bool withZero);
    virtual void setObserver(UProgressNotifier* observer);

    // The whole source from its start into this stream; false at the first short write or a refused read.
    bool copyFrom(FStream* source);
    // count bytes from the source's position to this stream's position.
    bool copyBytesFrom(FStream* source, uint32 count);
    bool copyBytesTo(FStream* destination, uint32 count);
    bool isEqualContent(FStream* other);

    // Counted text: a 32-bit length that counts the terminating zero (0 for a null text), the characters
    // and the zero.
    bool writeStr(const char* text);
    // A text written by writeStr (free it with free), or null for a null text, a bad length or a text
    // that ends early.
    char* readStr();
    int32 storedStrSize(const char* text) const;

    // One line into the buffer's block (mode 0 whole, 1 without blanks and tabs at both ends); false at
    // the end of the data.
    [[nodiscard]] bool readLine(CmBuffer* line, int8 mode);

    // Bytes between the position and the end, or -1 when the stream cannot tell.
    int64 getRemaining();
    // Replaces the block with exactly count bytes read from the stream. The block stays as it was when
    // the stream holds fewer bytes, memory runs out, or a read fails; the allocation never runs ahead of
    // the data the stream really holds.
    [[nodiscard]] bool readBlock(CmByteBuffer& block, uint32 count);

    FStreamInterface* getStreamInterface() { return &streamPart; }

    // The kind of data in the stream; empty after construction.
    FFileType& getFileType() { return fileType; }
    const FFileType& getFileType() const { return fileType; }
    void setFileType(const FFileType& type) { fileType = type; }

private:
    class InterfacePart : public FStreamInterface
    {
    public:
        explicit InterfacePart(FStream* owner) : owner(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
        uint32 CM_COMCALL addRef() override;
        uint32 CM_COMCALL release() override;
        tresult CM_COMCALL read(void* buffer, int32 count, int32* done) override;
        tresult CM_COMCALL write(const void* buffer, int32 count, int32* done) override;
        tresult CM_COMCALL seek(int64 offset, int32 mode, int64* newPosition) override;
        tresult CM_COMCALL tell(int64* position) override;

    private:
        FStream* owner;
    };

    InterfacePart streamPart;
    FFileType fileType;
};
