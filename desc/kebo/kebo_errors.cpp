// Texts of the KEBO status codes and of the catalogue's name codes, and the message maker that
// names the KEBO file in question.
#include "desc/kebo/kebo_codes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "desc/desc_parse.h"
#include "desc/kebo/kebo_cache.h"

namespace {

// Pairs a KEBO or server status code with its text. A text may hold one %s, which kebo_error_str
// replaces with the system error text.
struct ErrorText {
  int code;
  const char *text;
};

// The table is searched in order and the first row whose code matches wins. A code that has no
// row, such as -587, makes KeboErrorText return nullptr.
const ErrorText kErrorTexts[] = {
    {-612, "KEBO: format error: variable scan upper band qvt number (v_scan_ub_qvt_sensor)"},
    {-611, "KEBO: Can't find variable unit numbers for Upper Band Values!"},
    {-610, "KEBO: error: can't find calibration source flag"},
    {-609, "KEBO: format error: Flow Into Indicator"},
    {-608, "KEBO: format error: Moments Charge"},
    {-607, "KEBO: format error: Moments Spacecraft Potential"},
    {-606, "KEBO: format error: Moments Potential Source"},
    {-605, "KEBO: format error: Moments Sensor Unit"},
    {-604, "KEBO: format error: Moments Scan Unit"},
    {-603, "KEBO: format error: Moments Mass"},
    {-602, "KEBO: format error: Moments Defined"},
    {-601, "KEBO: error: can't find sensor source flag"},
    {-600, "KEBO: format error: variable scan qvt number (v_scan_qvt_sensor)"},
    {-599, "KEBO: format error: scan qvt sensor (scan_qvt_sensor)"},
    {-598, "KEBO: Can't find units format!"},
    {-597, "KEBO: Can't find modify flag!"},
    {-596, "KEBO: Can't find names you need!"},
    {-595, "KEBO: Can't find name you need!"},
    {-594, "KEBO: Can't find number of sets!"},
    {-593, "KEBO: Can't find number you need!"},
    {-592, "KEBO: Can't find variable unit formats!"},
    {-591, "KEBO: Can't find variable unit numbers!"},
    {-590, "KEBO: Can't find MUBE number!"},
    {-589, "KEBO: Can't find KEBO sensor number!"},
    {-588, "KEBO: Can't find KEBO file!"},
    {-584, "KEBO: error: invalid bin number"},
    {-583, "KEBO: invalid unit id"},
    {-582, "KEBO: invalid sweep number"},
    {-581, "KEBO: format error: num sweep"},
    {-580, "KEBO: sweep index error"},
    {-579, "KEBO: format error: unit id"},
    {-578, "KEBO: format error: img num swps"},
    {-577, "KEBO: format error: img long mmd"},
    {-576, "KEBO: format error: img lat mmd"},
    {-575, "KEBO: format error: img long num"},
    {-574, "KEBO: format error: img long loc"},
    {-573, "KEBO: format error: img lat num"},
    {-572, "KEBO: format error: img lat loc"},
    {-571, "KEBO: format error: image type"},
    {-570, "KEBO: format error: image fmt"},
    {-569, "KEBO: format error: tbl opers"},
    {-568, "KEBO: format error: num tbl apps"},
    {-567, "KEBO: format error: phi depen"},
    {-566, "KEBO: not current version kebo (please update)"},
    {-565, "KEBO: format error: Pitch Angle Data Type"},
    {-564, "KEBO: format error: Alt Unit Numbers"},
    {-563, "KEBO: format error: Sensor Bin Index"},
    {-562, "KEBO: format error: Source Type"},
    {-561, "KEBO: format error: QVT Path Name"},
    {-560, "KEBO: format error: Unit Scaling"},
    {-559, "KEBO: Null Data Type Selection"},
    {-558, "KEBO: Invalid Unit Number"},
    {-557, "KEBO: Invalid Sensor Number"},
    {-556, "KEBO: format error: Cal Numbers"},
    {-555, "KEBO: format error: Mode Number"},
    {-554, "KEBO: format error: Number of Modes"},
    {-553, "KEBO: format error: Component Name"},
    {-552, "KEBO: format error: Long Description Label"},
    {-551, "KEBO: format error: Unit Numbers"},
    {-550, "KEBO: format error: Version"},
    {-549, "KEBO: Unknown What Field Specified"},
    {-548, "KEBO: Unknown Data Type in ReadKebo"},
    {-547, "KEBO: SourceByNum VInstrument Error"},
    {-546, "KEBO: SourceByNum Instrument Error"},
    {-545, "KEBO: SourceByNum Experiment Error"},
    {-544, "KEBO: SourceByNum Mission Error"},
    {-543, "KEBO: SourceByNum Projects Error"},
    {-542, "KEBO: DB KeboPath Not Initialized"},
    {-541, "KEBO: Unknown Instrument"},
    {-540, "KEBO: Hash Table Full"},
    {-539, "KEBO: Hash Table malloc %s."},
    {-538, "KEBO: format error: Number of Units"},
    {-537, "KEBO: format error: Table Application Flags"},
    {-536, "KEBO: format error: Short Description Label"},
    {-535, "KEBO: format error: Unit Label"},
    {-534, "KEBO: format error: Unit Min Max"},
    {-533, "KEBO: format error: Data Quality Name"},
    {-532, "KEBO: format error: Mode Name"},
    {-531, "KEBO: format error: Cal Number"},
    {-530, "KEBO: format error: Cal Name"},
    {-529, "KEBO: format error: Number of Cal Sets"},
    {-528, "KEBO: format error: Sweep Name"},
    {-527, "KEBO: format error: Display Bit"},
    {-526, "KEBO: format error: Group Number"},
    {-525, "KEBO: format error: Sensor Number"},
    {-524, "KEBO: format error: Sensor Name"},
    {-523, "KEBO: format error: Number of Sensors"},
    {-522, "KEBO: format error: Bin Method Fixed or Variable"},
    {-521, "KEBO: format error: Number of Bins"},
    {-520, "KEBO: format error: Bin Spacing"},
    {-519, "KEBO: format error: Bin Min Max"},
    {-518, "KEBO: format error: Plot Availability"},
    {-517, "KEBO: format error: Charge Min Max"},
    {-516, "KEBO: format error: Scan Min Max"},
    {-515, "KEBO: format error: Theta Min Max"},
    {-514, "KEBO: format error: Phi Min Max"},
    {-513, "KEBO: format error: Avg Min Max"},
    {-512, "KEBO: format error: Dimension"},
    {-511, "KEBO: format error: Data Type Mask"},
    {-510, "KEBO: format error: Group Names"},
    {-509, "KEBO: format error: Number of Groups"},
    {-508, "KEBO: format error: VInstrument"},
    {-507, "KEBO: format error: Instrument"},
    {-506, "KEBO: format error: Experiment"},
    {-505, "KEBO: format error: Mission"},
    {-504, "KEBO: format error: Project"},
    {-503, "KEBO: format error: Institute"},
    {-502, "KEBO: calloc %s."},
    {-501, "KEBO: open %s."},
    {-500, "KEBO: the file did not parse"},
    {-149, "server: Invalid virtual instrument!"},
    {-148, "server: Invalid instrument!"},
    {-147, "server: Invalid experiment!"},
    {-146, "server: Invalid mission!"},
    {-145, "server: Invalid project!"},
};

// Where the current slot's file failed to parse ("" when the last failure was another file's):
// ": <message> at line <n>".
std::string ParseFailureDetail(const char *path) {
  // This is the most recent KEBO parse failure of any file. It may belong to a file other than the
  // one in the current slot.
  const DescParseFailure &failure = DescLastParseFailure(DESC_LANGUAGE_KEBO);
  // A line of 0 means no failure is recorded. The std::string comparison with path keeps another
  // file's failure out of this file's message, so path "a" with failure.file "b" gives "".
  if (path == nullptr || failure.line == 0 || failure.file != path) return "";
  return ": " + failure.message + " at line " + std::to_string(failure.line);
}

}  // namespace

// This is a linear scan over kErrorTexts. The nullptr for an unlisted code lets kebo_error_str
// choose its generic "Unknown error code" text instead.
const char *KeboErrorText(int code) {
  for (const ErrorText &row : kErrorTexts) {
    if (row.code == code) return row.text;
  }
  return nullptr;
}

char *kebo_error_str(int code, char *buffer, size_t size) {
  // The system text is copied first, before any later call can change errno or reuse strerror's
  // buffer.
  const std::string system_text = std::strerror(errno);
  // With a null buffer or a size of 0, nothing is written and the buffer pointer is returned as
  // given.
  if (buffer == nullptr || size == 0) return buffer;
  // The path may be null. It feeds both the parse-failure detail and the trailing " --> path".
  const char *path = KeboCurrentPath();
  std::string text;
  if (const char *table_text = KeboErrorText(code)) {
    text = table_text;
    // Only the first %s is replaced. For example, -501 "KEBO: open %s." with errno ENOENT becomes
    // "KEBO: open No such file or directory."
    size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, system_text);
    // Only the parse-failure code gets the failure message and line number appended.
    if (code == KEBO_LOAD_PARSE_FAILED) text += ParseFailureDetail(path);
  } else {
    // An unlisted code, for example -587, gives "KEBO: Unknown error code -587".
    text = "KEBO: Unknown error code " + std::to_string(code);
  }
  // The separator is always appended. With no current path, the message ends in " --> ".
  text += " --> ";
  text += path != nullptr ? path : "";
  // Passing the text as a "%s" argument keeps a % inside it from being read as a format. snprintf
  // cuts the text to size - 1 chars and terminates it.
  std::snprintf(buffer, size, "%s", text.c_str());
  return buffer;
}
