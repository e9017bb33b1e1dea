// SharedFile: the guard and use locks beside a fetched archive file (see shared_file.h).
#include "catalogue/promote/shared_file.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The bytes of the lock file that the two locks cover.
const off_t kGuardByte = 0;
const off_t kUseByte = 1;
const char kFetchedMark[] = "fetched\n";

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

// Whether fd is still the file named path (a last user may have removed the name meanwhile).
bool StillNamed(int fd, const std::string &path) {
  struct stat held, named;
  return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace

SharedFile::SharedFile(const std::string &path, const std::string &lockPath, int fd)
    : path_(path), lockPath_(lockPath), fd_(fd) {}

SharedFile::~SharedFile() {
  if (fd_ >= 0) close(fd_);
}

std::unique_ptr<SharedFile> SharedFile::Guard(const std::string &path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return nullptr;
  const std::string directory = path.substr(0, slash + 1);
  const std::string lockPath = directory + "." + path.substr(slash + 1) + ".lock";
  std::error_code ignored;
  std::filesystem::create_directories(directory, ignored);
  for (;;) {
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    if (!LockByte(fd, F_WRLCK, kGuardByte, true)) {
      close(fd);
      return nullptr;
    }
    if (StillNamed(fd, lockPath))
      return std::unique_ptr<SharedFile>(new SharedFile(path, lockPath, fd));
    close(fd);  // removed by the last user while this run waited: take the one there now
  }
}

bool SharedFile::OnLine() const { return access(path_.c_str(), R_OK) == 0; }

bool SharedFile::FetchedByARun() const {
  struct stat held;
  return fstat(fd_, &held) == 0 && held.st_size > 0;
}

bool SharedFile::MarkFetched() {
  const ssize_t length = sizeof kFetchedMark - 1;
  return pwrite(fd_, kFetchedMark, length, 0) == length;
}

bool SharedFile::Use() {
  if (!LockByte(fd_, F_RDLCK, kUseByte, true)) return false;
  LockByte(fd_, F_UNLCK, kGuardByte, false);
  return true;
}

bool SharedFile::LastUser() { return LockByte(fd_, F_WRLCK, kUseByte, false); }

void SharedFile::Forget() {
  if (LastUser()) unlink(lockPath_.c_str());
  close(fd_);
  fd_ = -1;
}

int SharedFile::Release() {
  int result = 0;
  if (LockByte(fd_, F_WRLCK, kGuardByte, true) && LastUser()) {
    if (unlink(path_.c_str()) == 0 || errno == ENOENT)
      unlink(lockPath_.c_str());
    else
      result = -1;
  }
  close(fd_);
  fd_ = -1;
  return result;
}
