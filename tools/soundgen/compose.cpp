/*
 * Turns note names, text melodies, chords, echoes and drum lines into cells of the xm::Module that
 * Song owns. Midi parses one note name, and MakeChord builds a Chord from space-separated names.
 * Song keeps the module and a per-channel panning table. A pattern must be added with AddPattern
 * before Note, Off, Effect, Line, Echo or Rhythm write into it by index. Each note written by Note
 * or Echo passes through Pan.
 */
#include "compose.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace vv::soundgen {

// Accepts a letter A–G in either case, an optional '#' or 'b', then one octave digit. For example,
// "F#3": F gives 5, the sharp makes 6, and (3+1)*12+6 = 54. The size check guarantees that name[1]
// exists.
int Midi(std::string_view name) {
    static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};
    if (name.size() < 2) throw std::invalid_argument("bad note: " + std::string(name));
    const char letter = char(std::toupper(uint8_t(name[0])));
    if (letter < 'A' || letter > 'G') throw std::invalid_argument("bad note: " + std::string(name));
    int semitone = kSemitone[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    // The digit must be the last character, so "C-1" and two-digit octaves throw.
    if (i + 1 != name.size() || !std::isdigit(uint8_t(name[i])))
        throw std::invalid_argument("bad note: " + std::string(name));
    return (name[i] - '0' + 1) * 12 + semitone;
}

namespace {
// Splits on whitespace and converts each token with Midi. A blank string gives an empty vector,
// and any bad token throws.
std::vector<int> Notes(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<int> notes;
    std::string token;
    while (in >> token)
        notes.push_back(Midi(token));
    return notes;
}
} // namespace

Chord MakeChord(std::string_view root, std::string_view voicing, std::string_view tones) {
    Chord c;
    c.root = Midi(root);
    c.voicing = Notes(voicing);
    c.tones = Notes(tones);
    // Both lists must be non-empty. Arpeggio takes tones modulo their count, and Pads reads three
    // voicing notes.
    if (c.voicing.empty() || c.tones.empty()) throw std::invalid_argument("chord without notes");
    return c;
}

Song::Song(const char* title, int channels, int speed, int bpm) {
    module_.title = title;
    module_.channels = channels;
    module_.speed = speed;
    module_.bpm = bpm;
    // A value of -1 means no panning is written for that channel; there is one slot per channel.
    panning_.assign(size_t(channels), -1);
}

void Song::Pan(xm::Cell& c, int ch) const {
    const int pan = panning_.at(size_t(ch));
    // An effect already in the cell wins, so an Effect written before a Note keeps its place and
    // panning is skipped.
    if (pan < 0 || c.effect != 0 || c.param != 0) return;
    c.effect = xm::kPanning;
    c.param = uint8_t(pan);
}

int Song::AddPattern() {
    // Each pattern has kPatternRows rows and the module's channel count, and its index is also
    // appended to the play order as a byte.
    module_.patterns.emplace_back(kPatternRows, module_.channels);
    const int index = int(module_.patterns.size()) - 1;
    module_.order.push_back(uint8_t(index));
    return index;
}

int Song::AddInstrument(xm::Instrument ins) {
    module_.instruments.push_back(std::move(ins));
    // Returns the count after appending, so instrument numbers start at 1.
    return int(module_.instruments.size());
}

void Song::Note(int pat, int ch, int row, int midi, int ins, int vol) {
    const int note = midi - 11; // C4 (60) is the module's C-4 (49)
    // Notes outside 1..96 after the shift, and rows outside the pattern, are dropped silently.
    if (note < 1 || note > 96 || row < 0 || row >= kPatternRows) return;
    xm::Cell& c = module_.patterns.at(size_t(pat)).At(row, ch);
    c.note = uint8_t(note);
    c.instrument = uint8_t(ins);
    c.volume = xm::SetVolume(vol);
    Pan(c, ch);
}

void Song::Off(int pat, int ch, int row) {
    if (row < 0 || row >= kPatternRows) return;
    xm::Cell& c = module_.patterns.at(size_t(pat)).At(row, ch);
    // The whole cell is cleared first, so a key-off replaces any note, volume or effect on that
    // row.
    c = xm::Cell{};
    c.note = xm::kKeyOff;
}

void Song::Effect(int pat, int ch, int row, uint8_t effect, uint8_t param) {
    xm::Cell& c = module_.patterns.at(size_t(pat)).At(row, ch);
    c.effect = effect;
    c.param = param;
}

// Every token advances the row by its length, even holds and dropped notes, so later tokens keep
// their timing. For example, "A4:4 D5:2" from row 0 writes rows 0 and 4 and returns 6. Volume gets
// +3 on bar starts, 0 on other beats and -3 off the beat. stoi throws on a missing length.
int Song::Line(int pat, int ch, int row, std::string_view text, int ins, int vol, int transpose) {
    std::istringstream in{std::string(text)};
    std::string token;
    while (in >> token) {
        if (token == "|") continue;
        const size_t colon = token.find(':');
        if (colon == std::string::npos) throw std::invalid_argument("melody token without length: " + token);
        const std::string name = token.substr(0, colon);
        const int length = std::stoi(token.substr(colon + 1));
        if (name == "r")
            Off(pat, ch, row);
        else if (name != "_")
            // Phrasing: a touch more weight on the bar, a touch less off the beat.
            Note(pat, ch, row, Midi(name) + transpose, ins,
                 vol + (row % kBarRows == 0 ? 3
                        : row % 4           ? -3
                                            : 0));
        row += length;
    }
    return row;
}

void Song::Echo(int pat, int from, int to, int delay, double gain) {
    xm::Pattern& p = module_.patterns.at(size_t(pat));
    // Starts at the last row whose echo still fits and runs to row 0, so notes that would echo
    // past the end are never copied.
    for (int row = kPatternRows - 1 - delay; row >= 0; --row) {
        const xm::Cell src = p.At(row, from);
        if (src.note == 0) continue;
        xm::Cell& dst = p.At(row + delay, to);
        dst = src;
        // Only set-volume bytes are scaled. For example, 0x38 is offset 40, and with gain 0.3 that
        // becomes 12. Other volume bytes are copied as they are.
        if (src.volume >= 0x10 && src.volume <= 0x50)
            dst.volume = xm::SetVolume(int(std::lround((src.volume - 0x10) * gain)));
        // The source's effect, panning included, is dropped so that Pan applies the target
        // channel's own panning.
        dst.effect = dst.param = 0;
        Pan(dst, to);
    }
}

// 'o' plays at three fifths and 'X' at five fourths, capped at 64; vol 50 gives 30 and 62. Every
// character except space and '|' takes a row, so '.' or any other letter is a rest.
void Song::Rhythm(int pat, int ch, int row, std::string_view hits, int midi, int ins, int vol) {
    for (char h : hits) {
        if (h == 'x') Note(pat, ch, row, midi, ins, vol);
        if (h == 'o') Note(pat, ch, row, midi, ins, vol * 3 / 5);
        if (h == 'X') Note(pat, ch, row, midi, ins, std::min(64, vol * 5 / 4));
        if (h != ' ' && h != '|') ++row;
    }
}

} // namespace vv::soundgen
