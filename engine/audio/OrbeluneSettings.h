// The settings store as the audio engine uses it: named groups of values, each group made when it is
// missing. The application hands the engine its store; without one nothing is read or stored.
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

    static OrbeluneSettings* getInstance();
    static void setInstance(OrbeluneSettings* settings);

protected:
    ~OrbeluneSettings() {}
};
