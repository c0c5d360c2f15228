#include "engine/drex/DrexChannel.h"

#include <cstring>
#include <emmintrin.h>

namespace drex_convert {

// One float sample as the integer the driver formats start from (scalar form of the vector loop below).
inline int32 toInteger(float sample)
{
    if (sample != sample)
        return 0;
    if (sample > 1.0f)
        sample = 1.0f;
    else if (sample < -1.0f)
        sample = -1.0f;
    return (int32)((double)sample * 2147483647.0);
}

// Four float samples as integers: NaN cleared, clamped in float (exact), scaled in double so that full
// scale gives 0x7FFFFFFF, truncated.
inline __m128i toIntegers(__m128 samples)
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 minusOne = _mm_set1_ps(-1.0f);
    const __m128d scale = _mm_set1_pd(2147483647.0);
    samples = _mm_and_ps(samples, _mm_cmpord_ps(samples, samples));
    samples = _mm_min_ps(_mm_max_ps(samples, minusOne), one);
    const __m128i low = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtps_pd(samples), scale));
    const __m128i high = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(samples, samples)), scale));
    return _mm_unpacklo_epi64(low, high);
}

// Integers shifted right arithmetically by `shift` (0: unchanged) into 32-bit samples.
void writeInt32(const float* work, int32* out, int32 frames, int32 shift)
{
    const __m128i count = _mm_cvtsi32_si128(shift);
    int32 i = 0;
    for (; i + 4 <= frames; i += 4)
        _mm_storeu_si128((__m128i*)(out + i), _mm_sra_epi32(toIntegers(_mm_loadu_ps(work + i)), count));
    for (; i < frames; ++i)
        out[i] = toInteger(work[i]) >> shift;
}

// The upper 16 bits of each integer.
void writeInt16(const float* work, int16* out, int32 frames)
{
    int32 i = 0;
    for (; i + 8 <= frames; i += 8) {
        const __m128i a = _mm_srai_epi32(toIntegers(_mm_loadu_ps(work + i)), 16);
        const __m128i b = _mm_srai_epi32(toIntegers(_mm_loadu_ps(work + i + 4)), 16);
        _mm_storeu_si128((__m128i*)(out + i), _mm_packs_epi32(a, b));
    }
    for (; i < frames; ++i)
        out[i] = (int16)(toInteger(work[i]) >> 16);
}

// Bits 8 to 31 of each integer as three bytes, least significant first.
void writeInt24(const float* work, uint8* out, int32 frames)
{
    for (int32 i = 0; i < frames; ++i) {
        const uint32 value = (uint32)toInteger(work[i]);
        out[0] = (uint8)(value >> 8);
        out[1] = (uint8)(value >> 16);
        out[2] = (uint8)(value >> 24);
        out += 3;
    }
}

} // namespace drex_convert

void drexConvertSamples(const DrexChannel& channel, float* work, void* destination, int32 frames)
{
    if (!work || !destination || frames <= 0)
        return;
    if (channel.isFloat)
        memcpy(destination, work, (size_t)frames * sizeof(float));
    else if (channel.containerBits == 32)
        drex_convert::writeInt32(work, (int32*)destination, frames, channel.shift);
    else if (channel.containerBits == 24)
        drex_convert::writeInt24(work, (uint8*)destination, frames);
    else if (channel.containerBits == 16)
        drex_convert::writeInt16(work, (int16*)destination, frames);
    else
        return;
    if (channel.bigEndian)
        swapSampleBytes((uint8*)destination, channel.containerBits / 8, frames);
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
            memcpy(&v, buffer, 4);
            v = __builtin_bswap32(v);
            memcpy(buffer, &v, 4);
        }
        break;
    default:
        break;
    }
}
