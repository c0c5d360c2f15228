// Where the stand-in driver sends delivered halves: the Windows wave-out device or a WAV file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <windows.h>
#include <mmsystem.h>

class DrexStandinSink {
public:
    DrexStandinSink() = default;
    ~DrexStandinSink();
    DrexStandinSink(const DrexStandinSink&) = delete;
    DrexStandinSink& operator=(const DrexStandinSink&) = delete;

    // 16-bit PCM to the default wave-out device, `frames` per block; false when no device opens.
    bool openWaveOut(int32_t rate, int32_t channels, int32_t frames);
    // 32-bit float WAV file (created or truncated); false when it cannot be created.
    bool openWavFile(const std::string& path, int32_t rate, int32_t channels);
    bool isOpen() const { return m_file != INVALID_HANDLE_VALUE || m_wave != nullptr; }
    bool isWaveOut() const { return m_wave != nullptr; }
    // Wave-out buffers that are free for the next block (the device has played them or never had them).
    int32_t freeWaveBlocks() const;
    // One block of interleaved samples, channels * frames floats. Wave-out drops the block when all of
    // its queued buffers are still playing.
    void write(const float* interleaved, int32_t frames);
    // Finishes the file header, or stops and closes the device.
    void close();

private:
    struct WaveBlock {
        WAVEHDR header;
        std::vector<int16_t> samples;
        bool queued = false;
    };
    HANDLE m_file = INVALID_HANDLE_VALUE;
    uint32_t m_fileFrames = 0;
    HWAVEOUT m_wave = nullptr;
    std::vector<WaveBlock> m_blocks;
    int32_t m_channels = 0;
    int32_t m_blockFrames = 0;
    int32_t m_rate = 0;
};
