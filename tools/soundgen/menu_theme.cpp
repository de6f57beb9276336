// The menu theme: slow, warm and a little mysterious, like light seen from
// under the surface. D minor at 80 beats a minute; eight sections of four
// bars, the first an introduction that is not repeated, so the song loops
// back to its first theme after 96 seconds.
#include <array>

#include "compose.h"
#include "dsp.h"
#include "instruments.h"
#include "music.h"

namespace vv::soundgen {
namespace {

enum Channel {
    kMelody = 0,
    kMelodyEcho,
    kBells,
    kBellsEcho,
    kArp,
    kArpEcho,
    kPadA,             // three voices, even bars
    kPadB = kPadA + 3, // three voices, odd bars: the two sets overlap so chords cross-fade
    kBass = kPadB + 3,
    kKick,
    kShaker,
    kBubbles,
    kChannels
};

struct Instruments {
    int pad, flute, celesta, harp, bass, kick, shaker, bubble;
};

using Bars = std::array<Chord, 4>;

struct Section {
    Bars chords;
    const char* melody = nullptr; // flute
    const char* bells = nullptr;  // celesta, with echo
    int bassStyle = 1;
    int arpStyle = 0; // 0: none
    int arpVolume = 34;
    int padVolume = 20;
    bool drums = false;
    bool kickOnly = false;
    int bubbles = 0;
    int bellsVolume = 34;
};

void Pads(Song& s, int pat, const Instruments& in, const Bars& chords, int volume) {
    for (int bar = 0; bar < 4; ++bar) {
        const int row = bar * kBarRows;
        const int on = bar % 2 == 0 ? kPadA : kPadB;
        const int off = bar % 2 == 0 ? kPadB : kPadA;
        for (int v = 0; v < 3; ++v) {
            s.Off(pat, off + v, row);
            s.Note(pat, on + v, row, chords[size_t(bar)].voicing.at(size_t(v)), in.pad, volume);
        }
    }
}

void BassLine(Song& s, int pat, const Instruments& in, const Bars& chords, int style) {
    // (row, semitones above the root) for each style
    static const std::vector<std::pair<int, int>> kStyles[] = {
        {},
        {{0, 0}},
        {{0, 0}, {10, 0}, {12, 7}},
        {{0, 0}, {6, 0}, {8, 7}, {12, 12}, {14, 10}},
    };
    for (int bar = 0; bar < 4; ++bar)
        for (auto [row, step] : kStyles[style])
            s.Note(pat, kBass, bar * kBarRows + row, chords[size_t(bar)].root + step, in.bass,
                   row == 0 ? 42 : 36);
}

void Arpeggio(Song& s, int pat, const Instruments& in, const Bars& chords, int style, int volume) {
    static const int kStyles[][8] = {
        {0, 1, 2, 3, 4, 3, 2, 1},
        {0, 1, 2, 3, 4, 3, 2, 1},
        {0, 2, 1, 3, 2, 4, 3, 2},
        {0, 2, 4, 2, 1, 3, 4, 3},
    };
    for (int bar = 0; bar < 4; ++bar) {
        const auto& tones = chords[size_t(bar)].tones;
        for (int i = 0; i < 8; ++i) {
            const int note = tones[size_t(kStyles[style][i]) % tones.size()];
            // A gentle swell across each bar keeps the figure breathing.
            const int swell = (i < 4 ? i : 7 - i) * 2;
            s.Note(pat, kArp, bar * kBarRows + i * 2, note, in.harp, volume + swell - (i % 2) * 4);
        }
    }
    s.Echo(pat, kArp, kArpEcho, 3, 0.45);
}

void Bubbles(Song& s, int pat, const Instruments& in, int count, uint64_t seed) {
    static const char* kNotes[] = {"C5", "D5", "F5", "G5", "A5", "C6", "D6"};
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        const int row = int(rng.Uniform() * (kPatternRows - 6));
        const int run = 2 + int(rng.Uniform() * 3); // a few bubbles rising together
        for (int k = 0; k < run; ++k)
            s.Note(pat, kBubbles, row + k, Midi(kNotes[(size_t(rng.Uniform() * 5) + size_t(k)) % 7]) + 12,
                   in.bubble, 14 + int(rng.Uniform() * 8));
    }
}

void Drums(Song& s, int pat, const Instruments& in, bool kickOnly) {
    for (int bar = 0; bar < 4; ++bar) {
        const int row = bar * kBarRows;
        s.Rhythm(pat, kKick, row, "x.........o.....", Midi("C4"), in.kick, 40);
        if (!kickOnly) s.Rhythm(pat, kShaker, row, "..o...x...o...x.", Midi("C4"), in.shaker, 32);
    }
}

void Build(Song& s, const Instruments& in, const Section& sec, uint64_t seed) {
    const int pat = s.AddPattern();
    Pads(s, pat, in, sec.chords, sec.padVolume);
    if (sec.bassStyle) BassLine(s, pat, in, sec.chords, sec.bassStyle);
    if (sec.arpStyle) Arpeggio(s, pat, in, sec.chords, sec.arpStyle, sec.arpVolume);
    if (sec.melody) {
        s.Line(pat, kMelody, 0, sec.melody, in.flute, 44);
        s.Echo(pat, kMelody, kMelodyEcho, 3, 0.3);
    } else {
        // Release whatever the last section's tune left sounding.
        s.Off(pat, kMelody, 0);
        s.Off(pat, kMelodyEcho, 0);
    }
    if (sec.bells) {
        s.Line(pat, kBells, 0, sec.bells, in.celesta, sec.bellsVolume);
        s.Echo(pat, kBells, kBellsEcho, 3, 0.45);
    }
    if (sec.drums) Drums(s, pat, in, sec.kickOnly);
    if (sec.bubbles) Bubbles(s, pat, in, sec.bubbles, seed);
}

} // namespace

xm::Module MenuTheme() {
    Song s("Vodovorot: menu", kChannels, 6, 80);
    // Melody and bass in the middle, their echoes thrown to the other side.
    const std::pair<int, int> stereo[] = {
        {kMelody, 118},   {kMelodyEcho, 196}, {kBells, 150},    {kBellsEcho, 64},
        {kArp, 88},       {kArpEcho, 176},    {kPadA, 72},      {kPadA + 1, 128},
        {kPadA + 2, 184}, {kPadB, 72},        {kPadB + 1, 128}, {kPadB + 2, 184},
        {kBass, 128},     {kKick, 128},       {kShaker, 164},   {kBubbles, 100}};
    for (auto [ch, pan] : stereo)
        s.SetPanning(ch, pan);
    Instruments in;
    in.pad = s.AddInstrument(Pad("Deep pad", 0.3, 9, {28, 0, 64, 0x2A0}, 101, 80));
    in.flute = s.AddInstrument(Flute("Flute", {3, 24, 48, 0x300}));
    in.celesta = s.AddInstrument(Celesta("Celesta"));
    in.harp = s.AddInstrument(Pluck("Harp", 0.35, 7));
    in.bass = s.AddInstrument(Bass("Soft bass", 0.1, {1, 40, 36, 0x200}));
    in.kick = s.AddInstrument(Kick("Soft kick"));
    in.shaker = s.AddInstrument(Shaker("Shaker", 9));
    in.bubble = s.AddInstrument(Bubble("Bubble"));

    const Chord Dm = MakeChord("D2", "F3 A3 E4", "D4 F4 A4 C5 E5");
    const Chord Bb = MakeChord("Bb1", "F3 A3 D4", "Bb3 D4 F4 A4 D5");
    const Chord F = MakeChord("F2", "E3 A3 C4", "F4 A4 C5 E5 F5");
    const Chord C = MakeChord("C2", "E3 G3 D4", "C4 E4 G4 D5 E5");
    const Chord Gm7 = MakeChord("G2", "F3 Bb3 D4", "G4 Bb4 D5 F5 G5");
    const Chord A7 = MakeChord("A2", "E3 G3 C#4", "A4 C#5 E5 G5 A5");
    const Chord A7sus = MakeChord("A2", "G3 D4 E4", "A4 D5 E5 G5 A5");
    const Chord C7 = MakeChord("C2", "E3 Bb3 D4", "C4 E4 G4 Bb4 D5");
    const Chord Am7 = MakeChord("A1", "E3 G3 C4", "A4 C5 E5 G5 A5");
    const Chord Em7b5 = MakeChord("E2", "G3 Bb3 D4", "E4 G4 Bb4 D5 E5");

    // Introduction: the pad fades in, bells glint, the bass arrives late.
    Section intro;
    intro.chords = {Dm, Bb, Gm7, A7sus};
    intro.bells = "r:8 A5:8 | r:4 F5:4 D6:8 | r:8 Bb5:8 | r:4 D6:4 E6:8";
    intro.bassStyle = 0;
    intro.bubbles = 3;
    intro.bellsVolume = 28;
    Build(s, in, intro, 1);
    s.Note(0, kBass, 2 * kBarRows, Gm7.root, in.bass, 44);
    s.Note(0, kBass, 3 * kBarRows, A7sus.root, in.bass, 46);

    // The theme: a rising call on the flute.
    Section a1;
    a1.chords = {Dm, Bb, F, C};
    a1.melody = "A4:4 D5:4 E5:4 F5:4 | F5:6 E5:2 D5:8 | C5:4 A4:4 C5:4 F5:4 | E5:12 r:4";
    a1.arpStyle = 1;
    a1.arpVolume = 30;
    a1.bubbles = 1;
    Build(s, in, a1, 2);

    // Its answer, turning towards the dominant.
    Section a2;
    a2.chords = {Dm, Bb, Gm7, A7};
    a2.melody = "A4:4 D5:4 E5:4 F5:4 | G5:6 F5:2 D5:8 | Bb4:4 D5:4 F5:4 E5:4 | C#5:8 E5:4 A4:4";
    a2.bells = "r:16 | r:8 A5:8 | r:16 | r:8 G5:8";
    a2.bassStyle = 2;
    a2.arpStyle = 1;
    Build(s, in, a2, 3);

    // Second theme: the bells sing, the flute holds long notes beneath, a soft pulse begins.
    Section b1;
    b1.chords = {Bb, C, Am7, Dm};
    b1.bells = "D5:4 F5:4 A5:8 | G5:4 A5:2 G5:2 E5:8 | A5:8 G5:4 E5:4 | F5:8 D5:8";
    b1.melody = "F4:16 | E4:16 | E4:8 C4:8 | D4:16";
    b1.bellsVolume = 40;
    b1.bassStyle = 2;
    b1.arpStyle = 2;
    b1.drums = true;
    Build(s, in, b1, 4);

    Section b2;
    b2.chords = {Gm7, C7, F, A7};
    b2.melody = "D5:4 F5:4 Bb5:6 A5:2 | G5:4 E5:4 Bb4:4 C5:4 | A4:4 C5:4 E5:4 F5:4 | G5:4 F5:2 E5:2 C#5:8";
    b2.bells = "r:8 D6:8 | r:8 E6:8 | r:8 C6:8 | r:8 A5:8";
    b2.bassStyle = 3;
    b2.arpStyle = 2;
    b2.drums = true;
    Build(s, in, b2, 5);

    // Breakdown: only the harp and its echo, pad and bubbles.
    Section c;
    c.chords = {Dm, Bb, Gm7, A7};
    c.bells = "r:8 A5:8 | r:8 F5:8 | r:8 D6:8 | r:8 C#6:8";
    c.bellsVolume = 26;
    c.arpStyle = 3;
    c.arpVolume = 40;
    c.bubbles = 4;
    Build(s, in, c, 6);

    // The theme again, the bells a third above it.
    Section a3;
    a3.chords = {Dm, Bb, F, C};
    a3.melody = a1.melody;
    a3.bells = "C5:4 F5:4 G5:4 A5:4 | A5:6 G5:2 F5:8 | E5:4 C5:4 E5:4 A5:4 | G5:12 r:4";
    a3.bellsVolume = 24;
    a3.bassStyle = 2;
    a3.arpStyle = 1;
    a3.drums = true;
    Build(s, in, a3, 7);

    // Turnaround: down through the subdominant to the dominant, and home to the theme.
    Section t;
    t.chords = {Gm7, Bb, Em7b5, A7};
    t.melody = "Bb4:4 D5:4 G5:8 | F5:4 D5:4 A4:8 | Bb4:6 A4:2 G4:8 | A4:4 C#5:4 E5:8";
    t.bassStyle = 3;
    t.arpStyle = 2;
    t.drums = true;
    t.kickOnly = true;
    t.bubbles = 1;
    Build(s, in, t, 8);

    s.SetRestart(1);
    return s.Module();
}

} // namespace vv::soundgen
