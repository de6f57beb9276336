/*
 * Holds the out-of-line parts of the synthesis toolkit: biquad coefficients, the raised-cosine
 * gate, mixing, level measurement, the finishing chain and 16-bit WAV encoding. Finish is the main
 * pipeline. It blocks DC, normalises the loudest 50 ms window using LoudestRms, soft-limits, trims
 * using Peak and fades, each step working on the output of the one before. ToPcm16, WaveFile and
 * WriteFile then turn a finished buffer into a file.
 */
#include "dsp.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace vv::soundgen {

// Kind 0 is lowpass, 1 is highpass, and anything else is bandpass. The hz clamp keeps w below pi.
// Dividing by a0 lets Process work without a leading coefficient. Filter history is not reset, so
// per-sample sweeps stay continuous.
void Biquad::Set(double rate, double hz, double q, int kind) {
    hz = std::clamp(hz, 10.0, rate * 0.45);
    const double w = 2 * kPi * hz / rate;
    const double c = std::cos(w), s = std::sin(w);
    const double alpha = s / (2 * q);
    const double a0 = 1 + alpha;
    switch (kind) {
    case 0:
        b0_ = (1 - c) / 2;
        b1_ = 1 - c;
        b2_ = (1 - c) / 2;
        break;
    case 1:
        b0_ = (1 + c) / 2;
        b1_ = -(1 + c);
        b2_ = (1 + c) / 2;
        break;
    default: // band-pass with 0 dB peak
        b0_ = alpha;
        b1_ = 0;
        b2_ = -alpha;
        break;
    }
    b0_ /= a0;
    b1_ /= a0;
    b2_ /= a0;
    a1_ = -2 * c / a0;
    a2_ = (1 - alpha) / a0;
}

double Gate(double t, double length, double in, double out) {
    if (t <= 0 || t >= length) return 0;
    double g = 1;
    // The fade-in and fade-out multiply, so on a short gate where they overlap the gain never
    // reaches 1. With in 0.2, t 0.1 gives 0.5.
    if (in > 0 && t < in) g *= 0.5 - 0.5 * std::cos(kPi * t / in);
    if (out > 0 && t > length - out) g *= 0.5 - 0.5 * std::cos(kPi * (length - t) / out);
    return g;
}

void MixInto(Buffer& dst, const Buffer& src, double rate, double at, double gain) {
    // The start time is rounded to a sample, so 0.1 s at 44100 Hz is index 4410.
    const size_t start = size_t(std::lround(at * rate));
    if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0);
    for (size_t i = 0; i < src.size(); ++i)
        dst[start + i] += src[i] * gain;
}

double Peak(const Buffer& b) {
    double p = 0;
    for (double v : b)
        p = std::max(p, std::fabs(v));
    return p;
}

double LoudestRms(const Buffer& b, double rate, double window) {
    // Keeps a running sum of squares over the last n samples and remembers the largest. The
    // divisor is n, or the buffer length if that is shorter, so a short sound is measured over its
    // own length and an empty one gives 0.
    const size_t n = std::max<size_t>(1, size_t(window * rate));
    double sum = 0, best = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        sum += b[i] * b[i];
        if (i >= n) sum -= b[i - n] * b[i - n];
        best = std::max(best, sum);
    }
    return std::sqrt(std::max(best, 0.0) / double(std::min(n, std::max<size_t>(b.size(), 1))));
}

void Finish(Buffer& b, double rate, double rmsDb, double peakDb) {
    if (b.empty()) return;
    // DC blocker: a one-pole high-pass near 15 Hz.
    const double r = 1.0 - 2 * kPi * 15.0 / rate;
    double x1 = 0, y1 = 0;
    for (double& v : b) {
        // y[n] = x[n] − x[n−1] + r·y[n−1]; at 44100 Hz r is about 0.99786.
        const double y = v - x1 + r * y1;
        x1 = v;
        y1 = y;
        v = y;
    }
    const double rms = LoudestRms(b, rate, 0.05);
    if (rms > 0) {
        // For -14 dB the target RMS is 10^(-0.7), about 0.2. A silent buffer is left unscaled.
        const double gain = std::pow(10.0, rmsDb / 20.0) / rms;
        for (double& v : b)
            v *= gain;
    }
    // Soft knee: untouched below the knee, then a tanh curve that never passes the ceiling.
    const double ceiling = std::pow(10.0, peakDb / 20.0);
    // With the default -1 dB the ceiling is about 0.891 and the knee 0.624. tanh stays below 1, so
    // the output approaches the ceiling without reaching it.
    const double knee = ceiling * 0.7;
    for (double& v : b) {
        const double a = std::fabs(v);
        if (a > knee)
            v = std::copysign(knee + (ceiling - knee) * std::tanh((a - knee) / (ceiling - knee)), v);
    }
    // Drop the silent tail (below -60 dB of the peak), keeping 10 ms for the fade.
    const double floor = Peak(b) * 0.001;
    size_t end = b.size();
    // Finds the last sample at or above 0.001 of the peak, keeping at least one sample. It then
    // keeps 10 ms after it (441 samples at 44100 Hz), limited to the buffer length.
    while (end > 1 && std::fabs(b[end - 1]) < floor)
        --end;
    b.resize(std::min(b.size(), end + size_t(rate * 0.01)));
    // The fades are 2 ms in and 15 ms out, each capped at half the buffer. Since i = 0 gives
    // weight 0, the first and last samples become exactly zero.
    const size_t fadeIn = std::min(b.size() / 2, size_t(rate * 0.002));
    const size_t fadeOut = std::min(b.size() / 2, size_t(rate * 0.015));
    for (size_t i = 0; i < fadeIn; ++i)
        b[i] *= 0.5 - 0.5 * std::cos(kPi * double(i) / double(fadeIn));
    for (size_t i = 0; i < fadeOut; ++i)
        b[b.size() - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * double(i) / double(fadeOut));
}

std::vector<int16_t> ToPcm16(const Buffer& b) {
    std::vector<int16_t> pcm(b.size());
    for (size_t i = 0; i < b.size(); ++i)
        pcm[i] = int16_t(std::clamp(std::lround(b[i] * 32767.0), -32767l, 32767l));
    return pcm;
}

// Writes a 44-byte header for mono 16-bit PCM, then the samples, all little-endian. The byte rate
// is rate*2 and the block align is 2, one 2-byte sample per frame.
std::vector<uint8_t> WaveFile(const std::vector<int16_t>& pcm, int rate) {
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(t[i]));
    };
    const uint32_t dataBytes = uint32_t(pcm.size() * 2);
    out.reserve(44 + dataBytes);
    tag("RIFF");
    // The RIFF size counts everything after this field: the remaining 36 header bytes plus the
    // data.
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(uint32_t(rate));
    u32(uint32_t(rate) * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(dataBytes);
    for (int16_t v : pcm)
        u16(uint16_t(v));
    return out;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The stream is checked after the write, so a failed open and a failed write both throw.
    if (!f) throw std::runtime_error("cannot write " + path);
}

} // namespace vv::soundgen
