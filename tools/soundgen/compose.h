#pragma once
// A small score-writing layer over the XM module: notes by name, melodies
// written as text, chords, echoes. Patterns are four bars of sixteen rows.

#include <string>
#include <string_view>
#include <vector>

#include "platform/xm_writer.h"

namespace vv::soundgen {

constexpr int kBarRows = 16;
constexpr int kPatternRows = 64;

// MIDI number of a note name such as "C4", "F#3" or "Bb5" (C4 = 60).
int Midi(std::string_view name);

struct Chord {
    int root = 0;             // MIDI number of the bass note
    std::vector<int> voicing; // the pad's notes
    std::vector<int> tones;   // chord tones for arpeggios, rising
};

// `root` like "D2"; `voicing` like "F3 A3 E4"; `tones` like "D4 F4 A4 C5".
Chord MakeChord(std::string_view root, std::string_view voicing, std::string_view tones);

class Song {
  public:
    Song(const char* title, int channels, int speed, int bpm);

    // Appends an empty pattern to the order and returns its index.
    int AddPattern();
    void SetRestart(int orderPosition) { module_.restart = orderPosition; }

    // vol is 0..64; a note outside the playable range is dropped.
    void Note(int pat, int ch, int row, int midi, int ins, int vol);
    void Off(int pat, int ch, int row);
    void Effect(int pat, int ch, int row, uint8_t effect, uint8_t param);

    // A melody as text: "A4:4 D5:2 r:2 _:4", each token a note (or r for a
    // rest that releases the key, _ to hold) with its length in rows; bar
    // lines "|" are ignored. Returns the row after the last token.
    int Line(int pat, int ch, int row, std::string_view text, int ins, int vol, int transpose = 0);

    // Repeats every note of channel `from` on channel `to`, `delay` rows later
    // and quieter: the echo of a large, quiet space.
    void Echo(int pat, int from, int to, int delay, double gain);

    // Drum or rhythm line: one character a row, '.' silent, 'x' a hit at `vol`,
    // 'o' a softer one, 'X' an accented one.
    void Rhythm(int pat, int ch, int row, std::string_view hits, int midi, int ins, int vol);

    // Places a channel in the stereo field (0 left, 128 centre, 255 right). A
    // new note takes its sample's panning, so every note carries it along.
    void SetPanning(int ch, int pan) { panning_.at(size_t(ch)) = pan; }

    int AddInstrument(xm::Instrument ins);
    const xm::Module& Module() const { return module_; }

  private:
    void Pan(xm::Cell& c, int ch) const;

    xm::Module module_;
    std::vector<int> panning_;
};

} // namespace vv::soundgen
