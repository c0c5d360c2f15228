/*
 * Appends a 48-byte trailer to the data and checks it on opening. The MAC covers the data, the
 * stamp and the random number, so a change to one of them makes opening fail. Numbers already
 * accepted are kept twice under the lock, in a set for lookup and in a queue for their age.
 */
#include "platform/net/NMessageSeal.h"

#include "platform/keys/FEncryptionKey.h"
#include "platform/keys/FHmac.h"
#include "platform/keys/FProtectedData.h"

#include <windows.h>

#include <cstring>

namespace {

const size_t kMinimumKey = 16;

void putBig(uint8* out, uint64 value)
{
    for (int i = 0; i < 8; ++i)
        out[i] = uint8(value >> (56 - 8 * i));
}

uint64 getBig(const uint8* in)
{
    uint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | in[i];
    return value;
}

} // namespace

NMessageSeal::NMessageSeal(const std::string& keyBytes) : key(keyBytes), usable(keyBytes.size() >= kMinimumKey) {}

NMessageSeal::~NMessageSeal() { wipeSecret(key); }

int64 NMessageSeal::now()
{
    FILETIME time;
    ::GetSystemTimeAsFileTime(&time);
    // File time counts steps of 100 nanoseconds, so 50,000 steps give 5 milliseconds.
    return int64((uint64(time.dwHighDateTime) << 32 | time.dwLowDateTime) / 10000);
}

bool NMessageSeal::sealAt(const void* data, int32 length, std::string& out, int64 stamp)
{
    if (!usable || length < 0 || (length > 0 && !data))
        return false;
    uint8 trailer[kTrailerSize];
    putBig(trailer, uint64(stamp));
    if (!fillRandomBytes(trailer + 8, 8))
        return false;
    out.assign(static_cast<const char*>(data), size_t(length));
    out.append(reinterpret_cast<const char*>(trailer), 16);
    // At this point out holds the data and the first 16 trailer bytes: 100 data bytes give a MAC
    // over 116 and a sealed length of 148.
    computeHmac(key, out.data(), int32(out.size()), trailer + 16);
    out.append(reinterpret_cast<const char*>(trailer + 16), FSha256::kDigestSize);
    return true;
}

int32 NMessageSeal::openAt(const void* data, int32 length, int64 clock)
{
    if (!usable || !data || length < kTrailerSize)
        return -1;
    const uint8* bytes = static_cast<const uint8*>(data);
    int32 body = length - kTrailerSize;
    uint8 mac[FSha256::kDigestSize];
    computeHmac(key, bytes, body + 16, mac);
    // Checked before the stamp and number are used, so that data with a wrong MAC cannot add to
    // the remembered numbers.
    if (!equalDigests(mac, bytes + body + 16, FSha256::kDigestSize))
        return -1;
    int64 stamp = int64(getBig(bytes + body));
    // With a clock of 100,000, stamps from 70,000 to 130,000 pass, both ends included.
    if (stamp < clock - kWindow || stamp > clock + kWindow)
        return -1;
    uint64 nonce = getBig(bytes + body + 8);
    lock.lock();
    bool fresh = seen.insert(nonce).second;
    if (fresh) {
        order.push_back(nonce);
        if (int32(order.size()) > kRemembered) {
            seen.erase(order.front());
            order.pop_front();
        }
    }
    lock.unlock();
    return fresh ? body : -1;
}
