// What a run of the program maps, as the dynamic loader reports it on standard error when the
// run has LD_DEBUG=files in its environment.
#pragma once

#include <string>
#include <vector>

namespace e2e {

// The shared objects the loader reports loading into the program's own process (the first one
// that reports, not the programs it starts), those the program needs and those it loads itself,
// from the standard error err of the run.
std::vector<std::string> LoadedObjects(const std::string &err);

// The objects among objects whose file name matches pattern (an ECMAScript regular expression
// matched from the file name's start, such as "lib(Xm|Xt|X11)\\.so").
std::vector<std::string> ObjectsNamed(const std::vector<std::string> &objects,
                                      const std::string &pattern);

}  // namespace e2e
