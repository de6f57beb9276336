#include "shell/form.h"

namespace vv {

// Mouse and keyboard handlers of the window. The menus and the text entry
// give them their work; until then a key or click changes nothing.

void TForm1::FormKeyDown(int /*key*/, bool /*shift*/, bool /*ctrl*/, bool /*alt*/) {}
void TForm1::FormKeyUp(int /*key*/, bool /*shift*/, bool /*ctrl*/, bool /*alt*/) {}
void TForm1::FormKeyPress(uint8_t& /*ch*/) {}
void TForm1::DXDraw1Click() {}
void TForm1::DXDraw1MouseDown(int /*button*/, int /*x*/, int /*y*/) {}
void TForm1::DXDraw1MouseMove(int /*x*/, int /*y*/) {}
void TForm1::DXDraw1MouseUp(int /*button*/, int /*x*/, int /*y*/) {}

} // namespace vv
