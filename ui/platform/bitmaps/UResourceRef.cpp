/*
 * Looks up a module resource by name or number for cursors and raw data. Each lookup first settles
 * the module to search and gives null or 0 without one.
 */
#include "ui/platform/bitmaps/UResourceRef.h"

#include "persistence/streams/FMemoryStream.h"
#include "ui/platform/input/UController.h"

#include <windows.h>

UResourceRef::UResourceRef(uint16 kind, int32 id, HINSTANCE module)
    : kind(kind), id(id), name(nullptr), module(module), size(0)
{
}

// The id of -1 is only a filler here, since lookups prefer the name.
UResourceRef::UResourceRef(uint16 kind, const char* name, HINSTANCE module)
    : kind(kind), id(-1), name(name), module(module), size(0)
{
}

HINSTANCE UResourceRef::getSearchModule() const { return module ? module : UController::getInstanceHandle(); }

void* UResourceRef::findResource(const char* type) const
{
    HINSTANCE searched = getSearchModule();
    if (!searched)
        return nullptr;
    // An id of 0x10005 is searched as 5.
    const char* key = name ? name : MAKEINTRESOURCEA(uint16(id));
    return FindResourceA(searched, key, type);
}

HCURSOR UResourceRef::loadCursor() const
{
    if (kind != kCursor)
        return nullptr;
    HINSTANCE searched = getSearchModule();
    if (!searched)
        return nullptr;
    return LoadCursorA(searched, name ? name : MAKEINTRESOURCEA(uint16(id)));
}

int32 UResourceRef::getSize()
{
    // Only a positive size counts as cached; after a failed lookup the next call searches again.
    if (size > 0)
        return size;
    if (kind != kData)
        return 0;
    if (HRSRC resource = static_cast<HRSRC>(findResource(RT_RCDATA)))
        size = int32(SizeofResource(getSearchModule(), resource));
    return size;
}

FMemoryStream* UResourceRef::openStream()
{
    HRSRC resource = static_cast<HRSRC>(findResource(RT_RCDATA));
    if (!resource)
        return nullptr;
    HINSTANCE searched = getSearchModule();
    // Fills the same cache as getSize, whatever the kind, so a later getSize returns this size
    // without a lookup.
    size = int32(SizeofResource(searched, resource));
    HGLOBAL loaded = LoadResource(searched, resource);
    void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return nullptr;
    FMemoryStream* stream = new FMemoryStream(bytes, size);
    stream->setReadOnly(true); // the module's resource pages are not writable
    return stream;
}
