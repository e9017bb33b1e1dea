// Fetching what a promotion job listed: the data fetch program per entry, server after
// server, with progress lines to the status display; the meta fetch program for a source's
// catalogue data; and the removal of the fetched files. A fetched file is shared with the other
// runs of the installation that use it (SharedFile): fetched once, removed by the last user; a
// fetch that fails leaves nothing of itself in the archive.
#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "catalogue/db/lock_wait.h"
#include "catalogue/promote/hierarchy_names.h"
#include "catalogue/promote/promote.h"
#include "catalogue/promote/status_protocol.h"
#include "catalogue/util/textutil.h"

namespace {

// The kind word of the data fetch program for a file kind; null for a kind without one.
const char *FetchKindCode(int kind) {
  switch (kind) {
    case ZOLK_MUBE_BINARY:
      return "V";
    case ZOLK_HEADER:
      return "H";
    case ZOLK_DATA:
      return "D";
    case ZOLK_KEBO:
      return "P";
    case ZOLK_QVT:
      return "S";
    case ZOLK_MUBE_TEXT:
      return "V.v3";
    default:
      return nullptr;
  }
}

}  // namespace

int Promote::PromoteList() {
  InitializeTamsry(static_cast<int>(entryList_.size()));
  int result = 1;
  for (size_t i = 0; i < entryList_.size() && result == 1; ++i)
    result = PromoteSingleEntry(static_cast<int>(i), entryList_[i].get(), entrySources_[i]);
  CloseTamsry();
  return result;
}

int Promote::PromoteSingleEntry(int index, Entry *entry, int source) {
  std::unique_ptr<SharedFile> file;
  SharedFile::Finding finding = SharedFile::kNoLock;
  if (entry->GetStatus() == FILE_OFFLINE && entry->GetFName())
    file = SharedFile::Guard(entry->GetFName(), &finding);
  if (finding == SharedFile::kForeignLock) {
    // Fetched beside it, the file could be neither shared nor safely removed.
    ReportForeignLock(entry->GetFName(), "is not fetched");
    WritePipeMessage(kPercentDecLine);
    return 0;
  }
  if (finding == SharedFile::kReadOnly) ReportReadOnly(entry->GetFName());
  if (file && file->OnLine()) {
    // Another run fetched it while this one waited for its guard.
    ShareOnLine(std::move(file));
    WritePipeMessage(kPercentDecLine);
    return 1;
  }
  if (file) file->BeginFetch();
  const int result = FetchFromServers(index, entry, source, file.get());
  if (result == 1) {
    if (file && keepFetched_) {
      file->KeepFetched();
    } else if (file) {
      // Said with its cause and remedy: the run still succeeds, but a mark in the way (another
      // user's in a sticky archive, most often) keeps every later run from settling the file.
      if (!file->MarkFetched())
        std::fprintf(stderr, "Promote: %s cannot be marked as fetched by a run: %s\n",
                     entry->GetFName(), file->WhyNotMarked().c_str());
      if (file->Use()) shared_.push_back(std::move(file));
    } else {
      entry->SetFetched();  // no lock file can be made there: this job removes it alone
    }
  }
  if (file) file->Forget();
  WritePipeMessage(kPercentDecLine);
  return result;
}

int Promote::FetchFromServers(int index, Entry *entry, int source, SharedFile *file) {
  CServer *servers = source >= 0 && static_cast<size_t>(source) < servers_.size()
                         ? servers_[source].get()
                         : nullptr;
  int c = servers ? servers->GetCurrentServer() : -1;
  if (c == -1)
    SetLastError(std::string("Config files do not have a server defined for ") + entry->GetVInst() +
                 "!");
  const char *name = BasenameOf(entry->GetFName());
  int result = 0;
  while (result == 0 && c != -1) {
    const char *server = servers->GetServerIPFromID(c);
    WritePipeMessage(ListLine('+', getpid(), index, 'P', name, server).c_str());
    std::printf("Promoting %s from %s...\n", name, server);
    result = PromoteHDI(entry, server);
    std::string done = ListLine('-', getpid(), index, result == 1 ? 'C' : 'E', name, server);
    if (result == 0 && supervisorLost_) {
      // How the fetch program ended is unknown, and where its warden was killed too it may
      // write on: nothing is undone or tried again, and the mark that the fetch began stays for
      // a later run to settle.
      std::fprintf(stderr,
                   "Promote: the supervisor of the fetch of %s was killed; what the fetch leaves "
                   "there is settled by a later run\n",
                   entry->GetFName());
      if (file) file->LeaveFetch();
      c = -1;
    } else if (result == 0) {
      // A fetch program that fails may leave part of the file under its name, which a later
      // attempt or run would take for the whole file: it goes.
      if (file) file->UndoFetch();
      c = servers->NextAfterFailure(c);
    }
    WritePipeMessage(done.c_str());
  }
  return result;
}

int Promote::PromoteHDI(Entry *entry, const char *server) {
  supervisorLost_ = false;
  HierarchyNames names;
  if (!names.Load(entry->GetSource())) return 0;
  const char *command = names.Program("Gulvane");
  if (!command) return 0;
  const char *kind = FetchKindCode(entry->GetZOLKType());
  if (!kind) {
    std::fprintf(stderr, "no type for %d\n", entry->GetZOLKType());
    kind = "";
  }
  TimeObj *begin = entry->GetBegTime();
  std::string year = std::to_string(begin->GetYear());
  std::string day = std::to_string(begin->GetDay());
  std::string msec = std::to_string(begin->GetMSec());
  char pre[2] = {entry->GetPreProc(), '\0'};
  char post[2] = {entry->GetPostProc(), '\0'};
  int status = Process(command, BasenameOf(command), server, kind, names.project, names.mission,
                       names.experiment, names.instrument, names.virtualInstrument, year.c_str(),
                       day.c_str(), msec.c_str(), pre, post, "xxx", name_.c_str(),
                       fetchFlag_ == 1 ? "1" : "0", static_cast<const char *>(nullptr));
  supervisorLost_ = status == kSupervisorLost;
  return status == 0 ? 1 : 0;
}

int Promote::PromoteMeta() {
  if (keys_.empty()) return 0;
  int all = 1;
  for (size_t i = 0; i < keys_.size(); ++i) {
    currentSource_ = static_cast<int>(i);
    if (!PromoteMetaForSource(keys_[i], static_cast<int>(i))) all = 0;
  }
  return all;
}

int Promote::PromoteMetaForSource(DataKey key, int source) {
  if (source < 0 || static_cast<size_t>(source) >= servers_.size()) return 0;
  CServer *servers = servers_[source].get();
  int c = servers->GetCurrentServer();
  int result = 0;
  metaFailures_.clear();
  DBPromoteStatus status = META_NOT_COPIED;
  const int locksGivenUp = CatalogueLocksGivenUp();
  while (result == 0 && c != -1) {
    const char *server = servers->GetServerIPFromID(c);
    if (dbGetType() != DB_VEXOR && servers->IsSQL(c) != 1) {
      result = 1;
      status = PromoteMetaForSource_MYSQL(server, key, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    if (status == META_NOT_COPIED) result = PromoteMetaForSource_EXTERNAL(server, key);
    if (result == 0) c = servers->NextAfterFailure(c);
  }
  if (result == 0 && CatalogueLocksGivenUp() > locksGivenUp) catalogueDataLockedOut_ = true;
  return result;
}

namespace {

// What became of a catalogue fetch program whose Process answer was status (not 0).
std::string FetchProgramOutcome(int status) {
  if (status == Promote::kSupervisorLost || status == -1) return "could not run to its end";
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "was ended by signal " + std::to_string(WTERMSIG(status));
  return "failed";
}

}  // namespace

int Promote::PromoteMetaForSource_EXTERNAL(const char *server, DataKey key) {
  const std::string failed = std::string("the catalogue fetch program on ") + server + " ";
  HierarchyNames names;
  if (!names.Load(key)) {
    metaFailures_.push_back(failed + "was not run: the source has no names in the catalogue");
    return 0;
  }
  const char *command = names.Program("Ostrel");
  if (!command) {
    metaFailures_.push_back(failed + "was not run: no Ostrel item names it");
    return 0;
  }
  std::string begin = begin_.GetTimeStr(TIME_ARGUMENT);
  std::string end = end_.GetTimeStr(TIME_ARGUMENT);
  int status = Process(command, BasenameOf(command), server, begin.c_str(), end.c_str(),
                       names.project, names.mission, names.experiment, names.instrument,
                       names.virtualInstrument, static_cast<const char *>(nullptr));
  if (status != 0) metaFailures_.push_back(failed + FetchProgramOutcome(status));
  return status == 0 ? 1 : 0;
}

int Promote::DemoteAllData(ORMAK_BOOL all) {
  bool removed = true;
  for (const std::unique_ptr<Entry> &entry : entryList_) {
    const bool fetchedHere = entry->GetOldStatus() == FILE_OFFLINE && entry->WasFetched();
    if ((fetchedHere || all == 1) && unlink(entry->GetFName()) != 0 && errno != ENOENT)
      removed = false;
  }
  for (const std::unique_ptr<SharedFile> &file : shared_)
    if (file->Release() != 0) removed = false;
  shared_.clear();
  return removed ? 1 : 0;
}
