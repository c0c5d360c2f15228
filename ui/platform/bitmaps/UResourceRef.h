// Names a resource of a module (the program's own when the module is null) and turns it into a cursor
// handle or a read-only memory stream. A numbered resource uses the low 16 bits of its id; a named one
// borrows its name text, which must outlive the reference.
#pragma once

#include "core/CmTypes.h"

struct HICON__;
struct HINSTANCE__;
class FMemoryStream;

class UResourceRef
{
public:
    enum Kind : uint16 { kNone = 0, kCursor = 1, kData = 2 };

    UResourceRef(uint16 kind, int32 id, HINSTANCE__* module = nullptr);
    UResourceRef(uint16 kind, const char* name, HINSTANCE__* module = nullptr);
    virtual ~UResourceRef() {}

    // The cursor resource by name, else by id; null for another kind or a missing resource.
    HICON__* loadCursor() const;
    // Size of the data resource in bytes, cached; 0 when the module or the resource is missing.
    int32 getSize();
    // A new stream over the data resource's bytes (not owned by the stream; they live as long as the
    // module); null when the module, the resource or its memory is missing.
    FMemoryStream* openStream();

    uint16 getKind() const { return kind; }
    int32 getId() const { return id; }
    const char* getName() const { return name; }
    HINSTANCE__* getModule() const { return module; }

private:
    // The module to search: the given one, else the program's own.
    HINSTANCE__* getSearchModule() const;
    // The raw resource handle of the given type, or null.
    void* findResource(const char* type) const;

    uint16 kind;
    int32 id;
    const char* name;
    HINSTANCE__* module;
    int32 size;
};
