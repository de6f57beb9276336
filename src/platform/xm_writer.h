#pragma once
// Builds FastTracker 2 extended modules (XM) in memory and serialises them.
// The game's music is composed in code and written with this; tests use it
// for small modules they can check note by note.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vv::xm {

// Note numbers as XM stores them: 1 is C-0, 49 is C-4, 96 is B-7; 97 releases the key.
constexpr uint8_t kNoNote = 0;
constexpr uint8_t kKeyOff = 97;
constexpr uint8_t kMiddleC = 49;

// Builds a note number from a name such as "C-4", "F#3" or "A-5". Throws std::invalid_argument.
uint8_t NoteNumber(const char* name);

// Volume column: 0 is empty, SetVolume(v) sets the volume 0..64.
constexpr uint8_t SetVolume(int v) {
    return uint8_t(0x10 + (v < 0 ? 0 : v > 64 ? 64 : v));
}

// The effect numbers used most; the parameter byte goes into Cell::param.
enum Effect : uint8_t {
    kArpeggio = 0x0,
    kPortaUp = 0x1,
    kPortaDown = 0x2,
    kTonePorta = 0x3,
    kVibrato = 0x4,
    kVolumeSlide = 0xA,
    kPositionJump = 0xB,
    kSetVolumeEffect = 0xC,
    kPatternBreak = 0xD,
    kExtended = 0xE, // param 0xDx delays the note by x ticks, 0xCx cuts it
    kSetSpeed = 0xF, // param < 32 sets ticks per row, otherwise the BPM
    kSetGlobalVolume = 0x10,
    kPanning = 0x8,
};

struct Cell {
    uint8_t note = kNoNote;
    uint8_t instrument = 0; // 1-based; 0 keeps the channel's instrument
    uint8_t volume = 0;     // volume column byte, see SetVolume
    uint8_t effect = 0;
    uint8_t param = 0;

    bool Empty() const { return note == 0 && instrument == 0 && volume == 0 && effect == 0 && param == 0; }
};

struct Pattern {
    Pattern() = default;
    Pattern(int rows, int channels) : rows(rows), channels(channels), cells(size_t(rows) * channels) {}

    Cell& At(int row, int channel) { return cells.at(size_t(row) * channels + channel); }
    const Cell& At(int row, int channel) const { return cells.at(size_t(row) * channels + channel); }

    int rows = 64;
    int channels = 0;
    std::vector<Cell> cells; // row-major, rows * channels
};

enum class Loop : uint8_t { None = 0, Forward = 1, PingPong = 2 };

struct Sample {
    std::string name;
    std::vector<int16_t> pcm; // mono frames
    bool eightBit = false;    // store as 8-bit (the top byte of each frame)
    Loop loop = Loop::None;
    uint32_t loopStart = 0;  // in frames
    uint32_t loopLength = 0; // in frames
    uint8_t volume = 64;
    int8_t finetune = 0; // 1/128 of a semitone
    uint8_t panning = 128;
    int8_t relativeNote = 0;

    // Sets relativeNote and finetune so that a tone of `pitchHz` recorded at
    // `sampleRate` sounds at its true pitch when the pattern plays its note
    // (so "A-4" of a 440 Hz recording gives 440 Hz). Throws std::invalid_argument
    // unless both are positive.
    void Tune(double sampleRate, double pitchHz);
};

struct EnvelopePoint {
    uint16_t tick = 0;
    uint16_t value = 0; // 0..64; panning 32 is the centre
};

struct Envelope {
    std::vector<EnvelopePoint> points; // at most 12, ticks rising, the first at 0
    bool enabled = false;
    int sustain = -1; // point index or -1
    int loopStart = -1;
    int loopEnd = -1;
};

struct Instrument {
    std::string name;
    std::vector<Sample> samples;      // at most 16
    std::array<uint8_t, 96> keymap{}; // sample index for each note 1..96
    Envelope volumeEnvelope;
    Envelope panningEnvelope;
    uint16_t fadeout = 0; // volume fall per tick after the key is released, 0..0xFFF
    uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
};

struct Module {
    std::string title;
    int channels = 8; // 1..32
    int speed = 6;    // ticks per row
    int bpm = 125;
    bool linearFrequencies = true;
    std::vector<uint8_t> order; // pattern indices, 1..256 entries
    int restart = 0;            // order position the song continues from after its end
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments; // referenced from cells as 1..N
};

// Serialises the module; throws std::invalid_argument naming the first thing out of range.
std::vector<uint8_t> Write(const Module& module);

} // namespace vv::xm
