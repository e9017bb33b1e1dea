// URL and file helpers of the help library: the file and anchor of a help URL, the directory
// of a path and the kind of file a path names.
#pragma once

#include <optional>
#include <string>

// Bits of file_type.
enum FileTypeBits {
  kFileHtml = 1,         // readable regular file ending in ".html" or ".html.gz"
  kFileOther = 2,        // any other readable regular file
  kFileDirectory = 8,    // readable directory
  kFileGif = 16,         // readable regular file ending in ".gif"
  kFileExecutable = 32,  // added to a regular file that is also executable
  kFileMissing = 64,     // missing or unreadable path, or a null path
};

// The file a URL names: the URL without a leading "file:"; when the URL does not begin with
// "." or "/", cut at its first "#". Empty for a null URL.
std::string get_file(const char *url);

// The part of url after its first "#", or the empty end of url when it has none; null for a
// null url.
const char *get_anchor(const char *url);

// Removes leading white space of text in place and turns every newline into a blank;
// returns text (null for null).
char *convert_newlines_to_spaces(char *text);

// get_file(url) without its directory (the part after the last "/"); none when that file is
// an existing directory or url is null.
std::optional<std::string> get_file_and_strip_path(const char *url);

// The directory of an existing path (after a leading "file:"), ending in "/": a directory
// itself, with "/" added when it lacks one; for any other file the text up to its last "/",
// or "./" for a name without "/". None when the path does not exist or url is null.
std::optional<std::string> get_path(const char *url);

// The kind of file path names, as FileTypeBits: kFileHtml, kFileGif or kFileOther for a
// readable regular file (plus kFileExecutable when it is executable), kFileDirectory for a
// readable directory, 0 for another readable kind of file, kFileMissing otherwise.
int file_type(const char *path);
