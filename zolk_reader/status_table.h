// The table of the reader's status texts (status_table.cpp), read by zolk_error_message_str.
#pragma once

#include <cstddef>
#include <cstdint>

// The file of the current source whose path a text inserts at its "%s".
enum class MessageFile : uint8_t { none, header, data };

struct StatusText {
  int16_t code;
  MessageFile file;
  const char *text;
};

// Every status code that has a text, in ascending order of code.
extern const StatusText ir_status_texts[];
extern const size_t ir_status_text_count;
