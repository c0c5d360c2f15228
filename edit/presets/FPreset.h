// A named, stored state of some object: the preset's data object with its name and flags.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

class FPreset : public CmObject
{
    CM_CLASS(FPreset, CmObject)
public:
    enum Flags : uint32
    {
        kModifiable = 0x1, // the user may rename, overwrite or remove it
        kRenamed = 0x2     // the name was given by the user
    };

    FPreset() : object(nullptr), flags(0) {}
    // Adopts the caller's reference to the object; modifiable, not renamed.
    FPreset(CmObject* object, const char* name);
    FPreset(const FPreset& other);
    ~FPreset();

    const char* getName() const { return name.text(); }
    // Sets the name and marks it renamed; nothing for a read-only preset.
    void setName(const char* text);
    // Without touching the flags (the lists' own renaming rules apply).
    void assignName(const char* text) { name = text ? text : ""; }

    CmObject* getObject() const { return object; }
    // Adopts the caller's reference.
    void setObject(CmObject* adopted);

    uint32 getFlags() const { return flags; }
    void setFlags(uint32 value) { flags = value; }
    bool isModifiable() const { return (flags & kModifiable) != 0; }
    bool isRenamed() const { return (flags & kRenamed) != 0; }

    int32 compare(const CmObject* other) const override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;

private:
    CmCString name;
    CmObject* object;
    uint32 flags;
};
