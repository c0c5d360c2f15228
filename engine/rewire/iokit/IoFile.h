// The file behind an I/O kit stream: an abstract base and its Windows implementation.
#pragma once

#include "core/CmTypes.h"

class IoStream;

// Open-mode bits of the kit.
enum IoOpenMode : int32 {
    kIoRead = 0x01,
    kIoWrite = 0x02,
    kIoDirect = 0x20,      // write-through, or unbuffered reads on volumes that report a sector size
    kIoSequential = 0x40   // sequential-scan hint
};

class IoFile
{
public:
    virtual ~IoFile() {}
    virtual void destroy() { delete this; }
    virtual bool isValid() const = 0;
    virtual bool setSize(int64 size) = 0;
    virtual int64 getSize() = 0;
    virtual int64 tell() = 0;
    virtual bool rewind() = 0;
    // Modes 0, 1, 2: from the start, the current position, the end. Answers the new position, or -1.
    virtual int64 seek(int64 offset, int32 mode) = 0;
    virtual void flush() = 0;
    // Both answer the bytes moved (0 on failure).
    virtual int32 write(const void* data, int32 count) = 0;
    virtual int32 read(void* data, int32 count) = 0;
};

class IoWin32File : public IoFile
{
public:
    explicit IoWin32File(IoStream* owner);
    ~IoWin32File() override;

    // Opens the owner stream's path with the kit's mode bits; true when a handle came back.
    bool open(int32 mode);

    bool isValid() const override { return true; }
    bool setSize(int64 size) override;
    int64 getSize() override;
    int64 tell() override;
    bool rewind() override;
    int64 seek(int64 offset, int32 mode) override;
    void flush() override {}
    int32 write(const void* data, int32 count) override;
    int32 read(void* data, int32 count) override;

    int32 getLastError() const { return lastError; }
    // The flags and attributes CreateFileA was given (FILE_FLAG_NO_BUFFERING and friends).
    uint32 getOpenFlags() const { return openFlags; }

private:
    IoStream* owner;
    void* handle;
    int32 lastError;
    uint32 openFlags;

    bool hasHandle() const;
    void keepError();
};
