// PDS label values: defaults, setters and the PDS_ATTRIBUTES block of a job file.
#include "engine/pds_data.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/job_file_reader.h"

namespace {

// InitializeLists copies this table into the target type list in this order. The blank and the
// underscore spellings are separate entries.
const char *const kTargetTypes[PDS_Data::TARGET_TYPE_COUNT] = {"ASTEROID",
                                                               "CALIBRATION",
                                                               "COMET",
                                                               "DUST",
                                                               "METEORITE",
                                                               "METEOROID STREAM",
                                                               "METEOROID_STREAM",
                                                               "N/A",
                                                               "NEBULA",
                                                               "PLANET",
                                                               "PLANETARY SYSTEM",
                                                               "PLANETARY_SYSTEM",
                                                               "PLASMA CLOUD",
                                                               "RING",
                                                               "SATELLITE",
                                                               "STAR",
                                                               "SUN"};

// Default for every instrument, mission and producer text; the data set ID gets "Unknown" instead.
const char kNotAvailable[] = "N/A";

// Copies text into a field, cut to its width.
template <size_t N>
void CutCopy(char (&field)[N], const char *text) {
  // snprintf cuts the text to N - 1 characters and ends the field. With N 8, "PLANETARY SYSTEM"
  // becomes "PLANETA"; a null text gives an empty field.
  std::snprintf(field, N, "%s", text ? text : "");
}

// One single-line text value of the block.
struct TextLine {
  const char *keyword;
  // Getter and setter are held as member pointers, so Write, Read and SaveProblem walk the same
  // table in the same order.
  const char *(PDS_Data::*get)() const;
  void (PDS_Data::*set)(const char *);
};

// The text values before FILE_VERSION and behind it, in file order.
const TextLine kInstrumentLines[] = {
    {"TARGET_NAME", &PDS_Data::getTargetName, &PDS_Data::setTargetName},
    {"INSTRUMENT_HOST_NAME", &PDS_Data::getInstHostName, &PDS_Data::setInstHostName},
    {"INSTRUMENT_HOST_ID", &PDS_Data::getInstHostId, &PDS_Data::setInstHostId},
    {"INSTRUMENT_NAME", &PDS_Data::getInstName, &PDS_Data::setInstName},
    {"INSTRUMENT_ID", &PDS_Data::getInstId, &PDS_Data::setInstId},
    {"MISSION_NAME", &PDS_Data::getMissionName, &PDS_Data::setMissionName},
};
// Written after FILE_VERSION and before the long texts.
const TextLine kProducerLines[] = {
    {"PRODUCER_ID", &PDS_Data::getProdId, &PDS_Data::setProdId},
    {"PRODUCER_FULL_NAME", &PDS_Data::getProdFullName, &PDS_Data::setProdFullName},
    {"DATA_SET_ID", &PDS_Data::getDataSetId, &PDS_Data::setDataSetId},
};

// One 16-bit number of the block.
struct NumberLine {
  const char *keyword;
  int16_t (PDS_Data::*get)() const;
  void (PDS_Data::*set)(int16_t);
};

// Stands alone between the instrument lines and the producer lines.
const NumberLine kFileVersion = {"FILE_VERSION", &PDS_Data::getFileVersion,
                                 &PDS_Data::setFileVersion};
// These follow the long texts at the end of the block.
const NumberLine kReleaseLines[] = {
    {"RELEASE_ID", &PDS_Data::getReleaseId, &PDS_Data::setReleaseId},
    {"REVISION_ID", &PDS_Data::getRevisionId, &PDS_Data::setRevisionId},
};

// A text of several lines with its byte count and end marker.
struct LongTextLine {
  const char *bytesKeyword;
  const char *keyword;
  const char *endKeyword;
  // The byte count is written but never read back into the object.
  int32_t (PDS_Data::*bytes)() const;
  const char *(PDS_Data::*get)() const;
  void (PDS_Data::*set)(const char *);
};

// DESCRIPTION comes before NOTE, and Read expects the same order.
const LongTextLine kLongTexts[] = {
    {"DESCRIPTION_BYTES", "DESCRIPTION", "END_DESCRIPTION", &PDS_Data::getDescriptionBytes,
     &PDS_Data::getDescription, &PDS_Data::setDescription},
    {"NOTE_BYTES", "NOTE", "END_NOTE", &PDS_Data::getNoteBytes, &PDS_Data::getNote,
     &PDS_Data::setNote},
};

// The end marker's line as Write makes it with indent 0, which reading looks for.
std::string EndLine(const LongTextLine &line) { return std::string(3, ' ') + line.endKeyword; }

const char kBlockHeader[] = "PDS_ATTRIBUTES";
const char kTargetTypeKeyword[] = "TARGET_TYPE";
const char kBlockEnd[] = "END_PDS";

template <size_t N>
void WriteTexts(const PDS_Data &data, const TextLine (&lines)[N], FILE *stream, int indent) {
  for (const TextLine &line : lines)
    std::fprintf(stream, "%*s%s %s\n", indent, "", line.keyword, (data.*line.get)());
}

template <size_t N>
bool ReadTexts(PDS_Data &data, const TextLine (&lines)[N], JobFileReader &in) {
  std::string text;
  for (const TextLine &line : lines) {
    if (!in.ReadText(line.keyword, &text)) return false;
    (data.*line.set)(text.c_str());
  }
  return true;
}

void WriteNumber(const PDS_Data &data, const NumberLine &line, FILE *stream, int indent) {
  std::fprintf(stream, "%*s%s %d\n", indent, "", line.keyword, (data.*line.get)());
}

bool ReadNumber(PDS_Data &data, const NumberLine &line, JobFileReader &in) {
  long number = 0;
  // A value outside the 16-bit range fails the read instead of being cut.
  if (!in.ReadInteger(line.keyword, SHRT_MIN, SHRT_MAX, &number)) return false;
  (data.*line.set)(static_cast<int16_t>(number));
  return true;
}

// The byte count is not trusted: the text is what lies between its keyword and its end
// marker (as written with indent 0), and its setter counts it afresh.
bool ReadLongText(PDS_Data &data, const LongTextLine &line, JobFileReader &in) {
  long bytes = 0;
  std::string text;
  // The byte count must still be present and at least 1, though its value is dropped.
  if (!in.ReadInteger(line.bytesKeyword, 1, INT32_MAX, &bytes) ||
      !in.ReadLongText(line.keyword, EndLine(line).c_str(), &text))
    return false;
  (data.*line.set)(text.c_str());
  return true;
}

// Why text cannot stand in the block as written: a line break in a one-line text (endLine
// null), a carriage return inside one of its lines (those before the line end are part of the
// line end), or a line behind the first that equals endLine. Null when the text reads back.
const char *TextSaveProblem(const std::string &text, const char *endLine) {
  for (size_t start = 0;;) {
    // end is the next line break, or the text's end for the last line.
    const size_t end = std::min(text.find('\n', start), text.size());
    if (end < text.size() && !endLine) return "holds a line break";
    std::string line = text.substr(start, end - start);
    // Carriage returns at a line's end belong to the line end: "A\r\n" gives the line "A", while
    // "A\rB" keeps its return and fails.
    line.erase(line.find_last_not_of('\r') + 1);
    if (line.find('\r') != std::string::npos) return "holds a carriage return inside a line";
    // The first line follows the keyword on its own line, so it is never compared. A later line "
    // END_NOTE" would end a NOTE early.
    if (start > 0 && line == endLine) return "holds a line that ends it early";
    // Reaching the last line without a problem answers null.
    if (end == text.size()) return nullptr;
    start = end + 1;
  }
}

std::string TextSaveMessage(const char *keyword, const char *problem) {
  // For example: "the TARGET_NAME text holds a line break, which a job file cannot keep".
  return std::string("the ") + keyword + " text " + problem + ", which a job file cannot keep";
}

// The problem of the first one-line text of lines that would not read back; empty when none.
template <size_t N>
std::string TextsSaveProblem(const PDS_Data &data, const TextLine (&lines)[N]) {
  // Checks the entries in table order and reports only the first failing one.
  for (const TextLine &line : lines)
    if (const char *problem = TextSaveProblem((data.*line.get)(), nullptr))
      return TextSaveMessage(line.keyword, problem);
  return "";
}

}  // namespace

PDS_Data::PDS_Data() { InitializeData(); }

void PDS_Data::InitializeData() {
  // Returns the object to its defaults: no open files, no paths, default texts and lists, version
  // 1, release 1, revision 0.
  labelFile_ = formatFile_ = tableFile_ = nullptr;
  partialTablePath_.clear();
  partialLabelPath_.clear();
  finalTablePath_.clear();
  finalLabelPath_.clear();
  // Every part of the begin time starts at -1.
  byear_ = bday_ = -1;
  bsec_ = bnano_ = -1;
  DataSourceDependent();
  InitializeLists();
  // The setters also set the byte counts: "Initial Release" (15 characters) counts 16.
  setDescription("Initial Release");
  setNote("Note Section");
  fileVersion_ = 1;
  releaseId_ = 1;
  revisionId_ = 0;
}

void PDS_Data::InitializeLists() {
  for (int i = 0; i < TARGET_TYPE_COUNT; ++i) setTargetTypeList(i, kTargetTypes[i]);
  targetType_ = DEFAULT_TARGET_TYPE;
}

void PDS_Data::DataSourceDependent() {
  setTargetName(kNotAvailable);
  setInstHostName(kNotAvailable);
  setInstHostId(kNotAvailable);
  setInstName(kNotAvailable);
  setInstId(kNotAvailable);
  setMissionName(kNotAvailable);
  setProdId(kNotAvailable);
  setProdFullName(kNotAvailable);
  setDataSetId("Unknown");
}

void PDS_Data::setInstHostName(const char *text) { CutCopy(instHostName_, text); }
void PDS_Data::setInstHostId(const char *text) { CutCopy(instHostId_, text); }
void PDS_Data::setInstName(const char *text) { CutCopy(instName_, text); }
void PDS_Data::setInstId(const char *text) { CutCopy(instId_, text); }
void PDS_Data::setTargetName(const char *text) { CutCopy(targetName_, text); }
void PDS_Data::setMissionName(const char *text) { CutCopy(missionName_, text); }
void PDS_Data::setProdId(const char *text) { CutCopy(prodId_, text); }
void PDS_Data::setProdFullName(const char *text) { CutCopy(prodFullName_, text); }
void PDS_Data::setDataSetId(const char *text) { CutCopy(dataSetId_, text); }

bool PDS_Data::setTargetType(int type) {
  // Type numbers start at 1 and run up to TARGET_TYPE_COUNT. Any other number answers false and
  // leaves the type unchanged.
  if (type < 1 || type > TARGET_TYPE_COUNT) return false;
  targetType_ = static_cast<int8_t>(type);
  return true;
}

const char *PDS_Data::getTargetTypeList(int index) const {
  // List indexes start at 0, unlike the type numbers; an index out of range answers null.
  return index >= 0 && index < TARGET_TYPE_COUNT ? targetTypeList_[index] : nullptr;
}

void PDS_Data::setTargetTypeList(int index, const char *text) {
  // An index out of range is ignored.
  if (index >= 0 && index < TARGET_TYPE_COUNT) CutCopy(targetTypeList_[index], text);
}

void PDS_Data::setDescription(const char *text) {
  description_ = text ? text : "";
  // The count includes one byte beyond the text: "Note Section" (12 characters) counts 13.
  descriptionBytes_ = static_cast<int32_t>(description_.size() + 1);
}

void PDS_Data::setNote(const char *text) {
  note_ = text ? text : "";
  noteBytes_ = static_cast<int32_t>(note_.size() + 1);
}

void PDS_Data::Write(FILE *stream, int indent) const {
  // Items are indented 3 blanks beyond the header and end lines.
  const int item = indent + 3;
  std::fprintf(stream, "%*s%s\n", indent, "", kBlockHeader);
  std::fprintf(stream, "%*s%s %ld\n", item, "", kTargetTypeKeyword, long{targetType_});
  WriteTexts(*this, kInstrumentLines, stream, item);
  WriteNumber(*this, kFileVersion, stream, item);
  WriteTexts(*this, kProducerLines, stream, item);
  // Each long text is written as its byte count, the keyword with the text (further lines follow
  // as they are), and the end marker at the item indent. With indent 0, that marker is what
  // EndLine matches.
  for (const LongTextLine &line : kLongTexts) {
    std::fprintf(stream, "%*s%s %ld\n", item, "", line.bytesKeyword, long{(this->*line.bytes)()});
    std::fprintf(stream, "%*s%s %s\n", item, "", line.keyword, (this->*line.get)());
    std::fprintf(stream, "%*s%s\n", item, "", line.endKeyword);
  }
  for (const NumberLine &line : kReleaseLines) WriteNumber(*this, line, stream, item);
  std::fprintf(stream, "%*s%s\n", indent, "", kBlockEnd);
}

bool PDS_Data::Read(JobFileReader &in) {
  long type = 0;
  // Read follows Write's order. The first line that does not match fails the whole read, and the
  // values read before it are kept.
  if (!in.ExpectKeyword(kBlockHeader) ||
      !in.ReadInteger(kTargetTypeKeyword, 1, TARGET_TYPE_COUNT, &type))
    return false;
  setTargetType(static_cast<int>(type));
  if (!ReadTexts(*this, kInstrumentLines, in) || !ReadNumber(*this, kFileVersion, in) ||
      !ReadTexts(*this, kProducerLines, in))
    return false;
  for (const LongTextLine &line : kLongTexts)
    if (!ReadLongText(*this, line, in)) return false;
  for (const NumberLine &line : kReleaseLines)
    if (!ReadNumber(*this, line, in)) return false;
  return in.ExpectKeyword(kBlockEnd);
}

std::string PDS_Data::SaveProblem() const {
  std::string problem = TextsSaveProblem(*this, kInstrumentLines);
  if (problem.empty()) problem = TextsSaveProblem(*this, kProducerLines);
  // A long text is checked only while nothing has been found, so the answer is the first problem
  // in file order: instrument, producer, DESCRIPTION, NOTE.
  for (const LongTextLine &line : kLongTexts) {
    if (!problem.empty()) return problem;
    if (const char *found = TextSaveProblem((this->*line.get)(), EndLine(line).c_str()))
      problem = TextSaveMessage(line.keyword, found);
  }
  // Empty when every text reads back; the numbers are never checked.
  return problem;
}
