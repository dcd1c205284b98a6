// Preloaded into the processes of the sanitizer test run. The software GL
// driver is unloaded when the last window closes, and LeakSanitizer, which
// looks for leaks at exit, then finds the driver's own allocations without
// the driver's globals that still point to them, and without a library name
// to suppress them by. Keeping the driver loaded lets it see those pointers.

#include <dlfcn.h>

namespace {

__attribute__((constructor)) void keepGlDriverLoaded() {
  // Only processes built with the sanitizers need it.
  if (dlsym(RTLD_DEFAULT, "__lsan_do_leak_check") == nullptr) return;
  const char* const drivers[] = {
      "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
      "/usr/lib/dri/swrast_dri.so",
  };
  for (const char* driver : drivers) {
    if (dlopen(driver, RTLD_LAZY | RTLD_NODELETE) != nullptr) return;
  }
}

}  // namespace
