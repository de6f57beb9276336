// Fontconfig keeps its configuration and caches until the process ends and
// never frees them; in sanitizer builds the leak checker would stop every
// tool that draws text. Only the font library's own allocations are excused.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VV_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VV_LEAK_CHECKED 1
#endif

#ifdef VV_LEAK_CHECKED
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
