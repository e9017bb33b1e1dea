// SharedFile: one run's hold on an archive file that conversions fetch and share. Many
// conversions run at once over one installation, by one user or several; a file fetched for one
// of them stays on line while any of them uses it and is removed when the last one ends.
//
// Each such file has a lock file beside it, ".<name>.lock", with two locks that the system
// releases with the process (open file description locks), so a run that fails or is killed
// never leaves a wrong count behind:
// - the guard (an exclusive lock): held while a run decides about the file, fetches it or
//   removes it; other runs wait for it, so a file being fetched is waited for, never fetched
//   twice;
// - the use (a shared lock): held by every run that uses the file, from its fetch or its
//   finding the file on line until its end.
// A lock file is empty and never written: runs create it exclusively and make it writable for
// whoever may write the directory (the users sharing the archive), so that their runs can lock
// it. Anything else at its name (a link, a directory, a file with content or with other links,
// one this user may not open for writing) is foreign: it and the file beside it are left alone.
//
// A run that fetches the file makes the mark ".<name>.fetched" beside it, a file of its own,
// created exclusively: when the fetch begins it says so, and once the file is there it names
// the file's device, inode and change time. The last run that uses the file removes it only when
// the mark names the very file there and was made by the file's owner (or when this run fetched
// it itself); a file on line before any run, a file restored in place of a fetched one, or a
// mark someone else put there never lead to a removal.
//
// A fetch that does not end well leaves nothing of itself. After a failed attempt, or when a
// termination signal ends the run during its fetch, what came at the file's name since the fetch
// began (a part the fetch program left: anything but the very file, unchanged, that lay there
// when it began) is removed, and the mark with it. A mark that says only that a fetch began, or
// an empty one (made, not yet written), is what a run killed while fetching leaves: the next run
// that takes the guard settles it. A file that came after such a mark (made or written since, by
// the mark's maker) may be cut short and is never used as it stands; it may as well be a copy
// restored by hand. The run that fetches the file anew moves it and the stale mark aside, under
// names of their own beside them (".<name>.aside.<pid>", ".<name>.fetched.aside.<pid>"), and
// says so on standard error; once the new fetch has succeeded they are removed, and when it fails
// (or a termination signal ends the run during it) they are put back as they were. A file older
// than the mark was on line before and stays; the stale mark goes. "Older" is told by the file's
// modification time and, where the file system records one, its birth time, against the mark's
// making: a change of mode or owner (which moves only the change time) never makes a file on line
// before look fetched.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <memory>
#include <string>

class PromoteTerminationWatch;

class SharedFile {
 public:
  // What Guard found at the lock file's name.
  enum Finding {
    kGuarded,      // the guard is taken
    kNoLock,       // no lock file can be made there (a read-only archive): nothing can be shared
    kForeignLock,  // something that is not a lock file of a run: leave the file alone
    kReadOnly      // a lock file of other runs, which this run may not lock since it may not
                   // write the directory: it takes no part in sharing the file
  };

  // Takes the guard of path, waiting while another run holds it; what was found in finding.
  // Null when path has no directory part (kNoLock) or the guard was not taken.
  static std::unique_ptr<SharedFile> Guard(const std::string &path, Finding *finding);
  // The lock file's name of path.
  static std::string LockPathOf(const std::string &path);
  // Closes the lock file, which ends the guard and the use; removes nothing.
  ~SharedFile();
  SharedFile(const SharedFile &) = delete;
  SharedFile &operator=(const SharedFile &) = delete;

  // Whether the file is on line now and may be used: not the part of an unfinished fetch that
  // could not be removed.
  bool OnLine() const;
  // Before this run fetches the file: moves aside a file that came after a stale mark, with
  // that mark; notes what lies at its name and makes the mark that a fetch began (a stale mark of
  // an earlier run is replaced, unless the part of that run's fetch lies there still; anything
  // else at the mark's name is left alone). False when no mark was made.
  bool BeginFetch();
  // After a failed attempt of this run's fetch: removes what came at the file's name since the
  // fetch began, unless another run uses it (the mark then stays for a later run to settle).
  void UndoFetch();
  // When this run's fetch may write on after it (its supervisor was killed): nothing is undone,
  // and the mark that the fetch began stays for a later run to settle.
  void LeaveFetch();
  // After this run fetched the file: keeps its identity and makes the mark name it. False when
  // no mark names it: the file is then removed only if this run is its last user.
  bool MarkFetched();
  // Why MarkFetched answered false, for the run's message: the fetch left no plain file, or
  // what lies at the mark's name and whose it is, why it cannot be replaced, and what an
  // administrator does.
  std::string WhyNotMarked() const;
  // After this run fetched the file to keep it on line for good: the mark that the fetch began
  // goes, and the file stays like a file on line before any run.
  void KeepFetched();
  // Starts this run's use and ends the guard: true; false when the use cannot be taken (the
  // guard is then kept).
  bool Use();
  // With the guard held and no use taken: removes this run's mark of a fetch that failed (unless
  // a part of it stays), puts back what was moved aside for it, and removes the lock file unless
  // another run uses the file; then closes the lock file.
  void Forget();
  // Ends this run's use: takes the guard and, when no other run uses the file, removes the
  // file (when marked or fetched by this run, as above), its mark and its lock file. 0, or -1
  // when the file could not be removed (its mark and lock file then stay, so that a later run
  // removes it). A file already gone counts as removed.
  int Release();
  // Release for every SharedFile of this process (with a guard held during this run's fetch,
  // what came with the fetch goes, as after a failed one), from a signal handler: only system
  // calls that a handler may make.
  static void EndAllUses();

 private:
  // The identity of a file that a mark names.
  struct Identity {
    dev_t device;
    ino_t inode;
    time_t changed;
    long changedNanoseconds;
  };
  // What lay at the file's name when this run's fetch began: nothing, or a file of this inode,
  // size and modification time.
  struct Found {
    bool present;
    dev_t device;
    ino_t inode;
    off_t size;
    struct timespec modified;
  };

  SharedFile(const std::string &path, const std::string &lockPath, int fd);
  // Whether no other run holds a use (this run's own use, if any, is turned exclusive).
  bool LastUser();
  // Whether no other run holds a use, this run holding none.
  bool NoOtherUser();
  // Whether a file lies at the file's name that came there since this run's fetch began.
  bool CameWithFetch() const;
  // Release without leaving the list of uses; closes the lock file.
  int EndUse();
  // Whether the file at path may be removed: it is the file this run fetched, or came since
  // this run's fetch began, or is the file the mark names and the mark's owner owns.
  bool Removable();
  // Removes the lock file when its name is still this run's lock file.
  void RemoveLockFile();
  // Removes the mark when it is a mark a run wrote (whatever it says).
  void RemoveMark();
  // Removes the mark this run made for its fetch, unless a part of the fetch stays that a later
  // run must settle; closes it.
  void DropOwnMark();
  // Makes the mark with text, in place of a mark a run wrote; keeps it open as this run's own.
  bool CreateMark(const char *text);
  // With the guard just taken: settles a mark of a fetch that began and never ended.
  void SettleMark();
  // Moves the file that came after a stale mark aside, with the mark: true when both were moved.
  bool MoveAside();
  // After this run's fetch failed: puts what MoveAside moved back where it was, when both names
  // are free; else it stays aside. Says which on standard error.
  void PutBackAside();
  // After this run's fetch succeeded: removes what MoveAside moved, saying so.
  void DropAside();
  // Enters this object in the list EndAllUses goes through, or takes it out.
  void List();
  void Unlist();

  std::string path_;
  std::string lockPath_;
  std::string markPath_;
  int fd_;
  int markFd_ = -1;         // the mark this run made, while its fetch runs
  int markError_ = 0;       // errno of the last mark that could not be made
  bool fetching_ = false;   // this run's fetch began and the file is not marked yet
  Found before_ = {};       // what lay at the file's name when the fetch began
  bool partLeft_ = false;   // a part of this run's fetch could not be removed
  bool untrusted_ = false;  // the part of an unfinished fetch lies there and has not been moved
  bool fetchedHere_ = false;
  Identity fetched_ = {};
  // What MoveAside moved while this run fetches the file anew: the names and the file's
  // identity, and the lines that say what became of them (made beforehand, so that a signal
  // handler only writes them).
  struct Named {
    dev_t device;
    ino_t inode;
  };
  struct Aside {
    bool held;
    std::string file, mark;
    Named fileIdentity, markIdentity;
    std::string putBack, keptAside, removed;
  } aside_ = {};
  SharedFile *next_ = nullptr;  // the SharedFiles of this process, while listed
  SharedFile *previous_ = nullptr;
  bool listed_ = false;
  std::unique_ptr<PromoteTerminationWatch> watch_;  // while listed
};
