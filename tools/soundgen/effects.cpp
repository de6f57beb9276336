// The game's nine sound effects. Each is a short piece of synthesis followed
// by the common finishing chain, so they all sit at one loudness.
#include "effects.h"

#include <algorithm>

namespace vv::soundgen {
namespace {

constexpr double kRate = kEffectRate;

Buffer Silence(double seconds) {
    return Buffer(size_t(seconds * kRate), 0.0);
}

// A water-drop "blip": a sine gliding up fast, as when a bubble pops free.
Buffer Drop(double fromHz, double toHz, double glide, double decay, double length) {
    Buffer b = Silence(length);
    Osc osc(kRate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / kRate;
        const double hz = toHz + (fromHz - toHz) * std::exp(-t / glide);
        const double s = osc.Sine(hz);
        b[i] = (s + 0.15 * s * s * s) * AttackDecay(t, 0.003, decay);
    }
    return b;
}

// The snap of jaws: a short band of noise with a fast decay and a low knock.
Buffer Bite(uint64_t seed, double centreHz, double knockHz, double decay, double length) {
    Buffer b = Silence(length);
    Rng rng(seed);
    Biquad band, low;
    band.Bandpass(kRate, centreHz, 1.4);
    Osc knock(kRate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / kRate;
        const double crunch = band.Process(rng.Noise()) * AttackDecay(t, 0.002, decay);
        const double thump =
            knock.Sine(knockHz * (1.0 + 1.5 * std::exp(-t / 0.012))) * AttackDecay(t, 0.002, decay * 2.2);
        b[i] = (1.4 * crunch + 0.8 * thump) * Gate(t, length, 0, length * 0.4);
    }
    low.Lowpass(kRate, centreHz * 2.5, 0.7);
    for (double& v : b)
        v = low.Process(v);
    return b;
}

// The swallow after a bite: a rounder, rising "gulp" with a little wobble.
Buffer Gulp(double fromHz, double toHz, double length) {
    Buffer b = Silence(length);
    Osc osc(kRate), wobble(kRate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / kRate;
        const double k = t / length;
        const double hz = fromHz * std::pow(toHz / fromHz, std::sqrt(k)) * (1 + 0.03 * wobble.Sine(28));
        const double s = osc.Sine(hz);
        b[i] = (s + 0.25 * std::sin(3 * std::asin(std::clamp(s, -1.0, 1.0)))) *
               Gate(t, length, 0.012, length * 0.6);
    }
    return b;
}

Buffer Chomp(uint64_t seed, double size) {
    // size 0 is the smallest mouthful, 1 the largest.
    const double length = 0.17 + 0.16 * size;
    Buffer b = Silence(length + 0.05);
    MixInto(b, Bite(seed, 3200 - 2000 * size, 170 - 90 * size, 0.018 + 0.012 * size, 0.12), kRate, 0, 1.0);
    MixInto(b, Gulp(420 - 260 * size, 900 - 520 * size, 0.09 + 0.08 * size), kRate, 0.035 + 0.02 * size,
            0.55);
    return b;
}

// A soft brass-like voice: a band-limited saw through a lowpass that opens
// and closes with the note (the "wah").
Buffer Horn(const std::vector<std::pair<double, double>>& notes, double vibratoFrom, double bendLast) {
    double total = 0;
    for (auto& n : notes)
        total += n.second;
    Buffer b = Silence(total + 0.05);
    Osc saw(kRate), saw2(kRate, 0.37), lfo(kRate);
    Biquad filter;
    double start = 0;
    size_t idx = 0;
    for (size_t n = 0; n < notes.size(); ++n) {
        const double len = notes[n].second;
        const bool last = n + 1 == notes.size();
        const size_t count = size_t(len * kRate);
        for (size_t i = 0; i < count && idx < b.size(); ++i, ++idx) {
            const double t = double(i) / kRate;
            double hz = notes[n].first;
            if (last) {
                if (t > vibratoFrom)
                    hz *= 1 + 0.018 * lfo.Sine(5.5) * std::min(1.0, (t - vibratoFrom) / 0.15);
                if (t > len - 0.35) hz *= std::pow(2.0, -bendLast * (t - (len - 0.35)) / 0.35 / 12.0);
            }
            const double open = AttackDecay(t, 0.05, last ? 0.6 : 0.12);
            filter.Lowpass(kRate, 300 + 2200 * open, 2.0);
            const double v = 0.5 * (saw.Saw(hz) + saw2.Saw(hz * 1.004));
            b[idx] = filter.Process(v) * Gate(t, len, 0.02, last ? 0.3 : 0.04);
        }
        start += len;
    }
    return b;
}

// A bell or glass tone: a few partials, the higher ones dying sooner.
Buffer Bell(double hz, double length, double brightness) {
    static constexpr double kRatio[] = {1.0, 2.0, 3.01, 4.2, 5.43};
    static constexpr double kAmp[] = {1.0, 0.45, 0.25, 0.14, 0.08};
    Buffer b = Silence(length);
    for (int p = 0; p < 5; ++p) {
        Osc osc(kRate, 0.13 * p);
        const double decay = length * 0.35 / (1 + p * (1.5 - brightness));
        for (size_t i = 0; i < b.size(); ++i) {
            const double t = double(i) / kRate;
            b[i] += kAmp[p] * std::pow(brightness, p * 0.5) * osc.Sine(hz * kRatio[p]) *
                    AttackDecay(t, 0.002, decay);
        }
    }
    for (size_t i = 0; i < b.size(); ++i)
        b[i] *= Gate(double(i) / kRate, length, 0, 0.05);
    return b;
}

// Noise rising through a band-pass: the whoosh of growing.
Buffer Whoosh(uint64_t seed, double fromHz, double toHz, double length) {
    Buffer b = Silence(length);
    Rng rng(seed);
    Biquad band;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / kRate;
        band.Bandpass(kRate, fromHz * std::pow(toHz / fromHz, t / length), 3.0);
        b[i] = band.Process(rng.Noise()) * Gate(t, length, length * 0.6, length * 0.4);
    }
    return b;
}

// A cartoon "aaaa!": a glottal pulse train through the three formants of an
// open vowel, with vibrato and a falling pitch as the breath runs out.
Buffer Scream(uint64_t seed) {
    const double length = 0.95;
    Buffer b = Silence(length);
    Osc glottis(kRate), lfo(kRate);
    Rng rng(seed);
    struct Formant {
        double hz, q, gain;
    } formants[] = {{950, 6, 1.0}, {1450, 7, 0.7}, {2900, 9, 0.35}, {3700, 10, 0.15}};
    Biquad filters[4];
    for (int f = 0; f < 4; ++f)
        filters[f].Bandpass(kRate, formants[f].hz, formants[f].q);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / kRate;
        double hz = 480 + 90 * std::sin(kPi * std::min(t / 0.25, 1.0) * 0.5); // a quick rise
        hz *= std::pow(2.0, -5.0 * std::max(0.0, t - 0.3) / 12.0 / 0.65);     // then falling
        hz *= 1 + 0.035 * lfo.Sine(7.0) * std::min(1.0, t / 0.2);
        const double source = glottis.Saw(hz) + 0.25 * rng.Noise();
        double v = 0;
        for (int f = 0; f < 4; ++f)
            v += formants[f].gain * filters[f].Process(source);
        b[i] = v * Gate(t, length, 0.04, 0.3);
    }
    return b;
}

Buffer Beep() {
    return Drop(650, 1500, 0.018, 0.03, 0.11);
}

Buffer Die() {
    // "Wah, wah, wah, waaah": the classic falling phrase, a semitone at a time.
    Buffer b = Horn({{NoteHz(67), 0.2}, {NoteHz(66), 0.2}, {NoteHz(65), 0.2}, {NoteHz(64), 0.75}}, 0.1, 3.0);
    // Bubbles escaping at the end.
    for (int i = 0; i < 5; ++i)
        MixInto(b, Drop(500 + 180 * i, 1100 + 300 * i, 0.02, 0.025, 0.08), kRate, 0.95 + 0.07 * i, 0.25);
    return b;
}

Buffer Big() {
    // A rising major arpeggio of glassy bells over a whoosh: the fish has grown.
    Buffer b = Silence(0.9);
    const int notes[] = {72, 76, 79, 84, 88};
    for (int i = 0; i < 5; ++i)
        MixInto(b, Bell(NoteHz(notes[i]), 0.5, 0.7), kRate, 0.055 * i, 0.5);
    MixInto(b, Whoosh(7, 300, 3500, 0.4), kRate, 0, 0.9);
    MixInto(b, Bell(NoteHz(96), 0.5, 0.4), kRate, 0.3, 0.25);
    return b;
}

Buffer Over() {
    // A slow, falling phrase in A minor settling on the tonic chord.
    Buffer b = Silence(2.8);
    const struct {
        double at;
        int note;
        double len, gain;
    } notes[] = {{0.0, 76, 0.9, 0.6},   {0.32, 72, 0.9, 0.55}, {0.64, 69, 0.9, 0.55},
                 {0.96, 68, 0.6, 0.45}, {1.28, 57, 1.5, 0.45}, {1.28, 60, 1.5, 0.35},
                 {1.28, 64, 1.5, 0.35}, {1.28, 69, 1.5, 0.5},  {1.28, 45, 1.5, 0.5}};
    for (auto& n : notes)
        MixInto(b, Bell(NoteHz(n.note), n.len, 0.5), kRate, n.at, n.gain);
    return b;
}

Buffer Level() {
    // A short fanfare: three quick notes up, then a held chord with a sparkle.
    Buffer b = Silence(1.5);
    MixInto(b, Horn({{NoteHz(72), 0.1}}, 1, 0), kRate, 0.0, 0.5);
    MixInto(b, Horn({{NoteHz(76), 0.1}}, 1, 0), kRate, 0.1, 0.5);
    MixInto(b, Horn({{NoteHz(79), 0.1}}, 1, 0), kRate, 0.2, 0.5);
    for (int n : {60, 64, 67, 72})
        MixInto(b, Horn({{NoteHz(n), 0.9}}, 0.3, 0), kRate, 0.3, 0.32);
    MixInto(b, Bell(NoteHz(84), 1.0, 0.6), kRate, 0.3, 0.35);
    MixInto(b, Bell(NoteHz(91), 0.8, 0.5), kRate, 0.45, 0.2);
    return b;
}

} // namespace

std::vector<Effect> MakeEffects() {
    struct Recipe {
        const char* name;
        Buffer (*make)();
        double rmsDb;
        int maxPlaying; // a burst of the same sound should not pile up into noise
    } recipes[] = {
        // Loudness by role: the menu blip is quiet (the game lowers it further),
        // bites sit under the music, the big moments stand out.
        {"Beep", Beep, -15, 2},
        {"Ham1", [] { return Chomp(11, 0.0); }, -14, 3},
        {"Ham2", [] { return Chomp(12, 0.5); }, -13, 3},
        {"Ham3", [] { return Chomp(13, 1.0); }, -12, 3},
        {"Die", Die, -13, 1},
        {"Big", Big, -13, 2},
        {"Aaaa", [] { return Scream(21); }, -13, 1},
        {"Over", Over, -14, 1},
        {"Level", Level, -13, 1},
    };
    std::vector<Effect> effects;
    for (const Recipe& r : recipes) {
        Buffer b = r.make();
        Finish(b, kRate, r.rmsDb);
        effects.push_back({r.name, ToPcm16(b), r.maxPlaying});
    }
    return effects;
}

} // namespace vv::soundgen
