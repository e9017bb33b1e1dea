// The PDS table: opening it on the first pass, its rows, and ending the product.
#include "engine/table_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/engine_report.h"
#include "engine/engine_error.h"
#include "engine/job.h"
#include "engine/label_writer.h"
#include "engine/row_writer.h"
#include "engine/rows.h"
#include "engine/tab_data.h"
#include "engine/time_block.h"
#include "zolk_reader/zolk.h"

namespace {

// The two time fields of a span (begin and end), made once for all the rows of a pass.
class TimeFields {
 public:
  explicit TimeFields(const Time_Block &span) {
    char *end = Z2P_format_time_field(text_, span.getByear(), span.getBday(), span.getBsec(),
                                      span.getBnano());
    end = Z2P_format_time_field(end, span.getEyear(), span.getEday(), span.getEsec(),
                                span.getEnano());
    length_ = static_cast<size_t>(end - text_);
  }
  void WriteTo(RowWriter &out) const { out.Text(text_, length_); }

 private:
  char text_[2 * Z2P_TIME_FIELD_ROOM];
  size_t length_;
};

// Everything of a row before its values: the time fields of the span, the kind's label, the
// kind, the name and the unit.
void RowStart(RowWriter &out, const TimeFields &span, const tab_data &row, int kind) {
  span.WriteTo(out);
  const char *label = Z2P_row_kind_label(kind);
  out.Char('"');
  out.Text(label ? label : "");
  out.Text("\",", 2);
  out.Padded(kind, 1);
  out.Text(",\"", 2);
  out.Text(row.name);
  out.Text("\",\"", 3);
  out.Text(row.unit);
  out.Text("\",", 2);
}

// The values a row writes in a pass: its samples, never more than its buffer holds.
int ValuesOf(const tab_data &row) { return std::min<int>(row.samples, row.value_capacity); }

// One row of the main source.
void DataRow(RowWriter &out, const TimeFields &span, const tab_data &row, bool qualityColumn) {
  const int kind = std::abs(row.data_type);
  RowStart(out, span, row, kind);
  out.Values(row.values, ValuesOf(row));
  if (qualityColumn) {
    out.Char(',');
    if (kind == ROW_SENSOR) out.Number(row.quality);
  }
  out.Text("\r\n", 2);
}

// One MODE DATA row of n value fields: the mode's value, then empty fields.
void ModeRow(RowWriter &out, const TimeFields &span, tab_data *row, int n, bool qualityColumn) {
  ++row->mode_rows;
  RowStart(out, span, *row, ROW_MODE_DATA);
  out.Number(row->value_capacity > 0 ? row->values[0] : ZOLK_FILL_VALUE);
  for (int i = 1; i < n; ++i) out.Char(',');
  if (qualityColumn) out.Char(',');
  out.Text("\r\n", 2);
}

// The MODE DATA rows of the mode companion (made current for the writing; the main source is
// current afterwards), n value fields each.
void ModeRows(ZOLKtoPDSdata *job, RowWriter &out, const Time_Block &sensorSet, int n,
              bool qualityColumn) {
  if (EX_INFO *companion = Z2P_mode_companion(job)) {
    const TimeFields span(sensorSet);
    const int32_t rows = tab_data_rows(companion);
    for (int32_t i = 0; i < rows; ++i)
      ModeRow(out, span, &companion->tab_data_list[i], n, qualityColumn);
    Z2P_main_source(job);
  }
}

// Hands the written text to the table; a table that cannot be written ends the conversion with
// the cause.
void Finish(ZOLKtoPDSdata *job, RowWriter &out) {
  PDS_Data *files = job->getFileAttData();
  if (!out.Flush() || std::ferror(files->getCSVSFileid()))
    job->processWriteError(Z2P_TABLE_OPEN_FAILED, out.Failure());
}

}  // namespace

void Z2P_create_PDS_format_ZOLK_data_file(ZOLKtoPDSdata *job, Time_Block *samples,
                                          Time_Block *sensorSet, int pass) {
  Z2P_main_source(job);
  if (pass == 0) {
    const std::string path = std::string(job->getFormatFileName()) + ".CSV";
    job->setFormatFileName(path.c_str());
    PDS_Data *label = job->getFileAttData();
    if (!label->CreateProductFile(PDS_Data::PRODUCT_TABLE, path))
      job->processErrorCode(Z2P_TABLE_OPEN_FAILED, 1);
    label->setByear(samples->getByear());
    label->setBday(samples->getBday());
    label->setBsec(samples->getBsec());
    label->setBnano(samples->getBnano());
  }
  Z2P_ZOLK_data_to_PDS_format_file(job, samples, sensorSet);
}

void Z2P_ZOLK_data_to_PDS_format_file(ZOLKtoPDSdata *job, Time_Block *samples,
                                      Time_Block *sensorSet) {
  const EX_INFO *main = Z2P_main_source(job);
  const bool qualityColumn = Z2P_quality_column(main);
  const int32_t rows = main ? tab_data_rows(main) : 0;
  RowWriter out(job->getFileAttData()->getCSVSFileid());
  const TimeFields span(*samples);
  for (int32_t i = 0; i < rows; ++i) DataRow(out, span, main->tab_data_list[i], qualityColumn);
  if (rows > 0 && main->tab_data_list[0].set_advanced)
    ModeRows(job, out, *sensorSet, ValuesOf(main->tab_data_list[rows - 1]), qualityColumn);
  Finish(job, out);
}

void Z2P_time_to_PDS_format_file(ZOLKtoPDSdata *job, Time_Block *span) {
  RowWriter out(job->getFileAttData()->getCSVSFileid());
  TimeFields(*span).WriteTo(out);
  Finish(job, out);
}

void Z2P_ZOLK_mode_to_PDS_format_file(ZOLKtoPDSdata *job, Time_Block *sensorSet) {
  if (!job->getFileAttData()->getCSVSFileid()) return;
  const EX_INFO *main = Z2P_main_source(job);
  if (!main || tab_data_rows(main) == 0) return;
  const bool qualityColumn = Z2P_quality_column(main);
  RowWriter out(job->getFileAttData()->getCSVSFileid());
  ModeRows(job, out, *sensorSet, ValuesOf(main->tab_data_list[0]), qualityColumn);
  Finish(job, out);
}

void Z2P_close_PDS_format_file(ZOLKtoPDSdata *job, Time_Block *samples, int passes, int flag) {
  PDS_Data *label = job->getFileAttData();
  if (!label->getCSVSFileid()) {
    CurrentEngineReport().ShowMessage(
        ENGINE_PLAIN_MESSAGE, "User Beware",
        "No data was processed for the time period selected; therefore, no file was generated.");
    job->setRemoveFileFlag(false);
    return;
  }
  Z2P_create_PDS_label_file(job, samples, passes, flag);
  if (!label->CloseProductFile(PDS_Data::PRODUCT_TABLE))
    job->processWriteError(Z2P_TABLE_OPEN_FAILED, errno);
  PDS_Data::ProductFile refused = PDS_Data::PRODUCT_TABLE;
  if (!label->PublishProductFiles(&refused))
    job->processErrorCode(
        refused == PDS_Data::PRODUCT_LABEL ? Z2P_LABEL_OPEN_FAILED : Z2P_TABLE_OPEN_FAILED, 1);
}
