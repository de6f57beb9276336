#pragma once
// Small synthesis toolkit: oscillators, filters, envelopes, mixing and the
// finishing steps every generated sound goes through. Everything is
// deterministic: noise comes from a seeded generator, never the clock.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace vv::soundgen {

constexpr double kPi = 3.14159265358979323846;
using Buffer = std::vector<double>;

// Frequency of a MIDI-style note number (69 = A4 = 440 Hz).
inline double NoteHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    double Uniform() { return double(Next() >> 11) / double(1ull << 53); } // [0, 1)
    double Noise() { return Uniform() * 2.0 - 1.0; }                       // [-1, 1)

  private:
    uint64_t state_;
};

// Phase-accumulating oscillator, so pitch may change from sample to sample.
class Osc {
  public:
    explicit Osc(double rate, double phase = 0) : rate_(rate), phase_(phase) {}
    double Sine(double hz) { return std::sin(2 * kPi * Advance(hz)); }
    double Triangle(double hz) {
        const double p = Advance(hz);
        return 4.0 * std::fabs(p - 0.5) - 1.0;
    }
    // Band-limited sawtooth and pulse (polyBLEP corrections at the edges).
    double Saw(double hz) {
        const double dt = hz / rate_;
        const double p = Advance(hz);
        return 2.0 * p - 1.0 - Blep(p, dt);
    }
    double Pulse(double hz, double width) {
        const double dt = hz / rate_;
        const double p = Advance(hz);
        double q = p + (1.0 - width);
        q -= std::floor(q);
        return (p < width ? 1.0 : -1.0) + Blep(p, dt) - Blep(q, dt);
    }

  private:
    double Advance(double hz) {
        const double p = phase_;
        phase_ += hz / rate_;
        phase_ -= std::floor(phase_);
        return p;
    }
    static double Blep(double t, double dt) {
        if (dt <= 0) return 0;
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt) {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0;
    }
    double rate_;
    double phase_;
};

// RBJ biquad; coefficients may be reset every sample for sweeps.
class Biquad {
  public:
    void Lowpass(double rate, double hz, double q) { Set(rate, hz, q, 0); }
    void Highpass(double rate, double hz, double q) { Set(rate, hz, q, 1); }
    void Bandpass(double rate, double hz, double q) { Set(rate, hz, q, 2); }
    double Process(double x) {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

  private:
    void Set(double rate, double hz, double q, int kind);
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Attack then exponential decay: 0 at t=0, 1 at `attack`, falling by e every `decay` seconds.
inline double AttackDecay(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return std::sin(0.5 * kPi * t / attack);
    return std::exp(-(t - attack) / decay);
}

// Raised-cosine gate: rises over `in`, holds, falls over `out`, zero outside [0, length].
double Gate(double t, double length, double in, double out);

// Adds `src` scaled by `gain` into `dst` starting at `at` seconds, growing `dst` as needed.
void MixInto(Buffer& dst, const Buffer& src, double rate, double at, double gain);

double Peak(const Buffer& b);
// Highest RMS over windows of `window` seconds: how loud the sound is where it is loudest.
double LoudestRms(const Buffer& b, double rate, double window);

// The finishing chain for a sound effect: remove DC, bring the loudest 50 ms
// to `rmsDb` dBFS, keep peaks below `peakDb` with a soft limiter, trim the
// silent tail, fade both ends so the first and last frames are silent.
void Finish(Buffer& b, double rate, double rmsDb, double peakDb = -1.0);

std::vector<int16_t> ToPcm16(const Buffer& b);
std::vector<uint8_t> WaveFile(const std::vector<int16_t>& pcm, int rate);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace vv::soundgen
