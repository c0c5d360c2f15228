// Seals the datagrams and messages of the LAN messenger with a shared key: each gets a trailer of a
// time stamp (milliseconds, big-endian), a random number used once, and an HMAC-SHA-256 over the data and
// both. Opening checks the MAC, refuses stamps outside the time window and any seal seen before.
#pragma once

#include "core/CmTypes.h"
#include "core/threads/FLock.h"

#include <deque>
#include <set>
#include <string>

class NMessageSeal
{
public:
    static const int32 kTrailerSize = 8 + 8 + 32;
    // How far a stamp may lie from this machine's clock, either way.
    static const int64 kWindow = 30000;
    // How many seals are remembered against replays.
    static const int32 kRemembered = 4096;

    // A key of at least 16 bytes; a shorter one seals and opens nothing.
    explicit NMessageSeal(const std::string& key);
    NMessageSeal(const NMessageSeal&) = delete;
    NMessageSeal& operator=(const NMessageSeal&) = delete;
    // Wipes the key.
    ~NMessageSeal();

    bool isUsable() const { return usable; }
    // The data followed by its trailer; false without a usable key or random numbers.
    bool seal(const void* data, int32 length, std::string& out) { return sealAt(data, length, out, now()); }
    bool sealAt(const void* data, int32 length, std::string& out, int64 stamp);
    // The length of the data before the trailer, or -1 when the seal is refused.
    int32 open(const void* data, int32 length) { return openAt(data, length, now()); }
    int32 openAt(const void* data, int32 length, int64 clock);

    // Milliseconds of the system clock.
    static int64 now();

private:
    std::string key;
    bool usable;
    FLock lock;
    std::set<uint64> seen;
    std::deque<uint64> order;
};
