// Entry: one file of a promotion job (a catalogue row's header, data or description file, or
// a source's KEBO or QVT file): its source, time span, kind, full path and on-line status.
#pragma once

#include <memory>
#include <string>

#include "catalogue/db/data_key.h"
#include "catalogue/promote/time_obj.h"

// File kinds (an entry's ZOLK type holds exactly one of them; ZOLK_HEADER_AND_DATA is only a
// request that lists a header entry and its data partner).
enum {
  ZOLK_MUBE_BINARY = 1,  // "I" description file
  ZOLK_HEADER = 2,       // "H"
  ZOLK_DATA = 4,         // "D"
  ZOLK_HEADER_AND_DATA = 6,
  ZOLK_KEBO = 8,  // "<virtual>.kebo.v2"
  ZOLK_QVT = 16,
  ZOLK_MUBE_TEXT = 32  // "V.v3" description file
};

// On-line status of a file; FILE_ANY selects every entry when lists are built.
typedef int FileStatusType;
enum { FILE_ONLINE = 0, FILE_OFFLINE = 1, FILE_ANY = 2 };

// Where a KEBO or QVT file is looked for: under the source's KeboPath, under
// $ORMAK_HOME/QVT, or under the home directory's QVT.
typedef int shareFileStatusType;
enum { SHARE_KEBO_PATH = 0, SHARE_ORMAK_HOME = 1, SHARE_HOME = 2 };

class Entry {
 public:
  Entry() = default;
  Entry(const Entry &) = delete;
  Entry &operator=(const Entry &) = delete;

  void SetSource(DataKey key) { source_ = key; }
  DataKey GetSource() const { return source_; }
  // Copies at most 24 characters of name.
  void SetVirtualName(const char *name);
  const char *GetVInst() const { return virtualName_; }
  void SetBTime(unsigned year, unsigned day, unsigned long msec);
  void SetETime(unsigned year, unsigned day, unsigned long msec);
  TimeObj *GetBegTime() { return &begin_; }
  TimeObj *GetEndTime() { return &end_; }
  void SetZOLKType(int kind) { kind_ = kind; }
  int GetZOLKType() const { return kind_; }
  void SetStatus(FileStatusType status) { status_ = status; }
  FileStatusType &GetStatus() { return status_; }
  FileStatusType &GetOldStatus() { return oldStatus_; }
  // The file's path (or bare name); null while the entry has none.
  const char *GetFName() const { return fileName_.empty() ? nullptr : fileName_.c_str(); }
  int GetSize() const { return size_; }
  char *GetDate() { return date_; }
  int GetRecNo() const { return recordNumber_; }
  shareFileStatusType GetShareStatus() const { return share_; }
  char GetPreProc() const { return preProcess_; }
  // Whether this job's fetch brought the file on line without sharing it with other runs: the
  // job then removes it itself when it demotes.
  void SetFetched() { fetched_ = true; }
  bool WasFetched() const { return fetched_; }
  char GetPostProc() const { return postProcess_; }

  // Names the file of a catalogue row of the given kind (1, 2, 4, 6 or 32) by its full path
  // under the source's PostTimePath and tests whether it is on line; a missing binary
  // description falls back to its text form when that one is on line. Without PostTimePath
  // the entry gets no file name (messages on standard error).
  void FillEntry(int kind);
  // The same with the bare file name and no on-line test (catalogues that are not local).
  void FillEntryName(int kind);
  // The data file name of this entry for kind 1, 2, 4, 6 or 32, e.g. ABC20040050102D; in a
  // buffer that the next call overwrites.
  const char *MakeFileName(int kind) const;
  // A path item of the entry's source; null, with a message on standard error, when the
  // source has none.
  const char *GetCFGElement(const char *item) const;
  // 1 when path can be opened for reading, else 0.
  static int Online(const char *path);
  // A new entry for the partner of a header (kind 2) or data (kind 4) entry: the other kind,
  // the name's last letter H and D swapped, its own on-line status.
  std::unique_ptr<Entry> ConvertEntry() const;
  // Fills the entry for the KEBO file of key, looked for where share says: 1, or -1 (no
  // file name) when that directory is not known.
  int MakeKEBOEntry(DataKey key, shareFileStatusType share);
  // The same with the bare file name (on-line test relative to the working directory): 1,
  // or -1 for an unknown share.
  int MakeKEBOEntryName(DataKey key, shareFileStatusType share);
  // Fills the entry for the QVT file name (share 1 or 2; share 0 is refused): 1, or -1.
  int MakeQVTEntry(const char *name, shareFileStatusType share);
  // For a binary description entry whose file is not there: switches between the "I" and
  // "V.v3" names when only the other one is on line.
  void CheckMUBEEntry();

 private:
  void FillEntryCommon(int kind, const std::string &name);
  void FillKEBOEntry(shareFileStatusType share, const std::string &path);

  DataKey source_ = 0;
  char virtualName_[25] = {};
  TimeObj begin_;
  TimeObj end_;
  int size_ = 0;
  char preProcess_ = '0';
  char postProcess_ = '0';
  char date_[9] = {};
  std::string fileName_;
  FileStatusType status_ = FILE_OFFLINE;
  FileStatusType oldStatus_ = FILE_OFFLINE;
  shareFileStatusType share_ = SHARE_KEBO_PATH;
  int kind_ = 0;
  int recordNumber_ = 0;
  bool fetched_ = false;
};
