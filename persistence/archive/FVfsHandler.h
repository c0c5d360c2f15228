// An archive type that the virtual file system can mount: a file type and the factory that opens such a
// file as a file system. Handlers stay registered, in registration order, until the process ends.
#pragma once

#include "core/CmObject.h"

class CmLinkedList;
class FFileSystem;
class FFileType;
class FNPath;

class FVfsHandler : public CmObject
{
    CM_CLASS(FVfsHandler, CmObject)
public:
    // A new file system (one reference for the caller) for the file, or null when it cannot be opened.
    typedef FFileSystem* (*Factory)(FNPath* path);

    FVfsHandler() : fileType(nullptr), factory(nullptr) {}
    FVfsHandler(const FFileType* fileType, Factory factory) : fileType(fileType), factory(factory) {}
    FVfsHandler(const FVfsHandler& other) : CmObject(other), fileType(other.fileType), factory(other.factory) {}
    ~FVfsHandler() {}

    static CmObject* create() { return new FVfsHandler(); }

    // The type must outlive the handler (file types are static objects).
    static void registerHandler(const FFileType& type, Factory factory);
    // The handler list (owning its handlers).
    static CmLinkedList& handlers();

    const FFileType* fileType;
    Factory factory;
};
