// libFuzzer target: the KEBO scanner and parser, through the KEBO cache of a stand-in
// installation whose one KEBO file each input replaces, and every what code answered from it.
#include <memory>
#include <string>

#include "desc/kebo/kebo_cache.h"
#include "fuzz/desc_answers_fuzz.h"
#include "fuzz/desc_fuzz.h"
#include "tests/desc/kebo/kebo_test_support.h"
#include "tools/fixtures/config_writer.h"

namespace {

struct Installation {
  kebo_test::KeboInstallation installation;
  DataKey key = installation.Add(kebo_test::RichInstrument());
};

Installation &TheInstallation() {
  static Installation installation;
  return installation;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  SilenceDescReports();
  TheInstallation();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Installation &installation = TheInstallation();
  zolk::fixtures::WriteTextFile(installation.installation.PathOf(installation.key),
                                std::string(reinterpret_cast<const char *>(data), size));
  KeboCacheReset();
  // The cache parses a file that fails to parse again at every query: ask such a file one
  // field only, and everything of one that parses.
  DescStore parsed;
  FuzzDescParse(DESC_LANGUAGE_KEBO, data, size, &parsed);
  if (parsed.empty()) {
    AskOneKeboField(installation.key);
  } else {
    AskEveryKeboField(installation.key);
  }
  return 0;
}
