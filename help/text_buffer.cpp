// Growable text buffer of the help library (see text_buffer.h).
#include "help/text_buffer.h"

#include <climits>
#include <cstring>
#include <new>
#include <string>

namespace {

constexpr int kPageSize = 4096;

// Counters over all buffers.
long g_allocated = 0;
// g_allocated follows storage sizes and g_filled bytes of text. Each change of storage size goes
// through Resize, which keeps the first exact.
long g_filled = 0;
int g_buffers = 0;

void Resize(bf_buffer *buffer, size_t size) {
  g_allocated += static_cast<long>(size) - static_cast<long>(buffer->storage.size());
  buffer->storage.resize(size);
}

// Appends length bytes of data and terminates the text.
void Append(bf_buffer *buffer, const char *data, size_t length) {
  // The length is checked before the cast to int, so a text longer than INT_MAX throws instead of
  // wrapping.
  if (length > static_cast<size_t>(INT_MAX)) throw std::bad_alloc();
  bf_grow(buffer, static_cast<int>(length));
  std::memcpy(buffer->storage.data() + buffer->used, data, length);
  buffer->used += static_cast<int>(length);
  buffer->storage[buffer->used] = '\0';
  g_filled += static_cast<long>(length);
}

// Appends format applied to one argument, formatted into a text of exactly the needed size.
template <typename Argument>
int AppendFormatted(bf_buffer *buffer, const char *format, Argument argument) {
  if (!buffer) return -1;
  if (!format) return 0;
  // With a null destination and size 0 snprintf only measures. It returns the length without the
  // NUL, or a negative value on an encoding error, and such a value appends nothing here.
  int length = std::snprintf(nullptr, 0, format, argument);
  if (length <= 0) return 0;
  // One byte more for the NUL that snprintf writes; Append copies only length bytes.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(&text[0], text.size(), format, argument);
  Append(buffer, text.data(), static_cast<size_t>(length));
  return 0;
}

}  // namespace

bf_buffer *bf_new() {
  bf_buffer *buffer = new bf_buffer;
  ++g_buffers;
  return buffer;
}

bf_buffer *bf_clone(bf_buffer *buffer) {
  if (buffer) ++buffer->references;
  return buffer;
}

int bf_free(bf_buffer *buffer) {
  if (!buffer) return -1;
  if (buffer->references > 1) {
    --buffer->references;
    return 0;
  }
  g_allocated -= static_cast<long>(buffer->storage.size());
  g_filled -= buffer->used;
  --g_buffers;
  delete buffer;
  return 0;
}

char *bf_the_buffer(bf_buffer *buffer) {
  // A buffer that was never grown has no storage and gives null, not an empty text.
  if (!buffer || buffer->storage.empty()) return nullptr;
  return buffer->storage.data();
}

int bf_strcat(bf_buffer *buffer, const char *text) {
  if (!buffer) return -1;
  if (!text) return 0;
  size_t length = std::strlen(text);
  Append(buffer, text, length);
  return static_cast<int>(length);
}

int bf_strcpy(bf_buffer *buffer, const char *text) {
  if (!buffer) return -1;
  // The storage is kept; only the text count is reset and taken off g_filled.
  g_filled -= buffer->used;
  buffer->used = 0;
  if (!buffer->storage.empty()) buffer->storage[0] = '\0';
  return bf_strcat(buffer, text);
}

int bf_sprint(bf_buffer *buffer, const char *format, const char *argument) {
  // A null argument with a real buffer returns 0 here. With a null buffer it falls through, and
  // AppendFormatted returns -1.
  if (buffer && !argument) return 0;
  return AppendFormatted(buffer, format, argument);
}

int bf_dprint(bf_buffer *buffer, const char *format, int argument) {
  return AppendFormatted(buffer, format, argument);
}

int bf_fread(bf_buffer *buffer, FILE *file) {
  if (!buffer || !file) return -1;
  int result = 0;
  for (;;) {
    // Always leave one byte free for the terminating NUL.
    if (buffer->storage.size() < static_cast<size_t>(buffer->used) + 2) bf_grow(buffer, kPageSize);
    char *start = buffer->storage.data() + buffer->used;
    size_t wanted = buffer->storage.size() - static_cast<size_t>(buffer->used) - 1;
    size_t got = std::fread(start, 1, wanted, file);
    buffer->used += static_cast<int>(got);
    g_filled += static_cast<long>(got);
    // Only the block just read is searched, and its bytes stay counted in used.
    if (std::memchr(start, '\0', got)) {
      result = -2;
      break;
    }
    // A short read means end of file or an error; both end the loop with the result unchanged.
    if (got < wanted) break;
  }
  // The loop grows the storage at least once when it is empty, so this index is in range.
  buffer->storage[buffer->used] = '\0';
  return result;
}

void bf_grow(bf_buffer *buffer, int n) {
  if (!buffer || n < 0) return;
  if (buffer->storage.empty()) {
    Resize(buffer, kPageSize);
    buffer->used = 0;
  }
  // The multiple of the page just above the need, so the NUL always fits.
  long need = static_cast<long>(buffer->used) + n;
  // Example: used 10 and n 5 give 4096. Used 4000 and n 96 give need 4096 and size 8192, since the
  // NUL then needs byte 4096.
  long size = need / kPageSize * kPageSize + kPageSize;
  if (size > INT_MAX) throw std::bad_alloc();
  // Storage never shrinks here.
  if (static_cast<long>(buffer->storage.size()) >= size) return;
  Resize(buffer, static_cast<size_t>(size));
}

int bf_memory_usage() { return static_cast<int>(g_allocated); }
int bf_buffer_usage() { return g_buffers; }
int bf_memory_filled() { return static_cast<int>(g_filled); }
int bf_page_size() { return kPageSize; }
