// The settings store as the audio engine uses it: named groups of values, each group made when it is
// missing. By default the process-wide settings store; tests may put a store of their own in its place.
#pragma once

#include "core/CmTypes.h"

class OrbeluneSettings
{
public:
    virtual bool setInt(const char* group, const char* key, int32 value) = 0;
    // False (out unchanged) when the key is missing.
    virtual bool getInt(const char* group, const char* key, int32& out) = 0;
    virtual bool setString(const char* group, const char* key, const char* text) = 0;
    // The text, or null when the key is missing.
    virtual const char* getString(const char* group, const char* key) = 0;

    // The store set with setInstance, else the process-wide settings store.
    static OrbeluneSettings* getInstance();
    // Null goes back to the process-wide settings store.
    static void setInstance(OrbeluneSettings* settings);

protected:
    ~OrbeluneSettings() {}
};
