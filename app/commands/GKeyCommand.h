// One key bound to one command, named by category and name. Key commands are equal when they name the
// same command and order by category, then name, so that the bindings of a command lie together.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "ui/platform/input/UKeyCode.h"

class GKeyCommand : public CmObject
{
    CM_CLASS(GKeyCommand, CmObject)
public:
    GKeyCommand();
    // A lower-case letter is stored upper-cased.
    GKeyCommand(const char* category, const char* name, const UKeyCode& key);
    ~GKeyCommand() {}

    const UKeyCode& getKey() const { return key; }
    void setKey(const UKeyCode& key);
    // The key normalised and packed; lookups compare this value.
    uint32 getPackedKey() const { return packedKey; }
    const CmCString& getCategory() const { return category; }
    const CmCString& getName() const { return name; }
    void setName(const char* text) { name = text ? text : ""; }
    // Names the command (category and name, default case mode).
    bool isCommand(const char* category, const char* name) const;

    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;

    // Category and name as stored strings, then character (int8), key code and modifiers (uint8).
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;

    // The packed form of a key as lookups compare it: normalised, then packed.
    static uint32 packNormalized(const UKeyCode& key);

private:
    UKeyCode key;
    uint32 packedKey;
    CmCString category;
    CmCString name;
};
