// Seekable byte stream of the I/O kit over one file, with an optional 64 KB read-ahead buffer and
// typed reads and writes in little-endian order (optionally byte-swapped).
#pragma once

#include "core/CmTypes.h"
#include "engine/rewire/iokit/IoPath.h"

class IoFile;

class IoStream
{
public:
    enum { kBufferSize = 65536, kBlockSize = 16384 };

    explicit IoStream(const IoPath& path);
    IoStream(const IoStream&) = delete;
    IoStream& operator=(const IoStream&) = delete;
    virtual ~IoStream();

    virtual void destroy();  // deletes a stream made with new
    virtual void setPath(const IoPath& path);
    virtual bool open(int32 mode);
    virtual void close();
    virtual int64 tell();
    virtual bool rewind();
    // Modes 0 from the start, 1 from the current position, 2 back from the end. Answers the new
    // position, or -1.
    virtual int64 seek(int64 offset, int32 mode);
    virtual void flush();
    virtual bool setSize(int64 size);
    virtual int64 getSize();
    virtual void setSwapBytes(bool swap);
    virtual bool getSwapBytes() const;
    [[nodiscard]] virtual bool writeString(const char* text, bool withNul);
    [[nodiscard]] virtual bool writeBuffer(const void* data, int32 count);
    virtual int32 writeArray(const void* data, int32 elementSize, int32 count);
    [[nodiscard]] virtual bool writeDouble(double value);
    [[nodiscard]] virtual bool writeFloat(float value);
    [[nodiscard]] virtual bool writeInt32(int32 value);
    [[nodiscard]] virtual bool writeUInt32(uint32 value);
    [[nodiscard]] virtual bool writeInt16(int16 value);
    [[nodiscard]] virtual bool writeUInt16(uint16 value);
    [[nodiscard]] virtual bool writeLine(const char* text);
    virtual int32 readLine(char* destination, int32 size);
    [[nodiscard]] virtual bool readBuffer(void* data, int32 count);
    virtual int32 readArray(void* data, int32 elementSize, int32 count);
    [[nodiscard]] virtual bool writeInt8(int8 value);
    [[nodiscard]] virtual bool readInt8(int8& value);
    [[nodiscard]] virtual bool writeUInt8(uint8 value);
    [[nodiscard]] virtual bool readUInt8(uint8& value);
    [[nodiscard]] virtual bool writeChar(char value);
    [[nodiscard]] virtual bool readChar(char& value);
    [[nodiscard]] virtual bool writeBool(bool value);
    [[nodiscard]] virtual bool readBool(bool& value);
    [[nodiscard]] virtual bool readDouble(double& value);
    [[nodiscard]] virtual bool readFloat(float& value);
    [[nodiscard]] virtual bool readInt32(int32& value);
    [[nodiscard]] virtual bool readUInt32(uint32& value);
    [[nodiscard]] virtual bool readInt16(int16& value);
    [[nodiscard]] virtual bool readUInt16(uint16& value);
    [[nodiscard]] virtual bool readLineOk(char* destination, int32 size);
    virtual int32 read(void* data, int32 count);
    virtual int32 write(const void* data, int32 count);
    virtual bool isOpen() const;
    virtual void setBuffered(bool on);
    virtual int32 getBlockSize() const;

    const IoPath& getPath() const { return path; }
    IoFile* getFile() const { return file; }
    // Bytes read ahead from the file and not yet delivered.
    int64 getWaitingBytes() const { return waiting; }

private:
    IoFile* file;
    uint8* buffer;
    int64 waiting;
    uint16 swapBytes;
    IoPath path;

    [[nodiscard]] bool writeValue(const void* value, int32 size);
    [[nodiscard]] bool readValue(void* value, int32 size);
    // Gives the read-ahead back to the file, so that the file stands at the stream's own position.
    void dropReadAhead();
};
