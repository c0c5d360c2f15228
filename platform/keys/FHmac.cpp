/*
 * Computes SHA-256 incrementally and builds HMAC on it. Input collects in a 64-byte buffer, and
 * each full one goes to block, which folds it into the eight state words; finish pads through the
 * same add, writes the digest and resets the object for reuse. computeHmac runs two such hashes in
 * sequence, the outer one taking the inner one's digest.
 */
#include "platform/keys/FHmac.h"

#include <cstring>

namespace {

const uint32 kRounds[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie between 1 and 31, because shifting a 32-bit value by 32 is undefined; the calls here
// use 2 to 25.
inline uint32 rotate(uint32 x, int n) { return (x >> n) | (x << (32 - n)); }

} // namespace

FSha256::FSha256() : pendingCount(0), total(0)
{
    static const uint32 kStart[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::memcpy(state, kStart, sizeof state);
}

void FSha256::block(const uint8* data)
{
    uint32 w[64];
    // Words are assembled highest byte first, so the result does not depend on the machine's byte
    // order.
    for (int i = 0; i < 16; ++i)
        w[i] = uint32(data[4 * i]) << 24 | uint32(data[4 * i + 1]) << 16 | uint32(data[4 * i + 2]) << 8 |
               uint32(data[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
        uint32 s0 = rotate(w[i - 15], 7) ^ rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32 s1 = rotate(w[i - 2], 17) ^ rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32 a = state[0], b = state[1], c = state[2], d = state[3];
    uint32 e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        uint32 t1 = h + (rotate(e, 6) ^ rotate(e, 11) ^ rotate(e, 25)) + ((e & f) ^ (~e & g)) + kRounds[i] + w[i];
        uint32 t2 = (rotate(a, 2) ^ rotate(a, 13) ^ rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding the working values to the old state, rather than replacing it, chains each block to
    // those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

void FSha256::add(const void* data, int32 length)
{
    const uint8* p = static_cast<const uint8*>(data);
    if (!p || length <= 0)
        return;
    total += uint64(length);
    while (length > 0) {
        // Takes what fits or what is left, whichever is smaller: with 60 bytes pending and 10 to
        // add, 4 complete the block and 6 wait for the next.
        int32 take = 64 - pendingCount < length ? 64 - pendingCount : length;
        std::memcpy(pending + pendingCount, p, size_t(take));
        pendingCount += take;
        p += take;
        length -= take;
        if (pendingCount == 64) {
            block(pending);
            pendingCount = 0;
        }
    }
}

void FSha256::finish(uint8 digest[kDigestSize])
{
    // Taken before padding, because add counts the padding bytes in total too.
    uint64 bits = total * 8;
    uint8 pad = 0x80;
    add(&pad, 1);
    uint8 zero = 0;
    // Leaves exactly 8 bytes for the length. A 3-byte message has 4 pending after the 0x80 and
    // gets 52 zeros; one of 60 bytes gets 3 zeros to close its block and 56 in another.
    while (pendingCount != 56)
        add(&zero, 1);
    uint8 length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = uint8(bits >> (56 - 8 * i));
    add(length, 8);
    for (int i = 0; i < 8; ++i) {
        digest[4 * i] = uint8(state[i] >> 24);
        digest[4 * i + 1] = uint8(state[i] >> 16);
        digest[4 * i + 2] = uint8(state[i] >> 8);
        digest[4 * i + 3] = uint8(state[i]);
    }
    *this = FSha256();
}

void computeHmac(const std::string& key, const void* data, int32 length, uint8 mac[FSha256::kDigestSize])
{
    uint8 block[64] = {};
    // A key over 64 bytes is replaced by its 32-byte digest; any rest of the block stays zero.
    if (key.size() > 64) {
        FSha256 keyHash;
        keyHash.add(key.data(), int32(key.size()));
        keyHash.finish(block);
    } else {
        std::memcpy(block, key.data(), key.size());
    }
    uint8 pad[64];
    for (int i = 0; i < 64; ++i)
        pad[i] = uint8(block[i] ^ 0x36);
    FSha256 inner;
    inner.add(pad, 64);
    inner.add(data, length);
    uint8 innerDigest[FSha256::kDigestSize];
    inner.finish(innerDigest);
    for (int i = 0; i < 64; ++i)
        pad[i] = uint8(block[i] ^ 0x5c);
    FSha256 outer;
    outer.add(pad, 64);
    outer.add(innerDigest, FSha256::kDigestSize);
    outer.finish(mac);
    std::memset(block, 0, sizeof block);
    std::memset(pad, 0, sizeof pad);
}

bool equalDigests(const uint8* a, const uint8* b, int32 length)
{
    uint8 difference = 0;
    // Runs through the whole length, so the time taken does not show where the digests first
    // differ.
    for (int32 i = 0; i < length; ++i)
        difference |= uint8(a[i] ^ b[i]);
    return difference == 0;
}
