// SharedFile: one run's hold on an archive file that conversions fetch and share. Many
// conversions run at once over one installation; a file fetched for one of them stays on line
// while any of them uses it and is removed when the last one ends.
//
// Each such file has a lock file beside it, ".<name>.lock", with two locks that the system
// releases with the process (open file description locks), so a run that fails or is killed
// never leaves a wrong count behind:
// - the guard (an exclusive lock): held while a run decides about the file, fetches it or
//   removes it; other runs wait for it, so a file being fetched is waited for, never fetched
//   twice;
// - the use (a shared lock): held by every run that uses the file, from its fetch or its
//   finding the file on line until its end.
// A lock file with content marks the file as fetched by a run: such a file is removed by the
// last run that uses it (or, after a run was killed, by the next run that uses it). A file on
// line without a marked lock file was on line before any run and is never removed.
#pragma once

#include <memory>
#include <string>

class SharedFile {
 public:
  // Takes the guard of path, waiting while another run holds it. Null when path has no
  // directory part or its lock file cannot be made or locked (a read-only archive): nothing
  // can then be shared, and the file is treated as before, by this run alone.
  static std::unique_ptr<SharedFile> Guard(const std::string &path);
  // Closes the lock file, which ends the guard and the use; removes nothing.
  ~SharedFile();
  SharedFile(const SharedFile &) = delete;
  SharedFile &operator=(const SharedFile &) = delete;

  // Whether the file is on line now.
  bool OnLine() const;
  // Whether the lock file marks the file as fetched by a run.
  bool FetchedByARun() const;
  // Marks the file as fetched by a run, before the fetch: a run killed while fetching then
  // leaves a file that the next run using it removes. False when the mark cannot be written.
  bool MarkFetched();
  // Starts this run's use and ends the guard: true; false when the use cannot be taken (the
  // guard is then kept).
  bool Use();
  // With the guard held and no use taken: removes the lock file unless another run uses the
  // file (a file on line before any run, or a fetch that failed), then closes it.
  void Forget();
  // Ends this run's use: takes the guard and, when no other run uses the file, removes the
  // file and then its lock file. 0, or -1 when the file could not be removed (its lock file
  // then stays marked, so that a later run removes it). A file already gone counts as removed.
  int Release();

 private:
  SharedFile(const std::string &path, const std::string &lockPath, int fd);
  // Whether no other run holds a use (this run's own use, if any, is turned exclusive).
  bool LastUser();

  std::string path_;
  std::string lockPath_;
  int fd_;
};
