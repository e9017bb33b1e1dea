// Feeds arbitrary bytes to the job-file reader. A file that reads is written again, and what
// the job writes must read back into a fresh job that writes the very same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/job.h"
#include "tests/engine/job_text.h"

static const char kName[] = "fuzz.Z2P";

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // Source names without a configuration print a line per read.
  if (!std::freopen("/dev/null", "w", stdout)) return 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  ZOLKtoPDSdata job;
  if (!ReadJobText(job, std::string(reinterpret_cast<const char *>(data), size), kName).ok)
    return 0;
  const std::string written = WrittenJob(job);
  ZOLKtoPDSdata again;
  const JobFileStatus status = ReadJobText(again, written, kName);
  if (!status.ok) {
    std::fprintf(stderr, "what Write made does not read: %s\n%s", status.message.c_str(),
                 written.c_str());
    std::abort();
  }
  if (WrittenJob(again) != written) {
    std::fprintf(stderr, "written twice, a job file changes:\n%s---\n%s", written.c_str(),
                 WrittenJob(again).c_str());
    std::abort();
  }
  return 0;
}
