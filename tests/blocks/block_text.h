// Test helpers of the block tests: a block saved into a text, and a text read as a stream.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace blocktest {

// What save writes into a stream.
inline std::string Saved(const std::function<void(FILE *)> &save) {
  char *buffer = nullptr;
  size_t size = 0;
  FILE *stream = open_memstream(&buffer, &size);
  save(stream);
  std::fclose(stream);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

// Runs restore over a stream holding text.
inline void Restored(std::string text, const std::function<void(FILE *)> &restore) {
  FILE *stream = fmemopen(&text[0], text.size(), "r");
  restore(stream);
  std::fclose(stream);
}

}  // namespace blocktest
