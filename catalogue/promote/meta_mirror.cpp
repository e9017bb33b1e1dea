// The remote catalogue copy of a promotion job: the catalogue rows of one source in the job's
// span, read from the remote catalogue on one of the source's fetch servers by the source's
// names, written into the local SQL catalogue under the source's local key where it lacks them,
// with the record of the spans asked. The whole span is asked when the source has no record or
// a table holds none of its rows there; otherwise only the parts no record covers.
#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "catalogue/db/catalogue_row_time.h"
#include "catalogue/db/sql.h"
#include "catalogue/promote/hierarchy_names.h"
#include "catalogue/promote/mirror_database.h"
#include "catalogue/promote/mirrored_spans.h"
#include "catalogue/promote/promote.h"
#include "catalogue/promote/require.h"

namespace {

const char kRemoteDatabase[] = "zolk";
// The description rows first, then the header/data rows, whose count decides the answer.
const char *const kDescriptionTable = "m_entries";
const char *const kHeaderDataTable = "hd_entries";

// The five names a remote catalogue knows the source by.
struct RemoteNames {
  std::string level[5];
};

std::string Text(const char *text) { return text ? text : ""; }

// "The hierarchy row has the source's five names", for the remote server.
std::string RemoteNamesMatch(MirrorDatabase &mirror, const RemoteNames &names) {
  static const char *const kColumns[5] = {"project", "mission", "experiment", "instrument",
                                          "virtual"};
  std::string condition;
  for (int i = 0; i < 5; ++i)
    condition += std::string(i ? " AND " : "") + "hierarchy." + kColumns[i] + "=" +
                 mirror.RemoteLiteral(names.level[i].c_str());
  return condition;
}

// Runs sql on the remote server: its rows as texts, or false when it fails there.
bool ReadRemote(MirrorDatabase &mirror, const std::string &sql, SqlRows *rows) {
  try {
    mirror.SetRemoteQuery(sql.c_str());
    mirror.RemoteExecute();
    for (int r = mirror.RemoteNumRows(); r > 0; --r, mirror.RemoteNextRow()) {
      std::vector<std::string> texts;
      for (int i = 0; i < mirror.RemoteNumFields(); ++i)
        texts.push_back(Text(mirror.RemoteFieldValue(i)));
      rows->push_back(std::move(texts));
    }
    mirror.RemoteFreeResult();
    return true;
  } catch (const MirrorError &) {
    return false;
  }
}

// The remote's bounds of its search of table for the part asked: "table.data_key=K AND bounds"
// where the remote's hierarchy has one row of the names (key K) and its key serves bounds
// (SQL_dbRemoteSearchBounds), else "" (every row of the source is tested).
std::string RemoteBounds(MirrorDatabase &mirror, const char *table, const RemoteNames &names,
                         const CatalogueSpan &part) {
  const SqlReader remote = [&mirror](const std::string &sql, SqlRows *rows) {
    return ReadRemote(mirror, sql, rows);
  };
  SqlRows keys;
  if (!remote("SELECT data_key FROM hierarchy WHERE " + RemoteNamesMatch(mirror, names) + ";",
              &keys) ||
      keys.size() != 1 || keys[0].empty())
    return "";
  // The key goes into the statements as a number: only plain digits are taken.
  const std::string &text = keys[0][0];
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != text.npos ||
      std::stoull(text) > 0xffffffffULL)
    return "";
  const DataKey key = static_cast<DataKey>(std::stoull(text));
  std::string bounds;
  if (!SQL_dbRemoteSearchBounds(remote, table, key, part.begin.year, part.begin.day,
                                part.begin.msec, part.end.year, part.end.day, part.end.msec,
                                &bounds))
    return "";
  return std::string(table) + ".data_key=" + std::to_string(key) + " AND " + bounds + " AND ";
}

// The query of the remote rows of table whose span overlaps the part asked, within the remote
// key's bounds where they serve.
std::string RemoteQuery(MirrorDatabase &mirror, const char *table, const RemoteNames &names,
                        const CatalogueSpan &part) {
  return std::string(
             "SELECT b_yr, b_day, b_msec, e_yr, e_day, e_msec, size, archive_label, "
             "archive_date FROM hierarchy,") +
         table + " WHERE hierarchy.data_key=" + table + ".data_key AND " +
         RemoteNamesMatch(mirror, names) + " AND " + RemoteBounds(mirror, table, names, part) +
         OverlapCondition(part) + ";";
}

// A catalogue row's identity besides its key: its begin as year, day and milliseconds, read as
// whole numbers (a remote's "7.00" is the local 7).
typedef std::array<long, 3> RowBegin;

// The rows of key in table that serve span, read by the catalogue's reader of rows' times.
// Throws when the local catalogue cannot say (a row whose times are no whole numbers among them).
std::vector<CatalogueRowSpan> LocalServingRows(const char *table, DataKey key,
                                               const CatalogueSpan &span) {
  std::vector<CatalogueRowSpan> rows;
  if (ReadServingRows(table, key, span.begin, span.end, &rows) != 1)
    throw MirrorError(std::string("PromoteMetaForSource_MySQL() - the local rows of ") + table +
                      ": " + dbErrorMsg() + "\n");
  return rows;
}

// The begins of the local rows of key in table that serve the span asked. Throws when the local
// catalogue cannot say.
std::set<RowBegin> LocalRowBegins(const char *table, DataKey key, const CatalogueSpan &part) {
  std::set<RowBegin> begins;
  for (const CatalogueRowSpan &row : LocalServingRows(table, key, part))
    begins.insert({row.begin.year, row.begin.day, row.begin.msec});
  return begins;
}

// Whether the local rows hold the begin of the remote's current row. A remote begin that is no
// whole number matches none: copied, the local catalogue's reader then names it.
bool HeldLocally(MirrorDatabase &mirror, const std::set<RowBegin> &held) {
  RowBegin begin;
  for (int i = 0; i < 3; ++i)
    if (!ReadCatalogueWholeNumber(mirror.RemoteFieldValue(i), &begin[static_cast<size_t>(i)]))
      return false;
  return held.count(begin) != 0;
}

// What one table's copy found: the remote rows, and those of them written locally.
struct Copied {
  int remoteRows = 0;
  int added = 0;
};

// Copies the remote rows of table that the local table lacks into it under key. A part of a
// span may be asked for while the local catalogue holds rows of it already (rows that overlap
// an earlier part, or the local catalogue's own): each mirror writes only what is missing, and
// mirrors of overlapping spans never write a row twice. Throws the mirror's failure texts.
Copied CopyTable(MirrorDatabase &mirror, const char *table, DataKey key, const RemoteNames &names,
                 const CatalogueSpan &part) {
  mirror.SetTables(table, "");
  mirror.SetRemoteQuery(RemoteQuery(mirror, table, names, part).c_str());
  mirror.RemoteExecute();
  const std::set<RowBegin> held = LocalRowBegins(table, key, part);
  Copied copied;
  copied.remoteRows = mirror.RemoteNumRows();
  for (int r = 0; r < copied.remoteRows; ++r, mirror.RemoteNextRow()) {
    if (HeldLocally(mirror, held)) continue;
    mirror.AddField("data_key");
    mirror.AddValue(static_cast<unsigned long>(key));
    for (int i = 0; i < mirror.RemoteNumFields(); ++i) {
      mirror.AddField(mirror.RemoteFieldName(i));
      mirror.AddValue(mirror.RemoteFieldValue(i));
    }
    mirror.LocalAddRow();
    ++copied.added;
  }
  mirror.RemoteFreeResult();
  return copied;
}

// Whether table holds a row of key that serves span (LocalServingRows). Throws when the local
// catalogue cannot say.
bool HasLocalRows(const char *table, DataKey key, const CatalogueSpan &span) {
  return !LocalServingRows(table, key, span).empty();
}

// What to ask the remote for key and job: the whole job when the source has no record (the
// record only adds asks) or when a table holds none of its rows in the job (whatever is
// recorded: the rows may have gone, or the remote may have gained them since it was asked);
// otherwise the parts of job that no record still vouching covers (a record vouches while every
// row it saw there is still there, unchanged; VouchingSpans). Throws when the local catalogue
// cannot say.
struct Asks {
  bool mirrored = false;  // the source has a record
  std::vector<CatalogueSpan> parts;
};
Asks PartsToAsk(DataKey key, const CatalogueSpan &job) {
  const std::string failure = "PromoteMetaForSource_MySQL() - ";
  const MirrorRecord asked = ReadMirrorRecord(key);
  if (!asked.readable) throw MirrorError(failure + dbErrorMsg() + "\n");
  if (!asked.mirrored || !HasLocalRows(kDescriptionTable, key, job) ||
      !HasLocalRows(kHeaderDataTable, key, job))
    return {asked.mirrored, {job}};
  std::vector<CatalogueSpan> vouching;
  bool failing = false;
  if (!VouchingSpans(key, asked, job, &vouching, &failing))
    throw MirrorError(failure + "the local rows of the spans asked: " + dbErrorMsg() + "\n");
  return {true, UncoveredSpans(vouching, job)};
}

// Whether the local catalogue says that nothing is to be asked (false when it cannot say: the
// mirror then reports why).
bool NothingToAsk(DataKey key, const CatalogueSpan &job) {
  try {
    return PartsToAsk(key, job).parts.empty();
  } catch (const MirrorError &) {
    return false;
  }
}

// What the mirror can record: the spans asked (mirrored_spans), and the rows each record saw
// (mirrored_span_rows).
struct Recording {
  bool spans = false;
  bool rows = false;
};

// Makes the record's tables when they are missing. A login that may not make mirrored_spans
// mirrors as if there were no record (the rows of the whole span asked, nothing recorded); one
// that may not make mirrored_span_rows records its spans by their counts alone, as an earlier
// version did. Each said once a run.
Recording RecordTablesThere() {
  static bool toldSpans = false, toldRows = false;
  Recording can;
  can.spans = MakeMirroredSpansTable();
  if (!can.spans && !toldSpans) {
    std::fprintf(stderr,
                 "PromoteMetaForSource_MySQL(): the local catalogue %s keeps no record of the "
                 "spans asked (mirrored_spans cannot be made: %s); every mirror asks for its "
                 "whole span\n",
                 dbGetName(), dbErrorMsg());
    toldSpans = true;
  }
  if (!can.spans) return can;
  can.rows = MakeSeenRowsTable();
  if (!can.rows && !toldRows) {
    std::fprintf(stderr,
                 "PromoteMetaForSource_MySQL(): the local catalogue %s keeps no record of the "
                 "rows its spans asked held (mirrored_span_rows cannot be made: %s); a record "
                 "then notices rows gone only by its count\n",
                 dbGetName(), dbErrorMsg());
    toldRows = true;
  }
  return can;
}

// Copies the rows of key in what is to be asked of job, both tables per part, and records each
// part asked with the rows it then holds, as one transaction; what is to be asked is found once
// the transaction holds the writer's lock, so a part another run has just mirrored is not asked
// again. A source with no record gets one only when the answer adds rows: until the mirror has
// copied rows of it, it is the local catalogue's own, whose rows are trusted. Throws the mirror's
// failure texts, the transaction still open.
DBPromoteStatus CopyUnaskedParts(MirrorDatabase &mirror, DataKey key, const RemoteNames &names,
                                 const CatalogueSpan &job, const char *server) {
  const std::string failure = "PromoteMetaForSource_MySQL() - ";
  mirror.RequireConnection();
  const Recording recording = RecordTablesThere();
  if (!mirror.BeginTransaction())
    throw MirrorError(failure + "the local catalogue's transaction did not begin: " + dbErrorMsg() +
                      "\n");
  const Asks asks = PartsToAsk(key, job);
  int pairs = 0;
  for (const CatalogueSpan &part : asks.parts) {
    const Copied descriptions = CopyTable(mirror, kDescriptionTable, key, names, part);
    const Copied headerData = CopyTable(mirror, kHeaderDataTable, key, names, part);
    pairs += headerData.remoteRows;
    if (!recording.spans || (!asks.mirrored && descriptions.added + headerData.added == 0))
      continue;
    HeldRows held;
    if (!LocalRowsMeeting(key, part, &held) ||
        !RecordMirroredSpan(key, part, held, server, recording.rows))
      throw MirrorError(failure + "the span asked is not recorded: " + dbErrorMsg() + "\n");
  }
  if (!mirror.EndTransaction())
    throw MirrorError(failure + "the local catalogue did not commit the rows\n");
  return pairs != 0 ? META_COPIED : META_NO_ROWS;
}

// text without the line ends that close it.
std::string OneLine(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// What became of the mirror from server that failed with text: whether the remote answered, and
// which side failed, with the failure's own text.
std::string MirrorFailure(const MirrorDatabase &mirror, const char *server,
                          const std::string &failure) {
  const std::string text = OneLine(failure);
  const std::string remote = std::string("the remote catalogue on ") + server;
  if (!mirror.ConnectError().empty())
    return remote + " did not answer (" + OneLine(mirror.ConnectError()) + ")";
  if (text.rfind("MirrorDatabase::Remote", 0) == 0) return remote + " failed (" + text + ")";
  if (mirror.RemoteAnswered())
    return remote + " answered, but the local catalogue did not take its rows (" + text + ")";
  return remote + " was not asked: the local catalogue failed first (" + text + ")";
}

}  // namespace

DBPromoteStatus Promote::PromoteMetaForSource_MYSQL(const char *server, DataKey key,
                                                    const char *project, const char *mission,
                                                    const char *experiment, const char *instrument,
                                                    const char *virtualInstrument) {
  PromoteRequire((project == nullptr && key != 0) || (key == 0 && project != nullptr),
                 "(proj == __null && local_data_key != 0) || (local_data_key == 0 && proj != "
                 "__null)");
  RemoteNames names;
  if (project) {
    names = {{Text(project), Text(mission), Text(experiment), Text(instrument),
              Text(virtualInstrument)}};
    key = dbGetDataKey(names.level[0].c_str(), names.level[1].c_str(), names.level[2].c_str(),
                       names.level[3].c_str(), names.level[4].c_str());
    if (key == 0) {  // rows under no key would belong to no source
      metaFailures_.push_back(std::string("the remote catalogue on ") + server +
                              " was not asked: the source has no data key");
      return META_NOT_COPIED;
    }
  } else {
    HierarchyNames known;
    if (!known.Load(key)) {
      metaFailures_.push_back(std::string("the remote catalogue on ") + server +
                              " was not asked: the source has no names in the catalogue");
      return META_NOT_COPIED;
    }
    names = {{known.project, known.mission, known.experiment, known.instrument,
              known.virtualInstrument}};
  }

  if (NothingToAsk(key, JobSpan())) return META_NO_ROWS;
  if (dbIsReadOnly()) {
    std::fprintf(stderr,
                 "PromoteMetaForSource_MySQL() Error: the local catalogue %s is read-only: no "
                 "rows can be mirrored into it\n",
                 dbGetName());
    metaFailures_.push_back(std::string("the local catalogue ") + dbGetName() +
                            " is read-only: no rows can be mirrored into it");
    return META_NOT_COPIED;
  }
  mirror_ = std::make_unique<MirrorDatabase>(server, kRemoteDatabase);
  // A failure rolls back what the mirror wrote (rows without the record of their span would be
  // taken for the local catalogue's own); deleting the mirror ends its open transaction and lets
  // the writer's lock go, so every way out (a std::bad_alloc too) leaves the catalogue as it was.
  // The searches then learn the source's begins afresh: the mirror may have written any.
  struct Held {
    std::unique_ptr<MirrorDatabase> &mirror;
    ~Held() {
      mirror.reset();
      SQL_dbForgetEntryTables();
    }
  } held{mirror_};
  try {
    return CopyUnaskedParts(*mirror_, key, names, JobSpan(), server);
  } catch (const MirrorError &error) {
    std::fprintf(stderr, "PromoteMetaForSource_MySQL() Error: %s\n", error.what());
    metaFailures_.push_back(MirrorFailure(*mirror_, server, error.what()));
    mirror_->RollbackTransaction();
    return META_NOT_COPIED;
  }
}
