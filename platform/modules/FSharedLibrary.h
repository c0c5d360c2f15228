// A module loaded by file name with the Windows loader: exported symbols are looked up through it, and
// its owner frees the module and deletes the handle.
#pragma once

#include "core/CmTypes.h"

class FSharedLibrary
{
public:
    enum { kMaxNameLength = 2047 };

    // Loads the module. With addExtension, ".dll" is appended unless the name ends in ".opt" (exact,
    // lower case). Names longer than kMaxNameLength characters are cut.
    FSharedLibrary(const char* name, bool addExtension);
    FSharedLibrary(const FSharedLibrary&) = delete;
    FSharedLibrary& operator=(const FSharedLibrary&) = delete;
    // Does not free the module: that is `free`'s job.
    ~FSharedLibrary() {}

    bool isLoaded() const { return loaded != 0; }
    // Null when the module is not loaded (or was freed); else the exported symbol or null.
    void* getSymbol(const char* symbol) const;
    // Gives the module back to the loader once; later calls and lookups find nothing.
    void free();

    void* getHandle() const { return handle; }
    // The name handed to the loader.
    const char* getFileName() const { return fileName; }

private:
    uint8 loaded;
    void* handle;
    char fileName[kMaxNameLength + 1 + 4];
};
