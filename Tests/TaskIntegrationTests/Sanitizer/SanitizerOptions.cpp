// Options of the sanitizer runtime for the sanitizer test executables, compiled in so that every way of starting
// them (ctest, test discovery, by hand) gets the same.
extern "C" const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"; }

// Allocations that the system libraries keep for the process's lifetime on purpose (type registries, per-thread
// caches, the bus connection); our own code is never suppressed.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6Core.so\n"
           "leak:libQt6Network.so\n"
           "leak:libQt6DBus.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libdbus-1.so\n"
           "leak:libfontconfig.so\n";
}
