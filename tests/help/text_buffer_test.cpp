// Text buffer: growth by whole pages, the counters over all buffers, shared references,
// formatting and reading files.
#include "help/text_buffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Frees its buffer on every exit of a test.
struct Buffer {
  // Each test's buffer comes from bf_new and is freed on scope exit; text() maps null contents to
  // "" so tests can compare before anything is written.
  bf_buffer *b = bf_new();
  ~Buffer() { bf_free(b); }
  std::string text() const { return bf_the_buffer(b) ? bf_the_buffer(b) : ""; }
};

TEST(TextBuffer, StrcatOf5000CharactersTakesTwoPagesAndIsCounted) {
  // The counters span all buffers, so the test checks differences from these starting values.
  int memory = bf_memory_usage(), filled = bf_memory_filled(), buffers = bf_buffer_usage();
  {
    Buffer buffer;
    EXPECT_EQ(bf_buffer_usage(), buffers + 1);
    // A new buffer has no contents until text is added.
    EXPECT_EQ(bf_the_buffer(buffer.b), nullptr);
    std::string text(5000, 'q');
    EXPECT_EQ(bf_strcat(buffer.b, text.c_str()), 5000);
    // 5000 characters plus the NUL need 5001 bytes, rounded up to whole 4096-byte pages: two
    // pages, 8192.
    EXPECT_EQ(buffer.b->storage.size(), 8192u);
    EXPECT_EQ(buffer.b->used, 5000);
    EXPECT_EQ(buffer.text(), text);
    EXPECT_EQ(bf_memory_usage(), memory + 8192);
    EXPECT_EQ(bf_memory_filled(), filled + 5000);
  }
  // The Buffer destructor has run here, so each counter is back to its starting value.
  EXPECT_EQ(bf_memory_usage(), memory);
  EXPECT_EQ(bf_memory_filled(), filled);
  EXPECT_EQ(bf_buffer_usage(), buffers);
}

TEST(TextBuffer, StorageIsTheWholePageAboveTheTextAndItsNul) {
  const struct {
    size_t length;
    size_t size;
  } cases[] = {{0, 4096}, {4095, 4096}, {4096, 8192}, {8191, 8192}, {8192, 12288}};
  for (const auto &c : cases) {
    Buffer buffer;
    bf_strcat(buffer.b, std::string(c.length, 'x').c_str());
    EXPECT_EQ(buffer.b->storage.size(), c.size) << c.length;
    EXPECT_EQ(buffer.text().size(), c.length);
  }
  EXPECT_EQ(bf_page_size(), 4096);
}

TEST(TextBuffer, CloneSharesTheBufferUntilTheLastFree) {
  int buffers = bf_buffer_usage();
  bf_buffer *buffer = bf_new();
  bf_strcat(buffer, "shared");
  // Cloning returns the same buffer and raises its references; each free drops one, and after the
  // first the text is still readable.
  EXPECT_EQ(bf_clone(buffer), buffer);
  EXPECT_EQ(buffer->references, 2);
  EXPECT_EQ(bf_free(buffer), 0);
  EXPECT_STREQ(bf_the_buffer(buffer), "shared");
  EXPECT_EQ(bf_buffer_usage(), buffers + 1);
  // The last free ends the buffer, so the count of live buffers drops back.
  EXPECT_EQ(bf_free(buffer), 0);
  EXPECT_EQ(bf_buffer_usage(), buffers);
}

TEST(TextBuffer, StrcpyReplacesAndFormattingAppends) {
  Buffer buffer;
  int filled = bf_memory_filled();
  bf_strcat(buffer.b, "hello");
  EXPECT_EQ(bf_strcpy(buffer.b, "hi"), 2);
  // bf_strcpy replaces rather than appends: filled grows only by "hi", the earlier "hello" no
  // longer counted.
  EXPECT_EQ(bf_memory_filled(), filled + 2);
  // Both formatting calls return 0 on success, not a length; used is then 16, the length of "hi
  // <topic> 00042".
  EXPECT_EQ(bf_sprint(buffer.b, " <%s>", "topic"), 0);
  EXPECT_EQ(bf_dprint(buffer.b, " %05d", 42), 0);
  EXPECT_EQ(buffer.text(), "hi <topic> 00042");
  EXPECT_EQ(buffer.b->used, 16);

  // An argument longer than a page is appended whole.
  std::string long_text(6000, 'z');
  // The result, 6002 characters, spans two pages.
  bf_strcpy(buffer.b, "");
  bf_sprint(buffer.b, "[%s]", long_text.c_str());
  EXPECT_EQ(buffer.text(), "[" + long_text + "]");
}

TEST(TextBuffer, NullArgumentsChangeNothing) {
  Buffer buffer;
  bf_strcat(buffer.b, "keep");
  // On a live buffer, null text, format or argument give 0 and change nothing; a null buffer or
  // file gives -1.
  EXPECT_EQ(bf_strcat(buffer.b, nullptr), 0);
  EXPECT_EQ(bf_sprint(buffer.b, nullptr, "x"), 0);
  EXPECT_EQ(bf_sprint(buffer.b, "%s", nullptr), 0);
  EXPECT_EQ(bf_dprint(buffer.b, nullptr, 1), 0);
  EXPECT_EQ(buffer.text(), "keep");

  EXPECT_EQ(bf_clone(nullptr), nullptr);
  EXPECT_EQ(bf_free(nullptr), -1);
  EXPECT_EQ(bf_the_buffer(nullptr), nullptr);
  EXPECT_EQ(bf_strcat(nullptr, "x"), -1);
  EXPECT_EQ(bf_strcpy(nullptr, "x"), -1);
  EXPECT_EQ(bf_sprint(nullptr, "%s", "x"), -1);
  EXPECT_EQ(bf_dprint(nullptr, "%d", 1), -1);
  EXPECT_EQ(bf_fread(nullptr, stdin), -1);
  EXPECT_EQ(bf_fread(buffer.b, nullptr), -1);
}

// A temporary file holding data, closed on every exit of a test.
struct DataFile {
  // The data is written, then rewound so bf_fread reads it from the start.
  FILE *file = std::tmpfile();
  explicit DataFile(const std::string &data) {
    std::fwrite(data.data(), 1, data.size(), file);
    std::rewind(file);
  }
  ~DataFile() { std::fclose(file); }
};

TEST(TextBuffer, FreadAppendsTheRestOfAFile) {
  std::string data;
  for (int i = 0; i < 1000; ++i) data += "line " + std::to_string(i) + "\n";
  // Cases: an empty file, 4095 bytes that with ">" fill exactly one page's text and push the NUL
  // into a second, and a file of many pages.
  for (const std::string &content : {std::string(), std::string(4095, 'a'), data}) {
    Buffer buffer;
    bf_strcat(buffer.b, ">");
    DataFile file(content);
    EXPECT_EQ(bf_fread(buffer.b, file.file), 0);
    EXPECT_EQ(buffer.text(), ">" + content);
    // used counts the ">" already there plus every byte read.
    EXPECT_EQ(buffer.b->used, static_cast<int>(content.size()) + 1);
  }
}

TEST(TextBuffer, FreadReportsANulByte) {
  Buffer buffer;
  DataFile file(std::string("abc\0def", 7));
  // A NUL byte gives -2, and the text ends where the NUL stood.
  EXPECT_EQ(bf_fread(buffer.b, file.file), -2);
  EXPECT_EQ(buffer.text(), "abc");
}

}  // namespace
