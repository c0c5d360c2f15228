// The sound of the test instrument: a small polyphonic synthesizer (sine, saw or square voices with a
// linear attack/release envelope), or the marker signal that tests predict to the byte.
#pragma once

#include <cstdint>
#include <vector>

namespace zolinst {

// Parameters the synthesizer knows; further parameters are only stored.
enum SynthParameter : int32_t
{
    kParamVolume = 0,
    kParamWave = 1,
    kParamAttack = 2,
    kParamRelease = 3,
    kParamTune = 4,
    kSynthParameterCount = 5
};

struct SynthEvent
{
    int32_t frameOffset;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
};

class ZolSynth
{
public:
    static const int32_t kVoiceCount = 16;

    ZolSynth();

    void setSampleRate(float rate);
    // Values 0..1 of the synthesizer's parameters (missing ones keep their defaults).
    void setParameters(const float* values, int32_t count);
    static float defaultValue(int32_t parameter);

    // Queues the events of a block; they take effect at their frame offsets in the next render.
    void queueEvent(const SynthEvent& e);
    // Renders one block into outputs; inputs are added to the outputs of the same number.
    void render(float** inputs, int32_t inputCount, float** outputs, int32_t outputCount, int32_t frames,
                bool overwrite, bool marker);
    // Silences every voice and forgets held notes and queued events.
    void reset();

    int32_t activeVoices() const;
    int32_t heldNotes() const { return held; }
    static float markerLevel(int32_t output) { return static_cast<float>(output + 1) / 64.0f; }

private:
    struct Voice
    {
        bool active = false;
        bool releasing = false;
        int32_t note = 0;
        int32_t channel = 0;
        float velocity = 0;
        float phase = 0;
        float increment = 0;
        float envelope = 0;
        uint32_t age = 0;
    };

    void apply(const SynthEvent& e);
    void noteOn(int32_t channel, int32_t note, int32_t velocity);
    void noteOff(int32_t channel, int32_t note);
    void allNotesOff();
    void renderSegment(float** outputs, int32_t outputCount, int32_t from, int32_t to, bool marker);
    float voiceSample(Voice& v);

    float sampleRate;
    float volume, wave, attack, release, tune;
    Voice voices[kVoiceCount];
    uint32_t ageCounter;
    bool noteHeld[16][128];
    int32_t held;
    std::vector<SynthEvent> pending;
};

} // namespace zolinst
