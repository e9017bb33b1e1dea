// Job files as texts in memory, for the job tests and the job-file fuzz target.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/job.h"

// What the job's Write makes.
inline std::string WrittenJob(const ZOLKtoPDSdata &job) {
  char *buffer = nullptr;
  size_t size = 0;
  FILE *stream = open_memstream(&buffer, &size);
  job.Write(stream);
  std::fclose(stream);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

// Reads text as the job file name into job.
inline JobFileStatus ReadJobText(ZOLKtoPDSdata &job, const std::string &text,
                                 const std::string &name) {
  // fmemopen needs a buffer of its own, at least one byte long.
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  FILE *stream = fmemopen(buffer.data(), text.size(), "r");
  if (!stream) return {false, "no memory for " + name};
  JobFileStatus status = job.Read(stream, name);
  std::fclose(stream);
  return status;
}
