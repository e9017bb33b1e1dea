// Promote: one promotion job. It lists the files of its sources in its time span that the data
// catalogue knows and that are not on the local disk, fetches them through the installation's
// fetch programs (reporting to the status display when asked to), and removes them again.
//
// Calling order: construct; SetBTime, SetETime, SetXStatus and AddSource in any order;
// BuildDBList (each call appends); PromoteList; DemoteAllData; delete.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/db/catalogue_row_time.h"
#include "catalogue/db/db.h"
#include "catalogue/promote/cserver.h"
#include "catalogue/promote/entry.h"
#include "catalogue/promote/mirrored_spans.h"
#include "catalogue/promote/shared_file.h"
#include "catalogue/promote/time_obj.h"
#include "catalogue/util/ormak_types.h"

// BuildDBList flags (bits combined); 2 and 4 together list header and data pairs.
enum { LIST_MUBE_BINARY = 1, LIST_HEADER = 2, LIST_DATA = 4, LIST_KEBO = 8, LIST_MUBE_TEXT = 0x20 };

class MirrorDatabase;
class ConsistentCatalogueView;

// 1: report fetching progress to the status display.
typedef int XFileStatusType;

// Answer of the remote catalogue copy: header/data rows copied; no header/data rows copied
// (the remote had none in what it was asked for, or nothing was to be asked), which counts as
// success too; nothing copied (the source has no names or key, the
// remote is down or refused, or the local catalogue could not take the rows), so the meta fetch
// program is tried next.
typedef int DBPromoteStatus;
enum { META_COPIED = 0, META_NO_ROWS = 1, META_NOT_COPIED = 2 };

class Promote {
 public:
  // A job named name ("UNKNOWN" for null) whose fetch flag is passed to the data fetch
  // program. The configuration must have been loaded (CfgInit): otherwise the process stops.
  Promote(const char *name, ORMAK_BOOL fetchFlag);
  virtual ~Promote();
  Promote(const Promote &) = delete;
  Promote &operator=(const Promote &) = delete;

  // The requested span; msec of day, or hour, minute, second and msec.
  void SetBTime(int year, int day, long msec);
  void SetBTime(int year, int day, int hour, int minute, int second, long msec);
  void SetETime(int year, int day, long msec);
  void SetETime(int year, int day, int hour, int minute, int second, long msec);

  // Adds a source with its fetch servers (the NetID items); 0 and known keys change nothing.
  void AddSource(DataKey key);
  // Adds the source of five hierarchy names; an SQL catalogue that lacks them gets a new
  // hierarchy row, whose key is then used.
  void AddSource(const char *project, const char *mission, const char *experiment,
                 const char *instrument, const char *virtualInstrument);
  void SetXStatus(XFileStatusType status) { xStatus_ = status; }
  // 1: a source without catalogue rows gets its catalogue data fetched once, then is
  // searched again.
  void SetAutoPromoteMeta(ORMAK_BOOL on) { autoMeta_ = on; }
  // true: the files this job fetches stay on line for good, like files on line before any
  // run (DemoteAllData(0) still removes them when asked); false (the default): they are shared
  // with the other runs that use them and removed when the last of them ends.
  void SetKeepFetched(bool keep) { keepFetched_ = keep; }

  // Appends to the list the files of every source whose kind is in flags (LIST_*) and whose
  // status is which (FILE_ANY: any); answers how many were listed, or -1 without a source.
  // Sources after the first are not started once limit entries are listed. With an SQL
  // catalogue (rows listed in time order), a source's rows in the span that had to be asked for
  // and that neither a remote catalogue nor the catalogue fetch program answered for are said on
  // standard error to be unchecked. A table without rows of the source there then lists none,
  // as the catalogue says; but when the catalogue has rows of a source whose span has parts the
  // mirror's record does not cover (or whose record cannot be read), the answer is -1, and
  // IncompleteListing says why: the rows listed would not be all there are. So it is for a row
  // in the span whose times are no whole numbers (the look-up refuses it alike).
  int BuildDBList(int flags, FileStatusType which, int limit);
  // Why the last BuildDBList answered -1 for a source whose rows it could not list whole, in
  // plain words naming the source and the span; empty when it did not.
  const std::string &IncompleteListing() const { return incompleteListing_; }
  // Lists the entries of the first source that overlap entries of the other sources (SQL
  // catalogues only); -1 with fewer than two sources.
  int BuildDBListOverlap(int flags, FileStatusType which, int limit);
  // The listed entry at index; an index outside the list stops the process.
  Entry *GetEntry(unsigned int index);
  // With auto meta on, fetches the catalogue data of key (PromoteMetaForSource with the
  // first source's servers): 1 on success; 0 on failure or with auto meta off.
  int AutoGetMeta(DataKey key);

  // Fetches every listed entry in order: 1 when all were fetched (also for none), 0 at the
  // first that fails (the later ones are not tried).
  int PromoteList();
  // Fetches one entry from the servers of source: 1 or 0. A file that another run is fetching
  // is waited for (without limit) and then shared instead of being fetched again. A fetch that
  // fails leaves nothing of itself at the file's name.
  int PromoteSingleEntry(int index, Entry *entry, int source);
  // Runs the data fetch program once for entry from server: 1 when it exited with status 0.
  int PromoteHDI(Entry *entry, const char *server);
  // Fetches the catalogue data of every source: 1 when all succeeded, 0 otherwise or
  // without a source.
  int PromoteMeta();
  // Fetches the catalogue data of key from the servers of source: 1 or 0.
  int PromoteMetaForSource(DataKey key, int source);
  // Whether a fetch of catalogue data (PromoteMetaForSource) got no answer after a mirror of it
  // gave up a catalogue lock: the rows the lock kept out may be missing from the catalogue.
  bool CatalogueDataLockedOut() const { return catalogueDataLockedOut_; }
  // Runs the meta fetch program once: 1 when it exited with status 0.
  int PromoteMetaForSource_EXTERNAL(const char *server, DataKey key);
  // Copies the catalogue rows of one source in the job's span from the remote catalogue (the
  // MySQL database "zolk" on server) into the local catalogue, m_entries then hd_entries, the
  // rows found by the source's names and stored under its local key, and records each span
  // asked (mirrored_spans.h), as one transaction that waits for another run's mirror; rows the
  // local catalogue holds (same key and begin) are left as they are. The whole span is asked
  // when the source has no record or a table holds none of its rows there, else the parts no
  // record covers; a source gets its first record from an answer that adds rows. A catalogue
  // whose record table is missing and cannot be made (a login without the right to create it)
  // is mirrored into without a record, which is said once a run. One of META_*. When nothing is
  // to be asked, nothing is connected to. Exactly one of key and project is given (else the
  // process stops); names that the local catalogue has no key for, a key without names, or a
  // read-only local catalogue copy nothing. The connection and the transaction steps report on
  // standard output (a failed connection in one line), other failures on standard error; a
  // failure writes no row and no record.
  DBPromoteStatus PromoteMetaForSource_MYSQL(const char *server, DataKey key, const char *project,
                                             const char *mission, const char *experiment,
                                             const char *instrument, const char *virtualInstrument);
  // Ends this job's use of the files it fetched or found fetched by another run, removing
  // each one that no other run uses; with all 1 every listed file is removed as well. 1 when
  // every removal succeeded or none was needed (a file already gone counts as removed); 0
  // when one failed, the others being removed all the same.
  int DemoteAllData(ORMAK_BOOL all);

  // Status display link: connect and announce count entries (when the display flag is 1),
  // send one protocol line (while connected), close the connection.
  void InitializeTamsry(int count);
  void WritePipeMessage(const char *text);
  void CloseTamsry();
  // Finds or starts the status display and answers a connected TCP socket, or 0.
  int StartTamsry();

  // Runs the command line cmd (a configured fetch command: a program, a path, a wrapper with
  // its own words) through the shell with the arguments that follow, up to a null pointer,
  // added to it; the first of them stands for the program's own name and is not added. Each
  // added argument is one shell word quoted, so that it reaches the program as it stands. The
  // command runs in this process's group, and every process of it ends when this process ends,
  // however it ends (fetch_supervisor.h). Answers the wait status of the command (0: ran and
  // exited with status 0; 127 as exit status when the shell cannot find it), -1 when no process
  // could be made or a termination signal ended the command, kSupervisorLost when the
  // supervisor was killed (the command is being ended, but may write on for its grace).
  static int Process(const char *cmd, ...);
  enum { kSupervisorLost = -2 };

  // The text of the last listing or set-up failure.
  const char *GetLastError() const { return lastError_.c_str(); }

 private:
  // A listing query: the current source's rows of table that it lists, in time order, into *rows:
  // 1, or a failure status of ReadServingRows (dbErrorMsg).
  typedef int (*QueryFunction)(Promote *self, const char *table,
                               std::vector<CatalogueRowSpan> *rows);

  void SetupDefaultServers(unsigned int index);
  // Runs the data fetch program for entry, server after server of source, until one fetch
  // succeeds, with the progress lines: 1 or 0. With file (this run's guard of the entry's file,
  // its fetch begun), what a failed attempt left at the file's name is removed.
  int FetchFromServers(int index, Entry *entry, int source, SharedFile *file);
  void SetLastError(const std::string &text);
  // Takes entry into the list (first or last) for the current source when which selects its
  // status, else drops it; 1 when listed. An entry without a file name is reported and
  // dropped: nothing could be fetched to or removed from it.
  int KeepEntry(std::unique_ptr<Entry> entry, FileStatusType which, bool atFront);
  // For a file found on line: takes this job's use of it (so that no run removes it before
  // this job ends); turns the entry off line when the last run that used it removed it
  // meanwhile. Beside a foreign lock file the file is read as it is, reported, never removed.
  void ShareOnLineFile(Entry &entry);
  // Takes the use of a file on line with its guard held; else lets the guard go.
  void ShareOnLine(std::unique_ptr<SharedFile> file);
  // Reports on standard error that the lock file beside path is foreign and what becomes of
  // the file (outcome).
  static void ReportForeignLock(const std::string &path, const char *outcome);
  // Reports on standard error that this run, which may not write path's directory, uses path
  // without locking the lock file that other runs share it by.
  static void ReportReadOnly(const std::string &path);
  // KeepEntry for a catalogue row's entry filled for kind, and for kind 6 its partner next.
  int ListEntry(std::unique_ptr<Entry> entry, int kind, FileStatusType which);
  // KeepEntry for the current source's KEBO file.
  int ListKEBO(FileStatusType which, bool atFront);

  int BuildDBList_SQL(int flags, FileStatusType which, int limit);
  // For a source whose rows the mirror has copied, asks for the parts of the span that no record
  // of a remote's answer covers, or whose record no longer holds the rows it saw (the
  // catalogue fetch program runs when no remote answers), and for the whole span when the record
  // cannot be read: "", or, after reporting a span nobody could check, why it had to be asked;
  // nothing ("") for the tables flags do not list from, or with auto meta off. The record is read
  // in listingView_, begun here, which the listing's rows are read in too when nothing is asked.
  std::string AskUnrecordedParts_SQL(int flags);
  // Why the span of key must be asked for, given its record: "" when it need not be (no record,
  // or records that cover the span and still hold the rows they saw and counted).
  std::string WhyToAsk_SQL(DataKey key, const MirrorRecord &record);
  // Reports on standard error (and as the last error) that the current source's rows in the span
  // cannot be checked.
  void ReportUncheckedSpan(DataKey key);
  // The job's span.
  CatalogueSpan JobSpan() const;
  // Lists the kinds flags name for the current source: reads all their rows, ends listingView_,
  // then keeps their entries that which selects (and the KEBO file first): the count kept.
  int ListKinds_SQL(int flags, FileStatusType which, int limit, QueryFunction query);
  // Reads the current source's rows of kind in the span into readEntries_, the earliest limit of
  // them; when a table holds none, fetches the catalogue data once per listing and reads again.
  void MakeList_SQL(int kind, int limit, QueryFunction query);
  // The rows of table that serve the job's span (ReadServingRows).
  int QueryEntries(const char *table, std::vector<CatalogueRowSpan> *rows);
  // The rows of the first source in table that serve the job's span and overlap a row of another
  // source in it, in time order.
  int QueryOverlapEntries(const char *table, std::vector<CatalogueRowSpan> *rows);
  static int QueryEntriesCallback(Promote *self, const char *table,
                                  std::vector<CatalogueRowSpan> *rows);
  static int QueryOverlapEntriesCallback(Promote *self, const char *table,
                                         std::vector<CatalogueRowSpan> *rows);

  int BuildDBList_VEXOR(int flags, FileStatusType which, int limit);
  // Opens the table of kindText, lists kind from it and closes it; nothing once the current
  // source's listing has failed.
  int ListTable_VEXOR(const char *kindText, int kind, FileStatusType which, int limit);
  // Opens the current source's table and index of kindText ("I" or "HD"): 1 with both open;
  // 0 with both closed. A missing or empty table gets the catalogue data fetched once.
  int OpenDatabase(const char *kindText, int &dbf, int &ndx);
  // Closes what is open of the two and marks both closed.
  void CloseDatabase(int &dbf, int &ndx);
  // Positions the table on the first row of the current source that overlaps the span: 1 or 0.
  int FindEntry(int dbf, int ndx);
  // The current row's trimmed V_INST and its begin and end: 1, or 0 when a field is unreadable.
  int FillInfoFromDB(int dbf, std::string &name, TimeObj &begin, TimeObj &end);
  // One numeric field of the current row: 1, or 0 with "Error with database!".
  int GetField(int dbf, const char *field, long *out);
  // Lists the rows of the current source from the first overlapping one up to the last that
  // begins no later than the requested end. When none overlaps, fetches the catalogue data and
  // searches once more in the reopened files, walking from wherever that search stopped; a
  // failed fetch gives "No data available for : <name>" and ends the source's listing.
  int MakeList(int &dbf, int &ndx, const char *kindText, int kind, FileStatusType which, int limit);

  std::vector<std::unique_ptr<Entry>> entryList_;
  std::vector<int> entrySources_;
  std::string lastError_;
  std::vector<DataKey> keys_;
  std::vector<std::unique_ptr<CServer>> servers_;  // per source, in the order of keys_
  TimeObj begin_;
  TimeObj end_;
  std::string name_;
  XFileStatusType xStatus_ = 1;
  int currentSource_ = 0;
  int statusSocket_ = 0;
  // What is left of the display link's wait once connected, in milliseconds: what the set-up
  // left, spent by the waits for room for progress lines.
  long lineWaitLeftMs_ = 0;
  ORMAK_BOOL autoMeta_ = ORMAK_TRUE;
  ORMAK_BOOL fetchFlag_;
  bool continueListing_ = false;
  std::unique_ptr<MirrorDatabase> mirror_;  // while PromoteMetaForSource_MYSQL runs
  // The view the current source's record and rows are read in, until its listing writes the
  // catalogue or ends.
  std::unique_ptr<ConsistentCatalogueView> listingView_;
  // The entries of the rows a listing has read, with their kind, listed once the view ends.
  std::vector<std::pair<std::unique_ptr<Entry>, int>> readEntries_;
  bool spanAsked_ = false;         // the current source's catalogue data were fetched for the span
  bool rowsFound_ = false;         // a listing query found rows of the current source in the span
  std::string incompleteListing_;  // IncompleteListing
  bool keepFetched_ = false;
  bool catalogueDataLockedOut_ = false;  // CatalogueDataLockedOut
  bool supervisorLost_ = false;          // the last PromoteHDI's supervisor was killed
  // Why each attempt of the last PromoteMetaForSource failed, in order ("the remote catalogue on
  // <server> ...", "the catalogue fetch program on <server> ...").
  std::vector<std::string> metaFailures_;
  std::vector<std::unique_ptr<SharedFile>> shared_;  // the fetched files this job uses
};
