// Libraries that keep global state until the process ends and never free it:
// fontconfig its configuration and caches, the desktop bus library what SDL's
// connection to it set up (only a debug call releases that, and SDL leaves it
// to the application on purpose), GLib its type system and the ICE library
// what it registers there once. In sanitizer builds the leak checker would
// stop every program that draws text or opens a window at exit, so their own
// allocations alone are excused. Linked into the executables, not the core
// library, because the checker looks for this hook in the program itself.
//
// Without the leak checker nobody calls it; it is there all the same, so that
// an everyday build shows as well as a sanitizer build which programs lack it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libnice.so\n";
}
