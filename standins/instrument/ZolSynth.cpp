/*
 * Turns queued MIDI events into audio. Events wait in pending until render sorts them by offset,
 * cuts the block at those offsets and applies each event between two segments, so a change lands
 * on its exact frame. Note events update two things side by side: the table of held notes, which
 * alone drives the marker signal, and the voices, which sound on through their release. Segments
 * add to the buffers, and overwriting only means that the buffers are zeroed first. Nothing is
 * locked, so calls on one object must not overlap.
 */
#include "standins/instrument/ZolSynth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zolinst {

ZolSynth::ZolSynth() : sampleRate(44100.0f), ageCounter(0), held(0)
{
    volume = defaultValue(kParamVolume);
    wave = defaultValue(kParamWave);
    attack = defaultValue(kParamAttack);
    release = defaultValue(kParamRelease);
    tune = defaultValue(kParamTune);
    std::memset(noteHeld, 0, sizeof(noteHeld));
}

float ZolSynth::defaultValue(int32_t parameter)
{
    switch (parameter)
    {
    case kParamVolume: return 0.75f;
    case kParamWave: return 0.5f;
    case kParamAttack: return 0.0f;
    case kParamRelease: return 0.125f;
    case kParamTune: return 0.5f;
    default: return 0.0f;
    }
}

void ZolSynth::setSampleRate(float rate)
{
    // The rate is a divisor in noteOn and voiceSample, so zero and negative values are ignored.
    if (rate > 0.0f)
        sampleRate = rate;
}

void ZolSynth::setParameters(const float* values, int32_t count)
{
    // The order of the pointers must match SynthParameter, because the index i serves both this
    // array and defaultValue.
    float* fields[kSynthParameterCount] = {&volume, &wave, &attack, &release, &tune};
    for (int32_t i = 0; i < kSynthParameterCount; i++)
        *fields[i] = i < count ? std::min(1.0f, std::max(0.0f, values[i])) : defaultValue(i);
}

void ZolSynth::queueEvent(const SynthEvent& e) { pending.push_back(e); }

void ZolSynth::reset()
{
    for (Voice& v : voices)
        v = Voice();
    std::memset(noteHeld, 0, sizeof(noteHeld));
    held = 0;
    pending.clear();
}

int32_t ZolSynth::activeVoices() const
{
    int32_t n = 0;
    for (const Voice& v : voices)
        n += v.active ? 1 : 0;
    return n;
}

void ZolSynth::render(float** inputs, int32_t inputCount, float** outputs, int32_t outputCount, int32_t frames,
                      bool overwrite, bool marker)
{
    if (frames < 0)
        frames = 0;
    if (overwrite && outputs)
        for (int32_t o = 0; o < outputCount; o++)
            if (outputs[o])
                std::memset(outputs[o], 0, sizeof(float) * frames);

    // The sort must be stable: events on the same frame keep the order in which they were queued,
    // so an on followed by an off at frame 63 leaves no note held.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const SynthEvent& a, const SynthEvent& b) { return a.frameOffset < b.frameOffset; });
    size_t next = 0;
    int32_t pos = 0;
    // With 64 frames and events at 10 and 40 the segments are 0 to 10, 10 to 40 and 40 to 64.
    // Every event due at pos is applied first, so the next one lies later and the loop always
    // advances. Negative offsets count as 0.
    while (pos < frames)
    {
        while (next < pending.size() && std::max(pending[next].frameOffset, 0) <= pos)
            apply(pending[next++]);
        int32_t end = next < pending.size() ? std::min(pending[next].frameOffset, frames) : frames;
        if (outputs)
            renderSegment(outputs, outputCount, pos, end, marker);
        pos = end;
    }
    // Events at or past the block's end take effect before the next block.
    while (next < pending.size())
        apply(pending[next++]);
    pending.clear();

    if (inputs && outputs)
        for (int32_t i = 0; i < std::min(inputCount, outputCount); i++)
            if (inputs[i] && outputs[i])
                for (int32_t f = 0; f < frames; f++)
                    outputs[i][f] += inputs[i][f];
}

void ZolSynth::apply(const SynthEvent& e)
{
    int32_t type = e.status & 0xF0;
    int32_t channel = e.status & 0x0F;
    // A note-on with velocity 0 is a note-off in MIDI. The masks keep channel and note inside the
    // 16 by 128 table.
    if (type == 0x90 && e.data2 > 0)
        noteOn(channel, e.data1 & 0x7F, e.data2);
    else if (type == 0x80 || type == 0x90)
        noteOff(channel, e.data1 & 0x7F);
    else if (type == 0xB0 && (e.data1 == 120 || e.data1 == 123))
        allNotesOff();
}

void ZolSynth::noteOn(int32_t channel, int32_t note, int32_t velocity)
{
    // A repeated note-on is counted once in held, yet it still starts another voice below.
    if (!noteHeld[channel][note])
    {
        noteHeld[channel][note] = true;
        held++;
    }
    // A free voice, else the oldest one.
    Voice* chosen = nullptr;
    for (Voice& v : voices)
        if (!v.active && !chosen)
            chosen = &v;
    if (!chosen)
    {
        chosen = &voices[0];
        for (Voice& v : voices)
            if (v.age < chosen->age)
                chosen = &v;
    }
    // Tune shifts by up to 12 semitones either way, with 0.5 as the centre. Note 69 gives 440 Hz
    // at 0.5 and 880 Hz at 1.
    float semitones = static_cast<float>(note - 69) + (tune - 0.5f) * 24.0f;
    float frequency = 440.0f * std::pow(2.0f, semitones / 12.0f);
    chosen->active = true;
    chosen->releasing = false;
    chosen->note = note;
    chosen->channel = channel;
    chosen->velocity = static_cast<float>(velocity) / 127.0f;
    chosen->phase = 0.0f;
    chosen->increment = frequency / sampleRate;
    chosen->envelope = attack <= 0.0f ? 1.0f : 0.0f;
    chosen->age = ++ageCounter;
}

void ZolSynth::noteOff(int32_t channel, int32_t note)
{
    if (noteHeld[channel][note])
    {
        noteHeld[channel][note] = false;
        held--;
    }
    // Voices are only marked here and stay active until their envelope reaches 0. One note-off
    // releases every voice that repeated note-ons started for this note.
    for (Voice& v : voices)
        if (v.active && !v.releasing && v.channel == channel && v.note == note)
            v.releasing = true;
}

void ZolSynth::allNotesOff()
{
    std::memset(noteHeld, 0, sizeof(noteHeld));
    held = 0;
    for (Voice& v : voices)
        if (v.active)
            v.releasing = true;
}

float ZolSynth::voiceSample(Voice& v)
{
    float s;
    if (wave < 1.0f / 3.0f)
        s = std::sin(6.2831853f * v.phase);
    else if (wave < 2.0f / 3.0f)
        s = 2.0f * v.phase - 1.0f;
    else
        s = v.phase < 0.5f ? 1.0f : -1.0f;
    v.phase += v.increment;
    // One subtraction is enough as long as the frequency stays below the sample rate.
    if (v.phase >= 1.0f)
        v.phase -= 1.0f;

    // Attack and release times run from 1 ms to 2 s.
    if (v.releasing)
    {
        // The step is for a fall from full level: release 0.125 gives 0.251 s, or 12048 frames at
        // 48000 Hz. A voice released during its attack ends sooner.
        v.envelope -= 1.0f / ((0.001f + release * 2.0f) * sampleRate);
        if (v.envelope <= 0.0f)
        {
            v.envelope = 0.0f;
            v.active = false;
        }
    }
    else if (v.envelope < 1.0f)
    {
        v.envelope = std::min(1.0f, v.envelope + 1.0f / ((0.001f + attack * 2.0f) * sampleRate));
    }
    return s * v.envelope * v.velocity * volume * 0.25f;
}

void ZolSynth::renderSegment(float** outputs, int32_t outputCount, int32_t from, int32_t to, bool marker)
{
    if (marker)
    {
        // The level does not depend on how many notes are held. Voices do not advance in this
        // mode, so released ones stay active.
        if (held > 0)
            for (int32_t o = 0; o < outputCount; o++)
                if (outputs[o])
                    for (int32_t f = from; f < to; f++)
                        outputs[o][f] += markerLevel(o);
        return;
    }
    // MIDI channel n plays on stereo pair n (modulo the pairs); an odd last output gets the mono sum.
    int32_t pairs = outputCount / 2;
    // Five outputs make pairs 0 and 1 plus the mono output 4; a single output has no pair and gets
    // only the mono sum.
    float* monoOut = outputCount % 2 == 1 ? outputs[outputCount - 1] : nullptr;
    for (Voice& v : voices)
    {
        if (!v.active)
            continue;
        // Note 64 sits in the middle at 0.5, and notes 0 to 127 spread from 0.25 to about 0.75.
        float pan = 0.5f + static_cast<float>(v.note - 64) / 256.0f;
        float* left = pairs > 0 ? outputs[(v.channel % pairs) * 2] : nullptr;
        float* right = pairs > 0 ? outputs[(v.channel % pairs) * 2 + 1] : nullptr;
        for (int32_t f = from; f < to && v.active; f++)
        {
            float s = voiceSample(v);
            if (left)
                left[f] += s * (1.0f - pan);
            if (right)
                right[f] += s * pan;
            if (monoOut)
                monoOut[f] += s * 0.5f;
        }
    }
}

} // namespace zolinst
