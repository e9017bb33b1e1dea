// The list of open MUBE descriptions, their selection by data key and time, and the answers
// from the current one.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "catalogue/db/db.h"
#include "catalogue/util/timecmp.h"
#include "desc/mube/mube.h"
#include "desc/mube/mube_cache.h"
#include "desc/mube/mube_files.h"
#include "desc/mube/mube_text.h"

namespace {

// A range asked of the catalogue: the begin and end as year, day and milliseconds.
using CatalogueRange = std::tuple<int, int, int, int, int, int>;

// The catalogue's latest answer for a key: the range asked and the position of the
// description it named.
struct CatalogueAnswer {
  CatalogueRange range;
  int position;
};

// The open descriptions, the current one and the stamp of the latest selection; and per key
// the catalogue's latest answer for a range no open description covers by its own span. The
// reader asks a run of questions over one range each time it moves to a record's time, and a
// description the catalogue lists beyond its own span would otherwise cost a catalogue
// look-up for every one of them; the answers go with the descriptions at CloseMUBE.
struct MubeFileList {
  std::vector<std::unique_ptr<MubeFile>> files;
  int current = -1;
  unsigned long selections = 0;
  std::map<DataKey, CatalogueAnswer> answers;
  unsigned long catalogue_questions = 0;
};

MubeFileList &List() {
  static MubeFileList list;
  return list;
}

void MakeCurrent(int position) {
  MubeFileList &list = List();
  list.current = position;
  list.files[static_cast<size_t>(position)]->selected = ++list.selections;
}

MubeFile *Current() {
  MubeFileList &list = List();
  if (list.current < 0 || list.current >= static_cast<int>(list.files.size())) return nullptr;
  return list.files[static_cast<size_t>(list.current)].get();
}

int NotInitialized() {
  std::cerr << "ERROR - MUBE not initialized!\n";
  return -1;
}

// Frees what a record holds: the cached tables and store of a text description, the image of
// a binary one.
void Unload(MubeFile *file) {
  if (file->store != nullptr) {
    mube_table_cache.RemoveStore(file->store);
    DeleteMUBEMap(file->store);
    file->store = nullptr;
  }
  if (file->image != nullptr) {
    free_mube_structure(file->image);
    delete file->image;
    file->image = nullptr;
  }
}

// Loads a description file into file in the given format: 1 or the loader's status.
int Load(MubeFile *file, const char *path, int format) {
  file->format = format;
  if (format == MUBE_FORMAT_TEXT) return ParseMUBE(&file->store, path);
  int status = create_mube_structure(&file->image);
  if (status != 1) return status;
  status = ParseOldMUBE(file->image, path);
  if (status != 1) Unload(file);
  return status;
}

// Appends a loaded record as the current description and reads its time span; a record
// whose times cannot be read is dropped again and the previous one stays current.
int Keep(const MubeFile &loaded) {
  int previous = List().current;
  MubeFile *record = AddMUBE();
  unsigned long selected = record->selected;
  *record = loaded;
  record->selected = selected;
  int status = FillTimes();
  if (status != 1) {
    Unload(List().files.back().get());
    List().files.pop_back();
    List().current = previous;
  }
  return status;
}

// The text-format name of a catalogue path: everything from its last "I" replaced by "V.v3";
// empty when the path has no "I".
std::string TextFormatName(const std::string &path) {
  size_t at = path.rfind('I');
  return at == std::string::npos ? std::string() : path.substr(0, at) + "V.v3";
}

// Milliseconds of day of seconds and nanoseconds, the nanoseconds cut to whole milliseconds.
int MillisecondsOf(int seconds, int nanoseconds) {
  return static_cast<int>(static_cast<int64_t>(seconds) * 1000 + nanoseconds / 1000000);
}

// True when file covers the requested begin and starts no later than the requested end.
bool Covers(const MubeFile &file, int b_year, int b_day, int b_msec, int e_year, int e_day,
            int e_msec) {
  return compare_times(file.begin_year, file.begin_day, file.begin_msec, b_year, b_day, b_msec) <=
             0 &&
         compare_times(b_year, b_day, b_msec, file.end_year, file.end_day, file.end_msec) <= 0 &&
         compare_times(file.begin_year, file.begin_day, file.begin_msec, e_year, e_day, e_msec) <=
             0;
}

// The position of key's open description loaded from the catalogue path path; -1 when none.
int OpenPosition(DataKey key, const char *path) {
  for (int position = 0; position < MubeOpenCount(); ++position) {
    const MubeFile &file = *List().files[static_cast<size_t>(position)];
    if (file.key == key && file.path == path) return position;
  }
  return -1;
}

template <typename T>
int ReadInto(T *value, int field) {
  T read{};
  int status = ReadFromCurrentMUBE(&read, field, 0, 0, -1);
  if (status == 1) *value = read;
  return status;
}

}  // namespace

MubeFile *AddMUBE() {
  MubeFileList &list = List();
  list.files.push_back(std::make_unique<MubeFile>());
  MakeCurrent(static_cast<int>(list.files.size()) - 1);
  return list.files.back().get();
}

int MubeOpenCount() { return static_cast<int>(List().files.size()); }

const MubeFile *MubeOpenFile(int position) {
  if (position < 0 || position >= MubeOpenCount()) return nullptr;
  return List().files[static_cast<size_t>(position)].get();
}

int MubeCurrentPosition() { return Current() != nullptr ? List().current : -1; }

int FillTimes() {
  MubeFile *file = Current();
  if (file == nullptr) return NotInitialized();
  int16_t year = 0, day = 0;
  int32_t msec = 0;
  int status;
  if ((status = ReadInto(&year, MUBE_S_YEAR)) != 1) return status;
  file->begin_year = year;
  if ((status = ReadInto(&day, MUBE_S_DAY)) != 1) return status;
  file->begin_day = day;
  if ((status = ReadInto(&msec, MUBE_S_MSEC)) != 1) return status;
  file->begin_msec = msec;
  if ((status = ReadInto(&year, MUBE_E_YEAR)) != 1) return status;
  file->end_year = year;
  if ((status = ReadInto(&day, MUBE_E_DAY)) != 1) return status;
  file->end_day = day;
  if ((status = ReadInto(&msec, MUBE_E_MSEC)) != 1) return status;
  file->end_msec = msec;
  return 1;
}

int InitializeMUBE(DataKey key, short begin_year, short begin_day, int begin_sec, int begin_nsec,
                   short end_year, short end_day, int end_sec, int end_nsec) {
  const int b_msec = MillisecondsOf(begin_sec, begin_nsec);
  const int e_msec = MillisecondsOf(end_sec, end_nsec);
  for (int position = 0; position < MubeOpenCount(); ++position) {
    const MubeFile &file = *List().files[static_cast<size_t>(position)];
    if (file.key == key && Covers(file, begin_year, begin_day, b_msec, end_year, end_day, e_msec)) {
      MakeCurrent(position);
      return 1;
    }
  }

  MubeFileList &list = List();
  const CatalogueRange range{begin_year, begin_day, b_msec, end_year, end_day, e_msec};
  const auto answered = list.answers.find(key);
  if (answered != list.answers.end() && answered->second.range == range) {
    MakeCurrent(answered->second.position);
    return 1;
  }
  char path[DB_PATH_SIZE] = {};
  char data_path[DB_PATH_SIZE] = {};
  ++list.catalogue_questions;
  int status = dbZOLKGetFile(key, begin_year, begin_day, b_msec, end_year, end_day, e_msec, _I_, "",
                             path, data_path);
  if (status != 1) return status;
  // The catalogue lists this file for the range even when the file's own span starts later
  // (a range that begins the day before, say) or ends earlier: the file answers for the range.
  // A file that is open already is made current, never parsed again.
  const int open_position = OpenPosition(key, path);
  if (open_position >= 0) {
    MakeCurrent(open_position);
    list.answers[key] = {range, open_position};
    return 1;
  }

  MubeFile loaded;
  loaded.key = key;
  loaded.path = path;
  std::string text_name = TextFormatName(loaded.path);
  if (!text_name.empty() && access(text_name.c_str(), R_OK) == 0) {
    status = Load(&loaded, text_name.c_str(), MUBE_FORMAT_TEXT);
  } else {
    status = Load(&loaded, path, MUBE_FORMAT_BINARY);
  }
  if (status != 1) return status;
  status = Keep(loaded);
  if (status == 1) list.answers[key] = {range, list.current};
  return status;
}

int InitializeMUBEFromFile(const char *path) {
  for (int position = 0; position < MubeOpenCount(); ++position) {
    if (List().files[static_cast<size_t>(position)]->path == path) {
      MakeCurrent(position);
      return 1;
    }
  }
  MubeFile loaded;
  loaded.path = path;
  int format = std::strstr(path, "V.v3") != nullptr ? MUBE_FORMAT_TEXT : MUBE_FORMAT_BINARY;
  int status = Load(&loaded, path, format);
  if (status != 1) return status;
  return Keep(loaded);
}

int ReadFromCurrentMUBE(void *out, int field, short index, int start, short count) {
  MubeFile *file = Current();
  if (file == nullptr) return NotInitialized();
  if (file->format == MUBE_FORMAT_TEXT) {
    return ReadNewMUBE(file->store, out, field, index, start, count);
  }
  return ReadOldMUBE(file->image, 0, out, field, index, start, count);
}

int ReadMUBE(DataKey key, short begin_year, short begin_day, int begin_sec, int begin_nsec,
             short end_year, short end_day, int end_sec, int end_nsec, void *out, int field,
             short index, int start, short count) {
  if (key != 0) {
    int status = InitializeMUBE(key, begin_year, begin_day, begin_sec, begin_nsec, end_year,
                                end_day, end_sec, end_nsec);
    if (status != 1) return status;
  }
  return ReadFromCurrentMUBE(out, field, index, start, count);
}

int read_zox(DataKey key, const char *, short, void *out, int field, short index, int start,
             short count) {
  // The key's most recently selected description, not its first opened one: once a source has
  // moved to a newer description, its values and names must come from that one.
  int in_force = -1;
  for (int position = 0; position < MubeOpenCount(); ++position) {
    const MubeFile &file = *List().files[static_cast<size_t>(position)];
    if (file.key == key &&
        (in_force < 0 || file.selected > List().files[static_cast<size_t>(in_force)]->selected)) {
      in_force = position;
    }
  }
  if (in_force < 0) return NotInitialized();
  MakeCurrent(in_force);
  return ReadFromCurrentMUBE(out, field, index, start, count);
}

void CloseMUBE() {
  MubeFileList &list = List();
  for (std::unique_ptr<MubeFile> &file : list.files) Unload(file.get());
  list.files.clear();
  list.current = -1;
  list.answers.clear();
}

void MubeForgetCatalogueAnswers() { List().answers.clear(); }

bool MubeCatalogueNamesCurrentAt(DataKey key, short year, short day, int sec, int nsec) {
  MubeFileList &list = List();
  if (list.current < 0) return false;
  const MubeFile &current = *list.files[static_cast<size_t>(list.current)];
  if (current.key != key) return false;
  const int msec = MillisecondsOf(sec, nsec);
  char path[DB_PATH_SIZE] = {};
  char data_path[DB_PATH_SIZE] = {};
  ++list.catalogue_questions;
  return dbZOLKGetFile(key, year, day, msec, year, day, msec, _I_, "", path, data_path) == 1 &&
         current.path == path;
}

unsigned long MubeCatalogueQuestions() { return List().catalogue_questions; }
