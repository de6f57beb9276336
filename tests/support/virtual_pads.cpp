/*
 * Keeps SDL's game-controller subsystem open for the object's lifetime and attaches SDL virtual
 * joysticks through it. Plug fills a descriptor and attaches the device. For a controller it also
 * adds a mapping keyed by the device's GUID. It then opens the device and records its axis and
 * button counts in pads_. The returned index into pads_ is the handle every later call takes.
 * Unplug closes a pad but keeps its slot, so numbers stay valid and are never reused, and the
 * destructor unplugs every pad before shutting the subsystem down.
 */
#include "support/virtual_pads.h"

#include <stdexcept>
#include <string>

namespace vv::test {

VirtualPads::VirtualPads() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        throw std::runtime_error(std::string("no game-controller service: ") + SDL_GetError());
}

VirtualPads::~VirtualPads() {
    for (size_t i = 0; i < pads_.size(); ++i)
        Unplug(int(i));
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int VirtualPads::Plug(Uint16 vendor, const char* name, bool mapped) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    // An unknown type: only the mapping below makes it a pad SDL knows.
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 2;
    desc.nhats = 1;
    // Six buttons match the mapping's b0 to b5; the raw device gets four.
    desc.nbuttons = mapped ? 6 : 4;
    desc.vendor_id = vendor;
    desc.product_id = 1;
    desc.name = name;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) throw std::runtime_error(std::string("cannot plug a virtual pad: ") + SDL_GetError());
    if (mapped) {
        // Room for 32 hex digits plus the terminator.
        char guid[33];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
        // Hat bits 1, 2, 4 and 8 are SDL's up, right, down and left.
        const std::string mapping = std::string(guid) + "," + name +
                                    ",a:b0,b:b1,x:b2,y:b3,back:b4,start:b5,leftx:a0,lefty:a1,"
                                    "dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,";
        if (SDL_GameControllerAddMapping(mapping.c_str()) < 0)
            throw std::runtime_error(std::string("cannot map the virtual pad: ") + SDL_GetError());
    }
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (!joystick) throw std::runtime_error(std::string("cannot open the virtual pad: ") + SDL_GetError());
    pads_.push_back({joystick, desc.naxes, desc.nbuttons});
    return int(pads_.size()) - 1;
}

int VirtualPads::PlugController() {
    return Plug(0x7701, "Test pad", true);
}

int VirtualPads::PlugJoystick() {
    return Plug(0x7702, "Test stick", false);
}

void VirtualPads::Unplug(int pad) {
    Pad& p = pads_.at(size_t(pad));
    if (!p.joystick) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(p.joystick);
    // Device indices shift as other devices come and go, so the index given at Plug may be stale;
    // the instance id finds the current one.
    for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    SDL_JoystickClose(p.joystick);
    p.joystick = nullptr;
}

void VirtualPads::Axis(int pad, int axis, int value) {
    SDL_JoystickSetVirtualAxis(pads_.at(size_t(pad)).joystick, axis, Sint16(value));
}

void VirtualPads::Hat(int pad, Uint8 value) {
    SDL_JoystickSetVirtualHat(pads_.at(size_t(pad)).joystick, 0, value);
}

void VirtualPads::Button(int pad, int button, bool down) {
    SDL_JoystickSetVirtualButton(pads_.at(size_t(pad)).joystick, button, down ? 1 : 0);
}

void VirtualPads::Release(int pad) {
    const Pad& p = pads_.at(size_t(pad));
    for (int a = 0; a < p.axes; ++a)
        Axis(pad, a, 0);
    Hat(pad, SDL_HAT_CENTERED);
    for (int b = 0; b < p.buttons; ++b)
        Button(pad, b, false);
}

} // namespace vv::test
