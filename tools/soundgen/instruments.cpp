/*
 * Builds the synthesised instruments for the music modules. Each public function renders a Buffer
 * of doubles, using summed sine partials, filtered noise, two-operator FM or a Karplus-Strong
 * delay line. Normalised then scales the buffer to a common peak and converts it to 16-bit PCM.
 * OneShot or Looped wraps the result in an xm::Instrument with one tuned sample. Pad, Bass, Flute
 * and PulseLead round every partial through Fit so the sample repeats without a seam over its
 * loop, while the struck sounds only decay and are closed by their fadeout.
 */
#include "instruments.h"

#include <algorithm>

#include "dsp.h"

namespace vv::soundgen {
namespace {

constexpr double kMiddleC = 261.6255653;

struct Partial {
    double hz, amp, phase;
};

// Scales to a common peak and converts; instruments are balanced by the
// pattern volumes, so every sample uses most of its 16 bits.
std::vector<int16_t> Normalised(Buffer b, double peak = 0.9) {
    // An all-silent buffer has a peak of 0, and scaling is skipped so it never divides by zero.
    const double p = Peak(b);
    if (p > 0)
        for (double& v : b)
            v *= peak / p;
    return ToPcm16(b);
}

// Rounds a frequency so that it fits a whole number of cycles into `loop` frames.
double Fit(double hz, double rate, size_t loop) {
    // Example: for Pad, the rate is 22050 and the loop is 44100. kMiddleC·44100/22050 = 523.25
    // rounds to 523 cycles, so the result is 523·22050/44100 = 261.5 Hz. Clamping to at least one
    // cycle keeps very low frequencies from becoming 0 Hz.
    const double cycles = std::max(1.0, std::round(hz * double(loop) / rate));
    return cycles * rate / double(loop);
}

// The envelope rises from 0 to full over the attack, then optionally falls to the sustain level,
// and sustains on its last point. Example: the flute's {3, 24, 48} gives the points (0,0), (3,64)
// and (27,48), with sustain on index 2.
xm::Envelope VolumeShape(const Shape& s) {
    xm::Envelope env;
    env.enabled = true;
    env.points.push_back({0, 0});
    env.points.push_back({uint16_t(std::max(1, s.attack)), 64});
    if (s.decay > 0) env.points.push_back({uint16_t(std::max(1, s.attack) + s.decay), uint16_t(s.sustain)});
    env.sustain = int(env.points.size()) - 1;
    return env;
}

// Percussive envelope: the sample's own decay does the work; the key-off
// still closes it quickly so repeated notes do not smear.
xm::Instrument OneShot(const char* name, std::vector<int16_t> pcm, double rate, double pitchHz,
                       uint16_t fadeout = 0x400) {
    xm::Instrument ins;
    ins.name = name;
    xm::Sample s;
    s.name = name;
    s.pcm = std::move(pcm);
    s.Tune(rate, pitchHz);
    ins.samples.push_back(std::move(s));
    // The volume holds at full from the second point onward, so only the sample's decay and the
    // key-off fadeout shape the level.
    ins.volumeEnvelope = {{{0, 64}, {1, 64}}, true, 1, -1, -1};
    ins.fadeout = fadeout;
    return ins;
}

xm::Instrument Looped(const char* name, std::vector<int16_t> pcm, double rate, double pitchHz,
                      size_t loopStart, size_t loopLength, const Shape& shape) {
    xm::Instrument ins;
    ins.name = name;
    xm::Sample s;
    s.name = name;
    s.pcm = std::move(pcm);
    s.loop = xm::Loop::Forward;
    s.loopStart = uint32_t(loopStart);
    s.loopLength = uint32_t(loopLength);
    s.Tune(rate, pitchHz);
    ins.samples.push_back(std::move(s));
    ins.volumeEnvelope = VolumeShape(shape);
    ins.fadeout = shape.fadeout;
    return ins;
}

// Sums steady partials over `attack + loop` frames plus an optional decaying
// transient that is silent before the loop begins.
Buffer Additive(const std::vector<Partial>& steady, const std::vector<Partial>& transient,
                double transientDecay, double rate, size_t attack, size_t loop) {
    // Steady partials span every frame, but transient partials only run for the first `attack`
    // frames. The looped region from `attack` onward therefore holds only Fit-rounded steady
    // partials. With attack 0, as in Pad and PulseLead, the transient list and transientDecay have
    // no effect.
    Buffer b(attack + loop, 0.0);
    for (const Partial& p : steady)
        for (size_t i = 0; i < b.size(); ++i)
            b[i] += p.amp * std::sin(2 * kPi * (p.hz * double(i) / rate + p.phase));
    for (const Partial& p : transient)
        for (size_t i = 0; i < attack; ++i) {
            const double t = double(i) / rate;
            b[i] += p.amp * std::sin(2 * kPi * (p.hz * t + p.phase)) * std::exp(-t / transientDecay) *
                    Gate(t, double(attack) / rate, 0.001, double(attack) / rate * 0.5);
        }
    return b;
}

} // namespace

xm::Instrument Pad(const char* name, double brightness, double detuneCents, Shape shape, uint64_t seed,
                   int breathe) {
    // Three detuned saw-like stacks, their partials rounded to the loop: the
    // detuning becomes a slow, seamless chorus.
    const double rate = 22050;
    const size_t loop = 44100; // two seconds: partials every 0.5 Hz
    const double f0 = Fit(kMiddleC, rate, loop);
    Rng rng(seed);
    std::vector<Partial> partials;
    const double cutoff = 600 + 2400 * brightness;
    // Each detuned copy is rounded to a multiple of 0.5 Hz, so any beating also repeats within the
    // loop. Example with 9 cents at k=1: 261.5·2^(9/1200) = 262.86 Hz, which Fit turns into 263.0
    // Hz.
    for (double cents : {-detuneCents, 0.0, detuneCents}) {
        // Partials stop below 9000 Hz, under the 11025 Hz Nyquist limit. With f0 = 261.5 Hz, that
        // is 34 harmonics per stack.
        for (int k = 1; k * f0 < 9000; ++k) {
            const double hz = Fit(k * f0 * std::pow(2.0, cents / 1200.0), rate, loop);
            // A 1/k sawtooth slope is softened by a second-order rolloff above the cutoff, which
            // runs from 600 to 3000 Hz as brightness goes from 0 to 1. The menu pad uses a
            // brightness of 0.3, giving a cutoff of 1320 Hz.
            const double amp = (1.0 / k) / (1.0 + std::pow(k * f0 / cutoff, 2.0));
            // Seeded random phases keep the stacks from lining up into sharp peaks, and the same
            // seed always gives the same sound.
            partials.push_back({hz, amp, rng.Uniform()});
        }
    }
    Buffer b = Additive(partials, {}, 1, rate, 0, loop);
    xm::Instrument ins = Looped(name, Normalised(b), rate, f0, 0, loop, shape);
    // Example from the menu pad, with attack 28 and breathe 80, so half is 40. The volume points
    // fall on ticks 0, 28, 68 and 108 and loop between points 1 and 3. The panning moves
    // 32→24→40→32 over ticks 0, 40, 120 and 160. An odd breathe value loses one tick to the
    // integer halving.
    if (breathe > 0) {
        const uint16_t a = uint16_t(std::max(1, shape.attack));
        const uint16_t half = uint16_t(breathe / 2);
        // The volume loop runs from full to a softer level and back while the key is held.
        ins.volumeEnvelope = {
            {{0, 0}, {a, 64}, {uint16_t(a + half), 44}, {uint16_t(a + 2 * half), 64}}, true, -1, 1, 3};
        ins.panningEnvelope = {
            {{0, 32}, {half, 24}, {uint16_t(3 * half), 40}, {uint16_t(4 * half), 32}}, true, -1, 0, 3};
    }
    return ins;
}

xm::Instrument Bass(const char* name, double growl, Shape shape) {
    // A round sine bass with a short bright pluck at the start.
    const double rate = 22050;
    const size_t loop = 22050;
    const size_t attack = 2205;
    // With one second of loop at 22050 Hz, Fit works in 1 Hz steps: 130.81 Hz rounds to 131 Hz.
    // The 2205-frame attack is the first 0.1 s.
    const double f0 = Fit(kMiddleC / 2, rate, loop);
    std::vector<Partial> steady = {
        {f0, 1.0, 0}, {2 * f0, 0.28 + 0.2 * growl, 0.25}, {3 * f0, 0.1 * growl, 0.5}};
    std::vector<Partial> transient;
    // Harmonics 2 to 12 at (0.5+growl)/k form the pluck. They decay with a 35 ms time constant and
    // never reach the loop.
    for (int k = 2; k <= 12; ++k)
        transient.push_back({k * f0, (0.5 + growl) / k, 0.1 * k});
    Buffer b = Additive(steady, transient, 0.035, rate, attack, loop);
    return Looped(name, Normalised(b), rate, f0, attack, loop, shape);
}

xm::Instrument Flute(const char* name, Shape shape) {
    // Nearly pure with a breathy onset; the instrument vibrato fades in.
    const double rate = 22050;
    const size_t loop = 11025;
    const size_t attack = 2205;
    // With a loop of 11025 frames, Fit works in 2 Hz steps, so 523.25 Hz becomes 524 Hz.
    const double f0 = Fit(2 * kMiddleC, rate, loop);
    std::vector<Partial> steady = {
        {f0, 1.0, 0}, {2 * f0, 0.22, 0.1}, {3 * f0, 0.09, 0.3}, {4 * f0, 0.03, 0.6}};
    Buffer b = Additive(steady, {}, 1, rate, attack, loop);
    Rng rng(5);
    Biquad breath;
    breath.Bandpass(rate, f0 * 2.5, 1.2);
    // Only the attack frames are rewritten. The steady tone ramps in over 40 ms, and band-passed
    // noise at 2.5·f0 is added with a 30 ms decay. The looped region stays the pure steady sum.
    for (size_t i = 0; i < attack; ++i) {
        const double t = double(i) / rate;
        b[i] = b[i] * std::min(1.0, t / 0.04) + 0.5 * breath.Process(rng.Noise()) * std::exp(-t / 0.03) *
                                                    Gate(t, double(attack) / rate, 0.002, 0.05);
    }
    xm::Instrument ins = Looped(name, Normalised(b), rate, f0, attack, loop, shape);
    ins.vibratoType = 0;
    // Following the XM convention, a nonzero sweep ramps the vibrato depth up after the note
    // starts.
    ins.vibratoSweep = 40;
    ins.vibratoDepth = 3;
    ins.vibratoRate = 10;
    return ins;
}

xm::Instrument PulseLead(const char* name, double width, Shape shape) {
    // A soft pulse wave, built from its harmonic series and gently filtered.
    const double rate = 22050;
    const size_t loop = 11025;
    const double f0 = Fit(2 * kMiddleC, rate, loop);
    std::vector<Partial> partials;
    // |sin(πkw)|/k is the harmonic magnitude of a pulse of width w, so at w = 0.5 the even
    // harmonics vanish. Even harmonics are shifted half a cycle, and a second-order rolloff at
    // 2500 Hz softens the top. With f0 = 524 Hz, 18 harmonics fit below 9500 Hz.
    for (int k = 1; k * f0 < 9500; ++k) {
        const double amp = std::fabs(std::sin(kPi * k * width)) / k / (1.0 + std::pow(k * f0 / 2500.0, 2.0));
        partials.push_back({k * f0, amp, k % 2 ? 0.0 : 0.5});
    }
    Buffer b = Additive(partials, {}, 1, rate, 0, loop);
    xm::Instrument ins = Looped(name, Normalised(b), rate, f0, 0, loop, shape);
    ins.vibratoSweep = 60;
    ins.vibratoDepth = 2;
    ins.vibratoRate = 12;
    return ins;
}

xm::Instrument Pluck(const char* name, double brightness, uint64_t seed) {
    // Karplus-Strong string: a burst of noise circulating through a soft filter.
    const double rate = 44100;
    const size_t period = 100; // 441 Hz
    const size_t length = size_t(rate * 1.6);
    Rng rng(seed);
    std::vector<double> line(period);
    Biquad shape;
    shape.Lowpass(rate, 1500 + 5000 * brightness, 0.7);
    for (double& v : line)
        v = shape.Process(rng.Noise());
    Buffer b(length);
    double prev = 0;
    // The feedback is damping·(cur+prev), which means a two-tap average with gain 2·damping below
    // 1, so the string decays. Example: a brightness of 0.35 gives damping 0.497375 and a loop
    // gain of 0.99475 per pass.
    const double damping = 0.4965 + 0.0025 * brightness;
    for (size_t i = 0; i < length; ++i) {
        const size_t k = i % period;
        const double cur = line[k];
        b[i] = cur;
        // `prev` is the previous output frame, so each slot is averaged with its neighbour,
        // including across the wrap from the end of the line back to slot 0.
        line[k] = damping * (cur + prev) * 2 * 0.5;
        prev = cur;
    }
    for (size_t i = 0; i < length; ++i)
        b[i] *= Gate(double(i) / rate, double(length) / rate, 0.001, 0.3);
    // The two-tap average delays the loop by half a frame more.
    return OneShot(name, Normalised(b), rate, rate / (double(period) + 0.5), 0x300);
}

xm::Instrument Marimba(const char* name) {
    const double rate = 44100;
    const double f0 = 2 * kMiddleC;
    const size_t length = size_t(rate * 0.9);
    struct {
        double ratio, amp, decay;
    } modes[] = {{1.0, 1.0, 0.28}, {3.93, 0.35, 0.06}, {9.2, 0.12, 0.02}, {0.5, 0.05, 0.15}};
    Buffer b(length, 0.0);
    for (auto& m : modes)
        for (size_t i = 0; i < length; ++i) {
            const double t = double(i) / rate;
            b[i] += m.amp * std::sin(2 * kPi * f0 * m.ratio * t) * AttackDecay(t, 0.0015, m.decay);
        }
    for (size_t i = 0; i < length; ++i)
        b[i] *= Gate(double(i) / rate, double(length) / rate, 0, 0.2);
    return OneShot(name, Normalised(b), rate, f0, 0x200);
}

xm::Instrument Celesta(const char* name) {
    // Two-operator FM with a falling index: a glassy strike that mellows as it rings.
    const double rate = 44100;
    const double f0 = 2 * kMiddleC;
    const size_t length = size_t(rate * 2.2);
    Buffer b(length, 0.0);
    for (size_t i = 0; i < length; ++i) {
        const double t = double(i) / rate;
        // The FM index falls from 2.5 at the strike toward 0.3. The modulator at the non-integer
        // ratio 3.5·f0 adds inharmonic sidebands that fade as the index drops.
        const double index = 2.2 * std::exp(-t / 0.25) + 0.3;
        const double mod = std::sin(2 * kPi * f0 * 3.5 * t);
        b[i] = (std::sin(2 * kPi * f0 * t + index * mod) + 0.3 * std::sin(2 * kPi * 2 * f0 * t)) *
               AttackDecay(t, 0.002, 0.7) * Gate(t, double(length) / rate, 0, 0.3);
    }
    return OneShot(name, Normalised(b), rate, f0, 0x100);
}

xm::Instrument Kick(const char* name) {
    const double rate = 44100;
    const size_t length = size_t(rate * 0.35);
    Buffer b(length);
    Osc osc(rate);
    for (size_t i = 0; i < length; ++i) {
        const double t = double(i) / rate;
        // The pitch sweeps from 158 Hz down toward 48 Hz with a 30 ms time constant. tanh at a
        // drive of 1.5 then rounds off the sine.
        const double hz = 48 + 110 * std::exp(-t / 0.03);
        b[i] = std::tanh(1.5 * osc.Sine(hz)) * AttackDecay(t, 0.001, 0.11) * Gate(t, 0.35, 0, 0.05);
    }
    return OneShot(name, Normalised(b), rate, kMiddleC);
}

xm::Instrument Snare(const char* name, uint64_t seed) {
    // A soft, brushed snare: filtered noise over a short tonal body.
    const double rate = 44100;
    const size_t length = size_t(rate * 0.3);
    Buffer b(length);
    Rng rng(seed);
    Biquad band, high;
    band.Bandpass(rate, 3000, 0.8);
    high.Highpass(rate, 900, 0.7);
    Osc body(rate);
    for (size_t i = 0; i < length; ++i) {
        const double t = double(i) / rate;
        const double noise = high.Process(band.Process(rng.Noise())) * AttackDecay(t, 0.002, 0.07);
        // The body starts at 247 Hz (190·1.3) and settles to 190 Hz within a few tens of
        // milliseconds.
        const double tone = body.Sine(190 * (1 + 0.3 * std::exp(-t / 0.01))) * AttackDecay(t, 0.001, 0.04);
        b[i] = (2.2 * noise + 0.6 * tone) * Gate(t, 0.3, 0, 0.05);
    }
    return OneShot(name, Normalised(b), rate, kMiddleC);
}

xm::Instrument HiHat(const char* name, double length, uint64_t seed) {
    const double rate = 44100;
    // The decay and release are fractions of `length`, so short and long hats keep the same shape
    // at different durations.
    const size_t n = size_t(rate * length);
    Buffer b(n);
    Rng rng(seed);
    Biquad high, band;
    high.Highpass(rate, 7000, 0.7);
    band.Bandpass(rate, 10000, 1.0);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        const double x = rng.Noise();
        b[i] = (high.Process(x) + 0.5 * band.Process(x)) * AttackDecay(t, 0.0008, length * 0.25) *
               Gate(t, length, 0, length * 0.3);
    }
    return OneShot(name, Normalised(b), rate, kMiddleC);
}

xm::Instrument Shaker(const char* name, uint64_t seed) {
    const double rate = 44100;
    const double length = 0.14;
    const size_t n = size_t(rate * length);
    Buffer b(n);
    Rng rng(seed);
    Biquad band;
    band.Bandpass(rate, 6500, 1.5);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        // No AttackDecay is applied here; the Gate's 45 ms rise and 90 ms fall alone give the
        // shake its swell.
        b[i] = band.Process(rng.Noise()) * Gate(t, length, 0.045, 0.09);
    }
    return OneShot(name, Normalised(b), rate, kMiddleC);
}

xm::Instrument Bubble(const char* name) {
    // A bubble rising: a sine that glides up as it fades.
    const double rate = 44100;
    const double length = 0.12;
    const size_t n = size_t(rate * length);
    Buffer b(n);
    Osc osc(rate);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        // The factor 1+1.2·t/length climbs from 1 to 2.2, so the pitch glides from about 523 Hz to
        // about 1151 Hz over 0.12 s.
        b[i] = osc.Sine(kMiddleC * 2 * (1 + 1.2 * t / length)) * AttackDecay(t, 0.004, 0.035) *
               Gate(t, length, 0, 0.02);
    }
    return OneShot(name, Normalised(b), rate, kMiddleC * 2);
}

} // namespace vv::soundgen
