// Cursor files built in memory for tests.
#pragma once

#include "core/CmTypes.h"

#include <vector>

namespace ucursorfile {

inline void putWord(std::vector<uint8>& out, uint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8(value >> (8 * i)));
}

// A cursor file with one directory entry per size given; every image is a 32 x 32 two-colour bitmap whose
// AND mask is empty (all drawn) and whose first stored row (the bottom one) is marked in the XOR mask.
inline std::vector<uint8> cursorFile(const std::vector<int>& sizes, uint16 type = 2, uint16 hotX = 3, uint16 hotY = 4)
{
    std::vector<uint8> out;
    putWord(out, 0, 2);
    putWord(out, type, 2);
    putWord(out, uint32(sizes.size()), 2);
    uint32 imageSize = 40 + 8 + 128 + 128;
    uint32 offset = 6 + 16 * uint32(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        out.push_back(uint8(sizes[i]));
        out.push_back(uint8(sizes[i]));
        out.push_back(2);
        out.push_back(0);
        putWord(out, hotX, 2);
        putWord(out, hotY, 2);
        putWord(out, imageSize, 4);
        putWord(out, offset + uint32(i) * imageSize, 4);
    }
    for (size_t i = 0; i < sizes.size(); ++i) {
        putWord(out, 40, 4); // bitmap header: size, width, twice the height, planes, bits
        putWord(out, 32, 4);
        putWord(out, 64, 4);
        putWord(out, 1, 2);
        putWord(out, 1, 2);
        out.resize(out.size() + 24, 0);
        putWord(out, 0, 4);        // black
        putWord(out, 0xFFFFFF, 4); // white
        for (int b = 0; b < 128; ++b)
            out.push_back(b < 4 ? 0xFF : 0x00);
        for (int b = 0; b < 128; ++b)
            out.push_back(0x00);
    }
    return out;
}

} // namespace ucursorfile
