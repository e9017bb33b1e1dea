// The remote catalogue copy of a promotion job: the catalogue rows of one source in the job's
// span, read from the remote catalogue on one of the source's fetch servers by the source's
// names, written into the local SQL catalogue under the source's local key.
#include <cstdio>
#include <string>

#include "catalogue/promote/hierarchy_names.h"
#include "catalogue/promote/mirror_database.h"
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

// The query of the remote rows of table whose span overlaps begin to end.
std::string RemoteQuery(MirrorDatabase &mirror, const char *table, const RemoteNames &names,
                        const TimeObj &begin, const TimeObj &end) {
  static const char *const kColumns[5] = {"project", "mission", "experiment", "instrument",
                                          "virtual"};
  std::string query = std::string(
                          "SELECT b_yr, b_day, b_msec, e_yr, e_day, e_msec, size, "
                          "archive_label, archive_date FROM hierarchy,") +
                      table + " WHERE hierarchy.data_key=" + table + ".data_key";
  for (int i = 0; i < 5; ++i)
    query +=
        std::string(" AND ") + kColumns[i] + "=" + mirror.RemoteLiteral(names.level[i].c_str());
  char times[160];
  std::snprintf(times, sizeof times,
                " AND BETWEEN_TIMES(b_yr, b_day, b_msec, e_yr, e_day, e_msec, %d, %d, %ld, %d, "
                "%d, %ld) > 0;",
                begin.GetYear(), begin.GetDay(), begin.GetMSec(), end.GetYear(), end.GetDay(),
                end.GetMSec());
  return query + times;
}

// Copies the remote rows of table into the local table of the same name under key; the
// number of rows copied. Throws the mirror's failure texts.
int CopyTable(MirrorDatabase &mirror, const char *table, DataKey key, const RemoteNames &names,
              const TimeObj &begin, const TimeObj &end) {
  mirror.SetTables(table, "");
  mirror.SetRemoteQuery(RemoteQuery(mirror, table, names, begin, end).c_str());
  mirror.RemoteExecute();
  int rows = mirror.RemoteNumRows();
  for (int r = 0; r < rows; ++r) {
    mirror.AddField("data_key");
    mirror.AddValue(static_cast<unsigned long>(key));
    for (int i = 0; i < mirror.RemoteNumFields(); ++i) {
      mirror.AddField(mirror.RemoteFieldName(i));
      mirror.AddValue(mirror.RemoteFieldValue(i));
    }
    mirror.LocalAddRow();
    mirror.RemoteNextRow();
  }
  mirror.RemoteFreeResult();
  return rows;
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
    if (key == 0) return META_NOT_COPIED;  // rows under no key would belong to no source
  } else {
    HierarchyNames known;
    if (!known.Load(key)) return META_NOT_COPIED;
    names = {{known.project, known.mission, known.experiment, known.instrument,
              known.virtualInstrument}};
  }

  mirror_.reset(new MirrorDatabase(server, kRemoteDatabase));
  mirror_->BeginTransaction();
  DBPromoteStatus status;
  try {
    CopyTable(*mirror_, kDescriptionTable, key, names, begin_, end_);
    const int pairs = CopyTable(*mirror_, kHeaderDataTable, key, names, begin_, end_);
    // The remote catalogue answered for the span: without header/data rows there is
    // nothing more to fetch, which counts as success too.
    status = pairs != 0 ? META_COPIED : META_NO_ROWS;
  } catch (const MirrorError &error) {
    std::fprintf(stderr, "PromoteMetaForSource_MySQL() Error: %s\n", error.what());
    mirror_->RemoteFreeResult();
    status = META_NOT_COPIED;
  }
  mirror_->EndTransaction();
  mirror_.reset();
  return status;
}
