// Entry: naming and on-line tests of the files a promotion job lists (see entry.h).
#include "catalogue/promote/entry.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "catalogue/db/db.h"
#include "catalogue/util/environment.h"
#include "catalogue/util/userinfo.h"

namespace {

// The PostTimePath of the last source FillEntry named files for.
DataKey cachedPathKey = 0;
// File-wide cache shared by every Entry, keyed by cachedPathKey: PostTimePath is looked up again
// only when an entry of another source is filled.
std::string cachedPostTimePath;

// ZOLK_HEADER_AND_DATA is named like a header; kinds without a suffix, such as KEBO or QVT, get an
// empty one.
const char *KindSuffix(int kind) {
  switch (kind) {
    case ZOLK_MUBE_BINARY:
      return "I";
    case ZOLK_HEADER:
    case ZOLK_HEADER_AND_DATA:
      return "H";
    case ZOLK_DATA:
      return "D";
    case ZOLK_MUBE_TEXT:
      return "V.v3";
    default:
      return "";
  }
}

// name with its last character replaced by replacement (and len characters dropped).
std::string ReplaceTail(const std::string &name, size_t len, const char *replacement) {
  // Drops len characters from the end and appends replacement: "ABC20040050102I" with len 1 and
  // "V.v3" gives "ABC20040050102V.v3".
  return name.substr(0, name.size() - len) + replacement;
}

}  // namespace

void Entry::SetVirtualName(const char *name) {
  // snprintf cuts the name to 24 characters plus the null; a null name gives an empty one.
  std::snprintf(virtualName_, sizeof virtualName_, "%s", name ? name : "");
}

void Entry::SetBTime(unsigned year, unsigned day, unsigned long msec) {
  begin_.SetTime(static_cast<int>(year), static_cast<int>(day), static_cast<long>(msec));
}

void Entry::SetETime(unsigned year, unsigned day, unsigned long msec) {
  end_.SetTime(static_cast<int>(year), static_cast<int>(day), static_cast<long>(msec));
}

void Entry::FillEntry(int kind) {
  if (source_ != cachedPathKey) {
    const char *dir = GetCFGElement("PostTimePath");
    if (!dir) {
      std::fprintf(stderr, "PostTimePath for this project is not in the DB.cfg!\n");
      // On this failure the cache, fileName_, status_ and kind_ keep whatever they held before.
      return;
    }
    cachedPostTimePath = dir;
    cachedPathKey = source_;
  }
  std::string path = cachedPostTimePath + "/" + MakeFileName(kind);
  status_ = Online(path.c_str()) ? FILE_ONLINE : FILE_OFFLINE;
  // Only a binary description has a fallback: its "I" name is tried again as "V.v3".
  if (status_ == FILE_OFFLINE && kind == ZOLK_MUBE_BINARY) {
    std::string text = ReplaceTail(path, 1, "V.v3");
    if (Online(text.c_str())) {
      status_ = FILE_ONLINE;
      path = text;
    }
  }
  FillEntryCommon(kind, path);
}

void Entry::FillEntryName(int kind) { FillEntryCommon(kind, MakeFileName(kind)); }

void Entry::FillEntryCommon(int kind, const std::string &name) {
  fileName_ = name;
  // oldStatus_ keeps the status found at naming time, which DemoteAllData uses to tell a file this
  // job fetched from one already on line.
  oldStatus_ = status_;
  // Kind 6 is stored as a header entry; its data partner comes from ConvertEntry.
  kind_ = kind == ZOLK_HEADER_AND_DATA ? ZOLK_HEADER : kind;
  postProcess_ = kind == ZOLK_MUBE_BINARY ? '4' : '2';
}

const char *Entry::MakeFileName(int kind) const {
  // One static buffer serves all entries, so callers copy the name into a std::string before
  // calling again.
  static char name[128];
  std::snprintf(name, sizeof name, "%s%s%s", virtualName_, begin_.GetTimeStr(TIME_FILE_NAME),
                KindSuffix(kind));
  return name;
}

const char *Entry::GetCFGElement(const char *item) const {
  const char *value = dbCfgPath(source_, item);
  if (!value)
    std::fprintf(stderr, "Database not configured for %s and %s\n", item,
                 dbHierarchyString(source_));
  return value;
}

// access() tests against the real user id; a null path counts as not on line.
int Entry::Online(const char *path) { return path && access(path, R_OK) == 0 ? 1 : 0; }

// fetched_ is not copied, so the partner starts as not fetched by this job.
std::unique_ptr<Entry> Entry::ConvertEntry() const {
  auto partner = std::make_unique<Entry>();
  partner->source_ = source_;
  std::memcpy(partner->virtualName_, virtualName_, sizeof virtualName_);
  partner->begin_ = begin_;
  partner->end_ = end_;
  partner->size_ = size_;
  partner->preProcess_ = preProcess_;
  partner->postProcess_ = postProcess_;
  std::memcpy(partner->date_, date_, sizeof date_);
  partner->fileName_ = fileName_;
  if (!partner->fileName_.empty()) {
    char &last = partner->fileName_.back();
    // Only a final D or H is swapped; any other last letter, and any kind but 2 and 4, stays as it
    // is.
    last = last == 'D' ? 'H' : last == 'H' ? 'D' : last;
  }
  partner->share_ = share_;
  partner->kind_ = kind_ == ZOLK_HEADER ? ZOLK_DATA : kind_ == ZOLK_DATA ? ZOLK_HEADER : kind_;
  partner->recordNumber_ = recordNumber_;
  // The partner's status is tested on its own swapped name, so a header on line may have a data
  // partner off line.
  partner->status_ = Online(partner->GetFName()) ? FILE_ONLINE : FILE_OFFLINE;
  partner->oldStatus_ = partner->status_;
  return partner;
}

int Entry::MakeKEBOEntry(DataKey key, shareFileStatusType share) {
  SetVirtualName(dbVirtualName(key));
  source_ = key;
  const char *dir = nullptr;
  // The home shares look in a QVT subdirectory, while KeboPath is used directly: home "/h" and
  // virtual name "ABC" give "/h/QVT/ABC.kebo.v2".
  const char *subdir = "/QVT/";
  switch (share) {
    case SHARE_KEBO_PATH:
      dir = GetCFGElement("KeboPath");
      subdir = "/";
      break;
    case SHARE_ORMAK_HOME:
      dir = GetEnv("ORMAK_HOME");
      break;
    case SHARE_HOME:
      dir = GetHomeDirectory();
      break;
    default:
      break;
  }
  // By this point the virtual name and source are already set, even though -1 leaves the file name
  // unchanged.
  if (!dir) return -1;
  std::string path = std::string(dir) + subdir + virtualName_ + ".kebo.v2";
  FillKEBOEntry(share, path);
  return 1;
}

int Entry::MakeKEBOEntryName(DataKey key, shareFileStatusType share) {
  // Unlike MakeKEBOEntry, the share is checked before the entry is changed.
  if (share != SHARE_KEBO_PATH && share != SHARE_ORMAK_HOME && share != SHARE_HOME) return -1;
  SetVirtualName(dbVirtualName(key));
  source_ = key;
  FillKEBOEntry(share, std::string(virtualName_) + ".kebo.v2");
  return 1;
}

void Entry::FillKEBOEntry(shareFileStatusType share, const std::string &path) {
  fileName_ = path;
  status_ = Online(path.c_str()) ? FILE_ONLINE : FILE_OFFLINE;
  oldStatus_ = status_;
  kind_ = ZOLK_KEBO;
  share_ = share;
}

int Entry::MakeQVTEntry(const char *name, shareFileStatusType share) {
  const char *dir = nullptr;
  if (share == SHARE_ORMAK_HOME) {
    dir = GetEnv("ORMAK_HOME");
  } else if (share == SHARE_HOME) {
    dir = GetHomeDirectory();
  } else {
    std::fprintf(stderr, "Illegal call to MakeQVTEntry!\n");
    return -1;
  }
  if (!dir) return -1;
  fileName_ = std::string(dir) + "/QVT/" + (name ? name : "");
  // A QVT entry is taken as on line without testing the file.
  status_ = FILE_ONLINE;
  oldStatus_ = FILE_ONLINE;
  kind_ = ZOLK_QVT;
  share_ = share;
  return 1;
}

void Entry::CheckMUBEEntry() {
  if (kind_ != ZOLK_MUBE_BINARY || fileName_.empty()) return;
  std::string other;
  // An "I" name is tried as "V.v3", and a name ending in "3" has its last four characters replaced
  // by "I"; the entry changes only when that other file is on line, and its kind stays
  // ZOLK_MUBE_BINARY.
  if (fileName_.back() == 'I')
    other = ReplaceTail(fileName_, 1, "V.v3");
  else if (fileName_.back() == '3' && fileName_.size() >= 4)
    other = ReplaceTail(fileName_, 4, "I");
  else
    return;
  if (Online(other.c_str())) {
    fileName_ = other;
    status_ = FILE_ONLINE;
  }
}
