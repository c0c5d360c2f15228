/*
 * Serves file reads from a component by calling its readFile twice: with a null buffer to learn
 * the size, then with a block of that size to fill. The memory stream does not own the block, so a
 * stream opened here has to go back through closeStream, which frees it.
 */
#include "ui/views/plugins/UPlugFileSys.h"

#include "persistence/streams/FMemoryStream.h"
#include "platform/files/FPath.h"
#include "ui/views/plugins/UPlugCall.h"

#include <cstdlib>

UPlugFileSys::UPlugFileSys(UPlugFileSystemInterface* files) : files(files) { plugAddRef(files); }

// The copy counts its own reference, because each destructor gives one back.
UPlugFileSys::UPlugFileSys(const UPlugFileSys& other) : FFileSystem(other), files(other.files) { plugAddRef(files); }

UPlugFileSys::~UPlugFileSys() { plugRelease(files); }

FStream* UPlugFileSys::openStream(FPath* path, int32 mode, int32* error)
{
    if (error)
        *error = 0;
    // Any mode bit outside the two reading flags is refused before the component is asked.
    if (!files || !path || (mode & ~int32(kStreamRead | kStreamShareRead)) != 0)
        return nullptr;
    const CmCString full = path->getFullPathText();
    int32 size = 0;
    if (plugCall<tresult>(kResultFailed, [&] { return files->readFile(full.text(), nullptr, &size); }) != kResultOk ||
        size <= 0)
        return nullptr;
    void* block = std::calloc(size_t(size), 1);
    if (!block)
        return nullptr;
    // The stream holds the bytes the component filled, which may be fewer than it announced (the file
    // changed in between).
    int32 read = size;
    // The size goes in and the filled count comes back in the same variable. With 100 announced, a
    // count of 60 gives a 60-byte stream, while 0 or 120 is refused, since 120 would let the
    // stream read past the block.
    if (plugCall<tresult>(kResultFailed, [&] { return files->readFile(full.text(), block, &read); }) != kResultOk ||
        read <= 0 || read > size) {
        std::free(block);
        return nullptr;
    }
    return new FMemoryStream(block, read);
}

bool UPlugFileSys::closeStream(FStream* stream)
{
    if (!files || !stream || !stream->isTypeOf("FMemoryStream"))
        return false;
    // The block's address is fetched first, because the stream may be gone after its release.
    void* block = static_cast<FMemoryStream*>(stream)->getData();
    stream->release();
    std::free(block);
    return true;
}

int64 UPlugFileSys::getStreamSize(FStream* stream)
{
    if (!stream || !stream->isTypeOf("FMemoryStream"))
        return 0;
    return static_cast<FMemoryStream*>(stream)->getSize();
}

int64 UPlugFileSys::getFileSize(FPath* path)
{
    if (!files || !path)
        return 0;
    const CmCString full = path->getFullPathText();
    int32 size = 0;
    // The call's result is not looked at: size starts at 0 and stays so if the component fails
    // without writing it.
    plugCall<tresult>(kResultFailed, [&] { return files->readFile(full.text(), nullptr, &size); });
    return int64(size);
}
