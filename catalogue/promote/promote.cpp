// Promote: set-up of a promotion job (sources, servers, span) and the list of its entries.
#include "catalogue/promote/promote.h"

#include <cstdio>
#include <cstdlib>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/promote/mirror_database.h"
#include "catalogue/promote/require.h"

namespace {

// Gives milliseconds since midnight, in long arithmetic; for example, 1 h 2 min 3 s 4 ms gives
// 3600000 + 120000 + 3000 + 4 = 3723004.
long MsecOfDay(int hour, int minute, int second, long msec) {
  return hour * 3600000L + minute * 60000L + second * 1000L + msec;
}

}  // namespace

Promote::Promote(const char *name, ORMAK_BOOL fetchFlag)
    : name_(name ? name : "UNKNOWN"), fetchFlag_(fetchFlag) {
  PromoteRequire(CfgProjects() != nullptr, "Projects != __null");
}

Promote::~Promote() = default;

void Promote::SetBTime(int year, int day, long msec) { begin_.SetTime(year, day, msec); }

void Promote::SetBTime(int year, int day, int hour, int minute, int second, long msec) {
  begin_.SetTime(year, day, MsecOfDay(hour, minute, second, msec));
}

void Promote::SetETime(int year, int day, long msec) { end_.SetTime(year, day, msec); }

void Promote::SetETime(int year, int day, int hour, int minute, int second, long msec) {
  end_.SetTime(year, day, MsecOfDay(hour, minute, second, msec));
}

// Known keys are skipped by a linear scan, so keys_ holds no duplicates. The new key's servers are
// set up at index size − 1, which keeps servers_ parallel to keys_.
void Promote::AddSource(DataKey key) {
  if (key == 0) return;
  for (DataKey known : keys_)
    if (known == key) return;
  keys_.push_back(key);
  SetupDefaultServers(static_cast<unsigned>(keys_.size() - 1));
}

// Reads NetID items 0, 1, 2, … until the first missing one. A source with none still gets an empty
// CServer, so index alignment with keys_ holds.
void Promote::SetupDefaultServers(unsigned int index) {
  auto servers = std::make_unique<CServer>();
  for (int n = 0;; ++n) {
    const char *name = dbCfgItem(keys_[index], "NetID", n);
    if (!name) break;
    servers->AddServer(name);
  }
  servers_.push_back(std::move(servers));
}

// Keeps at most 255 characters; a 300-character text keeps its first 255.
void Promote::SetLastError(const std::string &text) { lastError_ = text.substr(0, 255); }

int Promote::BuildDBList(int flags, FileStatusType which, int limit) {
  if (keys_.empty()) {
    SetLastError("Karsk/BuildDBList: Invalid source!");
    std::fprintf(stderr, "%s\n", lastError_.c_str());
    return -1;
  }
  // The catalogue type alone picks the listing: VEXOR tables or SQL rows.
  return dbGetType() == DB_VEXOR ? BuildDBList_VEXOR(flags, which, limit)
                                 : BuildDBList_SQL(flags, which, limit);
}

Entry *Promote::GetEntry(unsigned int index) {
  PromoteRequire(index < entryList_.size(), "whichEntry < _entryList.size ()");
  return entryList_[index].get();
}

// The first source's servers (index 0) are used whatever key is given.
int Promote::AutoGetMeta(DataKey key) { return autoMeta_ == 1 ? PromoteMetaForSource(key, 0) : 0; }

// Use waits for a shared lock on the use byte before giving up the guard byte. If that fails,
// Forget lets the guard go and removes the lock file when no other run uses it.
void Promote::ShareOnLine(std::unique_ptr<SharedFile> file) {
  if (file->Use())
    shared_.push_back(std::move(file));
  else
    file->Forget();
}

void Promote::ReportForeignLock(const std::string &path, const char *outcome) {
  std::fprintf(stderr, "Promote: %s is not a lock file this run can share; %s %s\n",
               SharedFile::LockPathOf(path).c_str(), path.c_str(), outcome);
}

void Promote::ReportReadOnly(const std::string &path) {
  const std::string directory = path.substr(0, path.rfind('/'));
  std::fprintf(stderr, "Promote: this run takes no part in sharing %s: it may not write in %s\n",
               path.c_str(), directory.c_str());
}

// The guard is held while the file is examined, so its last user cannot remove it between the
// check and taking the use.
void Promote::ShareOnLineFile(Entry &entry) {
  SharedFile::Finding finding = SharedFile::kNoLock;
  std::unique_ptr<SharedFile> file = SharedFile::Guard(entry.GetFName(), &finding);
  if (finding == SharedFile::kForeignLock) {
    ReportForeignLock(entry.GetFName(), "is read as it is and never removed");
    return;
  }
  if (finding == SharedFile::kReadOnly) ReportReadOnly(entry.GetFName());
  // Guard answers null for a read-only directory too; such an entry keeps its status and is used
  // without sharing.
  if (!file) return;
  if (file->OnLine()) {
    ShareOnLine(std::move(file));
    return;
  }
  // Gone since it was looked at (the last run that used it removed it), or the part of an
  // unfinished fetch: it is to be fetched.
  entry.GetStatus() = FILE_OFFLINE;
  entry.GetOldStatus() = FILE_OFFLINE;
  file->Forget();
}

int Promote::KeepEntry(std::unique_ptr<Entry> entry, FileStatusType which, bool atFront) {
  // Sharing comes before the which filter: a file found gone is filtered as off line, and a file
  // on line keeps this job's use even when the filter then drops its entry.
  if (entry->GetStatus() == FILE_ONLINE && entry->GetFName()) ShareOnLineFile(*entry);
  if (which != FILE_ANY && which != entry->GetStatus()) return 0;
  if (!entry->GetFName()) {
    // Nothing could be fetched to, nor removed from, an unnamed place.
    std::fprintf(stderr, "Promote: a file of %s beginning %s has no name and is not promoted!\n",
                 entry->GetVInst(), entry->GetBegTime()->GetTimeStr(TIME_TEXT));
    return 0;
  }
  // entryList_ and entrySources_ stay parallel: each entry's source index sits at the same
  // position.
  if (atFront) {
    entryList_.insert(entryList_.begin(), std::move(entry));
    entrySources_.insert(entrySources_.begin(), currentSource_);
  } else {
    entryList_.push_back(std::move(entry));
    entrySources_.push_back(currentSource_);
  }
  return 1;
}

int Promote::ListEntry(std::unique_ptr<Entry> entry, int kind, FileStatusType which) {
  // Only a named entry of kind ZOLK_HEADER_AND_DATA gets a partner. The entry is kept first and
  // the partner right after, so the count is 0, 1 or 2.
  std::unique_ptr<Entry> partner =
      kind == ZOLK_HEADER_AND_DATA && entry->GetFName() ? entry->ConvertEntry() : nullptr;
  int count = KeepEntry(std::move(entry), which, false);
  if (partner) count += KeepEntry(std::move(partner), which, false);
  return count;
}

int Promote::ListKEBO(FileStatusType which, bool atFront) {
  DataKey key = keys_[static_cast<size_t>(currentSource_)];
  auto entry = std::make_unique<Entry>();
  // The KEBO file name is made by MakeKEBOEntry with the default catalogue and by
  // MakeKEBOEntryName otherwise.
  if (dbIsDefault())
    entry->MakeKEBOEntry(key, SHARE_KEBO_PATH);
  else
    entry->MakeKEBOEntryName(key, SHARE_KEBO_PATH);
  return KeepEntry(std::move(entry), which, atFront);
}
