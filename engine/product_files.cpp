// The product files of a conversion kept in PDS_Data: writing the table and the label under
// temporary names, publishing them under their own names once both are complete, and deleting
// the temporary files when the conversion fails.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "catalogue/util/termination_signals.h"
#include "engine/interrupt_cleanup.h"
#include "engine/pds_data.h"
#include "engine/product_name.h"

namespace {

// The stdio buffer of the table: its rows reach the file in blocks of this size rather than in
// one or two writes a pass. A process has one table open at a time (the previous one is closed
// before the next one takes the buffer), and the buffer lives as long as the process.
char tableBuffer[1 << 18];

// Other names tried when the first name of a run's own file is taken (a file left by a killed
// run of the same process id, or one planted there).
const int kMoreNames = 100;

// The directory part of path, with its "/" ("" for a name in the working directory).
std::string DirectoryPart(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// A name in the directory of path that starts with "." (hidden from ordinary listings), then
// path's own name and then tag: ".<name><tag>".
std::string BesideName(const std::string &path, const std::string &tag) {
  const std::string directory = DirectoryPart(path);
  return directory + "." + path.substr(directory.size()) + tag;
}

// Gives take the names stem, stem.1, stem.2, ... in turn while it fails because the name is
// taken (errno EEXIST), so that nothing found under such a name is ever used: true when take
// succeeded, with that name in *name.
bool TakeFreeName(const std::string &stem, std::string *name,
                  const std::function<bool(const std::string &)> &take) {
  for (int attempt = 0; attempt <= kMoreNames; ++attempt) {
    *name = stem + (attempt == 0 ? "" : "." + std::to_string(attempt));
    if (take(*name)) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

// Creates a new temporary file for path, exclusively: its descriptor and, in *partial, its
// name; -1 when none can be created.
int CreatePartialFile(const std::string &path, std::string *partial) {
  int fd = -1;
  TakeFreeName(BesideName(path, ".partial." + std::to_string(getpid())), partial,
               [&fd](const std::string &name) {
                 fd =
                     open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
                 return fd >= 0;
               });
  return fd;
}

// Whether publishing may put a file over path: nothing is there, or a file or a link (the rename
// replaces the link itself, never what it points to). A directory, FIFO, socket or device there
// is not the product's to replace or put aside.
bool MayPublishAt(const std::string &path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return errno == ENOENT;
  return S_ISREG(status.st_mode) || S_ISLNK(status.st_mode);
}

// Renames from to the name to only when nothing is there (errno EEXIST otherwise). On a file
// system that cannot rename without replacing, an exclusive hard link and the removal of from
// do the same.
bool RenameToNewName(const std::string &from, const std::string &to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

// Puts the older label at path aside, under a new hidden name beside it (in *aside) that no
// other file held: true when it was moved, false when there is none (or it cannot be moved; the
// new label then replaces it directly).
bool PutOlderLabelAside(const std::string &path, std::string *aside) {
  return TakeFreeName(BesideName(path, ".replaced." + std::to_string(getpid())), aside,
                      [&path](const std::string &name) { return RenameToNewName(path, name); });
}

// The directory of a product being published, held exclusively meanwhile: two runs that publish
// products of one name at once each rename both files before the other starts, so the last one
// stands whole. A directory that cannot be opened or locked is used without the lock.
class PublishingDirectory {
 public:
  explicit PublishingDirectory(const std::string &path) {
    const std::string directory = DirectoryPart(path);
    fd_ = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~PublishingDirectory() {
    if (fd_ >= 0) close(fd_);  // releases the lock
  }
  PublishingDirectory(const PublishingDirectory &) = delete;
  PublishingDirectory &operator=(const PublishingDirectory &) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

FILE *PDS_Data::CreateProductFile(ProductFile which, const std::string &path) {
  // A termination signal between the creation of the temporary file and its watch would leave
  // the file behind: the signals wait until the file is watched.
  const TerminationSignalsHeld held;
  std::string partial;
  const int fd = CreatePartialFile(path, &partial);
  if (fd < 0) return nullptr;
  FILE *file = fdopen(fd, "w");
  if (!file) {
    close(fd);
    unlink(partial.c_str());
    return nullptr;
  }
  DiscardProductFile(which);
  if (which == PRODUCT_TABLE) std::setvbuf(file, tableBuffer, _IOFBF, sizeof tableBuffer);
  HandleOf(which) = file;
  PartialPathOf(which) = partial;
  FinalPathOf(which) = path;
  Z2P_remove_on_interrupt(which, partial);
  return file;
}

bool PDS_Data::CloseProductFile(ProductFile which) {
  FILE *&handle = HandleOf(which);
  if (!handle) return true;
  const bool flushed = std::fflush(handle) == 0;
  const int flushError = errno;
  const bool closed = std::fclose(handle) == 0;
  handle = nullptr;
  if (!flushed) errno = flushError;
  return flushed && closed;
}

bool PDS_Data::PublishProductFiles(ProductFile *refused) {
  const TerminationSignalsHeld held;
  const PublishingDirectory directory(finalTablePath_);
  const std::string &table = partialTablePath_, &label = partialLabelPath_;
  const auto refuse = [refused](ProductFile which) {
    if (refused) *refused = which;
    return false;
  };
  if (table.empty()) return refuse(PRODUCT_TABLE);
  const std::string olderLabel = label.empty() ? Z2P_label_path(finalTablePath_) : finalLabelPath_;
  // Something other than a file at either name stays as it is: the product is refused whole
  // before anything is renamed.
  if (!MayPublishAt(finalTablePath_)) return refuse(PRODUCT_TABLE);
  if (!MayPublishAt(olderLabel)) return refuse(PRODUCT_LABEL);
  std::string asideLabel;
  const bool putAside = PutOlderLabelAside(olderLabel, &asideLabel);
  if (std::rename(table.c_str(), finalTablePath_.c_str()) != 0) {
    if (putAside) RenameToNewName(asideLabel, olderLabel);  // never over what came meanwhile
    return refuse(PRODUCT_TABLE);
  }
  Z2P_remove_on_interrupt(PRODUCT_TABLE, "");
  partialTablePath_.clear();
  if (!label.empty() && std::rename(label.c_str(), finalLabelPath_.c_str()) != 0) {
    unlink(finalTablePath_.c_str());
    if (putAside) unlink(asideLabel.c_str());
    return refuse(PRODUCT_LABEL);
  }
  Z2P_remove_on_interrupt(PRODUCT_LABEL, "");
  partialLabelPath_.clear();
  if (putAside) unlink(asideLabel.c_str());
  return true;
}

void PDS_Data::DiscardProductFile(ProductFile which) {
  FILE *&handle = HandleOf(which);
  if (handle) std::fclose(handle);
  handle = nullptr;
  std::string &partial = PartialPathOf(which);
  if (!partial.empty()) unlink(partial.c_str());
  partial.clear();
  Z2P_remove_on_interrupt(which, "");
}

void PDS_Data::RemoveCreatedProductFiles() {
  for (ProductFile which : {PRODUCT_TABLE, PRODUCT_LABEL}) DiscardProductFile(which);
}
