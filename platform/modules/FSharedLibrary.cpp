/*
 * Copies the name into a fixed buffer, loads the module in the constructor, and lets lookups and
 * freeing through only while the loaded flag is set.
 */
#include "platform/modules/FSharedLibrary.h"

#include <windows.h>

#include <cstring>

FSharedLibrary::FSharedLibrary(const char* name, bool addExtension) : loaded(0), handle(nullptr)
{
    size_t length = name ? strnlen(name, kMaxNameLength) : 0;
    std::memcpy(fileName, name ? name : "", length);
    fileName[length] = 0;
    // The length test keeps the comparison inside the buffer for short names. The five bytes
    // copied include the closing zero, so 2,047 characters plus ".dll" fill the 2,052 bytes
    // exactly.
    if (addExtension && !(length >= 4 && std::memcmp(fileName + length - 4, ".opt", 4) == 0))
        std::memcpy(fileName + length, ".dll", 5);
    handle = LoadLibraryA(fileName);
    loaded = handle != nullptr;
}

void* FSharedLibrary::getSymbol(const char* symbol) const
{
    if (!loaded)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), symbol));
}

void FSharedLibrary::free()
{
    if (!loaded)
        return;
    FreeLibrary(static_cast<HMODULE>(handle));
    // A second free would give back a reference that another owner of the module still holds.
    loaded = 0;
}
