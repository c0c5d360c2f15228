// Which driver output channel each output of the plug-in is mixed into. By default every output goes to
// channel 0, except the right half of a stereo pair, which goes to channel 1. Stored per plug-in and
// driver in the settings ("ZolPlugRouting\\<plug-in>\\<driver>", "Port<n>").
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

class ZolPlug;

class ZolPlugRouting : public CmObject
{
    CM_CLASS_UNREGISTERED (ZolPlugRouting, CmObject)
public:
    // Name and output count of the plug-in, defaults from its stereo pairs; channels = defaults.
    explicit ZolPlugRouting(ZolPlug* plugin);
    ZolPlugRouting(const ZolPlugRouting&) = delete;
    // Tells its dependants (change code 2) before it goes.
    ~ZolPlugRouting();

    // Every output back to its default channel.
    void reset();
    // Every output whose channel is above `maximum` back to its default.
    void clamp(int32 maximum);
    // Some output is mixed into `channel`.
    bool isRouted(int32 channel) const;
    // The highest channel a route may name: no driver has more channels.
    static constexpr int32 kMaxChannel = 127;

    // Store or read the channels under the driver's name; missing values leave a channel as it is, and so
    // does a stored channel outside 0 to kMaxChannel, which the store refuses (a channel beyond the open
    // driver's goes back to its default through clamp). False for a save the store refused.
    [[nodiscard]] bool save(const char* driverName) const;
    [[nodiscard]] bool load(const char* driverName);
    // The channels as integer members "Port<n>"; restoring leaves channels without a member, or with one
    // outside 0 to kMaxChannel, as they are.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    int32 getCount() const { return count; }
    const char* getName() const { return name.text(); }
    int32 getDefault(int32 output) const;
    // The channel values, read and written directly by the setup dialog (which then signals a change).
    int32* getChannels() { return channel; }
    int32 getChannel(int32 output) const;

private:
    CmCString section(const char* driverName) const;

    CmCString name;
    int32* channel;
    int32* defaults;
    int32 count;
};
