// Reading a name/value configuration file into a symbol table: input opening (file, standard
// input or preprocessor), logical lines with continuations, name/value splitting with
// comments, and symbol storage and fetching.
#include "catalogue/config/config_parser.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The input being read: the stream, how to close it, and the logical-line buffer.
struct ConfigInput {
  FILE *stream = nullptr;
  bool isStdin = false;
  pid_t preprocessor = -1;
  char *line = nullptr;
  size_t capacity = 0;
};

bool IsWhite(int c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Splits text at white space.
std::vector<std::string> Words(const char *text) {
  std::vector<std::string> words;
  std::string word;
  for (const char *p = text;; ++p) {
    if (*p && !IsWhite(*p)) {
      word += *p;
      continue;
    }
    if (!word.empty()) words.push_back(word);
    word.clear();
    if (!*p) return words;
  }
}

// Starts the preprocessor on path (no shell: the command and options are split at white space,
// the path is one argument) and returns a stream of its output; null on failure.
FILE *OpenPreprocessed(const char *path, pid_t &child) {
  const char *command = std::getenv("PC_PP");
  const char *options = std::getenv("PC_PPOPTS");
  std::vector<std::string> words = Words(command ? command : "/usr/lib/cpp -P -Y.");
  for (const std::string &option : Words(options ? options : " ")) words.push_back(option);
  words.push_back(path ? path : "-");
  std::vector<char *> argv;
  for (std::string &word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);

  int fds[2];
  if (pipe(fds) != 0) {
    std::perror("open_config.pc_open_input.popen");
    return nullptr;
  }
  child = fork();
  if (child < 0) {
    std::perror("open_config.pc_open_input.popen");
    close(fds[0]);
    close(fds[1]);
    return nullptr;
  }
  if (child == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  FILE *stream = fdopen(fds[0], "r");
  if (!stream) {
    std::perror("open_config.pc_open_input.popen");
    close(fds[0]);
    waitpid(child, nullptr, 0);
  }
  return stream;
}

bool pc_open_input(ConfigInput &input, const char *path, int preprocess) {
  if (preprocess) {
    input.stream = OpenPreprocessed(path, input.preprocessor);
    return input.stream != nullptr;
  }
  if (!path || !*path || path[0] == '-') {
    input.stream = stdin;
    input.isStdin = true;
    return true;
  }
  input.stream = std::fopen(path, "r");
  if (!input.stream) std::perror("open_config.pc_open_input.fopen");
  return input.stream != nullptr;
}

void pc_close_input(ConfigInput &input) {
  if (input.stream && !input.isStdin) std::fclose(input.stream);
  if (input.preprocessor > 0) waitpid(input.preprocessor, nullptr, 0);
  std::free(input.line);
  input = ConfigInput();
}

// Makes room for at least need bytes in the line buffer.
bool pc_grow_line(ConfigInput &input, size_t need) {
  if (need <= input.capacity) return true;
  size_t capacity = input.capacity ? input.capacity : 256;
  while (capacity < need) capacity *= 2;
  char *line = static_cast<char *>(std::realloc(input.line, capacity));
  if (!line) return false;
  input.line = line;
  input.capacity = capacity;
  return true;
}

// Appends c to the line buffer (keeping room for the terminator); false when it cannot grow.
bool pc_append_to_line(ConfigInput &input, size_t &length, int c) {
  if (!pc_grow_line(input, length + 2)) {
    std::perror("open_config.pc_get_line.pc_grow");
    return false;
  }
  input.line[length++] = static_cast<char>(c);
  return true;
}

// The next logical line: physical lines joined where a backslash stands before the newline
// (or carriage return); the newline is not kept. Null at end of input with nothing collected.
char *pc_get_line(ConfigInput &input) {
  size_t length = 0;
  bool collected = false;
  for (;;) {
    int c = std::getc(input.stream);
    if (c == EOF) break;
    collected = true;
    if (c == '\n') break;
    if (c == '\\') {
      int next = std::getc(input.stream);
      if (next == '\n') continue;
      if (next == '\r') {
        int after = std::getc(input.stream);
        if (after != '\n' && after != EOF) std::ungetc(after, input.stream);
        continue;
      }
      // The backslash keeps the character after it, copied unchanged: an escaped backslash at
      // the end of a line ends the line rather than continuing it.
      if (next != EOF) {
        if (!pc_append_to_line(input, length, c)) return nullptr;
        c = next;
      }
    }
    if (!pc_append_to_line(input, length, c)) return nullptr;
  }
  if (!collected) return nullptr;
  if (!pc_grow_line(input, length + 1)) {
    std::perror("open_config.pc_get_line.pc_grow");
    return nullptr;
  }
  input.line[length] = '\0';
  return input.line;
}

void ReportLine(const char *reason, const char *line) {
  std::fprintf(stderr, "open_config.pc_get_tokens: ");
  std::fprintf(stderr, "%s", reason);
  std::fprintf(stderr, "---->%s\n", line);
}

enum { TOKENS_END = -1, TOKENS_NONE = 0, TOKENS_PAIR = 2 };

// Reads the next line and splits it into name and value (cut in place in the line buffer).
int pc_get_tokens(ConfigInput &input, char **name, char **value) {
  char *line = pc_get_line(input);
  if (!line) return TOKENS_END;
  char *p = line;
  while (IsWhite(*p)) ++p;
  if (!*p || *p == '#') return TOKENS_NONE;
  char *nameStart = p;
  while (std::isgraph(static_cast<unsigned char>(*p))) ++p;
  if (!IsWhite(*p)) {
    ReportLine("Non-whitespace terminating name field\n", line);
    return TOKENS_NONE;
  }
  char *nameEnd = p;
  while (IsWhite(*p)) ++p;
  if (!*p || *p == '#') {
    ReportLine("No parameter value field found\n", line);
    return TOKENS_NONE;
  }
  char *valueStart = p;
  while (*p && *p != '#') {
    if (*p == '\\' && p[1])
      ++p;  // the escaped character, a '#' or a backslash among them, stays in the value
    ++p;
  }
  char *valueEnd = p;
  while (valueEnd > valueStart && IsWhite(valueEnd[-1])) --valueEnd;
  *nameEnd = '\0';
  *valueEnd = '\0';
  *name = nameStart;
  *value = valueStart;
  return TOKENS_PAIR;
}

ConfigBucket &BucketOf(ConfigSymbolTable *table, const char *name) {
  return table->buckets[static_cast<unsigned char>(name[0]) % CONFIG_BUCKETS];
}

bool pc_grow(ConfigBucket &bucket) {
  if (bucket.count < bucket.capacity) return true;
  int capacity = bucket.capacity + 10;
  void *symbols =
      std::realloc(bucket.symbols, sizeof(ConfigSymbol) * static_cast<size_t>(capacity));
  if (!symbols) return false;
  bucket.symbols = static_cast<ConfigSymbol *>(symbols);
  bucket.capacity = capacity;
  return true;
}

bool pc_add_symbol(ConfigSymbolTable *table, const char *name, const char *value) {
  ConfigBucket &bucket = BucketOf(table, name);
  if (!pc_grow(bucket)) {
    std::perror("open_config.pc_add_symbol.pc_grow");
    return false;
  }
  char *ownName = strdup(name);
  if (!ownName) {
    std::perror("open_config.pc_add_symbol.strdup(param)");
    return false;
  }
  char *ownValue = strdup(value);
  if (!ownValue) {
    std::perror("open_config.pc_add_symbol.strdup(value)");
    std::free(ownName);
    return false;
  }
  bucket.symbols[bucket.count++] = ConfigSymbol{0, ownName, ownValue};
  return true;
}

ConfigSymbolTable *pc_create_config() {
  ConfigSymbolTable *table =
      static_cast<ConfigSymbolTable *>(std::calloc(1, sizeof(ConfigSymbolTable)));
  if (!table) std::perror("open_config.pc_create_config.calloc");
  return table;
}

bool pc_load_config(ConfigInput &input, ConfigSymbolTable *table) {
  char *name = nullptr;
  char *value = nullptr;
  int kind;
  while ((kind = pc_get_tokens(input, &name, &value)) != TOKENS_END)
    if (kind == TOKENS_PAIR && !pc_add_symbol(table, name, value)) return false;
  return true;
}

}  // namespace

void close_config(ConfigSymbolTable *table) {
  if (!table) return;
  for (ConfigBucket &bucket : table->buckets) {
    for (int i = 0; i < bucket.count; ++i) {
      std::free(bucket.symbols[i].name);
      std::free(bucket.symbols[i].value);
    }
    std::free(bucket.symbols);
  }
  std::free(table);
}

ConfigSymbolTable *open_config(const char *path, int preprocess) {
  ConfigInput input;
  if (!pc_open_input(input, path, preprocess)) return nullptr;
  ConfigSymbolTable *table = pc_create_config();
  if (table && !pc_load_config(input, table)) {
    close_config(table);
    table = nullptr;
  }
  pc_close_input(input);
  return table;
}

void refresh_config(ConfigSymbolTable *table) {
  if (!table) return;
  for (ConfigBucket &bucket : table->buckets)
    for (int i = 0; i < bucket.count; ++i) bucket.symbols[i].used = 0;
}

char *get_symbol(ConfigSymbolTable *table, const char *name) {
  if (!table || !name) return nullptr;
  ConfigBucket &bucket = BucketOf(table, name);
  for (int i = 0; i < bucket.count; ++i) {
    ConfigSymbol &symbol = bucket.symbols[i];
    if (!symbol.used && std::strcmp(symbol.name, name) == 0) {
      symbol.used = 1;
      return symbol.value;
    }
  }
  return nullptr;
}
