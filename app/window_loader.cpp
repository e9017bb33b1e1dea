// Loading the window module (see window_loader.h).
#include "app/window_loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/window_module.h"

namespace {

namespace fs = std::filesystem;

// Ends the window's run that cannot load module, for reason.
[[noreturn]] void Unavailable(const std::string &module, const char *reason) {
  std::fprintf(stderr, "ZOLKtoPDS: cannot load the window module %s: %s\n", module.c_str(),
               reason ? reason : "unknown reason");
  std::exit(kWindowModuleUnavailable);
}

}  // namespace

void RunWindowModule(int argc, char **argv) {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) {
    const std::string reason = "the program's own file is unknown: " + error.message();
    Unavailable(ZOLK_WINDOW_MODULE, reason.c_str());
  }
  const std::string module = (program.parent_path() / ZOLK_WINDOW_MODULE).lexically_normal();
  // Every symbol is bound now, so that a module that does not fit the program fails here with
  // its reason rather than in the middle of the window.
  void *handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) Unavailable(module, dlerror());
  auto entry = reinterpret_cast<WindowEntry>(dlsym(handle, kWindowEntryName));
  if (!entry) Unavailable(module, dlerror());
  entry(argc, argv);
  std::exit(0);  // the window ends the process itself
}
