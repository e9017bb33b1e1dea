// Growable text buffer of the help library: text kept in pages of 4096 bytes, shared by
// reference counting, with process-wide counters of the memory and text held by all buffers.
#pragma once

#include <cstdio>
#include <vector>

// One text buffer. The storage is empty until the first growth; after that its size is a
// multiple of bf_page_size() and the text is always NUL-terminated.
struct bf_buffer {
  std::vector<char> storage;  // the text, its NUL and free room
  int used = 0;               // bytes of text, without the terminating NUL
  int references = 1;         // 1 at creation; bf_clone adds one, bf_free removes one
};

// A new empty buffer without storage, referenced once; counts one more live buffer.
bf_buffer *bf_new();

// Adds a reference to buffer and returns it (no copy); null gives null.
bf_buffer *bf_clone(bf_buffer *buffer);

// Drops one reference; the last one frees the buffer and takes its storage, text and the
// buffer itself off the counters. 0, or -1 for a null buffer.
int bf_free(bf_buffer *buffer);

// The text (valid until the next change of the buffer); null for a null buffer or one
// that has no storage yet.
char *bf_the_buffer(bf_buffer *buffer);

// Appends text, growing the buffer as needed; returns the length of text, 0 for a null text,
// -1 for a null buffer. Throws std::bad_alloc when memory runs out.
int bf_strcat(bf_buffer *buffer, const char *text);

// Empties the buffer, then appends text as bf_strcat does (same results).
int bf_strcpy(bf_buffer *buffer, const char *text);

// Appends printf(format, argument): 0, or -1 for a null buffer. A null format or argument
// appends nothing. The format takes exactly one text argument.
int bf_sprint(bf_buffer *buffer, const char *format, const char *argument);

// Appends printf(format, argument): 0, or -1 for a null buffer. A null format appends
// nothing. The format takes exactly one int argument.
int bf_dprint(bf_buffer *buffer, const char *format, int argument);

// Appends the rest of file: 0; -2 when the data read contained a NUL byte (reading stops
// after the block that held it); -1 for a null buffer or file.
int bf_fread(bf_buffer *buffer, FILE *file);

// Makes room for n more bytes of text and the NUL: the storage becomes the multiple of the
// page size just above used + n, unless it is that large already. Throws std::bad_alloc when
// memory runs out or the size would pass the range of int.
void bf_grow(bf_buffer *buffer, int n);

// Total bytes of storage held by all buffers.
int bf_memory_usage();
// Number of live buffers.
int bf_buffer_usage();
// Total bytes of text held by all buffers.
int bf_memory_filled();
// The page size by which storage grows: 4096.
int bf_page_size();
