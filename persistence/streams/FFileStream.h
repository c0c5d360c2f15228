// A stream on a Windows file handle. The native file system creates and opens file streams and stores
// the path and the handle; the stream closes the handle when it is destroyed. The first system error an
// operation meets is kept. A failed write marks the stream invalid, so archives over it fail.
#pragma once

#include "persistence/streams/FStream.h"

class CmStringBuffer;
class FPath;

class FFileStream : public FStream
{
    CM_CLASS(FFileStream, FStream)
public:
    explicit FFileStream(int32 mode = 0);
    // A copy gets a handle of its own on the same file and its own reference to the path.
    FFileStream(const FFileStream& other);
    ~FFileStream();

    // With an observer that reports an abort: -1 and nothing transferred.
    int64 read(void* buffer, int64 count) override;
    int64 write(const void* buffer, int64 count) override;
    int64 seek(int64 offset, int32 mode) override;
    int64 tell() override;
    void rewind() override;
    bool flush() override;
    bool isValid() override;
    void setObserver(UProgressNotifier* observer) override;

    int64 getSize();
    bool isAtEnd();
    // Makes newSize the end of the file; false (and the error recorded) when the system refuses.
    bool setSize(int64 newSize);

    bool isOpen() const { return handle != nullptr; }
    void* getHandle() const { return handle; }
    void setHandle(void* h) { handle = h; }
    // Closes the handle now (the file system's closeStream); false, with the error recorded and the stream
    // invalid, when the system reports a failure.
    bool closeHandle();
    FPath* getPath() const { return path; }
    // Stores the path without a new reference; the stream releases it when destroyed.
    void setPath(FPath* p) { path = p; }
    int32 getMode() const { return mode; }
    uint32 getSectorSize() const { return sectorSize; }
    void setSectorSize(uint32 size) { sectorSize = size; }
    UProgressNotifier* getObserver() const { return observer; }

    bool hasError() const { return lastError != 0; }
    void clearError();
    // Records a non-zero code while no error is recorded.
    void setError(uint32 code);
    // The system code itself (native) or the framework's file error code.
    int32 getError(bool native) const;
    void getErrorText(CmStringBuffer& text) const;
    bool hasWriteFailed() const { return writeFailed; }

    // The system calls behind flush and closeHandle (FlushFileBuffers and CloseHandle), replaceable so
    // that tests can make them fail; each answers the call it replaces, null restores the system's.
    typedef int32(__stdcall* HandleCall)(void* handle);
    static HandleCall setFlushCall(HandleCall call);
    static HandleCall setCloseCall(HandleCall call);

private:
    FPath* path;
    int32 mode;
    uint32 lastError;
    void* handle;
    uint32 sectorSize;
    UProgressNotifier* observer;
    bool writeFailed;
};
