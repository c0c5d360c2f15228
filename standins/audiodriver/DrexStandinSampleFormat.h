// Sample types as the stand-in driver stores them: sizes and decoding back to float.
#pragma once

#include <cstdint>

struct DrexStandinSampleFormat {
    // Whether the host knows the type (the 16 types of the driver interface).
    static bool isSupported(int32_t type);
    // Bytes per sample in the driver buffer; 4 for an unsupported type.
    static int32_t bytesPerSample(int32_t type);
    // One sample as a float in -1 .. 1 (full scale of its significant bits); 0 for an unsupported type.
    static float decode(int32_t type, const uint8_t* sample);
};
