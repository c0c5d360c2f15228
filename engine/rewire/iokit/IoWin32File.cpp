/*
 * Carries out the file work through the Win32 API for the stream that owns it, taking the name
 * from that stream's path at open. tell, rewind and setSize are built on seek. When opening,
 * sizing, seeking, reading or writing fails, the system's error code is kept in lastError.
 */
#include "engine/rewire/iokit/IoFile.h"

#include "engine/rewire/iokit/IoStream.h"

#include <windows.h>
#include <shlwapi.h>

IoWin32File::IoWin32File(IoStream* stream) : owner(stream), handle(nullptr), lastError(0), openFlags(0) {}

IoWin32File::~IoWin32File()
{
    if (hasHandle())
        CloseHandle((HANDLE)handle);
}

bool IoWin32File::hasHandle() const { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// Has to run straight after the failed call, as a later system call may replace the thread's error
// code.
void IoWin32File::keepError() { lastError = (int32)GetLastError(); }

bool IoWin32File::open(int32 mode)
{
    char name[IoPath::kMaxText];
    owner->getPath().getNativePath(name, sizeof name);
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    if (mode & kIoSequential)
        flags |= FILE_FLAG_SEQUENTIAL_SCAN;
    DWORD access = 0, sharing = 0, creation = 0;
    if (mode & kIoWrite) {
        access = GENERIC_WRITE | ((mode & kIoRead) ? GENERIC_READ : 0);
        sharing = FILE_SHARE_WRITE | ((mode & kIoRead) ? FILE_SHARE_READ : 0);
        // Writing creates a missing file but keeps the content of an existing one; reading
        // requires the file to exist.
        creation = OPEN_ALWAYS;
        if (mode & kIoDirect)
            flags |= FILE_FLAG_WRITE_THROUGH;
    } else {
        access = (mode & kIoRead) ? GENERIC_READ : 0;
        sharing = (mode & kIoRead) ? FILE_SHARE_READ : 0;
        creation = OPEN_EXISTING;
        if (mode & kIoDirect) {
            char root[IoPath::kMaxText];
            // PathStripToRootA shortens its argument in place, so it gets a copy and name stays
            // whole for CreateFileA.
            lstrcpynA(root, name, sizeof root);
            DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
            if (PathStripToRootA(root) && GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters) &&
                bytesPerSector > 0)
                flags |= FILE_FLAG_NO_BUFFERING;
        }
    }
    openFlags = flags;
    HANDLE h = CreateFileA(name, access, sharing, nullptr, creation, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        keepError();
        handle = nullptr;
        return false;
    }
    handle = h;
    return true;
}

bool IoWin32File::setSize(int64 size)
{
    if (!hasHandle())
        return false;
    // SetEndOfFile cuts or extends at the file pointer, so the pointer goes to the new end first
    // and back afterwards. After shrinking from 500 to 100 bytes it may stand beyond the end.
    int64 position = tell();
    if (seek(size, 0) < 0)
        return false;
    if (!SetEndOfFile((HANDLE)handle))
        keepError();
    seek(position, 0);
    return true;
}

int64 IoWin32File::getSize()
{
    if (!hasHandle())
        return 0;
    DWORD size = GetFileSize((HANDLE)handle, nullptr);
    if (size == INVALID_FILE_SIZE) {
        keepError();
        return 0;
    }
    return (int64)size;
}

int64 IoWin32File::tell() { return seek(0, 1); }

bool IoWin32File::rewind() { return seek(0, 0) == 0; }

int64 IoWin32File::seek(int64 offset, int32 mode)
{
    if (!hasHandle())
        return -1;
    DWORD method = mode == 1 ? FILE_CURRENT : mode == 2 ? FILE_END : FILE_BEGIN;
    LONG high = (LONG)(offset >> 32);
    DWORD low = SetFilePointer((HANDLE)handle, (LONG)(offset & 0xFFFFFFFF), &high, method);
    // 0xFFFFFFFF can also be the valid low half of a large position, so only the error code tells
    // a failure apart.
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) {
        keepError();
        return -1;
    }
    // high was replaced by the upper half of the new position. low is unsigned and so widens
    // without sign bits: high 1 and low 16 give 4294967312.
    return ((int64)high << 32) | low;
}

int32 IoWin32File::write(const void* data, int32 count)
{
    if (!hasHandle() || count <= 0)
        return 0;
    DWORD done = 0;
    if (!WriteFile((HANDLE)handle, data, (DWORD)count, &done, nullptr))
        keepError();
    return (int32)done;
}

int32 IoWin32File::read(void* data, int32 count)
{
    if (!hasHandle() || count <= 0)
        return 0;
    DWORD done = 0;
    // At the end of the file ReadFile succeeds with 0 bytes, so that case answers 0 without
    // recording an error.
    if (!ReadFile((HANDLE)handle, data, (DWORD)count, &done, nullptr))
        keepError();
    return (int32)done;
}
