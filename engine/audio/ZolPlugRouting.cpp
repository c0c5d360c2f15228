/*
 * Keeps two parallel arrays with one entry per plug-in output: the default channel, worked out
 * once in the constructor, and the current one. Reset and clamp copy from the defaults, while load
 * and restoreAttributes overwrite single entries where a valid value is found, so a caller that
 * wants no leftovers resets first. Storing and reading build the same key from the output's index,
 * which ties each value to that position.
 */
#include "engine/audio/ZolPlugRouting.h"

#include "engine/audio/OrbeluneAudio.h"
#include "engine/audio/OrbeluneSettings.h"
#include "engine/drex/DrexHost.h"
#include "engine/plugin/ZolPlug.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"

#include <cstdio>

static_assert(ZolPlugRouting::kMaxChannel == DrexHost::kMaxChannels - 1, "a route names a channel of a table");

ZolPlugRouting::ZolPlugRouting(ZolPlug* plugin) : channel(nullptr), defaults(nullptr), count(0)
{
    if (plugin) {
        name = plugin->getName();
        count = plugin->getOutputCount();
    }
    // A count the engine does not play gets no routes (the engine refuses such a plug-in).
    if (!OrbeluneAudio::isPlayableCount(count))
        count = 0;
    // At least one zeroed element, so the pointer from getChannels is not null even with no
    // outputs.
    channel = new int32[count > 0 ? count : 1]();
    defaults = new int32[count > 0 ? count : 1]();
    // Outputs 0 and 1 as a stereo pair followed by a mono output 2 give the defaults 0, 1, 0. With
    // a null plug-in the count is 0, so the pointer is not used here.
    for (int32 o = 0; o < count;) {
        if (plugin->isStereoOutput(o)) {
            defaults[o] = 0;
            // A pair that starts at the last output has no right half inside the array.
            if (o + 1 < count)
                defaults[o + 1] = 1;
            o += 2;
        } else {
            defaults[o++] = 0;
        }
    }
    reset();
}

ZolPlugRouting::~ZolPlugRouting()
{
    // Sent while both arrays still exist; they are freed only afterwards.
    signal(2);
    CmObject::removeDependent(nullptr);
    delete[] channel;
    delete[] defaults;
}

void ZolPlugRouting::reset()
{
    for (int32 o = 0; o < count; ++o)
        channel[o] = defaults[o];
}

void ZolPlugRouting::clamp(int32 maximum)
{
    for (int32 o = 0; o < count; ++o)
        if (channel[o] > maximum)
            channel[o] = defaults[o];
}

bool ZolPlugRouting::isRouted(int32 c) const
{
    for (int32 o = 0; o < count; ++o)
        if (channel[o] == c)
            return true;
    return false;
}

int32 ZolPlugRouting::getDefault(int32 output) const
{
    return output >= 0 && output < count ? defaults[output] : 0;
}

int32 ZolPlugRouting::getChannel(int32 output) const
{
    // An output outside the range answers -1, which is no channel, whereas getDefault answers the
    // valid channel 0.
    return output >= 0 && output < count ? channel[output] : -1;
}

CmCString ZolPlugRouting::section(const char* driverName) const
{
    CmCString text;
    text.format("ZolPlugRouting\\%s\\%s", name.text(), driverName ? driverName : "");
    return text;
}

bool ZolPlugRouting::save(const char* driverName) const
{
    FDefaultPool* settings = OrbeluneSettings::getStore();
    const CmCString group = section(driverName);
    char key[32];
    bool stored = true;
    for (int32 o = 0; o < count; ++o) {
        snprintf(key, sizeof(key), "Port%d", (int)o);
        // The store call stands before the &&, so the remaining channels are still written after
        // one was refused.
        stored = settings->setInt(group.text(), key, channel[o]) && stored;
    }
    return stored;
}

bool ZolPlugRouting::load(const char* driverName)
{
    FDefaultPool* settings = OrbeluneSettings::getStore();
    const CmCString group = section(driverName);
    char key[32];
    for (int32 o = 0; o < count; ++o) {
        snprintf(key, sizeof(key), "Port%d", (int)o);
        int32 value = 0;
        if (settings->readInt(group.text(), key, 0, kMaxChannel, value))
            channel[o] = value;
    }
    return true;
}

bool ZolPlugRouting::storeAttributes(FAttributes& attributes)
{
    char key[32];
    for (int32 o = 0; o < count; ++o) {
        snprintf(key, sizeof(key), "Port%d", (int)o);
        attributes.setMemberInt(key, channel[o]);
    }
    return true;
}

bool ZolPlugRouting::restoreAttributes(FAttributes& attributes)
{
    char key[32];
    for (int32 o = 0; o < count; ++o) {
        snprintf(key, sizeof(key), "Port%d", (int)o);
        int32 value = 0;
        // The range is checked here because getInt32 is given no limits, unlike the settings read
        // in load.
        if (attributes.getInt32(key, value) && value >= 0 && value <= kMaxChannel)
            channel[o] = value;
    }
    return true;
}
