/*
 * Turns float samples into the bytes a driver's sample type asks for. drexSetupSampleType first
 * fills a channel's format fields from a table; drexConvertSamples then picks a writer by those
 * fields. The integer writers bring samples to full 32-bit scale, narrow them in blocks of four or
 * eight and pass the remainder to writeScalar, so both paths must keep the same rounding, clamping
 * and byte order. Float samples skip the integer step and are neither clamped nor cleared of NaN.
 */
#include "engine/drex/DrexChannel.h"

#include "engine/drex/DrexInterface.h"

#include <cstring>
#include <emmintrin.h>

namespace drex_convert {

// One float sample as the integer the driver formats start from: NaN gives 0, the rest is clamped to
// -1.0 .. 1.0, scaled in double by 2147483647.0 and truncated toward zero.
inline int32 toInteger(float sample)
{
    // NaN is the one value unequal to itself; it would pass both comparisons below and reach a
    // cast with no defined result.
    if (sample != sample)
        return 0;
    if (sample > 1.0f)
        sample = 1.0f;
    else if (sample < -1.0f)
        sample = -1.0f;
    // Float cannot hold 2147483647 and would round it to 2147483648, which overflows at full
    // scale. In double, 1.0 gives 2147483647 and -1.0 gives -2147483647, so the cast always fits.
    return (int32)((double)sample * 2147483647.0);
}

// The same rule for four samples: NaN cleared, clamped in float (exact), scaled in double so that full
// scale gives 0x7FFFFFFF, truncated.
inline __m128i toIntegers(__m128 samples)
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 minusOne = _mm_set1_ps(-1.0f);
    const __m128d scale = _mm_set1_pd(2147483647.0);
    // The ordered compare gives an all-zero mask for NaN, turning it into 0.0. This must precede
    // the clamp, because _mm_max_ps answers its second operand for NaN and would make it -1.0.
    samples = _mm_and_ps(samples, _mm_cmpord_ps(samples, samples));
    samples = _mm_min_ps(_mm_max_ps(samples, minusOne), one);
    // Two doubles fill a register, so the four samples are converted as a lower and an upper pair;
    // each result sits in the low 64 bits, and the unpack joins them in order.
    const __m128i low = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtps_pd(samples), scale));
    const __m128i high = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(samples, samples)), scale));
    return _mm_unpacklo_epi64(low, high);
}

inline uint32 swap32(uint32 v) { return __builtin_bswap32(v); }
inline uint16 swap16(uint16 v) { return (uint16)((v << 8) | (v >> 8)); }

// Bytes of each 16-bit lane exchanged.
inline __m128i swapLanes16(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)); }

// Bytes of each 32-bit lane reversed.
inline __m128i swapLanes32(__m128i v)
{
    // The shuffles exchange the 16-bit halves of each lane, then the bytes within each half:
    // 0x11223344 becomes 0x33441122, then 0x44332211.
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1);
    return swapLanes16(v);
}

// One sample at a time: the reference every vector loop below gives the same bytes as.
void writeScalar(const DrexChannel& channel, const float* work, void* destination, int32 frames)
{
    uint8* out = (uint8*)destination;
    for (int32 i = 0; i < frames; ++i) {
        const int32 value = toInteger(work[i]);
        if (channel.containerBits == 32) {
            // The shift is arithmetic and keeps the sign: with shift 8, 0x7FFFFFFF becomes
            // 0x007FFFFF and 0x80000001 becomes 0xFF800000.
            const uint32 v = (uint32)(value >> channel.shift);
            const uint32 stored = channel.bigEndian ? swap32(v) : v;
            memcpy(out + 4 * i, &stored, 4);
        } else if (channel.containerBits == 16) {
            const uint16 v = (uint16)(value >> 16);
            const uint16 stored = channel.bigEndian ? swap16(v) : v;
            memcpy(out + 2 * i, &stored, 2);
        } else {
            const uint32 v = (uint32)value;
            uint8* sample = out + 3 * i;
            sample[0] = (uint8)(v >> 8);
            sample[1] = (uint8)(v >> 16);
            sample[2] = (uint8)(v >> 24);
            // Only the outer bytes differ between the two orders; the middle one stays.
            if (channel.bigEndian) {
                sample[0] = (uint8)(v >> 24);
                sample[2] = (uint8)(v >> 8);
            }
        }
    }
}

// 32-bit containers, shifted right arithmetically by `shift` (0: unchanged).
template <bool bigEndian> void writeInt32(const DrexChannel& channel, const float* work, uint8* out, int32 frames)
{
    const int32 shift = channel.shift;
    // The shift is known only at run time, so it goes in a register for _mm_sra_epi32, which
    // applies one count to all lanes.
    const __m128i count = _mm_cvtsi32_si128(shift);
    int32 i = 0;
    for (; i + 4 <= frames; i += 4) {
        __m128i v = _mm_sra_epi32(toIntegers(_mm_loadu_ps(work + i)), count);
        if (bigEndian)
            v = swapLanes32(v);
        _mm_storeu_si128((__m128i*)(out + 4 * i), v);
    }
    // Writes the last 0 to 3 samples, or the whole block when it is shorter than four.
    writeScalar(channel, work + i, out + 4 * i, frames - i);
}

// The upper 16 bits of each integer.
template <bool bigEndian> void writeInt16(const DrexChannel& channel, const float* work, uint8* out, int32 frames)
{
    int32 i = 0;
    for (; i + 8 <= frames; i += 8) {
        const __m128i a = _mm_srai_epi32(toIntegers(_mm_loadu_ps(work + i)), 16);
        const __m128i b = _mm_srai_epi32(toIntegers(_mm_loadu_ps(work + i + 4)), 16);
        __m128i v = _mm_packs_epi32(a, b);  // every value fits: the packing never saturates
        if (bigEndian)
            v = swapLanes16(v);
        _mm_storeu_si128((__m128i*)(out + 2 * i), v);
    }
    writeScalar(channel, work + i, out + 2 * i, frames - i);
}

// Bits 8 to 31 of each integer as three bytes, least significant first (most significant first for
// big-endian). Four samples become two 6-byte groups in the low bytes of the two 64-bit halves; each
// group is stored with 8 bytes, whose last 2 the next store overwrites, so the loop stops while at least
// one sample (3 bytes) follows.
template <bool bigEndian> void writeInt24(const DrexChannel& channel, const float* work, uint8* out, int32 frames)
{
    // The masks pick the 24-bit values of lanes 0 and 2, and of lanes 1 and 3, so that each 64-bit
    // half can be packed on its own.
    const __m128i evenLanes = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
    const __m128i oddLanes = _mm_set_epi32(0x00FFFFFF, 0, 0x00FFFFFF, 0);
    int32 i = 0;
    // Strictly less, because a round writes 14 bytes for 12 bytes of samples. Four frames go
    // wholly to the scalar writer; five take one round, and the fifth sample then overwrites the 2
    // extra bytes.
    for (; i + 4 < frames; i += 4) {
        __m128i v = toIntegers(_mm_loadu_ps(work + i));
        // Either way the wanted bytes land in the low 24 bits: 0x12345678 becomes 0x00123456 when
        // shifted, or 0x78563412 when swapped, whose top byte the masks drop.
        v = bigEndian ? swapLanes32(v) : _mm_srli_epi32(v, 8);
        // Moving the odd lane down by 8 bits closes the gap: its value goes from bits 32-55 to
        // bits 24-47, directly above the even lane's.
        const __m128i packed =
            _mm_or_si128(_mm_and_si128(v, evenLanes), _mm_srli_epi64(_mm_and_si128(v, oddLanes), 8));
        _mm_storel_epi64((__m128i*)(out + 3 * i), packed);
        // _mm_storel_epi64 stores only the low half, so the upper group is moved down first.
        _mm_storel_epi64((__m128i*)(out + 3 * i + 6), _mm_unpackhi_epi64(packed, packed));
    }
    writeScalar(channel, work + i, out + 3 * i, frames - i);
}

// Floats unchanged, or with their bytes reversed.
void writeFloat(const float* work, uint8* out, int32 frames, bool bigEndian)
{
    if (!bigEndian) {
        // memcpy must not be given overlapping buffers, so converting in place is left out; the
        // samples are already right.
        if ((const void*)work != (const void*)out)
            memcpy(out, work, (size_t)frames * sizeof(float));
        return;
    }
    int32 i = 0;
    for (; i + 4 <= frames; i += 4)
        _mm_storeu_si128((__m128i*)(out + 4 * i), swapLanes32(_mm_loadu_si128((const __m128i*)(work + i))));
    if (i < frames) {
        // The last 1 to 3 samples are copied first and then swapped in the destination, leaving
        // `work` untouched.
        memcpy(out + 4 * i, work + i, (size_t)(frames - i) * sizeof(float));
        swapSampleBytes(out + 4 * i, 4, frames - i);
    }
}

} // namespace drex_convert

bool drexSetupSampleType(DrexChannel& channel, int32 type)
{
    struct Format {
        int32 type, containerBits, shift;
        uint8 isFloat, bigEndian;
    };
    // In a 32-bit integer container the shift is 32 minus the bits kept: 14 leaves 18 bits, 12
    // leaves 20. The 16-bit and 24-bit writers do not use it.
    static const Format formats[] = {
        {kDrexInt16BE, 16, 0, 0, 1},   {kDrexInt24BE, 24, 0, 0, 1},   {kDrexInt32BE, 32, 0, 0, 1},
        {kDrexFloat32BE, 32, 0, 1, 1}, {kDrexIn32_16BE, 32, 16, 0, 1}, {kDrexIn32_18BE, 32, 14, 0, 1},
        {kDrexIn32_20BE, 32, 12, 0, 1}, {kDrexIn32_24BE, 32, 8, 0, 1}, {kDrexInt16LE, 16, 0, 0, 0},
        {kDrexInt24LE, 24, 0, 0, 0},   {kDrexInt32LE, 32, 0, 0, 0},   {kDrexFloat32LE, 32, 0, 1, 0},
        {kDrexIn32_16LE, 32, 16, 0, 0}, {kDrexIn32_18LE, 32, 14, 0, 0}, {kDrexIn32_20LE, 32, 12, 0, 0},
        {kDrexIn32_24LE, 32, 8, 0, 0}};
    for (const Format& f : formats)
        if (f.type == type) {
            channel.containerBits = f.containerBits;
            channel.shift = f.shift;
            channel.isFloat = f.isFloat;
            channel.bigEndian = f.bigEndian;
            channel.supported = 1;
            return true;
        }
    // containerBits keeps its earlier value, so `supported` is what shows that the type was
    // refused.
    channel.shift = 0;
    channel.isFloat = 0;
    channel.bigEndian = 0;
    channel.supported = 0;
    return false;
}
void drexConvertSamples(const DrexChannel& channel, const float* work
, void* destination, int32 frames)
{
    using namespace drex_convert;
    if (!work || !destination || frames <= 0)
        return;
    uint8* out = (uint8*)destination;
    // Tested before the size, since float formats also have 32-bit containers and would otherwise
    // be written as integers.
    if (channel.isFloat)
        writeFloat(work, out, frames, channel.bigEndian != 0);
    else if (channel.containerBits == 32)
        channel.bigEndian ? writeInt32<true>(channel, work, out, frames) : writeInt32<false>(channel, work, out, frames);
    else if (channel.containerBits == 24)
        channel.bigEndian ? writeInt24<true>(channel, work, out, frames)
                          : writeInt24<false>(channel, work, out, frames);
    else if (channel.containerBits == 16)
        channel.bigEndian ? writeInt16<true>(channel, work, out, frames)
                          : writeInt16<false>(channel, work, out, frames);
}

void drexConvertSamplesScalar(const DrexChannel& channel, const float* work, void* destination, int32 frames)
{
    if (!work || !destination || frames <= 0)
        return;
    if (channel.isFloat) {
        // Unlike drexConvertSamples, this copies without comparing the pointers, so the two
        // buffers must not overlap.
        memcpy(destination, work, (size_t)frames * sizeof(float));
        if (channel.bigEndian)
            swapSampleBytes((uint8*)destination, 4, frames);
    } else if (channel.containerBits == 32 || channel.containerBits == 24 || channel.containerBits == 16) {
        drex_convert::writeScalar(channel, work, destination, frames);
    }
}

void swapSampleBytes(uint8* buffer, int32 bytesPerSample, int32 count)
{
    if (!buffer || count <= 0)
        return;
    switch (bytesPerSample) {
    case 2:
        for (int32 i = 0; i < count; ++i, buffer += 2) {
            const uint8 t = buffer[0];
            buffer[0] = buffer[1];
            buffer[1] = t;
        }
        break;
    case 3:
        for (int32 i = 0; i < count; ++i, buffer += 3) {
            const uint8 t = buffer[0];
            buffer[0] = buffer[2];
            buffer[2] = t;
        }
        break;
    case 4:
        for (int32 i = 0; i < count; ++i, buffer += 4) {
            uint32 v;
            // Going through memcpy lets the buffer start at any address, with no need for 4-byte
            // alignment.
            memcpy(&v, buffer, 4);
            v = __builtin_bswap32(v);
            memcpy(buffer, &v, 4);
        }
        break;
    default:
        break;
    }
}
