/*
 * Answers questions on paths through the ANSI Win32 calls, and opens and copies files. It keeps no
 * state between calls, so one static instance serves every caller. openFile supplies the Windows
 * file behind a stream, while a copy with an observer works one level higher, on two streams.
 */
#include "engine/rewire/iokit/IoFileSystem.h"

#include "engine/rewire/iokit/IoFile.h"
#include "engine/rewire/iokit/IoPath.h"
#include "engine/rewire/iokit/IoStream.h"

#include <windows.h>

#include <cstdlib>

IoFileSystem* IoFileSystem::getInstance()
{
    static IoFileSystem instance;
    return &instance;
}

// The instance is static and was never allocated with new, so there is nothing to delete.
void IoFileSystem::destroy() {}

bool IoFileSystem::exists(const IoPath& path)
{
    const char* text = path.getTextPointer();
    if (!text)
        return false;
    return GetFileAttributesA(text) != INVALID_FILE_ATTRIBUTES;
}

bool IoFileSystem::createFolder(const IoPath& path)
{
    if (exists(path))
        return true;
    const char* text = path.getTextPointer();
    // Only the last folder of the path is made; its parents must exist already.
    return text && CreateDirectoryA(text, nullptr) != 0;
}

void IoFileSystem::getNativePath(char* destination, int32 size, const IoPath& path)
{
    path.getNativePath(destination, size);
}

int64 IoFileSystem::getModificationTime(const IoPath& path)
{
    const char* text = path.getTextPointer();
    if (!text || !text[0])
        return 0;
    // Access 0 asks for the file's attributes, not its data, and the share flags tolerate other
    // readers and writers.
    HANDLE h = CreateFileA(text, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    FILETIME written = {};
    BOOL ok = GetFileTime(h, nullptr, nullptr, &written);
    CloseHandle(h);
    if (!ok)
        return 0;
    // A FILETIME counts 100 ns ticks in two halves. High 1 and low 0 make 4294967296 ticks, which
    // the division by 10000000 turns into 429 whole seconds.
    uint64 ticks = ((uint64)written.dwHighDateTime << 32) | written.dwLowDateTime;
    return (int64)(ticks / 10000000ull);
}

IoFile* IoFileSystem::openFile(IoStream& stream, int32 mode)
{
    IoWin32File* file = new IoWin32File(&stream);
    if (!file->open(mode)) {
        file->destroy();
        return nullptr;
    }
    return file;
}

bool IoFileSystem::copyFile(const IoPath& source, const IoPath& destination, IoCopyObserver* observer)
{
    // Without an observer the system copies in one call, and TRUE makes it fail when the
    // destination exists. The stream copy below writes over an existing file instead.
    if (!observer) {
        const char* from = source.getTextPointer();
        const char* to = destination.getTextPointer();
        return from && to && CopyFileA(from, to, TRUE) != 0;
    }
    IoStream in(source);
    IoStream out(destination);
    if (!in.open(kIoRead) || !out.open(kIoWrite))
        return false;
    char* block = (char*)malloc(IoStream::kBlockSize);
    if (!block)
        return false;
    bool failed = false;
    int64 total = 0;
    for (;;) {
        int32 got = in.read(block, IoStream::kBlockSize);
        if (got <= 0)
            break;
        if (out.write(block, got) != got) {
            failed = true;
            break;
        }
        total += got;
        // The observer hears the total after each written block, so an empty source never calls
        // it. Cancelling leaves the blocks written so far in the destination.
        if (!observer->copyProgress(total)) {
            failed = true;
            break;
        }
    }
    // The destination opens without truncation: cut off whatever an older, longer file left behind.
    if (!failed)
        out.setSize(total);
    free(block);
    in.close();
    out.close();
    return !failed;
}
