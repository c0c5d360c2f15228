// SHA-256 and the keyed hash HMAC-SHA-256 over byte blocks.
#pragma once

#include "core/CmTypes.h"

#include <string>

class FSha256
{
public:
    static const int32 kDigestSize = 32;

    FSha256();
    void add(const void* data, int32 length);
    // The digest of everything added; the hash starts over afterwards.
    void finish(uint8 digest[kDigestSize]);

private:
    void block(const uint8* data);

    uint32 state[8];
    uint8 pending[64];
    int32 pendingCount;
    uint64 total;
};

// HMAC-SHA-256 of the data under the key.
void computeHmac(const std::string& key, const void* data, int32 length, uint8 mac[FSha256::kDigestSize]);
// Compares without stopping at the first difference.
bool equalDigests(const uint8* a, const uint8* b, int32 length);
