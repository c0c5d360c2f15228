/*
 * Moves bytes through a Windows file handle and keeps a record of failures. There are two records:
 * a system error code, and a write-failed flag that isValid reports and that failures of write,
 * flush and close set. An optional observer hears of a read, write, seek or rewind before the
 * system call, so its progress follows what was asked for, not what was transferred. clearError
 * resets both records together.
 */
#include "persistence/streams/FFileStream.h"

#include "core/CmClassRecord.h"
#include "core/CmStringBuffer.h"
#include "persistence/streams/UProgressNotifier.h"
#include "platform/files/FFileSystem.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FPath.h"

#include <windows.h>

CM_REGISTER_CLASS(FFileStream, 0);

namespace {

HANDLE fileStreamHandle(void* h) { return static_cast<HANDLE>(h); }

// Both values mean closed: a new stream holds null, while CreateFile reports failure with
// INVALID_HANDLE_VALUE.
bool fileStreamHandleIsOpen(void* h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

int32 __stdcall systemFlush(void* h) { return FlushFileBuffers(static_cast<HANDLE>(h)) ? 1 : 0; }
int32 __stdcall systemClose(void* h) { return CloseHandle(static_cast<HANDLE>(h)) ? 1 : 0; }

// One pair serves all file streams, so a replacement affects every open one until it is put back.
// The setters turn null into the system function, which is why flush and closeHandle call through
// without a check.
FFileStream::HandleCall flushCall = &systemFlush;
FFileStream::HandleCall closeCall = &systemClose;

} // namespace

FFileStream::HandleCall FFileStream::setFlushCall(HandleCall call)
{
    HandleCall previous = flushCall;
    flushCall = call ? call : &systemFlush;
    return previous;
}

FFileStream::HandleCall FFileStream::setCloseCall(HandleCall call)
{
    HandleCall previous = closeCall;
    closeCall = call ? call : &systemClose;
    return previous;
}

FFileStream::FFileStream(int32 openMode)
    : path(nullptr), mode(openMode), lastError(0), handle(nullptr), sectorSize(0), observer(nullptr),
      writeFailed(false)
{
}

FFileStream::FFileStream(const FFileStream& other)
    : FStream(other), path(other.path), mode(other.mode), lastError(other.lastError), handle(nullptr),
      sectorSize(other.sectorSize), observer(other.observer), writeFailed(other.writeFailed)
{
    // The destructor releases the path, so the copy needs a reference of its own.
    if (path)
        path->incRef();
    if (fileStreamHandleIsOpen(other.handle)) {
        HANDLE copy = nullptr;
        // Duplicated handles share one file pointer in Windows, so a seek or read through the copy
        // also moves the original. If duplication fails the copy stays closed.
        if (DuplicateHandle(GetCurrentProcess(), fileStreamHandle(other.handle), GetCurrentProcess(), &copy, 0, FALSE,
                            DUPLICATE_SAME_ACCESS))
            handle = copy;
        else
            setError(GetLastError());
    }
}

FFileStream::~FFileStream()
{
    closeHandle();
    if (path)
        path->release();
}

bool FFileStream::closeHandle()
{
    bool closed = true;
    if (fileStreamHandleIsOpen(handle) && !closeCall(handle)) {
        // The system may report a write it could not complete only here.
        setError(GetLastError());
        writeFailed = true;
        closed = false;
    }
    // Cleared even after a failed close, so the destructor does not close the same handle twice. A
    // later call finds nothing open and returns true.
    handle = nullptr;
    return closed;
}

int64 FFileStream::read(void* buffer, int64 count)
{
    if (observer) {
        if (observer->isAborted())
            return -1;
        // The sum is made unsigned so that it wraps instead of overflowing a signed integer. The
        // full request is added even if less arrives: at progress 100, asking for 50 with 20 left
        // in the file gives 150.
        observer->setProgress(int32(uint32(observer->getProgress()) + uint32(count)));
    }
    if (!buffer || count <= 0 || !fileStreamHandleIsOpen(handle))
        return 0;
    // ReadFile takes a 32-bit count, so larger requests are cut and the caller reads on. At the
    // end of the file it succeeds with 0 bytes, which records no error.
    DWORD want = count > 0xFFFFFFFFll ? 0xFFFFFFFFu : DWORD(count);
    DWORD got = 0;
    if (!ReadFile(fileStreamHandle(handle), buffer, want, &got, nullptr))
        setError(GetLastError());
    return got;
}

int64 FFileStream::write(const void* buffer, int64 count)
{
    if (observer) {
        if (observer->isAborted())
            return -1;
        observer->setProgress(int32(uint32(observer->getProgress()) + uint32(count)));
    }
    if (!buffer || count <= 0)
        return 0;
    // Data offered to a closed stream is lost, so it counts as a failed write. An empty request,
    // handled above, does not.
    if (!fileStreamHandleIsOpen(handle)) {
        writeFailed = true;
        setError(ERROR_INVALID_HANDLE);
        return 0;
    }
    DWORD want = count > 0xFFFFFFFFll ? 0xFFFFFFFFu : DWORD(count);
    DWORD written = 0;
    if (!WriteFile(fileStreamHandle(handle), buffer, want, &written, nullptr)) {
        writeFailed = true;
        setError(GetLastError());
    } else if (written < want) {
        // The system call succeeded but took fewer bytes, so there is no system code to fetch and
        // one is supplied. The comparison is with the capped count: a request above 4 GB that is
        // only cut by the cap is not a failure, and the caller sees the smaller result.
        writeFailed = true;
        setError(ERROR_WRITE_FAULT);
    }
    return written;
}

int64 FFileStream::seek(int64 offset, int32 seekMode)
{
    if (observer) {
        // Only absolute and relative moves are reported; a move from the end leaves the progress
        // as it was.
        if (seekMode == 0)
            observer->setProgress(int32(uint32(uint64(offset))));
        else if (seekMode == 1)
            observer->setProgress(int32(uint32(observer->getProgress()) + uint32(uint64(offset))));
    }
    // Any mode other than 1 and 2 is taken as a move from the start.
    DWORD method = seekMode == 1 ? FILE_CURRENT : seekMode == 2 ? FILE_END : FILE_BEGIN;
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER result;
    if (!SetFilePointerEx(fileStreamHandle(handle), distance, &result, method)) {
        setError(GetLastError());
        return -1;
    }
    return result.QuadPart;
}

int64 FFileStream::tell()
{
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    LARGE_INTEGER result;
    if (!SetFilePointerEx(fileStreamHandle(handle), zero, &result, FILE_CURRENT))
        return -1;
    return result.QuadPart;
}

void FFileStream::rewind()
{
    if (observer)
        observer->setProgress(0);
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    if (!SetFilePointerEx(fileStreamHandle(handle), zero, nullptr, FILE_BEGIN))
        setError(GetLastError());
}

bool FFileStream::flush()
{
    // A closed stream has nothing to flush and counts as success.
    if (!fileStreamHandleIsOpen(handle) || flushCall(handle))
        return true;
    setError(GetLastError());
    writeFailed = true;
    return false;
}

bool FFileStream::isValid() { return !writeFailed; }

void FFileStream::setObserver(UProgressNotifier* notifier) { observer = notifier; }

int64 FFileStream::getSize()
{
    if ((mode & kStreamWrite) && (mode & kStreamUnbuffered)) {
        // Finds the size by moving to the end and back. Both moves go through seek, so an
        // observer's progress is set to the restored position.
        int64 position = tell();
        int64 end = seek(0, 2);
        seek(position, 0);
        return end;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(fileStreamHandle(handle), &size)) {
        setError(GetLastError());
        return 0;
    }
    return size.QuadPart;
}

bool FFileStream::isAtEnd()
{
    LARGE_INTEGER size;
    // A failed query counts as the end, so that a loop waiting for the end stops.
    if (!GetFileSizeEx(fileStreamHandle(handle), &size))
        return true;
    return tell() >= size.QuadPart;
}

bool FFileStream::setSize(int64 newSize)
{
    // SetEndOfFile cuts or extends at the file pointer, so the pointer is moved first and put back
    // afterwards. After shrinking to 200 from position 500 it is at 500 again, beyond the new end.
    int64 position = tell();
    bool ok = seek(newSize, 0) == newSize;
    if (ok && !SetEndOfFile(fileStreamHandle(handle))) {
        setError(GetLastError());
        ok = false;
    }
    seek(position, 0);
    return ok;
}

void FFileStream::clearError()
{
    lastError = 0;
    writeFailed = false;
}

void FFileStream::setError(uint32 code)
{
    // The first code stays because later errors are often only its consequences.
    if (code != 0 && lastError == 0)
        lastError = code;
}

int32 FFileStream::getError(bool native) const
{
    return native ? int32(lastError) : FNFileSystem::mapSystemError(int32(lastError));
}

void FFileStream::getErrorText(CmStringBuffer& text) const
{
    CmCString message;
    FNFileSystem::getSystemErrorText(int32(lastError), message);
    text.assign(message);
}
