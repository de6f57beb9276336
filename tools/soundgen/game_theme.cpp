// The game theme: bright and bouncing, to chase fish by. A minor with a
// chorus in the relative major's colours, 120 beats a minute; ten sections
// of four bars, the first an introduction, so the loop is 72 seconds long
// and first comes round after 80.
#include <array>

#include "compose.h"
#include "dsp.h"
#include "instruments.h"
#include "music.h"

namespace vv::soundgen {
namespace {

// The values are channel indices. Each pad bank takes three consecutive channels, hence kPadB =
// kPadA + 3, and kBass comes after the second bank. kChannels ends up as 16, the count given to
// Song.
enum Channel {
    kLead = 0,
    kLeadTwin, // echo of the lead, or the flute an octave below in the chorus
    kArp,
    kArpEcho,
    kPadA,
    kPadB = kPadA + 3,
    kBass = kPadB + 3,
    kKick,
    kSnare,
    kHat,
    kBells,
    kBubbles,
    kChannels
};

// Instrument numbers as returned by Song::AddInstrument, written into cells.
struct Instruments {
    int pad, lead, flute, marimba, bass, kick, snare, hat, celesta, bubble;
};

using Bars = std::array<Chord, 4>;

enum class Drums { None, Intro, Light, Full, Chorus };

// One four-bar pattern. Build skips any part whose pointer is null or whose count or volume is 0.
struct Section {
    Bars chords;
    const char* lead = nullptr;  // pulse lead, echoed
    const char* flute = nullptr; // flute melody, echoed
    const char* bells = nullptr; // celesta counter-line
    bool doubleLead = false;     // flute an octave under the lead instead of the echo
    // Index into BassLine's style table: 0 is none, 1 the busiest, 2 sparser, 3 two notes a bar.
    int bassStyle = 1;
    const char* arp = nullptr; // one character a row: tone index or '.'
    int arpVolume = 20;
    bool arpEcho = false;
    int padVolume = 0; // 0: no pad
    Drums drums = Drums::Full;
    bool fill = false; // a snare run into the next section
    bool roll = false; // a rising snare roll over the last bar
    int bubbles = 0;
};

// Alternates two banks of three channels bar by bar. Each bar starts its chord on one bank and
// keys off the other, so a chord rings until the next one starts. In bar 0 this also releases the
// pad left by the previous section.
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

void BassLine(Song& s, int pat, const Instruments& in, const Bars& chords, int style, int fromBar) {
    // Each pair is a row in the bar and a semitone step above the chord root. For example, style 1
    // on A1 (33) plays 33 at row 0, 45 at row 6 and 40 at row 10. Notes on a beat get volume 52,
    // the rest 44.
    static const std::vector<std::pair<int, int>> kStyles[] = {
        {},
        {{0, 0}, {3, 0}, {6, 12}, {8, 0}, {10, 7}, {12, 12}, {14, 7}},
        {{0, 0}, {6, 0}, {8, 0}, {14, 12}},
        {{0, 0}, {10, 0}},
    };
    // Build passes 2 for the intro, so the bass enters in bar 2.
    for (int bar = fromBar; bar < 4; ++bar)
        for (auto [row, step] : kStyles[style])
            s.Note(pat, kBass, bar * kBarRows + row, chords[size_t(bar)].root + step, in.bass,
                   row % 4 == 0 ? 52 : 44);
}

void Arpeggio(Song& s, int pat, const Instruments& in, const Bars& chords, const char* figure, int volume,
              bool echo) {
    for (int bar = 0; bar < 4; ++bar) {
        const auto& tones = chords[size_t(bar)].tones;
        // The same figure is read for every bar, up to 16 characters. A digit picks a chord tone
        // modulo the tone count, so 7 with five tones picks tones[2]. Any other character is a
        // rest, and notes on a beat get 6 more volume.
        for (int i = 0; i < kBarRows && figure[i]; ++i) {
            if (figure[i] < '0' || figure[i] > '9') continue;
            const int note = tones[size_t(figure[i] - '0') % tones.size()];
            s.Note(pat, kArp, bar * kBarRows + i, note, in.marimba, volume + (i % 4 == 0 ? 6 : 0));
        }
    }
    // The echo goes onto its own channel, 3 rows later at 45% volume.
    if (echo) s.Echo(pat, kArp, kArpEcho, 3, 0.45);
}

void DrumKit(Song& s, int pat, const Instruments& in, Drums style, bool fill, bool roll) {
    const int c4 = Midi("C4");
    for (int bar = 0; bar < 4; ++bar) {
        const int row = bar * kBarRows;
        const bool last = bar == 3;
        // Every bar gets the same one-bar pattern; the last bar may add a fill or a roll on top.
        switch (style) {
        case Drums::None:
            break;
        case Drums::Intro:
            s.Rhythm(pat, kHat, row, "x.o.x.o.x.o.x.o.", c4, in.hat, 34);
            if (bar >= 2) {
                s.Rhythm(pat, kKick, row, "x.....x.x.......", c4, in.kick, 54);
                s.Rhythm(pat, kSnare, row, "....x.......x...", c4, in.snare, 50);
            }
            break;
        case Drums::Light:
            s.Rhythm(pat, kKick, row, "x.......x.....o.", c4, in.kick, 52);
            s.Rhythm(pat, kSnare, row, "....o.......x...", c4, in.snare, 50);
            s.Rhythm(pat, kHat, row, "x.o.x.o.x.o.x.o.", c4, in.hat, 32);
            break;
        case Drums::Full:
            s.Rhythm(pat, kKick, row, "x.....x.x.......", c4, in.kick, 56);
            s.Rhythm(pat, kSnare, row, "....x.......x..o", c4, in.snare, 56);
            s.Rhythm(pat, kHat, row, "x.o.x.o.x.o.x.oo", c4, in.hat, 34);
            break;
        case Drums::Chorus:
            s.Rhythm(pat, kKick, row, "x.....x.x.....x.", c4, in.kick, 58);
            s.Rhythm(pat, kSnare, row, "....x.......x...", c4, in.snare, 58);
            s.Rhythm(pat, kHat, row, "xooxxooxxooxxoox", c4, in.hat, 34);
            break;
        }
        if (last && fill) {
            // The fill keys off the last four hat rows, then writes a snare run from row 8. Rows
            // it hits overwrite the regular snare, and hits past row 63 are dropped by Note.
            for (int r = 12; r < 16; ++r)
                s.Off(pat, kHat, row + r);
            s.Rhythm(pat, kSnare, row + 8, "....x.o.xoxx", c4, in.snare, 56);
        }
        // The roll goes over the last bar's snare and ends with an accented hit on row 63 at
        // volume 60.
        if (last && roll) s.Rhythm(pat, kSnare, row, "o...o...o.o.xoxX", c4, in.snare, 48);
    }
}

// The seeded Rng gives the same placement on every build. Each bubble is a run of 2 to 4 notes
// starting in rows 0..57. Pitches climb from one of the first five names, wrap through all seven
// and are raised an octave, at volumes 14 to 21.
void Bubbles(Song& s, int pat, const Instruments& in, int count, uint64_t seed) {
    static const char* kNotes[] = {"C5", "E5", "G5", "A5", "C6", "D6", "E6"};
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        const int row = int(rng.Uniform() * (kPatternRows - 6));
        const int run = 2 + int(rng.Uniform() * 3);
        for (int k = 0; k < run; ++k)
            s.Note(pat, kBubbles, row + k, Midi(kNotes[(size_t(rng.Uniform() * 5) + size_t(k)) % 7]) + 12,
                   in.bubble, 14 + int(rng.Uniform() * 8));
    }
}

// Order matters because channels are shared. The lead and the flute both write kLead and
// kLeadTwin, and each Echo copies whatever kLead holds at that moment. The seed only affects
// Bubbles.
int Build(Song& s, const Instruments& in, const Section& sec, uint64_t seed) {
    const int pat = s.AddPattern();
    if (sec.padVolume) Pads(s, pat, in, sec.chords, sec.padVolume);
    if (sec.bassStyle) BassLine(s, pat, in, sec.chords, sec.bassStyle, sec.drums == Drums::Intro ? 2 : 0);
    if (sec.arp) Arpeggio(s, pat, in, sec.chords, sec.arp, sec.arpVolume, sec.arpEcho);
    if (sec.lead) {
        s.Line(pat, kLead, 0, sec.lead, in.lead, 40);
        if (sec.doubleLead)
            s.Line(pat, kLeadTwin, 0, sec.lead, in.flute, 26, -12);
        else
            s.Echo(pat, kLead, kLeadTwin, 3, 0.3);
    }
    if (sec.flute) {
        s.Line(pat, kLead, 0, sec.flute, in.flute, 46);
        s.Echo(pat, kLead, kLeadTwin, 3, 0.35);
    }
    if (!sec.lead && !sec.flute) {
        // Release whatever the last section's tune left sounding.
        s.Off(pat, kLead, 0);
        s.Off(pat, kLeadTwin, 0);
    }
    if (sec.bells) s.Line(pat, kBells, 0, sec.bells, in.celesta, 26);
    DrumKit(s, pat, in, sec.drums, sec.fill, sec.roll);
    if (sec.bubbles) Bubbles(s, pat, in, sec.bubbles, seed);
    return pat;
}

} // namespace

xm::Module GameTheme() {
    // In XM a row lasts 6 ticks of 2.5/120 s, which is 0.125 s. A 16-row bar is therefore 2 s,
    // four beats at 120 a minute, and a pattern is 8 s.
    Song s("Vodovorot: game", kChannels, 6, 120);
    // Pan values run 0..255 with 128 as centre. Each pad bank spreads left, centre and right, and
    // each echo sits to the other side of its source.
    const std::pair<int, int> stereo[] = {
        {kLead, 124},     {kLeadTwin, 168}, {kArp, 92},       {kArpEcho, 176},
        {kPadA, 76},      {kPadA + 1, 128}, {kPadA + 2, 180}, {kPadB, 76},
        {kPadB + 1, 128}, {kPadB + 2, 180}, {kBass, 128},     {kKick, 128},
        {kSnare, 120},    {kHat, 156},      {kBells, 160},    {kBubbles, 96}};
    for (auto [ch, pan] : stereo)
        s.SetPanning(ch, pan);
    Instruments in;
    // The order of the AddInstrument calls fixes each instrument's number.
    in.pad = s.AddInstrument(Pad("Bright pad", 0.5, 11, {12, 0, 64, 0x400}, 202));
    in.lead = s.AddInstrument(PulseLead("Pulse lead", 0.3, {1, 10, 44, 0x700}));
    in.flute = s.AddInstrument(Flute("Flute", {2, 16, 48, 0x500}));
    in.marimba = s.AddInstrument(Marimba("Marimba"));
    in.bass = s.AddInstrument(Bass("Pluck bass", 0.6, {1, 10, 26, 0x900}));
    in.kick = s.AddInstrument(Kick("Kick"));
    in.snare = s.AddInstrument(Snare("Snare", 31));
    in.hat = s.AddInstrument(HiHat("Hat", 0.07, 37));
    in.celesta = s.AddInstrument(Celesta("Celesta"));
    in.bubble = s.AddInstrument(Bubble("Bubble"));

    // Each chord has a root for the bass, three pad notes for Pads and five tones, so the digits
    // 0..4 in the figures map one to one.
    const Chord Am = MakeChord("A1", "E3 A3 C4", "A4 C5 E5 A5 C6");
    const Chord F = MakeChord("F1", "F3 A3 C4", "F4 A4 C5 F5 A5");
    const Chord C = MakeChord("C2", "E3 G3 C4", "G4 C5 E5 G5 C6");
    const Chord G = MakeChord("G1", "D3 G3 B3", "G4 B4 D5 G5 B5");
    const Chord E7 = MakeChord("E2", "D3 G#3 B3", "E4 G#4 B4 D5 E5");
    const Chord Dm = MakeChord("D2", "D3 F3 A3", "D4 F4 A4 D5 F5");
    const Chord Em = MakeChord("E2", "E3 G3 B3", "E4 G4 B4 E5 G5");
    const Chord E = MakeChord("E2", "E3 G#3 B3", "E4 G#4 B4 E5 G#5");

    // Each bar's lengths add to 16, so a line fills the 64-row pattern exactly.
    const char* themeA1 = "A4:2 C5:2 E5:2 A5:4 G5:2 E5:2 C5:2 | F5:3 E5:3 C5:2 A4:4 r:4 | "
                          "G4:2 C5:2 E5:2 G5:4 F5:2 E5:2 C5:2 | D5:6 B4:2 G4:4 r:4";
    const char* themeA2 = "A4:2 C5:2 E5:2 A5:4 G5:2 E5:2 C5:2 | F5:3 A5:3 C6:2 A5:4 F5:4 | "
                          "E5:2 G5:2 E5:2 C5:4 D5:2 E5:2 G5:2 | G#5:6 E5:2 B4:4 G#4:4";

    // Introduction: marimba and hats, then the kick and the bass come in.
    Section intro;
    intro.chords = {Am, F, C, G};
    intro.arp = "0.1.2.3.4.3.2.1.";
    intro.arpVolume = 24;
    intro.bassStyle = 2;
    intro.drums = Drums::Intro;
    intro.fill = true;
    intro.bubbles = 2;
    // The pattern index that Build returns is not needed, because the order follows the call
    // order.
    Build(s, in, intro, 11);

    Section a1;
    a1.chords = {Am, F, C, G};
    a1.lead = themeA1;
    a1.arp = "0.21.32.4.32.12.";
    Build(s, in, a1, 12);

    Section a2;
    a2.chords = {Am, F, C, E7};
    a2.lead = themeA2;
    a2.arp = "0.21.32.4.32.12.";
    a2.fill = true;
    Build(s, in, a2, 13);

    // Second theme on the flute, the pad underneath, the drums a little lighter.
    Section b1;
    b1.chords = {Dm, Am, F, G};
    b1.flute = "D5:4 F5:4 A5:6 G5:2 | E5:8 C5:4 A4:4 | C5:4 F5:4 A5:4 C6:4 | B5:8 G5:4 D5:4";
    b1.arp = "0.1.2.3.4.3.2.1.";
    b1.padVolume = 18;
    b1.bassStyle = 2;
    b1.drums = Drums::Light;
    Build(s, in, b1, 14);

    Section b2;
    b2.chords = {Dm, Am, F, E7};
    b2.flute = "F5:4 A5:4 D6:6 C6:2 | C6:4 B5:2 A5:2 E5:8 | F5:4 A5:4 C6:4 A5:4 | G#5:4 B5:4 E6:4 D6:4";
    b2.arp = "0.21.32.4.32.12.";
    b2.padVolume = 18;
    b2.fill = true;
    Build(s, in, b2, 15);

    // Chorus: the lead doubled, pad, busier hats.
    Section c1;
    c1.chords = {F, G, Em, Am};
    c1.lead = "A5:3 G5:3 F5:2 G5:4 A5:4 | B5:3 A5:3 G5:2 D6:8 | E6:3 D6:3 B5:2 G5:4 E5:4 | A5:12 r:4";
    c1.doubleLead = true;
    c1.arp = "0.1.2.3.4.3.2.1.";
    c1.arpVolume = 16;
    c1.padVolume = 20;
    c1.drums = Drums::Chorus;
    Build(s, in, c1, 16);

    // The copy keeps c1's settings, so only the chords, lead, bells and fill change.
    Section c2 = c1;
    c2.chords = {F, G, C, E7};
    c2.lead =
        "A5:3 G5:3 F5:2 G5:4 A5:4 | B5:3 A5:3 G5:2 D6:4 B5:4 | C6:3 B5:3 G5:2 E5:4 G5:4 | G#5:8 B5:4 D6:4";
    c2.bells = "r:16 | r:16 | r:8 E6:4 G6:4 | B5:8 r:8";
    c2.fill = true;
    Build(s, in, c2, 17);

    // Breakdown: marimba in sixteenths with its echo, bells and bubbles, then a roll.
    Section br;
    br.chords = {Am, F, Dm, E};
    br.arp = "0123432101234321";
    br.arpVolume = 22;
    br.arpEcho = true;
    br.padVolume = 22;
    br.bassStyle = 3;
    br.bells = "r:8 E6:8 | r:8 C6:8 | r:8 A5:8 | r:8 G#5:8";
    br.drums = Drums::None;
    // With Drums::None, this roll is the section's only percussion.
    br.roll = true;
    br.bubbles = 4;
    Build(s, in, br, 18);

    // The theme again with the bells a third above.
    Section a3;
    a3.chords = {Am, F, C, G};
    a3.lead = themeA1;
    a3.bells = "C5:2 E5:2 G5:2 C6:4 B5:2 G5:2 E5:2 | A5:3 G5:3 E5:2 C5:4 r:4 | "
               "B4:2 E5:2 G5:2 B5:4 A5:2 G5:2 E5:2 | F5:6 D5:2 B4:4 r:4";
    a3.arp = "0.21.32.4.32.12.";
    a3.fill = true;
    Build(s, in, a3, 19);

    // Last chorus, ending on the dominant so the loop falls back into the theme.
    Section c3 = c1;
    c3.chords = {F, G, Am, E7};
    c3.lead =
        "A5:3 G5:3 F5:2 G5:4 A5:4 | B5:3 A5:3 G5:2 D6:8 | C6:3 B5:3 A5:2 E5:4 C5:4 | B4:4 D5:4 E5:4 G#4:4";
    c3.fill = true;
    Build(s, in, c3, 20);

    // Order position 1 skips the introduction, so the loop restarts at the first theme section.
    s.SetRestart(1);
    return s.Module();
}

} // namespace vv::soundgen
