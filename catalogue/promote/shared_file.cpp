// SharedFile: the guard and use locks beside a fetched archive file and the mark of the run
// that fetched it (see shared_file.h). Release and everything it calls make only system calls
// that a signal handler may make, so that a run ended by a signal releases its uses too.
#include "catalogue/promote/shared_file.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "catalogue/promote/termination.h"
#include "catalogue/util/termination_signals.h"

namespace {

// The bytes of the lock file that the two locks cover.
const off_t kGuardByte = 0;
const off_t kUseByte = 1;
// The mark's texts: "fetched" with the device, inode and change time in seconds and nanoseconds
// in decimal; or only that a fetch began.
const char kMarkWord[] = "fetched";
const char kFetchingMark[] = "fetching\n";
const size_t kMarkSize = 128;

SharedFile *listed = nullptr;  // the SharedFiles of this process

// Sets (or with F_UNLCK ends) a lock of type on one byte of fd's open file description, waiting
// for a conflicting lock when wait is set. False when the lock is not taken.
bool LockByte(int fd, short type, off_t byte, bool wait) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  while (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0)
    if (errno != EINTR) return false;
  return true;
}

// Whether the name path (not followed when a link) is the file held open as fd.
bool StillNamed(int fd, const char *path) {
  struct stat held, named;
  return fstat(fd, &held) == 0 && lstat(path, &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// Whether fd is what runs make at a lock file's name: an empty plain file with no other name.
bool IsLockFile(int fd) {
  struct stat held;
  return fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_nlink == 1 && held.st_size == 0;
}

// The lock file's mode: readable by all, writable by whoever may write the directory.
mode_t LockMode(const std::string &directory) {
  struct stat dir;
  const mode_t writers = stat(directory.c_str(), &dir) == 0 ? dir.st_mode & 022 : 0;
  return 0644 | writers;
}

// Makes the lock file lockPath in directory exclusively, with the sharers' mode from the start
// (another user's run must never find it without): an unnamed file given its mode, then linked
// to its name. Where the file system cannot make unnamed files, it is created under its name and
// then given its mode. The open file, or -1 (errno EEXIST when something is there).
int CreateLockFile(const std::string &directory, const std::string &lockPath) {
  const mode_t mode = LockMode(directory);
  int fd = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (fchmod(fd, mode) == 0 &&
        linkat(AT_FDCWD, self, AT_FDCWD, lockPath.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return fd;
    const int error = errno;
    close(fd);
    if (error == EEXIST) {
      errno = EEXIST;
      return -1;
    }
  }
  fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) fchmod(fd, mode);
  return fd;
}

// Whether lockPath, which this run could not open for writing (error), is a lock file of the
// runs that write the directory, which this run may not write.
bool LockFileOfWriters(const std::string &directory, const std::string &lockPath, int error) {
  if ((error != EACCES && error != EROFS) || access(directory.c_str(), W_OK) == 0) return false;
  const int fd = open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool lockFile = IsLockFile(fd);
  close(fd);
  return lockFile;
}

// A file's owner and type, and the times that tell when it was made or written: its last
// modification and, where the file system records one, its birth, which no one can set.
struct FileTimes {
  uid_t owner;
  mode_t mode;
  struct statx_timestamp modified;
  struct statx_timestamp born;
  bool hasBirth;

  // Of the file at path (not followed when a link); with an empty path, of the open file fd.
  bool Read(int fd, const char *path) {
    struct statx file;
    const int flags = *path ? AT_SYMLINK_NOFOLLOW : AT_EMPTY_PATH;
    if (statx(fd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &file) != 0) return false;
    owner = file.stx_uid;
    mode = file.stx_mode;
    modified = file.stx_mtime;
    born = file.stx_btime;
    hasBirth = (file.stx_mask & STATX_BTIME) != 0;
    return true;
  }

  // When the file was made: its birth, else its last modification.
  const struct statx_timestamp &Made() const { return hasBirth ? born : modified; }
};

// Whether time is reference or later.
bool NotBefore(const struct statx_timestamp &time, const struct statx_timestamp &reference) {
  return time.tv_sec > reference.tv_sec ||
         (time.tv_sec == reference.tv_sec && time.tv_nsec >= reference.tv_nsec);
}

// Reads an unsigned decimal number at text[*at], followed by one blank or a newline.
bool ReadNumber(const char *text, size_t length, size_t *at, uintmax_t *value) {
  *value = 0;
  const size_t first = *at;
  while (*at < length && text[*at] >= '0' && text[*at] <= '9')
    *value = *value * 10 + static_cast<uintmax_t>(text[(*at)++] - '0');
  if (*at == first || *at >= length || (text[*at] != ' ' && text[*at] != '\n')) return false;
  ++*at;
  return true;
}

// The mark a run wrote, read from its name: the file held open and what it says, the identity
// of the fetched file, or only that a fetch began. Nothing is read through a link or from
// anything but a plain file of one name.
struct MarkFile {
  struct stat held;
  FileTimes times;
  bool fetching;  // the fetch began (when the mark was made); no identity yet
  dev_t device;
  ino_t inode;
  time_t changed;
  long changedNanoseconds;

  bool Read(const char *path) {
    const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    char text[kMarkSize];
    ssize_t length = -1;
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_nlink == 1 && times.Read(fd, ""))
      length = read(fd, text, sizeof text);
    close(fd);
    if (length < 0 || static_cast<size_t>(length) == sizeof text) return false;
    // An empty mark was made by a run that was killed before it wrote "fetching" in it.
    fetching = length == 0 || static_cast<size_t>(length) == sizeof kFetchingMark - 1;
    for (size_t i = 0; length > 0 && fetching && i < sizeof kFetchingMark - 1; ++i)
      fetching = text[i] == kFetchingMark[i];
    if (fetching) return true;
    const size_t word = sizeof kMarkWord - 1;
    if (static_cast<size_t>(length) <= word + 1) return false;
    for (size_t i = 0; i < word; ++i)
      if (text[i] != kMarkWord[i]) return false;
    size_t at = word;
    if (text[at++] != ' ') return false;
    uintmax_t numbers[4];
    for (uintmax_t &number : numbers)
      if (!ReadNumber(text, static_cast<size_t>(length), &at, &number)) return false;
    if (at != static_cast<size_t>(length) || text[at - 1] != '\n') return false;
    device = static_cast<dev_t>(numbers[0]);
    inode = static_cast<ino_t>(numbers[1]);
    changed = static_cast<time_t>(numbers[2]);
    changedNanoseconds = static_cast<long>(numbers[3]);
    return true;
  }

  // Whether the mark names file, which its maker owns.
  bool Names(const struct stat &file) const {
    return !fetching && held.st_uid == file.st_uid && file.st_dev == device &&
           file.st_ino == inode && file.st_ctim.tv_sec == changed &&
           file.st_ctim.tv_nsec == changedNanoseconds;
  }

  // Whether file came after the mark of a fetch that began: a plain file of the mark's maker,
  // made or written since the mark was made.
  bool CameAfter(const FileTimes &file) const {
    return fetching && S_ISREG(file.mode) && file.owner == held.st_uid &&
           (NotBefore(file.modified, times.Made()) ||
            (file.hasBirth && NotBefore(file.born, times.Made())));
  }
};

// Renames from to to unless something is there: 0, or -1 with errno (EEXIST when to is taken).
// Where the file system cannot refuse to replace, through a second link. Only system calls.
int RenameNoReplace(const char *from, const char *to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (link(from, to) != 0) return -1;
  if (unlink(from) == 0) return 0;
  const int error = errno;
  unlink(to);
  errno = error;
  return -1;
}

// Moves from to the name base, or base.1, base.2, ... when taken (what is there stays): the name
// it got, empty when it was not moved.
std::string MoveToFreeName(const std::string &from, const std::string &base) {
  for (int n = 0; n < 100; ++n) {
    const std::string to = n == 0 ? base : base + "." + std::to_string(n);
    if (RenameNoReplace(from.c_str(), to.c_str()) == 0) return to;
    if (errno != EEXIST) break;
  }
  return "";
}

// The name of the user uid, as messages name users: "user <name>", else "user <uid>".
std::string UserName(uid_t uid) {
  struct passwd entry, *found = nullptr;
  char buffer[1024];
  if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
    return std::string("user ") + found->pw_name;
  return "user " + std::to_string(uid);
}

// Writes a line made beforehand on standard error (in a signal handler too).
void Say(const std::string &line) {
  if (write(STDERR_FILENO, line.data(), line.size()) < 0) return;
}

// The text of the mark that names file.
int IdentityText(const struct stat &file, char *text, size_t size) {
  return std::snprintf(text, size, "%s %ju %ju %jd %ld\n", kMarkWord,
                       static_cast<uintmax_t>(file.st_dev), static_cast<uintmax_t>(file.st_ino),
                       static_cast<intmax_t>(file.st_ctim.tv_sec),
                       static_cast<long>(file.st_ctim.tv_nsec));
}

}  // namespace

SharedFile::SharedFile(const std::string &path, const std::string &lockPath, int fd)
    : path_(path), lockPath_(lockPath), fd_(fd) {
  const size_t slash = path.rfind('/');
  markPath_ = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".fetched";
  List();
}

SharedFile::~SharedFile() {
  Unlist();
  if (markFd_ >= 0) close(markFd_);
  if (fd_ >= 0) close(fd_);
}

std::string SharedFile::LockPathOf(const std::string &path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return "";
  return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".lock";
}

std::unique_ptr<SharedFile> SharedFile::Guard(const std::string &path, Finding *finding) {
  *finding = kNoLock;
  const std::string lockPath = LockPathOf(path);
  if (lockPath.empty()) return nullptr;
  const std::string directory = path.substr(0, path.rfind('/') + 1);
  std::error_code ignored;
  std::filesystem::create_directories(directory, ignored);
  for (;;) {
    // A lock file just made is locked through the descriptor that made it.
    int fd = CreateLockFile(directory, lockPath);
    if (fd < 0 && errno != EEXIST) return nullptr;  // nothing can be made there
    if (fd < 0) {
      fd = open(lockPath.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0 && errno == ENOENT) continue;  // removed by its last user meanwhile
      if (fd < 0 && LockFileOfWriters(directory, lockPath, errno)) {
        *finding = kReadOnly;
        return nullptr;
      }
    }
    if (fd < 0 || !IsLockFile(fd)) {
      if (fd >= 0) close(fd);
      *finding = kForeignLock;
      return nullptr;
    }
    if (!LockByte(fd, F_WRLCK, kGuardByte, true)) {
      close(fd);
      return nullptr;
    }
    if (StillNamed(fd, lockPath.c_str())) {
      *finding = kGuarded;
      std::unique_ptr<SharedFile> file(new SharedFile(path, lockPath, fd));
      file->SettleMark();
      return file;
    }
    close(fd);  // removed by the last user while this run waited: take the one there now
  }
}

bool SharedFile::OnLine() const { return !untrusted_ && access(path_.c_str(), R_OK) == 0; }

bool SharedFile::CreateMark(const char *text) {
  const int flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = open(markPath_.c_str(), flags, 0644);
  if (fd < 0 && errno == EEXIST) {
    RemoveMark();  // a mark of a file gone, or of the fetch that ended as this one began
    fd = open(markPath_.c_str(), flags, 0644);
  }
  if (fd < 0) {
    markError_ = errno;
    return false;
  }
  fchmod(fd, 0644);  // the other users' runs read it
  const ssize_t length = static_cast<ssize_t>(std::strlen(text));
  if (write(fd, text, static_cast<size_t>(length)) != length) {
    markError_ = errno;
    unlink(markPath_.c_str());
    close(fd);
    return false;
  }
  if (markFd_ >= 0) close(markFd_);
  markFd_ = fd;
  return true;
}

void SharedFile::SettleMark() {
  MarkFile mark;
  if (!mark.Read(markPath_.c_str()) || !mark.fetching) return;
  // The run that began this fetch ended before it marked the file. A file that came since is
  // never adopted, since the fetch program may have been cut off while writing it: the mark
  // stays, and a fetch of this run moves both aside (BeginFetch). A file older than the mark was
  // on line before and stays, and the stale mark goes.
  FileTimes file;
  if (file.Read(AT_FDCWD, path_.c_str())) {
    if (mark.CameAfter(file)) {
      untrusted_ = true;
      return;
    }
  } else if (errno != ENOENT) {
    return;
  }
  RemoveMark();
}

bool SharedFile::MoveAside() {
  struct stat file, mark;
  if (lstat(path_.c_str(), &file) != 0 || lstat(markPath_.c_str(), &mark) != 0) return false;
  const size_t slash = path_.rfind('/');
  const std::string suffix = ".aside." + std::to_string(getpid());
  const std::string markAside = MoveToFreeName(markPath_, markPath_ + suffix);
  if (markAside.empty()) return false;
  const std::string fileAside =
      MoveToFreeName(path_, path_.substr(0, slash + 1) + "." + path_.substr(slash + 1) + suffix);
  if (fileAside.empty()) {
    RenameNoReplace(markAside.c_str(), markPath_.c_str());
    return false;
  }
  const std::string both = fileAside + " (its mark " + markAside + ")";
  aside_ = {true,
            fileAside,
            markAside,
            {file.st_dev, file.st_ino},
            {mark.st_dev, mark.st_ino},
            "Promote: the fetch of " + path_ + " failed; " + fileAside +
                " is put back in its place, with its mark\n",
            "Promote: the fetch of " + path_ +
                " did not end cleanly; the file found there stays at " + both + "\n",
            "Promote: " + path_ + " is fetched anew; " + both + " is removed\n"};
  Say("Promote: " + path_ +
      " came after the mark of a fetch that never ended and may be cut short: it is moved to " +
      both + " while the file is fetched anew\n");
  return true;
}

void SharedFile::PutBackAside() {
  if (!aside_.held) return;
  aside_.held = false;
  bool back = false;
  // The mark first: the file must never lie there without it.
  if (RenameNoReplace(aside_.mark.c_str(), markPath_.c_str()) == 0) {
    back = RenameNoReplace(aside_.file.c_str(), path_.c_str()) == 0;
    if (!back) RenameNoReplace(markPath_.c_str(), aside_.mark.c_str());
  }
  Say(back ? aside_.putBack : aside_.keptAside);
}

void SharedFile::DropAside() {
  if (!aside_.held) return;
  aside_.held = false;
  const std::pair<const std::string *, Named> moved[] = {{&aside_.file, aside_.fileIdentity},
                                                         {&aside_.mark, aside_.markIdentity}};
  for (const auto &[name, identity] : moved) {
    struct stat named;
    if (lstat(name->c_str(), &named) == 0 && named.st_dev == identity.device &&
        named.st_ino == identity.inode)
      unlink(name->c_str());
  }
  Say(aside_.removed);
}

bool SharedFile::BeginFetch() {
  // A file that came after a stale mark: moved aside with the mark, unless another run uses it.
  if (untrusted_ && NoOtherUser() && MoveAside()) untrusted_ = false;
  struct stat file;
  before_ = {};
  if (lstat(path_.c_str(), &file) == 0)
    before_ = {true, file.st_dev, file.st_ino, file.st_size, file.st_mtim};
  fetching_ = true;
  partLeft_ = false;
  // Beside the part of an unfinished fetch that could not be removed, that fetch's mark stays:
  // it keeps the part from being taken for the whole file should this fetch fail too.
  return !untrusted_ && CreateMark(kFetchingMark);
}

bool SharedFile::CameWithFetch() const {
  struct stat file;
  if (!fetching_ || lstat(path_.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return false;
  return !before_.present || file.st_dev != before_.device || file.st_ino != before_.inode ||
         file.st_size != before_.size || file.st_mtim.tv_sec != before_.modified.tv_sec ||
         file.st_mtim.tv_nsec != before_.modified.tv_nsec;
}

void SharedFile::UndoFetch() {
  partLeft_ =
      CameWithFetch() && !(NoOtherUser() && (unlink(path_.c_str()) == 0 || errno == ENOENT));
}

void SharedFile::LeaveFetch() { partLeft_ = true; }

bool SharedFile::MarkFetched() {
  struct stat file;
  if (lstat(path_.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return false;
  fetched_ = {file.st_dev, file.st_ino, file.st_ctim.tv_sec, file.st_ctim.tv_nsec};
  fetchedHere_ = true;
  fetching_ = false;
  untrusted_ = false;
  DropAside();
  char text[kMarkSize];
  const int length = IdentityText(file, text, sizeof text);
  // The mark this run made when its fetch began (a file of its own) now names the file: written
  // over "fetching" (which is shorter) before it is cut to length, so that it is never empty.
  bool written = markFd_ >= 0 && StillNamed(markFd_, markPath_.c_str()) &&
                 pwrite(markFd_, text, length, 0) == length && ftruncate(markFd_, length) == 0;
  if (!written) written = CreateMark(text);
  if (markFd_ >= 0) close(markFd_);
  markFd_ = -1;
  return written;
}

std::string SharedFile::WhyNotMarked() const {
  struct stat file, mark;
  if (lstat(path_.c_str(), &file) != 0 || !S_ISREG(file.st_mode))
    return "the fetch left no plain file at its name";
  if (lstat(markPath_.c_str(), &mark) != 0)
    return "its mark " + markPath_ + " cannot be made (" + std::strerror(markError_) + ")";
  const std::string owner = UserName(mark.st_uid);
  MarkFile written;
  std::string what = markPath_;
  if (!written.Read(markPath_.c_str()))
    what += ", which no run wrote (" + owner + "'s),";
  else if (written.fetching)
    what += ", the mark of a fetch by " + owner + " that never ended,";
  else
    what += ", " + owner + "'s mark of another file,";
  // Another user's file in a sticky directory is what runs of this user most often meet there.
  const std::string directory = path_.substr(0, path_.rfind('/') + 1);
  struct stat dir;
  const bool sticky = stat(directory.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) &&
                      mark.st_uid != geteuid() && dir.st_uid != geteuid();
  const std::string why =
      sticky ? "the directory is sticky: only " + owner + " or an administrator may remove it"
             : std::strerror(markError_);
  return what + " is in the way and cannot be replaced (" + why +
         "); an administrator removes it once no run of " + owner +
         " fetches the file: until then, the file stays on line when a run other than the one "
         "that fetched it uses it last";
}

void SharedFile::KeepFetched() {
  if (untrusted_) RemoveMark();  // the stale mark of the part this fetch replaced
  DropAside();
  fetching_ = false;
  partLeft_ = false;
  untrusted_ = false;
  DropOwnMark();
}

bool SharedFile::Use() {
  if (!LockByte(fd_, F_RDLCK, kUseByte, true)) return false;
  LockByte(fd_, F_UNLCK, kGuardByte, false);
  return true;
}

void SharedFile::List() {
  watch_ = std::make_unique<PromoteTerminationWatch>();
  const TerminationSignalsHeld held;
  next_ = listed;
  if (listed) listed->previous_ = this;
  listed = this;
  listed_ = true;
}

void SharedFile::Unlist() {
  if (!listed_) return;
  {
    const TerminationSignalsHeld held;
    if (previous_)
      previous_->next_ = next_;
    else
      listed = next_;
    if (next_) next_->previous_ = previous_;
    next_ = previous_ = nullptr;
    listed_ = false;
  }
  watch_.reset();
}

bool SharedFile::LastUser() { return LockByte(fd_, F_WRLCK, kUseByte, false); }

bool SharedFile::NoOtherUser() {
  const bool none = LastUser();
  if (none) LockByte(fd_, F_UNLCK, kUseByte, false);
  return none;
}

void SharedFile::RemoveLockFile() {
  if (StillNamed(fd_, lockPath_.c_str())) unlink(lockPath_.c_str());
}

void SharedFile::RemoveMark() {
  MarkFile mark;
  struct stat named;
  if (mark.Read(markPath_.c_str()) && lstat(markPath_.c_str(), &named) == 0 &&
      named.st_dev == mark.held.st_dev && named.st_ino == mark.held.st_ino)
    unlink(markPath_.c_str());
}

void SharedFile::DropOwnMark() {
  if (markFd_ < 0) return;
  if (!partLeft_ && StillNamed(markFd_, markPath_.c_str())) unlink(markPath_.c_str());
  close(markFd_);
  markFd_ = -1;
}

bool SharedFile::Removable() {
  struct stat file;
  if (lstat(path_.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return false;
  if (fetchedHere_)
    return file.st_dev == fetched_.device && file.st_ino == fetched_.inode &&
           file.st_ctim.tv_sec == fetched_.changed &&
           file.st_ctim.tv_nsec == fetched_.changedNanoseconds;
  if (fetching_) return CameWithFetch();  // the run ends during its fetch
  MarkFile mark;
  return mark.Read(markPath_.c_str()) && mark.Names(file);
}

void SharedFile::Forget() {
  DropOwnMark();
  PutBackAside();
  fetching_ = false;
  if (LastUser()) RemoveLockFile();
  Unlist();
  close(fd_);
  fd_ = -1;
}

int SharedFile::EndUse() {
  const int fd = fd_;
  if (fd < 0) return 0;
  int result = 0;
  if (LockByte(fd, F_WRLCK, kGuardByte, true) && LastUser()) {
    struct stat gone;
    if (Removable()) {
      if (unlink(path_.c_str()) != 0 && errno != ENOENT) result = -1;
    } else if (lstat(path_.c_str(), &gone) == 0 || errno != ENOENT) {
      result = 1;  // on line and not fetched by a run: it stays, its mark too
    }
    if (result == 0)
      RemoveMark();
    else if (result == 1)
      DropOwnMark();                // of a fetch beside a file that was there before it
    if (fetching_) PutBackAside();  // the run ends during its fetch, which thus failed
    if (result >= 0) RemoveLockFile();
  }
  fd_ = -1;
  close(fd);
  return result < 0 ? -1 : 0;
}

int SharedFile::Release() {
  const int result = EndUse();
  Unlist();
  return result;
}

void SharedFile::EndAllUses() {
  for (SharedFile *file = listed; file; file = file->next_) file->EndUse();
}
