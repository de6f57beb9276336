/*
 * Serialises a Module into the bytes of an XM file. Write runs Validate first, which throws
 * std::invalid_argument through Fail on the first broken rule, then emits the song header and
 * 256-entry order table, each pattern packed, and each instrument with its sample headers followed
 * by its delta-coded sample data, all into the Out byte writer. WritePattern can still throw for a
 * pattern that packs to over 64 KiB. NoteNumber and Sample::Tune help build a Module: one turns
 * note names into note numbers, the other picks a sample's relative note and finetune.
 */
#include "platform/xm_writer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "platform/byte_io.h"

namespace vv::xm {
namespace {

// Fixed header sizes as FastTracker 2 writes them; players skip by these.
constexpr uint32_t kSongHeaderSize = 276;
constexpr uint32_t kPatternHeaderSize = 9;
constexpr uint32_t kInstrumentHeaderSize = 263;
constexpr uint32_t kBareInstrumentHeaderSize = 29;
constexpr uint32_t kSampleHeaderSize = 40;

class Out : public ByteWriter {
  public:
    // Fixed-width text field, padded with zeros; longer text is cut.
    void Text(const std::string& s, size_t width) {
        Chars(std::string_view(s).substr(0, width));
        // Pads only the shortfall: "abc" in a 22-byte field is 3 characters and 19 zeros, and text
        // of 22 characters or more gets no padding.
        Zeros(width - std::min(width, s.size()));
    }
};

[[noreturn]] void Fail(const std::string& what) {
    throw std::invalid_argument("XM module: " + what);
}

void CheckEnvelope(const Envelope& env, const std::string& where) {
    if (env.points.size() > 12) Fail(where + " has more than 12 points");
    if (env.enabled && env.points.empty()) Fail(where + " is enabled but has no points");
    for (size_t i = 0; i < env.points.size(); ++i) {
        if (env.points[i].value > 64) Fail(where + " value above 64");
        if (i == 0 && env.points[i].tick != 0) Fail(where + " must start at tick 0");
        if (i > 0 && env.points[i].tick <= env.points[i - 1].tick) Fail(where + " ticks must rise");
    }
    const int n = int(env.points.size());
    // Index -1 means unused; any other index must name an existing point, so with 4 points the
    // valid indices are -1..3.
    auto bad = [n](int p) { return p < -1 || p >= n; };
    if (bad(env.sustain) || bad(env.loopStart) || bad(env.loopEnd)) Fail(where + " point index out of range");
    // Loop start and end must be both set or both -1, and the end may equal but not precede the
    // start.
    if ((env.loopStart < 0) != (env.loopEnd < 0) || env.loopEnd < env.loopStart)
        Fail(where + " loop needs a start not after its end");
}

void Validate(const Module& m) {
    if (m.channels < 1 || m.channels > 32) Fail("channel count must be 1..32");
    if (m.speed < 1 || m.speed > 31) Fail("speed must be 1..31");
    if (m.bpm < 32 || m.bpm > 255) Fail("BPM must be 32..255");
    if (m.order.empty() || m.order.size() > 256) Fail("order must have 1..256 entries");
    if (m.restart < 0 || size_t(m.restart) >= m.order.size()) Fail("restart position outside the order");
    if (m.patterns.empty() || m.patterns.size() > 256) Fail("pattern count must be 1..256");
    if (m.instruments.size() > 128) Fail("more than 128 instruments");
    for (uint8_t p : m.order)
        if (p >= m.patterns.size()) Fail("order names pattern " + std::to_string(p) + " that does not exist");
    for (size_t p = 0; p < m.patterns.size(); ++p) {
        const Pattern& pat = m.patterns[p];
        const std::string where = "pattern " + std::to_string(p);
        if (pat.rows < 1 || pat.rows > 256) Fail(where + " rows must be 1..256");
        if (pat.channels != m.channels) Fail(where + " channel count differs from the module's");
        if (pat.cells.size() != size_t(pat.rows) * pat.channels) Fail(where + " cell count mismatch");
        for (const Cell& c : pat.cells) {
            if (c.note > kKeyOff) Fail(where + " note above key-off");
            // Cell instrument numbers count from 1 with 0 meaning none, so a value equal to the
            // instrument count is still valid.
            if (c.instrument > m.instruments.size()) Fail(where + " names a missing instrument");
            if (c.effect > 35) Fail(where + " unknown effect");
        }
    }
    for (size_t i = 0; i < m.instruments.size(); ++i) {
        const Instrument& ins = m.instruments[i];
        const std::string where = "instrument " + std::to_string(i + 1);
        if (ins.samples.size() > 16) Fail(where + " has more than 16 samples");
        // An instrument without samples is written without its keymap, so its keymap is not
        // checked.
        for (uint8_t k : ins.keymap)
            if (!ins.samples.empty() && k >= ins.samples.size())
                Fail(where + " keymap names a missing sample");
        if (ins.fadeout > 0xFFF) Fail(where + " fadeout above 0xFFF");
        CheckEnvelope(ins.volumeEnvelope, where + " volume envelope");
        CheckEnvelope(ins.panningEnvelope, where + " panning envelope");
        for (const Sample& s : ins.samples) {
            if (s.volume > 64) Fail(where + " sample volume above 64");
            if (s.loop != Loop::None) {
                if (s.loopLength == 0) Fail(where + " sample loop is empty");
                // Loop start and length count samples; their sum is widened to 64 bits so large
                // values cannot wrap past the check.
                if (uint64_t(s.loopStart) + s.loopLength > s.pcm.size())
                    Fail(where + " sample loop runs past the end");
            }
            // Keeps the byte length written later, samples times 2 for 16-bit data, within 32
            // bits.
            if (s.pcm.size() > (1u << 28)) Fail(where + " sample too long");
        }
    }
}

void WriteEnvelopePoints(Out& out, const Envelope& env) {
    for (size_t i = 0; i < 12; ++i) {
        const EnvelopePoint p = i < env.points.size() ? env.points[i] : EnvelopePoint{};
        out.U16(p.tick);
        out.U16(p.value);
    }
}

// Flag bits: 1 envelope on, 2 sustain point used, 4 loop used; a disabled envelope writes 0
// whatever its points.
uint8_t EnvelopeFlags(const Envelope& env) {
    if (!env.enabled) return 0;
    return uint8_t(1 | (env.sustain >= 0 ? 2 : 0) | (env.loopStart >= 0 ? 4 : 0));
}

void WritePattern(Out& out, const Pattern& pat) {
    out.U32(kPatternHeaderSize);
    out.U8(0); // packing type, always 0
    out.U16(uint32_t(pat.rows));
    // The packed size is known only after the cells are written, so a zero placeholder goes here
    // and is patched at the end.
    const size_t sizeAt = out.Size();
    out.U16(0);
    const size_t start = out.Size();
    // Packed cells: a lead byte with the top bit set says which fields follow.
    for (const Cell& c : pat.cells) {
        const uint8_t flags = uint8_t((c.note ? 1 : 0) | (c.instrument ? 2 : 0) | (c.volume ? 4 : 0) |
                                      (c.effect ? 8 : 0) | (c.param ? 16 : 0));
        // When all five fields are nonzero they are written bare, five bytes instead of a lead
        // byte plus five.
        if (flags == 31) {
            out.U8(c.note);
            out.U8(c.instrument);
            out.U8(c.volume);
            out.U8(c.effect);
            out.U8(c.param);
            continue;
        }
        // Zero fields are left out: a cell holding only note 49 becomes 0x81 then 49, and an empty
        // cell is the single byte 0x80.
        out.U8(0x80 | flags);
        if (c.note) out.U8(c.note);
        if (c.instrument) out.U8(c.instrument);
        if (c.volume) out.U8(c.volume);
        if (c.effect) out.U8(c.effect);
        if (c.param) out.U8(c.param);
    }
    const size_t packed = out.Size() - start;
    if (packed > 0xFFFF) Fail("pattern data over 64 KiB");
    out.PatchU16(sizeAt, uint32_t(packed));
}

void WriteInstrument(Out& out, const Instrument& ins) {
    const bool hasSamples = !ins.samples.empty();
    out.U32(hasSamples ? kInstrumentHeaderSize : kBareInstrumentHeaderSize);
    out.Text(ins.name, 22);
    out.U8(0);
    out.U16(uint32_t(ins.samples.size()));
    if (!hasSamples) return;

    out.U32(kSampleHeaderSize);
    for (uint8_t k : ins.keymap)
        out.U8(k);
    WriteEnvelopePoints(out, ins.volumeEnvelope);
    WriteEnvelopePoints(out, ins.panningEnvelope);
    // Point counts and the sustain and loop indices follow; an unused index (-1) is stored as 0,
    // and the flag bits from EnvelopeFlags say whether it counts.
    out.U8(uint32_t(ins.volumeEnvelope.points.size()));
    out.U8(uint32_t(ins.panningEnvelope.points.size()));
    for (const Envelope* env : {&ins.volumeEnvelope, &ins.panningEnvelope}) {
        out.U8(uint32_t(std::max(env->sustain, 0)));
        out.U8(uint32_t(std::max(env->loopStart, 0)));
        out.U8(uint32_t(std::max(env->loopEnd, 0)));
    }
    out.U8(EnvelopeFlags(ins.volumeEnvelope));
    out.U8(EnvelopeFlags(ins.panningEnvelope));
    out.U8(ins.vibratoType);
    out.U8(ins.vibratoSweep);
    out.U8(ins.vibratoDepth);
    out.U8(ins.vibratoRate);
    out.U16(ins.fadeout);
    // The fields from the header size to the fadeout come to 241 bytes when the keymap holds 96
    // entries; the rest of the 263-byte header is zero-filled.
    out.Zeros(kInstrumentHeaderSize - 241); // reserved

    for (const Sample& s : ins.samples) {
        const uint32_t width = s.eightBit ? 1 : 2;
        // Lengths and loop bounds are stored in bytes: 1000 16-bit samples are 2000 bytes, and a
        // loop starting at sample 100 starts at byte 200.
        out.U32(uint32_t(s.pcm.size()) * width);
        const bool looped = s.loop != Loop::None;
        out.U32(looped ? s.loopStart * width : 0);
        out.U32(looped ? s.loopLength * width : 0);
        out.U8(s.volume);
        out.U8(uint8_t(s.finetune));
        out.U8(uint32_t(s.loop) | (s.eightBit ? 0 : 0x10));
        out.U8(s.panning);
        out.U8(uint8_t(s.relativeNote));
        out.U8(0); // plain delta coding
        out.Text(s.name, 22);
    }
    // Sample data is delta coded: each value is the difference from the one before.
    for (const Sample& s : ins.samples) {
        if (s.eightBit) {
            int8_t prev = 0;
            for (int16_t v : s.pcm) {
                // 8-bit samples keep only the high byte of each 16-bit value, so 0x1234 becomes
                // 0x12.
                const int8_t cur = int8_t(v >> 8);
                out.U8(uint8_t(cur - prev));
                prev = cur;
            }
        } else {
            int16_t prev = 0;
            for (int16_t v : s.pcm) {
                // Deltas wrap modulo 65536: values 10, 12, 9 are stored as 10, 2 and 65533.
                out.U16(uint16_t(v - prev));
                prev = v;
            }
        }
    }
}

} // namespace

uint8_t NoteNumber(const char* name) {
    static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7}; // A..G from C
    const std::string s = name ? name : "";
    // A name is exactly three characters: a letter in either case, then '-', '#' or 'b', then an
    // octave digit 0 to 7, such as "C-4" or "f#2".
    if (s.size() != 3) throw std::invalid_argument("bad note name: " + s);
    const char letter = char(std::toupper(uint8_t(s[0])));
    if (letter < 'A' || letter > 'G') throw std::invalid_argument("bad note name: " + s);
    int semitone = kSemitone[letter - 'A'];
    if (s[1] == '#')
        ++semitone;
    else if (s[1] == 'b')
        --semitone;
    else if (s[1] != '-')
        throw std::invalid_argument("bad note name: " + s);
    if (s[2] < '0' || s[2] > '7') throw std::invalid_argument("bad note name: " + s);
    // Octave times 12 plus semitone plus 1: "C-4" is 49 and "A-0" is 10, while "Cb0" gives 0 and
    // "B#7" gives 97, both rejected below.
    const int note = (s[2] - '0') * 12 + semitone + 1;
    if (note < 1 || note > 96) throw std::invalid_argument("note out of range: " + s);
    return uint8_t(note);
}

void Sample::Tune(double sampleRate, double pitchHz) {
    if (!(sampleRate > 0) || !(pitchHz > 0))
        throw std::invalid_argument("XM sample: rate and pitch must be positive");
    // C-4 with no transposition plays the sample at 8363 Hz; middle C is 261.6256 Hz.
    const double semitones = 12.0 * std::log2(sampleRate * 261.6255653 / (pitchHz * 8363.0));
    // For a 44100 Hz recording of middle C the formula gives about 28.78 semitones, so rel is 29
    // and fine is lround(-0.216 * 128) = -28.
    int rel = int(std::lround(semitones));
    int fine = int(std::lround((semitones - rel) * 128.0));
    if (fine > 127) {
        fine -= 128;
        ++rel;
    }
    if (fine < -128) {
        fine += 128;
        --rel;
    }
    relativeNote = int8_t(std::clamp(rel, -96, 95));
    finetune = int8_t(fine);
}

std::vector<uint8_t> Write(const Module& m) {
    Validate(m);
    Out out;
    // The signature, 20-byte title, 0x1A byte, 20-byte tracker name and version 0x0104 fill the 60
    // bytes before the header size.
    out.Text("Extended Module: ", 17);
    out.Text(m.title, 20);
    out.U8(0x1A);
    out.Text("vodovorot xm", 20);
    out.U16(0x0104);
    // The header size counts its own four bytes, eight 16-bit fields and the 256-byte order table:
    // 4 + 16 + 256 = 276.
    out.U32(kSongHeaderSize);
    out.U16(uint32_t(m.order.size()));
    out.U16(uint32_t(m.restart));
    out.U16(uint32_t(m.channels));
    out.U16(uint32_t(m.patterns.size()));
    out.U16(uint32_t(m.instruments.size()));
    out.U16(m.linearFrequencies ? 1 : 0);
    out.U16(uint32_t(m.speed));
    out.U16(uint32_t(m.bpm));
    for (size_t i = 0; i < 256; ++i)
        out.U8(i < m.order.size() ? m.order[i] : 0);
    // Patterns and then instruments follow in index order, and a reader finds each one by the
    // sizes in the headers before it.
    for (const Pattern& p : m.patterns)
        WritePattern(out, p);
    for (const Instrument& ins : m.instruments)
        WriteInstrument(out, ins);
    return out.Take();
}

} // namespace vv::xm
