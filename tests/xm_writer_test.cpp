/*
 * Builds XM modules in memory, serializes them with Write and loads the bytes back through libxmp,
 * so every check is made against what a real player reads rather than against the writer's own
 * view. One test compares header, instrument, envelope, sample and pattern-cell fields with a
 * fixture. Another renders one second of audio and measures the pitch by zero crossings. The rest
 * check that malformed modules, meaningless tuning input and bad note names each throw
 * std::invalid_argument. Each Player owns one libxmp context, which is freed when the Player goes
 * out of scope.
 */
#include <gtest/gtest.h>
#include <xmp.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/xm_writer.h"

namespace vv::xm {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Rounds amplitude·sin(2π·hz·i/rate) to int16 for each frame. The amplitude must stay within
// ±32767, or the int16 cast overflows; the default of 20000 leaves headroom.
std::vector<int16_t> Sine(double rate, double hz, int frames, double amplitude = 20000) {
    std::vector<int16_t> pcm(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        pcm[size_t(i)] = int16_t(std::lround(amplitude * std::sin(2 * kPi * hz * i / rate)));
    return pcm;
}

// One looped 16-bit sine and one 8-bit ping-pong ramp, two patterns, an
// order with a restart point: every part of the format the music uses.
Module Fixture() {
    Module m;
    m.title = "Fixture";
    m.channels = 4;
    m.speed = 5;
    m.bpm = 110;
    // The order plays patterns 0, 1, 0, and restart 1 loops back to the second entry. A restart of
    // 3 would point past this three-entry order, which is one of the rejected cases below.
    m.order = {0, 1, 0};
    m.restart = 1;

    Instrument lead;
    lead.name = "Sine lead";
    Sample sine;
    sine.name = "sine 440";
    // 8820 frames × 440 Hz / 44100 Hz = 88 whole cycles.
    sine.pcm = Sine(44100, 440, 4410 * 2); // whole cycles, so the loop is seamless
    sine.loop = Loop::Forward;
    // The loop covers frames 4410..8820, which is 44 whole cycles, and ends exactly at the sample
    // end. libxmp reports it back as lps 4410 and lpe 8820.
    sine.loopStart = 4410;
    sine.loopLength = 4410;
    sine.volume = 48;
    sine.panning = 100;
    // The test later compares relativeNote and finetune on this sample, as they stand after Tune,
    // with xpo and fin as libxmp reads them.
    sine.Tune(44100, 440);
    lead.samples.push_back(sine);
    // The fields are points, enabled, sustain, loopStart and loopEnd, with -1 meaning none. This
    // gives ON|SUS with sustain at point 2 and no loop.
    lead.volumeEnvelope = {{{0, 0}, {4, 64}, {20, 40}, {60, 0}}, true, 2, -1, -1};
    // No sustain, and a loop from point 0 to point 2, so libxmp must report ON|LOOP with lpe 2.
    lead.panningEnvelope = {{{0, 32}, {10, 16}, {20, 48}}, true, -1, 0, 2};
    lead.fadeout = 0x200;
    lead.vibratoDepth = 3;
    lead.vibratoRate = 9;
    m.instruments.push_back(lead);

    Instrument ramp;
    ramp.name = "Ramp";
    Sample r;
    r.eightBit = true;
    for (int i = 0; i < 200; ++i)
        r.pcm.push_back(int16_t((i - 100) * 256));
    r.loop = Loop::PingPong;
    r.loopStart = 50;
    // The ping-pong loop runs over frames 50..150 of 200. A length of 151 would end at 201, past
    // the sample, and that is one of the rejected cases.
    r.loopLength = 100;
    ramp.samples.push_back(r);
    m.instruments.push_back(ramp);

    // Each Pattern is constructed with its rows first and then its channels.
    Pattern p0(16, 4), p1(32, 4);
    // A cell holds the note, the instrument, the volume column, the effect type and the effect
    // parameter; zero means empty.
    p0.At(0, 0) = {NoteNumber("A-4"), 1, SetVolume(64), 0, 0};
    p0.At(4, 1) = {NoteNumber("C-3"), 2, 0, kVolumeSlide, 0x0F};
    p0.At(8, 2) = {NoteNumber("E-5"), 1, SetVolume(32), kVibrato, 0x44}; // all five fields present
    p0.At(12, 0) = {kKeyOff, 0, 0, 0, 0};
    p1.At(0, 3) = {NoteNumber("G-2"), 2, 0, 0, 0};
    // Row 31 is the last row of the 32-row pattern. This cell has an effect only, with no note or
    // instrument.
    p1.At(31, 0) = {0, 0, 0, kSetSpeed, 4};
    m.patterns = {p0, p1};
    return m;
}

// Wraps a libxmp context. The destructor ends the player, releases the module and then frees the
// context, in that order.
struct Player {
    Player() : ctx(xmp_create_context()) {}
    ~Player() {
        xmp_end_player(ctx);
        xmp_release_module(ctx);
        xmp_free_context(ctx);
    }
    // Returns libxmp's status for the load; the tests require 0.
    int Load(const std::vector<uint8_t>& bytes) {
        return xmp_load_module_from_memory(ctx, bytes.data(), long(bytes.size()));
    }
    // The returned pointer refers to module data held inside ctx, so it is only usable while this
    // Player lives.
    xmp_module* Info() {
        xmp_module_info mi{};
        xmp_get_module_info(ctx, &mi);
        return mi.mod;
    }
    xmp_context ctx;
};

TEST(XmWriter, LibxmpReadsBackEveryField) {
    const Module m = Fixture();
    Player player;
    // ASSERT rather than EXPECT, so the pointer reads below never run on a failed load.
    ASSERT_EQ(player.Load(Write(m)), 0);
    const xmp_module* mod = player.Info();
    ASSERT_NE(mod, nullptr);

    EXPECT_STREQ(mod->name, "Fixture");
    EXPECT_EQ(mod->chn, 4);
    EXPECT_EQ(mod->spd, 5);
    EXPECT_EQ(mod->bpm, 110);
    EXPECT_EQ(mod->len, 3);
    EXPECT_EQ(mod->rst, 1);
    EXPECT_GE(mod->pat, 2); // libxmp may add a blank pattern of its own
    EXPECT_EQ(mod->ins, 2);
    EXPECT_EQ(mod->xxo[0], 0);
    EXPECT_EQ(mod->xxo[1], 1);
    EXPECT_EQ(mod->xxo[2], 0);
    EXPECT_EQ(mod->xxp[0]->rows, 16);
    EXPECT_EQ(mod->xxp[1]->rows, 32);

    // Instruments, envelopes and sample headers.
    const xmp_instrument& lead = mod->xxi[0];
    EXPECT_STREQ(lead.name, "Sine lead");
    ASSERT_EQ(lead.nsm, 1);
    // libxmp keeps fadeout doubled: 0x200 is read back as 0x400.
    EXPECT_EQ(lead.rls, 0x200 * 2); // libxmp keeps fadeout and vibrato depth in finer units
    EXPECT_EQ(lead.aei.npt, 4);
    // Only three flags are masked in, so any other bits libxmp sets do not affect the comparison.
    EXPECT_EQ(lead.aei.flg & (XMP_ENVELOPE_ON | XMP_ENVELOPE_SUS | XMP_ENVELOPE_LOOP),
              XMP_ENVELOPE_ON | XMP_ENVELOPE_SUS);
    EXPECT_EQ(lead.aei.sus, 2);
    // data interleaves tick and value. Index 2 and 3 hold point 1 (4, 64), and index 6 holds the
    // tick of point 3 (60).
    EXPECT_EQ(lead.aei.data[2], 4);
    EXPECT_EQ(lead.aei.data[3], 64);
    EXPECT_EQ(lead.aei.data[6], 60);
    EXPECT_EQ(lead.pei.npt, 3);
    EXPECT_EQ(lead.pei.flg & (XMP_ENVELOPE_ON | XMP_ENVELOPE_LOOP), XMP_ENVELOPE_ON | XMP_ENVELOPE_LOOP);
    EXPECT_EQ(lead.pei.lpe, 2);
    EXPECT_EQ(lead.sub[0].vol, 48);
    EXPECT_EQ(lead.sub[0].pan, 100);
    // libxmp keeps vibrato depth multiplied by 4: 3 becomes 12.
    EXPECT_EQ(lead.sub[0].vde, 3 * 4);
    EXPECT_EQ(lead.sub[0].vra, 9);
    EXPECT_EQ(lead.sub[0].xpo, m.instruments[0].samples[0].relativeNote);
    EXPECT_EQ(lead.sub[0].fin, m.instruments[0].samples[0].finetune);

    // sid indexes the module-wide sample table, not the instrument's own list.
    const xmp_sample& sine = mod->xxs[lead.sub[0].sid];
    EXPECT_TRUE(sine.flg & XMP_SAMPLE_16BIT);
    EXPECT_TRUE(sine.flg & XMP_SAMPLE_LOOP);
    EXPECT_FALSE(sine.flg & XMP_SAMPLE_LOOP_BIDIR);
    EXPECT_EQ(sine.len, 8820);
    EXPECT_EQ(sine.lps, 4410);
    EXPECT_EQ(sine.lpe, 8820);
    // The delta coding must decode back to exactly the frames we wrote.
    const auto* decoded = reinterpret_cast<const int16_t*>(sine.data);
    const auto& pcm = m.instruments[0].samples[0].pcm;
    // Checks every 97th frame, from 0 up to 8730, across the delta-decoded data.
    for (size_t i = 0; i < pcm.size(); i += 97)
        ASSERT_EQ(decoded[i], pcm[i]) << "frame " << i;

    const xmp_sample& ramp = mod->xxs[mod->xxi[1].sub[0].sid];
    EXPECT_FALSE(ramp.flg & XMP_SAMPLE_16BIT);
    EXPECT_TRUE(ramp.flg & XMP_SAMPLE_LOOP_BIDIR);
    EXPECT_EQ(ramp.len, 200);
    EXPECT_EQ(ramp.lps, 50);
    EXPECT_EQ(ramp.lpe, 150);
    const auto* bytes = reinterpret_cast<const int8_t*>(ramp.data);
    EXPECT_EQ(bytes[0], -100);
    EXPECT_EQ(bytes[149], 49); // the last frame of the loop

    // Pattern cells, packed and unpacked alike. libxmp counts notes from C-0 = 13 and
    // stores the volume column as volume + 1.
    auto event = [&](int pat, int row, int ch) { return mod->xxt[mod->xxp[pat]->index[ch]]->event[row]; };
    struct Expect {
        int pat, row, ch, note, ins, vol, fxt, fxp;
    } cells[] = {
        {0, 0, 0, NoteNumber("A-4") + 12, 1, 65, 0, 0},
        {0, 4, 1, NoteNumber("C-3") + 12, 2, 0, kVolumeSlide, 0x0F},
        {0, 8, 2, NoteNumber("E-5") + 12, 1, 33, kVibrato, 0x44},
        {0, 12, 0, XMP_KEY_OFF, 0, 0, 0, 0},
        {0, 1, 0, 0, 0, 0, 0, 0},
        {1, 0, 3, NoteNumber("G-2") + 12, 2, 0, 0, 0},
        {1, 31, 0, 0, 0, 0, kSetSpeed, 4},
    };
    for (const Expect& c : cells) {
        const xmp_event e = event(c.pat, c.row, c.ch);
        SCOPED_TRACE(testing::Message() << "pattern " << c.pat << " row " << c.row << " channel " << c.ch);
        EXPECT_EQ(e.note, c.note);
        EXPECT_EQ(e.ins, c.ins);
        EXPECT_EQ(e.vol, c.vol);
        EXPECT_EQ(e.fxt, c.fxt);
        EXPECT_EQ(e.fxp, c.fxp);
    }
}

// Counts rising zero crossings of the left channel to find the played pitch.
double MeasurePitch(const std::vector<int16_t>& stereo, int rate) {
    int crossings = 0;
    for (size_t i = 2; i < stereo.size(); i += 2)
        if (stereo[i - 2] < 0 && stereo[i] >= 0) ++crossings;
    return crossings * double(rate) / double(stereo.size() / 2);
}

TEST(XmWriter, TunedSamplePlaysAtTheWrittenNote) {
    struct Case {
        const char* note;
        double hz;
    } cases[] = {{"A-4", 440.0}, {"A-3", 220.0}, {"E-5", 659.26}, {"C-4", 261.63}};
    for (const Case& c : cases) {
        Module m;
        m.channels = 2;
        m.order = {0};
        Instrument ins;
        Sample s;
        // A 315 Hz recording (70 frames a cycle) at 22050 Hz, looped over whole
        // cycles: the player must transpose it to every note.
        s.pcm = Sine(22050, 315, 7000);
        s.loop = Loop::Forward;
        s.loopLength = 7000;
        s.Tune(22050, 315);
        ins.samples.push_back(s);
        m.instruments.push_back(ins);
        Pattern p(64, 2);
        p.At(0, 0) = {NoteNumber(c.note), 1, SetVolume(64), 0, 0};
        m.patterns.push_back(p);

        Player player;
        ASSERT_EQ(player.Load(Write(m)), 0);
        // Renders at 44100 Hz with flags 0.
        ASSERT_EQ(xmp_start_player(player.ctx, 44100, 0), 0);
        xmp_set_player(player.ctx, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
        // One second of audio: 44100 frames × 2 channels.
        std::vector<int16_t> pcm(44100 * 2);
        // The buffer size is passed in bytes, which is two per int16.
        ASSERT_EQ(xmp_play_buffer(player.ctx, pcm.data(), int(pcm.size() * 2), 0), 0);
        double energy = 0;
        for (int16_t v : pcm)
            energy += double(v) * v;
        // An RMS above 1000 proves that the note sounded before the pitch is judged, so silence
        // cannot pass as an unmeasured pitch.
        EXPECT_GT(std::sqrt(energy / double(pcm.size())), 1000.0) << c.note << " is silent";
        // The tolerance is 1%, which is ±4.4 Hz for A-4.
        EXPECT_NEAR(MeasurePitch(pcm, 44100), c.hz, c.hz * 0.01) << c.note;
    }
}

// Each case breaks one rule on a fresh copy of the valid fixture. The fixture has 2 patterns, 2
// instruments, 4 channels and one sample on instrument 0, so values such as 7, 3, 33 and keymap 1
// fall just outside what it holds.
TEST(XmWriter, RejectsModulesItCannotWrite) {
    struct Case {
        const char* what;
        std::function<void(Module&)> spoil;
    } cases[] = {
        {"no order", [](Module& m) { m.order.clear(); }},
        {"order names a missing pattern", [](Module& m) { m.order.push_back(7); }},
        {"restart past the order", [](Module& m) { m.restart = 3; }},
        {"too many channels", [](Module& m) { m.channels = 33; }},
        {"pattern of the wrong width", [](Module& m) { m.patterns[1] = Pattern(8, 3); }},
        {"pattern with no rows", [](Module& m) { m.patterns[1] = Pattern(0, 4); }},
        {"cell names a missing instrument", [](Module& m) { m.patterns[0].At(1, 1).instrument = 3; }},
        {"note above key-off", [](Module& m) { m.patterns[0].At(1, 1).note = 98; }},
        {"loop past the sample end", [](Module& m) { m.instruments[1].samples[0].loopLength = 151; }},
        {"empty loop", [](Module& m) { m.instruments[1].samples[0].loopLength = 0; }},
        {"keymap names a missing sample", [](Module& m) { m.instruments[0].keymap[40] = 1; }},
        {"envelope not starting at 0", [](Module& m) { m.instruments[0].volumeEnvelope.points[0].tick = 1; }},
        {"envelope ticks falling", [](Module& m) { m.instruments[0].volumeEnvelope.points[2].tick = 3; }},
        {"envelope value above 64", [](Module& m) { m.instruments[0].volumeEnvelope.points[1].value = 65; }},
        {"sustain past the points", [](Module& m) { m.instruments[0].volumeEnvelope.sustain = 4; }},
        {"loop end before start",
         [](Module& m) {
             m.instruments[0].panningEnvelope.loopStart = 2, m.instruments[0].panningEnvelope.loopEnd = 1;
         }},
        {"thirteen envelope points",
         [](Module& m) {
             auto& env = m.instruments[0].volumeEnvelope;
             env.points.clear();
             for (uint16_t t = 0; t < 13; ++t)
                 env.points.push_back({t, 32});
         }},
        {"speed zero", [](Module& m) { m.speed = 0; }},
        {"BPM too high", [](Module& m) { m.bpm = 256; }},
    };
    // The unspoiled fixture must write cleanly, so each throw below can only come from the one
    // spoiled field.
    ASSERT_NO_THROW(Write(Fixture()));
    for (const Case& c : cases) {
        Module m = Fixture();
        // spoil works on a new Fixture each time, so the damage never accumulates from case to
        // case.
        c.spoil(m);
        EXPECT_THROW(Write(m), std::invalid_argument) << c.what;
    }
}

TEST(XmWriter, TuneRejectsMeaninglessRecordings) {
    Sample s;
    // The cases are a zero rate, a zero pitch, a negative rate and a NaN pitch; each must throw.
    for (auto [rate, pitch] : {std::pair{0.0, 440.0}, {44100.0, 0.0}, {-1.0, 440.0}, {44100.0, std::nan("")}})
        EXPECT_THROW(s.Tune(rate, pitch), std::invalid_argument) << rate << " " << pitch;
}

// With C-0 = 1, C-4 is 1 + 4·12 = 49 and C#4 is 50. Flats and lowercase letters map to the same
// number, and B-7 = 96 is the highest note. An unknown letter, octave 8, a note below C-0, a
// missing or wrong separator and an empty name must each throw.
TEST(XmWriter, NoteNames) {
    EXPECT_EQ(NoteNumber("C-0"), 1);
    EXPECT_EQ(NoteNumber("C-4"), kMiddleC);
    EXPECT_EQ(NoteNumber("c#4"), 50);
    EXPECT_EQ(NoteNumber("Db4"), 50);
    EXPECT_EQ(NoteNumber("B-7"), 96);
    for (const char* bad : {"H-4", "C-8", "Cb0", "C4", "C_4", ""})
        EXPECT_THROW(NoteNumber(bad), std::invalid_argument) << bad;
}

} // namespace
} // namespace vv::xm
