#pragma once
// Synthesised instruments for the music modules. Sustained sounds are built
// additively with every partial a whole number of cycles long over the loop,
// so their loops have no seam; struck and plucked sounds simply decay.

#include "platform/xm_writer.h"

namespace vv::soundgen {

// Envelope timing is in ticks, so callers pass values fitting their tempo.
struct Shape {
    int attack = 2;       // ticks to full volume
    int decay = 0;        // ticks from full to the sustain level (0: no decay stage)
    int sustain = 64;     // level held while the key is down
    uint16_t fadeout = 0; // fall per tick after key-off
};

// `breathe` > 0 makes the held pad swell and ebb over that many ticks and
// drift across the stereo field, instead of holding still.
xm::Instrument Pad(const char* name, double brightness, double detuneCents, Shape shape, uint64_t seed,
                   int breathe = 0);
xm::Instrument Bass(const char* name, double growl, Shape shape);
xm::Instrument Flute(const char* name, Shape shape);
xm::Instrument PulseLead(const char* name, double width, Shape shape);
xm::Instrument Pluck(const char* name, double brightness, uint64_t seed);
xm::Instrument Marimba(const char* name);
xm::Instrument Celesta(const char* name);
xm::Instrument Kick(const char* name);
xm::Instrument Snare(const char* name, uint64_t seed);
xm::Instrument HiHat(const char* name, double length, uint64_t seed);
xm::Instrument Shaker(const char* name, uint64_t seed);
xm::Instrument Bubble(const char* name);

} // namespace vv::soundgen
