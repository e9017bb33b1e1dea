// The PDS3 label: its keyword lines, NOTE and DESCRIPTION, the SPREADSHEET object and the line
// breaker that keeps its lines within 77 characters.
#include "engine/label_writer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "desc/mube/mube.h"
#include "engine/engine_error.h"
#include "engine/job.h"
#include "engine/product_name.h"
#include "engine/rows.h"
#include "engine/tab_data.h"
#include "engine/time_block.h"
#include "engine/time_range.h"
#include "zolk_reader/zolk.h"

namespace {

// Longest line, without its CR LF; lines of this many characters and their CR LF are broken.
const size_t kLongestLine = 77;
// Opens and closes quoted label values; inside a value AppendUnquoted turns it into an apostrophe.
const char kQuote = '"';

// printf into a string.
std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));
// vsnprintf runs twice: first on a copy of the arguments with no buffer, to measure the length,
// then into the string, since a va_list that has been used cannot be read again. Writing size+1
// lets the terminator land in the string's own end slot; a negative length gives the empty string.
std::string Format(const char *format, ...) {
  va_list args, copy;
  va_start(args, format);
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  std::vsnprintf(&text[0], text.size() + 1, format, args);
  va_end(args);
  return text;
}

// A product time as "yyyy-dddThh:mm:ss.mmm", with separator in place of the "T".
std::string ProductTime(int year, int day, long seconds, long nanoseconds, char separator) {
  // seconds is the second of the day, split here into hours, minutes and seconds; nanoseconds are
  // cut to milliseconds. Example: year 2001, day 45, seconds 3725, nanoseconds 500000000 and
  // separator 'T' give "2001-045T01:02:05.500".
  return Format("%04d-%03d%c%02ld:%02ld:%02ld.%03ld", year, day, separator, seconds / 3600,
                seconds % 3600 / 60, seconds % 60, nanoseconds / 1000000);
}

// The start is the begin time held in the job's file attributes.
std::string ProductStart(ZOLKtoPDSdata *job, char separator) {
  const PDS_Data *values = job->getFileAttData();
  return ProductTime(values->getByear(), values->getBday(), values->getBsec(), values->getBnano(),
                     separator);
}

// The stop is the end time of samples, not of the job's file attributes.
std::string ProductStop(const Time_Block &samples, char separator) {
  return ProductTime(samples.getEyear(), samples.getEday(), samples.getEsec(), samples.getEnano(),
                     separator);
}

// Appends a keyword line upper-cased, broken when it has 78 characters or more.
void UpperLine(ZOLKtoPDSdata *job, std::string *label, std::string line) {
  // toupper is given each char as unsigned char, since negative values other than EOF are not
  // valid for it. The lines UpperValue passes end in CR LF, which count toward the limit.
  for (char &c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (line.size() > kLongestLine)
    Z2P_PDS_label_string_breakup(job, label, line.c_str(), static_cast<int>(line.size()), 0);
  else
    *label += line;
}

// Appends text to out as it may stand inside a quoted value: a double quote would end the
// value early, so it becomes "'".
void AppendUnquoted(std::string *out, std::string_view text) {
  // Only the appended part is scanned, from the old size on, so quotes already in out stay.
  // Example: say "hi" becomes say 'hi'.
  size_t quote = out->size();
  out->append(text);
  while ((quote = out->find(kQuote, quote)) != std::string::npos) (*out)[quote] = '\'';
}

std::string Unquoted(const char *text) {
  std::string out;
  AppendUnquoted(&out, text);
  return out;
}

// Replaces the first placeholder in line by value.
void ReplaceFirst(std::string *line, const std::string &placeholder, const std::string &value) {
  // Only the first match is replaced; a second copy of the placeholder on the same line stays as
  // written.
  const size_t at = line->find(placeholder);
  if (at != std::string::npos) line->replace(at, placeholder.size(), value);
}

// The next line of a text at or after *at, lines ending at CR or LF; empty lines are passed
// over, an empty view answers that no line is left. *at moves past the line.
std::string_view NextLine(const char *text, size_t *at) {
  *at += std::strspn(text + *at, "\r\n");
  // Runs of CR and LF before the line are skipped, so blank lines of the text vanish and CR LF
  // counts as a single line end.
  const size_t length = std::strcspn(text + *at, "\r\n");
  const std::string_view line(text + *at, length);
  *at += length;
  return line;
}

// NOTE or DESCRIPTION: the keyword, the text's lines with their placeholders replaced, CR LF.
// Each line is copied once into the piece that is written, and once from there into the label,
// so that a long text costs the same per byte as a short one.
void LabelText(ZOLKtoPDSdata *job, std::string *label, const Time_Block &samples,
               const char *keyword, const char *text, bool fileName) {
  *label += Format("%-29s= %c", keyword, kQuote);
  // The table name and both times are computed once for all lines, the times with a blank in place
  // of the "T".
  const std::string table = job->getFormatFileName(), start = ProductStart(job, ' '),
                    stop = ProductStop(samples, ' ');
  // Each text line begins a new label line indented four blanks; the CR LF in front also ends the
  // keyword line or the text line before it.
  const std::string_view indent = "\r\n    ";
  size_t at = 0;
  std::string_view line = NextLine(text, &at);
  // A text without any line gives the value "" on the keyword line.
  if (line.empty()) *label += kQuote;
  std::string piece;
  while (!line.empty()) {
    // Reading one line ahead tells whether this line is the last, and only the last gets the
    // closing quote.
    const std::string_view next = NextLine(text, &at);
    piece.assign(indent);
    AppendUnquoted(&piece, line);
    // $FILE_NAME is filled in only for NOTE, with the table's file name; $ORB_NO and any other
    // placeholder stay as written.
    if (fileName) ReplaceFirst(&piece, "$FILE_NAME", table);
    ReplaceFirst(&piece, "$START_TIME", start);
    ReplaceFirst(&piece, "$STOP_TIME", stop);
    if (next.empty()) piece += kQuote;
    // piece's size counts its leading CR LF and indent; a longer piece is broken with a four-blank
    // continuation indent.
    if (piece.size() > kLongestLine)
      Z2P_PDS_label_string_breakup(job, label, piece.c_str(), static_cast<int>(piece.size()), 1);
    else
      *label += piece;
    line = next;
  }
  *label += "\r\n";
}

// The lines of the SPREADSHEET object before the VALUES field.
const char kTimeAndNameFields[] =
    "  OBJECT                     = FIELD\r\n"
    "    NAME                     = \"START TIME\"\r\n"
    "    FIELD_NUMBER             = 1\r\n"
    "    DATA_TYPE                = TIME\r\n"
    "    BYTES                    = 21\r\n"
    "    DESCRIPTION              = \"\r\n"
    "      The START TIME field specifies the start time of the data\r\n"
    "      sample(s) being returned in the current row in UTC.  The fields\r\n"
    "      START TIME and STOP TIME define the time range covered by the\r\n"
    "      samples contained on the current row.\"\r\n"
    "  END_OBJECT                 = FIELD\r\n"
    "\r\n"
    "  OBJECT                     = FIELD\r\n"
    "    NAME                     = \"STOP TIME\"\r\n"
    "    FIELD_NUMBER             = 2\r\n"
    "    DATA_TYPE                = TIME\r\n"
    "    BYTES                    = 21\r\n"
    "    DESCRIPTION              = \"\r\n"
    "      The STOP TIME field specifies the stop time of the data\r\n"
    "      sample(s) being returned in the current row in UTC.  The fields\r\n"
    "      START TIME and STOP TIME define the time range covered by the\r\n"
    "      samples contained on the current row.\"\r\n"
    "  END_OBJECT                 = FIELD\r\n"
    "\r\n"
    "  OBJECT                     = FIELD\r\n"
    "    NAME                     = \"DATA TYPE NAME\"\r\n"
    "    FIELD_NUMBER             = 3\r\n"
    "    DATA_TYPE                = CHARACTER\r\n"
    "    BYTES                    = 11      /* does not include double quotes */\r\n"
    "    FORMAT                   = \"A11\"\r\n"
    "    DESCRIPTION              = \"\r\n"
    "      The DATA TYPE NAME field identifies the type of data sample(s)\r\n"
    "      being returned in the current row.  Valid entries include:\r\n"
    "           SENSOR       - primary data\r\n"
    "           SCAN         - center scan data associated with the primary data\r\n"
    "           CALIBRATION  - calibration data associated with the primary data\r\n"
    "           MODE DATA    - instrument status (mode) data\r\n"
    "           PITCH ANGLE  - pitch angle data associated with the primary data\r\n"
    "           START AZ     - start azimuthal angle data associated with the\r\n"
    "                          primary data.  The values are always between\r\n"
    "                          0 and 360 degrees.\r\n"
    "           STOP AZ      - stop azimuthal angle data associated with the\r\n"
    "                          primary data.  The values could be negative or\r\n"
    "                          could be greater than 360 degrees.\r\n"
    "      For example, if the data type name of the row is SENSOR, then the data\r\n"
    "      within that row contains the primary sensor data being returned.\"\r\n"
    "  END_OBJECT                 = FIELD\r\n"
    "\r\n"
    "  OBJECT                     = FIELD\r\n"
    "    NAME                     = \"DATA TYPE ID\"\r\n"
    "    FIELD_NUMBER             = 4\r\n"
    "    DATA_TYPE                = ASCII_INTEGER\r\n"
    "    BYTES                    = 1\r\n"
    "    FORMAT                   = \"I1\"\r\n"
    "    DESCRIPTION              = \"\r\n"
    "      The DATA TYPE ID field identifies the type of data sample(s)\r\n"
    "      being returned in the current row.  It is equivalent to the \r\n"
    "      DATA TYPE NAME field, except expressed as an integer instead\r\n"
    "      of a string.  Valid entries include:\r\n"
    "           1 - primary data\r\n"
    "           2 - center scan data associated with the primary data\r\n"
    "           3 - calibration data associated with the primary data\r\n"
    "           4 - instrument status (mode) data\r\n"
    "           6 - pitch angle data associated with the primary data\r\n"
    "           7 - start azimuthal angle data associated with the primary\r\n"
    "               data.  The values are always between 0 and 360 degrees.\r\n"
    "           8 - stop azimuthal angle data associated with the primary\r\n"
    "               data.  The values could be negative or could be greater\r\n"
    "               than 360 degrees.\r\n"
    "      For example, if the data type id of the row is 1, then the data\r\n"
    "      within that row contains the primary sensor data being returned.\"\r\n"
    "  END_OBJECT                 = FIELD\r\n"
    "\r\n";

// Width of the DATA NAME and DATA UNIT fields.
const int kTextFieldBytes = TAB_NAME_LENGTH;

// The DATA QUALITY VALUE field's description after its first line: the source's quality names
// when its MUBE description has any.
void QualityNames(ZOLKtoPDSdata *job, std::string *label) {
  const ZolkSource *source = job->getZolkData();
  Z2P_time begin, end;
  // Both MUBE reads cover the job's time range; a negative status is passed to processErrorCode.
  Z2P_job_range(job, &begin, &end);
  auto read = [&](void *out, int field, short count) {
    const int status =
        ReadMUBE(source->key, begin.year, begin.day, begin.seconds, begin.nanoseconds, end.year,
                 end.day, end.seconds, end.nanoseconds, out, field, 0, 0, count);
    if (status < 0) job->processErrorCode(status, 1);
  };
  char count = 0;
  read(&count, MUBE_N_QUAL, 1);
  // A count of zero or less closes the description with "being returned." and no list of names.
  if (count <= 0) {
    *label += Format("      being returned.%c\r\n", kQuote);
    return;
  }
  // names holds count pointers filled by ReadMUBE; a null one is printed as empty text. Names are
  // numbered from 0, and the fill value line follows in %13.2e.
  std::vector<const char *> names(static_cast<size_t>(count), nullptr);
  read(names.data(), MUBE_QUAL_NAMES, count);
  *label += "      being returned.  Valid values include: \r\n";
  for (size_t i = 0; i < names.size(); ++i)
    *label += Format("                 %d - %s\r\n", static_cast<int>(i), names[i] ? names[i] : "");
  *label += Format("     %13.2e - Data Is Not Available\r\n", static_cast<double>(ZOLK_FILL_VALUE));
  *label += "      Refer to the data set catalog file for a more in-depth explanation\r\n";
  *label += Format("      of how the setting of these values are determined.%c\r\n", kQuote);
}

// Writes the label text to its file; a file that cannot be created ends the conversion, and so
// does one that cannot be written or closed, with the cause.
void WriteLabelFile(ZOLKtoPDSdata *job, const std::string &path, const std::string &label) {
  PDS_Data *values = job->getFileAttData();
  FILE *file = values->CreateProductFile(PDS_Data::PRODUCT_LABEL, path);
  if (!file) job->processErrorCode(Z2P_LABEL_OPEN_FAILED, 1);
  const bool written = std::fwrite(label.data(), 1, label.size(), file) == label.size();
  // errno is taken right after a failed fwrite, before closing the file can change it.
  int error = written ? 0 : errno;
  const bool closed = values->CloseProductFile(PDS_Data::PRODUCT_LABEL);
  // A close error is reported only when writing worked, so the cause of the first failure is the
  // one kept.
  if (written && !closed) error = errno;
  if (!written || !closed) job->processWriteError(Z2P_LABEL_OPEN_FAILED, error);
}

// The table's path without its ".CSV".
std::string WithoutTableExtension(std::string path) {
  // Only an upper-case ".CSV" is removed, the last one in the path, wherever it stands: "A.CSV"
  // gives "A", "a.csv" stays, "X.CSV.OLD" gives "X.OLD".
  const size_t extension = path.rfind(".CSV");
  if (extension != std::string::npos) path.erase(extension, 4);
  return path;
}

// An upper-cased keyword line of a quoted value.
void UpperValue(ZOLKtoPDSdata *job, std::string *label, const char *keyword, const char *value) {
  // The value's double quotes become apostrophes before the whole line, keyword included, is
  // upper-cased; a line over 77 characters is broken after its "=".
  UpperLine(job, label,
            Format("%-29s= %c%s%c\r\n", keyword, kQuote, Unquoted(value).c_str(), kQuote));
}

// The keyword lines of the label before its NOTE.
void ProductLines(ZOLKtoPDSdata *job, std::string *label, long rows, const Time_Block &samples) {
  const PDS_Data *values = job->getFileAttData();
  const EX_INFO *main = Z2P_main_source(job);
  // The first tabular row's short name, cut to TAB_SHORT_NAME_LENGTH below, joins the virtual
  // instrument in STANDARD_DATA_PRODUCT_ID; with no main source or no rows it is empty, giving
  // "<instrument>_".
  const std::string shortName =
      main && tab_data_rows(main) > 0 ? main->tab_data_list[0].short_name : "";
  // getTargetType() is used as a position counted from 1 in the target type list; a null answer
  // gives an empty TARGET_TYPE.
  const char *targetType = values->getTargetTypeList(values->getTargetType() - 1);
  std::tm now{};
  // now receives the current UTC time for PRODUCT_CREATION_TIME; tm_year counts from 1900 and
  // tm_mon from 0, so both are adjusted when written.
  Z2P_generate_time_stamp(&now);

  *label += "PDS_VERSION_ID               = PDS3\r\n";
  *label += "RECORD_TYPE                  = STREAM\r\n";
  *label += Format("FILE_RECORDS                 = %ld\r\n", rows);
  *label += "\r\n";
  UpperValue(job, label, "DATA_SET_ID", values->getDataSetId());
  UpperValue(job, label, "STANDARD_DATA_PRODUCT_ID",
             (std::string(job->getZolkData()->items[ZS_VIRTUAL_INSTRUMENT].text) + "_" +
              shortName.substr(0, TAB_SHORT_NAME_LENGTH))
                 .c_str());
  UpperValue(job, label, "PRODUCT_ID", WithoutTableExtension(job->getFormatFileName()).c_str());
  *label += Format("PRODUCT_TYPE                 = %cDATA%c\r\n", kQuote, kQuote);
  *label +=
      Format("PRODUCT_CREATION_TIME        = %04d-%02d-%02dT%02d:%02d:%02d\r\n", now.tm_year + 1900,
             now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
  *label += Format("RELEASE_ID                   = %04d\r\n", values->getReleaseId());
  *label += Format("REVISION_ID                  = %04d\r\n", values->getRevisionId());
  *label += "\r\n";
  *label += "START_TIME                   = " + ProductStart(job, 'T') + "\r\n";
  *label += "STOP_TIME                    = " + ProductStop(samples, 'T') + "\r\n";
  *label += Format("SPACECRAFT_CLOCK_START_COUNT = %c$BSCLK%c\r\n", kQuote, kQuote);
  *label += Format("SPACECRAFT_CLOCK_STOP_COUNT  = %c$ESCLK%c\r\n", kQuote, kQuote);
  *label += "\r\n";
  // Like "$BSCLK" and "$ESCLK" above, the "$PHASE" and "$ORB_NO" values among these lines are
  // written without replacement.
  UpperValue(job, label, "INSTRUMENT_HOST_NAME", values->getInstHostName());
  UpperValue(job, label, "INSTRUMENT_HOST_ID", values->getInstHostId());
  *label += Format("MISSION_PHASE_NAME           = %c$PHASE%c\r\n", kQuote, kQuote);
  UpperValue(job, label, "MISSION_NAME", values->getMissionName());
  UpperValue(job, label, "TARGET_NAME", values->getTargetName());
  UpperValue(job, label, "TARGET_TYPE", targetType ? targetType : "");
  *label += "ORBIT_NUMBER                 = $ORB_NO\r\n";
  UpperValue(job, label, "INSTRUMENT_NAME", values->getInstName());
  UpperValue(job, label, "INSTRUMENT_ID", values->getInstId());
  UpperValue(job, label, "PRODUCER_ID", values->getProdId());
  UpperValue(job, label, "PRODUCER_FULL_NAME", values->getProdFullName());
}

}  // namespace

// With flag 0 a keyword line is first split after its "=" and continues behind 8 blanks; any other
// flag only breaks at blanks, behind 4. No CR LF is added after the last piece: the text's own
// line end, if any, ends it.
void Z2P_PDS_label_string_breakup(ZOLKtoPDSdata *, std::string *label, const char *text, int length,
                                  int flag) {
  // The rest still to write is pad blanks (a continuation line's indent) followed by tail: the
  // text is only looked at in place, so that its length alone sets the time it takes.
  const size_t indent = flag == 0 ? 8 : 4;
  std::string_view tail(text, length > 0 ? static_cast<size_t>(length) : 0);
  size_t pad = 0;
  // Appends the rest up to its position end (past the pad) and CR LF; the rest goes on behind
  // position next of the tail, after an indent.
  const auto breakLine = [&](size_t end, size_t next) {
    label->append(pad, ' ').append(tail.substr(0, end - pad)).append("\r\n");
    tail.remove_prefix(next);
    pad = indent;
  };
  if (flag == 0) {
    // Example: for KEY = "LONG..." the character two past the "=" is the quote, not '(', so the
    // first line ends in KEY = " and the value goes on behind 8 blanks; a value starting with '('
    // starts the next line instead. Without '=' there is no first split.
    const size_t equals = tail.find('=');
    if (equals != std::string_view::npos) {
      size_t split = equals + 2;
      if (split < tail.size() && tail[split] != '(') split = equals + 3;
      split = std::min(split, tail.size());
      breakLine(split, split);
    }
  }
  // The loop runs while the pad and the rest exceed 77 characters, CR LF included.
  while (pad + tail.size() > kLongestLine) {
    const size_t word = tail.find_first_not_of(" \r\n");
    // A rest made only of blanks and line ends is written as it stands.
    if (word == std::string_view::npos) break;
    const size_t words = pad + word;
    // The last blank within the line's 78 characters; one in the pad lies before the words.
    size_t blank = tail.rfind(' ', kLongestLine - pad);
    // Example: with pad 8 and a blank at tail position 60, rfind searches up to 69, blank becomes
    // 68, the line is 8 blanks and 60 characters, and 61 characters, the blank included, leave the
    // tail.
    blank = blank == std::string_view::npos ? 0 : pad + blank;
    if (blank <= words) {
      blank = tail.find(' ', word);  // one word longer than a line: alone on its line
      // A last word with no blank behind it stays whole, even when longer than a line.
      if (blank == std::string_view::npos) break;
      blank += pad;
    }
    breakLine(blank, blank - pad + 1);
  }
  label->append(pad, ' ').append(tail);
}

void Z2P_PDS_label_note(ZOLKtoPDSdata *job, std::string *label, Time_Block *samples) {
  LabelText(job, label, *samples, "NOTE", job->getFileAttData()->getNote(), true);
}

void Z2P_PDS_label_description(ZOLKtoPDSdata *job, std::string *label, Time_Block *samples) {
  LabelText(job, label, *samples, "DESCRIPTION", job->getFileAttData()->getDescription(), false);
}

// gmtime_r gives UTC; asctime_r needs a buffer of at least 26 bytes, and its trailing newline is
// dropped.
std::string Z2P_generate_time_stamp(std::tm *now) {
  const std::time_t seconds = std::time(nullptr);
  gmtime_r(&seconds, now);
  char text[64] = "";
  asctime_r(now, text);
  std::string stamp = text;
  if (!stamp.empty() && stamp.back() == '\n') stamp.pop_back();
  return stamp;
}

void Z2P_ZOLK_data_to_PDS_label_file(ZOLKtoPDSdata *job, std::string *label, long rows,
                                     long valueBytes, long rowBytes) {
  const EX_INFO *main = Z2P_main_source(job);
  const bool qualityColumn = Z2P_quality_column(main);
  // items is the first tabular row's samples_first, or 0 with no main source or no rows.
  const int items = main && tab_data_rows(main) > 0 ? main->tab_data_list[0].samples_first : 0;
  *label += "OBJECT                       = SPREADSHEET\r\n";
  *label += "  INTERCHANGE_FORMAT         = ASCII\r\n";
  *label += Format("  ROWS                       = %ld\r\n", rows);
  *label += Format("  FIELDS                     = %d\r\n", qualityColumn ? 8 : 7);
  *label +=
      Format("  ROW_BYTES                  = %ld   /* longest row, <CR><LF> too.*/\r\n", rowBytes);
  *label += Format("  FIELD_DELIMITER            = %cCOMMA%c\r\n", kQuote, kQuote);
  *label += "\r\n";
  *label += kTimeAndNameFields;
  // The DATA NAME and DATA UNIT fields differ only in name, number, BYTES comment and description;
  // both are kTextFieldBytes wide.
  const struct {
    const char *name;
    int number;
    const char *bytesComment;
    const char *description;
  } textFields[] = {
      {"DATA NAME", 5, "/* does not include double quotes */",
       "      The DATA NAME field identifies the name of the data\r\n"
       "      parameter being returned in the current row."},
      {"DATA UNIT", 6, "/* double quotes not included */",
       "      The DATA UNIT field identifies the units that the data\r\n"
       "      values are expressed in for the current row."},
  };
  for (const auto &field : textFields) {
    *label += "  OBJECT                     = FIELD\r\n";
    *label += Format("    NAME                     = %c%s%c\r\n", kQuote, field.name, kQuote);
    *label += Format("    FIELD_NUMBER             = %d\r\n", field.number);
    *label += "    DATA_TYPE                = CHARACTER\r\n";
    *label +=
        Format("    BYTES                    = %d     %s\r\n", kTextFieldBytes, field.bytesComment);
    *label += Format("    FORMAT                   = %cA%d%c\r\n", kQuote, kTextFieldBytes, kQuote);
    *label += Format("    DESCRIPTION              = %c\r\n", kQuote);
    *label += Format("%s%c\r\n", field.description, kQuote);
    *label += "  END_OBJECT                 = FIELD\r\n";
    *label += "\r\n";
  }
  *label += "  OBJECT                     = FIELD\r\n";
  *label += Format("    NAME                     = %cVALUES%c\r\n", kQuote, kQuote);
  *label += "    FIELD_NUMBER             = 7\r\n";
  *label += "    DATA_TYPE                = ASCII_REAL\r\n";
  *label +=
      Format("    BYTES                    = %ld     /* including delimiters */\r\n", valueBytes);
  *label += Format("    ITEMS                    = %d\r\n", items);
  *label += "    ITEM_BYTES               = 13\r\n";
  *label += Format("    FORMAT                   = %cE13.6%c\r\n", kQuote, kQuote);
  *label += Format("    DESCRIPTION              = %c\r\n", kQuote);
  *label += "      This field contains the data values associated with the data items\r\n";
  *label += "      being returned.  The field DATA TYPE NAME identifies the type of data\r\n";
  *label += Format("      being returned.%c\r\n", kQuote);
  *label += "  END_OBJECT                 = FIELD\r\n";
  // The quality field is written only when Z2P_quality_column answers true for the main source,
  // matching the FIELDS count of 8.
  if (qualityColumn) {
    *label += "\r\n";
    *label += "  OBJECT                     = FIELD\r\n";
    *label += Format("    NAME                     = %cDATA QUALITY VALUE%c\r\n", kQuote, kQuote);
    *label += "    FIELD_NUMBER             = 8\r\n";
    *label += "    DATA_TYPE                = ASCII_REAL\r\n";
    *label += "    BYTES                    = 13\r\n";
    *label += Format("    FORMAT                   = %cE13.6%c\r\n", kQuote, kQuote);
    *label += Format("    DESCRIPTION              = %c\r\n", kQuote);
    *label += "      This field contains the data quality value associated with the data\r\n";
    QualityNames(job, label);
    *label += "  END_OBJECT                 = FIELD\r\n";
  }
  *label += "END_OBJECT                   = SPREADSHEET\r\n";
  *label += "\r\n";
}

void Z2P_create_PDS_label_file(ZOLKtoPDSdata *job, Time_Block *samples, int passes, int) {
  // rows, counted over the given passes, sets FILE_RECORDS and the spreadsheet's ROWS.
  const long rows = Z2P_ZOLK_count_data_rows(job, passes);
  const EX_INFO *main = Z2P_main_source(job);
  const bool qualityColumn = Z2P_quality_column(main);
  // n is the number of values per row, from the first tabular row, or 0 without one.
  const long n = main && tab_data_rows(main) > 0 ? main->tab_data_list[0].samples_first : 0;
  const std::string table = job->getFormatFileName();
  std::string label;
  ProductLines(job, &label, rows, *samples);
  label += "\r\n";
  Z2P_PDS_label_note(job, &label, samples);
  label += "\r\n";
  Z2P_PDS_label_description(job, &label, samples);
  label += "\r\n";
  // The pointer names the table file; a name that makes the line longer than 77 characters is
  // broken after its "=".
  const std::string pointer =
      Format("^SPREADSHEET            = %c%s%c\r\n", kQuote, table.c_str(), kQuote);
  if (pointer.size() > kLongestLine)
    Z2P_PDS_label_string_breakup(job, &label, pointer.c_str(), static_cast<int>(pointer.size()), 0);
  else
    label += pointer;
  // Each value takes 13 characters (E13.6) and a comma separates neighbours, so VALUES is 13n + n
  // - 1 = 14n - 1 bytes: n = 3 gives 41. Row bytes add 167, or 181 with the quality column, whose
  // extra 14 are its comma and 13 bytes; n = 3 gives 209 or 223.
  Z2P_ZOLK_data_to_PDS_label_file(job, &label, rows, 14 * n - 1,
                                  14 * n + (qualityColumn ? 181 : 167));
  // END closes the label; the whole text is then written in one piece to the path Z2P_label_path
  // makes from the table's name.
  label += "END\r\n";
  WriteLabelFile(job, Z2P_label_path(table), label);
}
