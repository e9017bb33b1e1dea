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

// The entry named name of this program's window module, which it loads; null when it cannot be
// had, with *reason set. *module is the module's path (as far as it is known).
void *WindowModuleEntry(const char *name, std::string *module, std::string *reason) {
  *module = ZOLK_WINDOW_MODULE;
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) {
    *reason = "the program's own file is unknown: " + error.message();
    return nullptr;
  }
  *module = (program.parent_path() / ZOLK_WINDOW_MODULE).lexically_normal();
  // Every symbol is bound now, so that a module that does not fit the program fails here with
  // its reason rather than in the middle of the window.
  void *handle = dlopen(module->c_str(), RTLD_NOW | RTLD_LOCAL);
  void *entry = handle ? dlsym(handle, name) : nullptr;
  if (!entry) {
    const char *text = dlerror();
    *reason = text ? text : "unknown reason";
  }
  return entry;
}

}  // namespace

void RunWindowModule(int argc, char **argv) {
  std::string module, reason;
  auto entry = reinterpret_cast<WindowEntry>(WindowModuleEntry(kWindowEntryName, &module, &reason));
  if (!entry) {
    std::fprintf(stderr, "ZOLKtoPDS: cannot load the window module %s: %s\n", module.c_str(),
                 reason.c_str());
    std::exit(kWindowModuleUnavailable);
  }
  entry(argc, argv);
  std::exit(0);  // the window ends the process itself
}

void ShowRefusalInWindow(int argc, char **argv, const std::string &message) {
  std::string module, reason;
  auto entry =
      reinterpret_cast<RefusalEntry>(WindowModuleEntry(kRefusalEntryName, &module, &reason));
  if (entry) entry(argc, argv, message.c_str());
}
