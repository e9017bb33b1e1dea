// Data items and their keyword lines.
#include "blocks/data_items.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "catalogue/util/textutil.h"

// These two constants are visible to other files through the header. kBlockEnd stays local.
const char kDataNoString[] = "nostring";
const char kFieldTableContinue[] = "CONTINUE";
static const char kBlockEnd[] = "END";

// Value -1 with an empty text is the unset state that DataSave skips.
void DataArrayInit(Data *items, int n) {
  for (int i = 0; i < n; ++i) {
    items[i].value = -1;
    items[i].text[0] = '\0';
  }
}

void DataSetText(Data *item, const char *text) {
  // snprintf cuts to sizeof text - 1 = DATA_TEXT_MAX characters and always terminates. A null text
  // stores the empty text.
  std::snprintf(item->text, sizeof item->text, "%s", text ? text : "");
}

void DataArraySave(const Data *items, const FieldRow *table, FILE *stream, int indent) {
  // The table must end with a null-keyword row, or this loop runs past it. row->offset is the
  // item's index in items.
  for (const FieldRow *row = table; row->keyword; ++row) {
    if (std::strcmp(row->keyword, kFieldTableContinue) == 0) break;
    DataSave(&items[row->offset], stream, indent, row->keyword);
  }
}

void DataBlockSave(const char *header, const Data *items, const FieldRow *table, FILE *stream,
                   int indent) {
  // "%*s" with an empty string prints indent blanks.
  std::fprintf(stream, "%*s%s\n", indent, "", header);
  DataArraySave(items, table, stream, indent + 3);
  std::fprintf(stream, "%*s%s\n", indent, "", kBlockEnd);
}

void DataSave(const Data *item, FILE *stream, int indent, const char *keyword) {
  // Unset items leave no line, so a block never restores one.
  if (item->value == -1 && item->text[0] == '\0') return;
  int length = static_cast<int>(std::strlen(item->text));
  // Only one trailing newline is dropped. Other line breaks are written as they are.
  if (length > 0 && item->text[length - 1] == '\n') --length;
  // An empty text is written as "nostring", so the value is still preceded by a text word, e.g. "
  // KW nostring 5".
  if (length == 0)
    std::fprintf(stream, "%*s%s %s %d\n", indent, "", keyword, kDataNoString, item->value);
  else
    std::fprintf(stream, "%*s%s %.*s %d\n", indent, "", keyword, length, item->text, item->value);
}

// Only hasNumber decides whether the item changes. line.problem is not consulted here, and the
// stream is unused.
const char *DataRestore(FILE *, char *rest, void *items, int index) {
  if (!rest) return nullptr;
  const DataLine line = DataParseRest(untok(rest));
  if (!line.hasNumber) return nullptr;
  Data *item = static_cast<Data *>(items) + index;
  item->value = static_cast<int32_t>(line.value);
  // line.text is terminated by StoreText, so copying the whole array copies a terminated text.
  std::memcpy(item->text, line.text, sizeof item->text);
  return nullptr;
}

// The text of an item line as restored: "nostring" stands for the empty text; the text is cut
// to the item and loses the blanks that would end it (they would not survive a save).
static void StoreText(const char *text, char (&out)[DATA_TEXT_MAX + 1]) {
  if (std::strcmp(text, kDataNoString) == 0) text = "";
  std::snprintf(out, sizeof out, "%s", text);
  // Trailing whitespace is removed one character at a time, stopping when strlast answers null or
  // a non-blank.
  for (char *last = strlast(out); last && std::isspace(static_cast<unsigned char>(*last));
       last = strlast(out))
    *last = '\0';
}

DataLine DataParseRest(const char *rest) {
  // Starts as "no number" with no problem. The fields are filled only as the parse gets further.
  DataLine line = {false, "", 0, nullptr};
  // TrimEndNumber cuts the text in place: work on a copy.
  std::vector<char> copy(rest, rest + std::strlen(rest) + 1);
  char *text = PastWhite(copy.data());
  char *number = TrimEndNumber(text);
  if (*number == '\0') {
    line.problem = "has no number at its end";
    return line;
  }
  line.hasNumber = true;
  StoreText(text, line.text);
  // errno is cleared so that ERANGE can only come from this strtol.
  errno = 0;
  char *end = nullptr;
  line.value = std::strtol(number, &end, 10);
  // The checks run in order: number form and range, then ':' or tab anywhere in the original rest,
  // then the unset pair. For example, "nostring -1" restores to the empty text and -1 and is
  // reported as unset.
  if (*PastWhite(end) != '\0' || errno == ERANGE || line.value < INT32_MIN ||
      line.value > INT32_MAX)
    line.problem = "does not end in a whole number of at most 32 bits";
  else if (std::strpbrk(rest, ":\t"))
    line.problem = "holds ':' or a tab, which the block reader takes for a blank";
  else if (line.value == -1 && line.text[0] == '\0')
    line.problem = "stands for an unset item, which a block never holds";
  return line;
}

const char *DataTextProblem(const char *text) {
  // A single trailing newline is left out of the checks because DataSave drops it.
  size_t length = std::strlen(text);
  if (length > 0 && text[length - 1] == '\n') --length;
  for (size_t i = 0; i < length; ++i)
    if (std::strchr(":\t\r\n", text[i])) return "holds ':', a tab or a line break";
  if (length > 0 && (std::isspace(static_cast<unsigned char>(text[0])) ||
                     std::isspace(static_cast<unsigned char>(text[length - 1]))))
    return "begins or ends with a blank";
  return nullptr;
}
