// ZOLKtoPDSdata: the conversion job, the one object the window, batch mode and the engine
// share. It holds the time range, the PDS label values, the data source, the list of data
// items and the run-time state of a conversion, and loads and saves itself as a job file
// (".Z2P"; the engine's answer files, ".ans", have the same format).
//
// The engine's members live with their concern: processErrorCode in error_handling.cpp,
// free_process_memory and ResetDataList with the row records (tab_data.cpp); the Z2P_ steps
// are functions that take the job first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "blocks/zolk_source.h"
#include "blocks/zolk_time.h"
#include "catalogue/db/data_key.h"
#include "engine/data_item.h"
#include "engine/document.h"
#include "engine/pds_data.h"

class Promote;
class ZOLKtoPDSerror;

// The job's data items in list order; item n (from 0) has row n + 1.
using DataItemList = std::vector<std::unique_ptr<Dsrc_Data>>;

// The outcome of reading or writing a job file: ok, or a message naming the file (and, for a
// file that does not read, the line).
struct JobFileStatus {
  bool ok = true;
  std::string message;
};

class ZOLKtoPDSdata : public Document {
 public:
  // Fresh time block (ZolkTimeCreate, ZolkTimeInit), label values and source block; no items,
  // no promotion object; data key 0, not defined, version 0, file name "Untitled.Z2P", output
  // base name empty, batch mode, all-sensors flag 0, QVT input variable -1.
  ZOLKtoPDSdata();
  // Demotes and deletes the promotion object (DemoteData), then frees every part.
  ~ZOLKtoPDSdata() override;
  ZOLKtoPDSdata(const ZOLKtoPDSdata &) = delete;
  ZOLKtoPDSdata &operator=(const ZOLKtoPDSdata &) = delete;

  // Empties the job: no items, data key 0, not defined, version 0, file name "Untitled.Z2P",
  // output base name empty, all-sensors 0; then Document::New. The time block, label values
  // and source block stay. Answers 1.
  int New() override;
  // Loads the job file at path (Read, items required: a job that cannot be saved is not opened
  // either); on success the file name becomes path, the output base name is emptied and
  // Document::Open runs; answers 1. When the file cannot be opened, does not read or holds no
  // data item, answers -1, fileProblem() says why, and the job is exactly as it was.
  int Open(const char *path) override;
  // Runs Document::Save first, then writes the job file at path: answers 1, and the file name
  // becomes path and the output base name is emptied. Answers -1, with fileProblem() saying
  // why, when the job has no data key or no items, when a source name or a label text could
  // not be read back (PDS_Data::SaveProblem), or when the file cannot be created, written or
  // closed.
  int Save(const char *path) override;

  // Reads a job file body from stream (fileName names it in messages): the time block, the
  // label values, the source block, the items, the all-sensors flag and the QVT input
  // variable. On success they replace the job's (the three parts are overwritten in place,
  // the items replaced), the data key becomes the source's and the job is defined when that
  // key is not 0. On failure nothing changes and the status names the file and the line. With
  // itemsRequired, a file that holds no data item fails too.
  JobFileStatus Read(FILE *stream, const std::string &fileName, bool itemsRequired = false);
  // Writes the job file body (all blocks with indent 0).
  void Write(FILE *stream) const;
  // Why the last Open or Save failed; empty after one that succeeded.
  const std::string &fileProblem() const override { return fileProblem_; }

  // Ends the conversion on a status it does not accept (see ZOLKtoPDSerror for the message).
  // The warning -479 answers 0 and changes nothing. A fatal code: the product files this
  // conversion is writing are closed and their temporary files deleted
  // (PDS_Data::RemoveCreatedProductFiles; no other file is touched, an older product stays), with
  // freeMemory set the rows and the reader's records are freed (free_process_memory), the fetched
  // files are demoted (DemoteData) and an item list expanded to all sensors is cut back
  // (ResetDataList); the job keeps its settings. Then, in the window (interactive flag set), the
  // ZOLKtoPDSerror* is thrown, and its catcher deletes it; in batch mode the message is written on
  // standard output and the process ends with exit status -1.
  int processErrorCode(int code, int freeMemory);
  // The same end for a product file that was opened but could not be written, code -475 (the
  // table) or -477 (the label), with freeMemory set: the message says that writing failed and,
  // with an error (an errno value) other than 0, why (ZOLKtoPDSerror::WriteFailure).
  void processWriteError(int code, int error);
  // The same end, with freeMemory set, for a failure of code that a message of its own, text,
  // says better than the code's usual text (ZOLKtoPDSerror::WithText).
  void processErrorText(int code, const std::string &text);
  // Frees every row array on the reader's records (walking only the rows each holds), with
  // their value buffers and unit conversions, then the reader's records (free_experiment_info).
  void free_process_memory();
  // With the all-sensors flag set, deletes every item after the first. Answers 1.
  int ResetDataList();

  // A new promotion object Promote("ZOLKtoPDS", 1) becomes the current one; the objects made
  // before it stay with the job until DemoteData (a conversion that fetches a pitch-angle source
  // too keeps both).
  void CreatePromoteList();
  // Removes what every promotion object fetched (DemoteAllData(0)) and deletes them.
  void DemoteData();

  // The owned parts. Their set operations make a fresh part (pointers to the old one dangle).
  ZolkTimeStruct *getTimeData() const { return timeData_.get(); }
  void setTimeData();
  PDS_Data *getFileAttData() const { return fileAttData_.get(); }
  void setFileAttData() { fileAttData_ = std::make_unique<PDS_Data>(); }
  ZolkSource *getZolkData() const { return zolkData_.get(); }
  void setZolkData() { zolkData_.reset(ZolkSourceCreate()); }
  DataItemList &getDataList() { return dataList_; }
  const DataItemList &getDataList() const { return dataList_; }
  // No items.
  void setDataList() { dataList_.clear(); }
  // The current promotion object; null when there is none.
  Promote *getPromoteList() const {
    return promoteLists_.empty() ? nullptr : promoteLists_.back().get();
  }
  // No promotion object (all deleted without demoting).
  void setPromoteList();

  DataKey getDataKey() const { return dataKey_; }
  void setDataKey(DataKey key) { dataKey_ = key; }
  uint16_t getVersion() const { return version_; }
  void setVersion(uint16_t version) { version_ = version; }
  bool getDefined() const { return defined_; }
  void setDefined(bool defined) { defined_ = defined; }
  bool getInteractive() const { return interactive_; }
  void setInteractive(bool interactive) { interactive_ = interactive; }
  const char *getFileName() const { return fileName_.c_str(); }
  void setFileName(const char *name) { fileName_ = name ? name : ""; }
  const char *getFormatFileName() const { return formatFileName_.c_str(); }
  void setFormatFileName(const char *name) { formatFileName_ = name ? name : ""; }
  bool getRemoveFileFlag() const { return removeFileFlag_; }
  void setRemoveFileFlag(bool remove) { removeFileFlag_ = remove; }
  // A continued conversion started by the last conversion failed (its exit status was not 0).
  bool getContinuedRunFailed() const { return continuedRunFailed_; }
  void setContinuedRunFailed(bool failed) { continuedRunFailed_ = failed; }
  bool getAllSensors() const { return allSensors_; }
  void setAllSensors(bool all) { allSensors_ = all; }
  // -1 when none; 16-bit.
  int getQvtInputVariable() const { return qvtInputVariable_; }
  void setQvtInputVariable(int variable) { qvtInputVariable_ = static_cast<int16_t>(variable); }

 private:
  // processErrorCode's end for an error made.
  int processError(std::unique_ptr<ZOLKtoPDSerror> error, int freeMemory);
  // Whether a listing of this conversion got no answer for a source's catalogue data after its
  // mirror gave up a catalogue lock (Promote::CatalogueDataLockedOut).
  bool CatalogueDataLockedOut() const;

  ZolkTimePtr timeData_;
  std::unique_ptr<PDS_Data> fileAttData_;
  ZolkSourcePtr zolkData_;
  DataItemList dataList_;
  DataKey dataKey_ = 0;
  uint16_t version_ = 0;
  bool defined_ = false;
  bool interactive_ = false;
  std::string fileName_;
  std::string formatFileName_;
  bool removeFileFlag_ = false;
  bool allSensors_ = false;
  bool continuedRunFailed_ = false;
  int16_t qvtInputVariable_ = -1;
  std::vector<std::unique_ptr<Promote>> promoteLists_;  // the current one last
  std::string fileProblem_;
};
