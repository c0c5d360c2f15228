// A read-only file system over a component's file interface: a file is read whole into memory and opened
// as a memory stream over that block; closing the stream frees the block. Every call into the component
// runs under the crash guard.
#pragma once

#include "platform/files/FFileSystem.h"
#include "ui/views/plugins/UComponentInterfaces.h"

class UPlugFileSys : public FFileSystem
{
    CM_CLASS_UNREGISTERED(UPlugFileSys, FFileSystem)
public:
    // One reference taken on the file interface (null allowed: nothing opens).
    explicit UPlugFileSys(UPlugFileSystemInterface* files);
    UPlugFileSys(const UPlugFileSys& other);
    ~UPlugFileSys();

    // A stream of the bytes the component filled. Null for a mode with any bit beyond reading and shared
    // reading, a size that is not above 0, a file the component cannot read, or a fill count outside
    // 1 to the size it announced.
    FStream* openStream(FPath* path, int32 mode, int32* error) override;
    // Releases the memory stream and frees its block; false for other streams.
    bool closeStream(FStream* stream) override;
    int64 getStreamSize(FStream* stream) override;
    int64 getFileSize(FPath* path) override;

private:
    UPlugFileSystemInterface* files;
};
