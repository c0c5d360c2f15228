/*
 * Decodes single samples from the driver's buffer layout into floats: the type code gives the byte
 * order, width and full scale, the bytes are brought into little-endian order, and the integer is
 * divided by its full scale.
 */
#include "standins/audiodriver/DrexStandinSampleFormat.h"

#include <cstring>

bool DrexStandinSampleFormat::isSupported(int32_t type) {
    return (type >= 0 && type <= 3) || (type >= 8 && type <= 11) || (type >= 16 && type <= 19) ||
           (type >= 24 && type <= 27);
}

int32_t DrexStandinSampleFormat::bytesPerSample(int32_t type) {
    switch (type) {
    case 0:
    case 16:
        return 2;
    case 1:
    case 17:
        return 3;
    default:
        return 4;
    }
}

float DrexStandinSampleFormat::decode(int32_t type, const uint8_t* sample) {
    if (!isSupported(type))
        return 0.0f;
    const bool bigEndian = type < 16;
    // For example, type 18 gives base 2 and type 25 gives base 9.
    const int32_t base = type & 15;  // 0..3 plain, 8..11 significant bits in 32
    const int32_t size = bytesPerSample(type);
    uint8_t bytes[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < size; ++i)
        bytes[i] = bigEndian ? sample[size - 1 - i] : sample[i];
    // Float samples are returned as stored, without scaling or clamping.
    if (base == 3) {
        float value;
        memcpy(&value, bytes, 4);
        return value;
    }
    int32_t value = 0;
    double fullScale = 2147483648.0;
    if (size == 2) {
        value = (int16_t)(bytes[0] | (bytes[1] << 8));
        fullScale = 32768.0;
    } else if (size == 3) {
        // The three bytes are placed at the top of the word and shifted down again to extend the
        // sign: FF FF FF becomes FFFFFF00 and then -1.
        value = (int32_t)((uint32_t)bytes[0] << 8 | (uint32_t)bytes[1] << 16 | (uint32_t)bytes[2] << 24) >> 8;
        fullScale = 8388608.0;
    } else {
        value = (int32_t)((uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 |
                          (uint32_t)bytes[3] << 24);
        static const double kSignificant[4] = {32768.0, 131072.0, 524288.0, 8388608.0};  // 16, 18, 20, 24 bits
        // The value sits in the low bits of its 32-bit word, so type 24 with 16384 gives 16384 /
        // 32768 = 0.5.
        if (base >= 8)
            fullScale = kSignificant[base - 8];
    }
    return (float)(value / fullScale);
}
