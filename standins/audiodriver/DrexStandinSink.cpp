/*
 * Sends interleaved float blocks either to the Windows wave-out device as 16-bit samples or to a
 * 32-bit float WAV file. Opening either output first closes the one in use, and write goes to
 * whichever is open, or nowhere. Wave-out cycles through a small set of prepared blocks and drops
 * data when all are busy. The file gets a header with zero frames at first, and close rewrites it
 * with the final count.
 */
#include "standins/audiodriver/DrexStandinSink.h"

#include <cmath>
#include <cstring>

namespace drexstandin_sink {

// 12 bytes of RIFF and WAVE, 8 + 18 for the format, 8 + 4 for the fact chunk and 8 for the data
// header make 58.
const uint32_t kWavHeaderSize = 58;  // RIFF + "fmt " (18) + "fact" (4) + "data" headers

void put16(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

// Writes the low byte first, as RIFF files require, whatever the byte order of the processor.
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = (uint8_t)(v >> (8 * i));
}

void wavHeader(uint8_t* h, int32_t rate, int32_t channels, uint32_t frames) {
    const uint32_t dataBytes = frames * (uint32_t)channels * 4;
    memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own 8 header bytes. With 256 frames of 2 channels the data
    // takes 2048 bytes and this field holds 50 + 2048 = 2098.
    put32(h + 4, kWavHeaderSize - 8 + dataBytes);
    memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 18);
    put16(h + 20, 3);  // IEEE float
    put16(h + 22, (uint32_t)channels);
    put32(h + 24, (uint32_t)rate);
    put32(h + 28, (uint32_t)rate * (uint32_t)channels * 4);
    put16(h + 32, (uint32_t)channels * 4);
    put16(h + 34, 32);
    put16(h + 36, 0);
    memcpy(h + 38, "fact", 4);
    put32(h + 42, 4);
    put32(h + 46, frames);
    memcpy(h + 50, "data", 4);
    put32(h + 54, dataBytes);
}

bool writeAll(HANDLE file, const void* data, DWORD size) {
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

} // namespace drexstandin_sink

DrexStandinSink::~DrexStandinSink() {
    close();
}

bool DrexStandinSink::openWaveOut(int32_t rate, int32_t channels, int32_t frames) {
    close();
    if (channels <= 0 || frames <= 0 || rate <= 0)
        return false;
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = (WORD)channels;
    format.nSamplesPerSec = (DWORD)rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = (WORD)(channels * 2);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    HWAVEOUT wave = nullptr;
    // Opened without a callback, so finished blocks are found by polling WHDR_DONE in their
    // headers.
    if (waveOutOpen(&wave, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
        return false;
    m_wave = wave;
    m_channels = channels;
    m_blockFrames = frames;
    // The device keeps pointers to the headers and samples once they are prepared, so this vector
    // must not be resized until close has unprepared them.
    m_blocks.resize(4);
    for (WaveBlock& block : m_blocks) {
        block.samples.assign((size_t)frames * channels, 0);
        memset(&block.header, 0, sizeof(block.header));
        block.header.lpData = (LPSTR)block.samples.data();
        block.header.dwBufferLength = (DWORD)(block.samples.size() * sizeof(int16_t));
        waveOutPrepareHeader(m_wave, &block.header, sizeof(block.header));
    }
    return true;
}

bool DrexStandinSink::openWavFile(const std::string& path, int32_t rate, int32_t channels) {
    close();
    if (channels <= 0 || rate <= 0)
        return false;
    char expanded[MAX_PATH];
    DWORD length = ExpandEnvironmentStringsA(path.c_str(), expanded, sizeof(expanded));
    // The returned length counts the terminator. A value above the buffer size means that the path
    // did not fit.
    if (length == 0 || length > sizeof(expanded))
        return false;
    HANDLE file = CreateFileA(expanded, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    uint8_t header[drexstandin_sink::kWavHeaderSize];
    drexstandin_sink::wavHeader(header, rate, channels, 0);
    if (!drexstandin_sink::writeAll(file, header, sizeof(header))) {
        CloseHandle(file);
        return false;
    }
    m_file = file;
    m_fileFrames = 0;
    m_channels = channels;
    m_rate = rate;
    return true;
}

int32_t DrexStandinSink::freeWaveBlocks() const {
    int32_t free = 0;
    // The flag is read as volatile because the audio system sets it outside this code. Without a
    // wave device the list is empty and the answer is 0.
    for (const WaveBlock& block : m_blocks)
        if (!block.queued || (((volatile const DWORD&)block.header.dwFlags) & WHDR_DONE))
            ++free;
    return free;
}

void DrexStandinSink::write(const float* interleaved, int32_t frames) {
    if (frames <= 0)
        return;
    const size_t count = (size_t)frames * m_channels;
    if (m_file != INVALID_HANDLE_VALUE) {
        // Frames are counted only after a complete write, since close puts this count into the
        // header.
        if (drexstandin_sink::writeAll(m_file, interleaved, (DWORD)(count * sizeof(float))))
            m_fileFrames += (uint32_t)frames;
        return;
    }
    if (!m_wave)
        return;
    for (WaveBlock& block : m_blocks) {
        // A block still playing is passed over. If all are busy, the loop ends and the data is
        // dropped instead of making the caller wait.
        if (block.queued && !(block.header.dwFlags & WHDR_DONE))
            continue;
        // Samples beyond the block's capacity are cut off; a shorter delivery shortens the queued
        // length below.
        const size_t n = count < block.samples.size() ? count : block.samples.size();
        for (size_t i = 0; i < n; ++i) {
            float v = interleaved[i];
            // Clamped before the conversion, because 1.5 would scale to about 49150 and not fit in
            // 16 bits.
            v = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
            block.samples[i] = (int16_t)std::lrint(v * 32767.0f);
        }
        block.header.dwBufferLength = (DWORD)(n * sizeof(int16_t));
        // If the device refuses the block, it stays unqueued and can be used again by the next
        // call.
        block.queued = waveOutWrite(m_wave, &block.header, sizeof(block.header)) == MMSYSERR_NOERROR;
        return;
    }
}

void DrexStandinSink::close() {
    if (m_file != INVALID_HANDLE_VALUE) {
        uint8_t header[drexstandin_sink::kWavHeaderSize];
        drexstandin_sink::wavHeader(header, m_rate, m_channels, m_fileFrames);
        if (SetFilePointer(m_file, 0, nullptr, FILE_BEGIN) == 0)
            drexstandin_sink::writeAll(m_file, header, sizeof(header));
        CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
    }
    if (m_wave) {
        // The reset must come first: it returns the queued blocks, and a block still queued can be
        // neither unprepared nor left behind for waveOutClose. The sample memory is freed only
        // after that.
        waveOutReset(m_wave);
        for (WaveBlock& block : m_blocks)
            waveOutUnprepareHeader(m_wave, &block.header, sizeof(block.header));
        waveOutClose(m_wave);
        m_wave = nullptr;
        m_blocks.clear();
    }
    // With everything back to zero and the handles cleared, close can be called again without
    // effect, as both open methods and the destructor do.
    m_channels = 0;
    m_blockFrames = 0;
    m_rate = 0;
    m_fileFrames = 0;
}
