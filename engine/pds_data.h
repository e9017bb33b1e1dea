// PDS_Data: the values that go into a product's PDS label (target, instrument, mission,
// producer, data set, description, note, versions), the product's open files and its begin
// time; their defaults from the description files of a source; and the PDS_ATTRIBUTES block
// of a job file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "catalogue/db/data_key.h"

class JobFileReader;

class PDS_Data {
 public:
  // Entries of the target type list; TARGET_TYPE counts from 1.
  enum { TARGET_TYPE_COUNT = 17, DEFAULT_TARGET_TYPE = 8 };

  // InitializeData.
  PDS_Data();

  // Every default: source-dependent values (DataSourceDependent), target list and type
  // (InitializeLists), description "Initial Release", note "Note Section", file version 1,
  // release 1, revision 0, no files (none open, none being written), begin time -1.
  void InitializeData();
  // The 17 target type names; TARGET_TYPE 8 ("N/A").
  void InitializeLists();
  // TARGET_NAME, the instrument, host, mission and producer values "N/A", DATA_SET_ID
  // "Unknown".
  void DataSourceDependent();

  // Defaults from the source's descriptions: DataSourceDependent; then, from the MUBE
  // description in force one second from the begin of the source's first catalogued
  // description, PRODUCER_FULL_NAME = its first contact without trailing blanks ("N/A" when
  // empty); then, from the KEBO description, PRODUCER_ID = its experiment followed by " TEAM".
  // Answers 1, or the first failing status (the catalogue's, the MUBE reader's or the KEBO
  // reader's); the values behind the failing step keep theirs.
  int InferValues(DataKey key);

  // Writes the PDS_ATTRIBUTES block: its first and last line at indent blanks, the value
  // lines at indent + 3.
  void Write(FILE *stream, int indent) const;
  // Reads a PDS_ATTRIBUTES block written with indent 0: TARGET_TYPE must lie in the target
  // list and the versions in 16 bits; texts are cut to their fields. False with the reader's
  // problem set on the first line that does not read; the values read so far are then set.
  bool Read(JobFileReader &in);
  // Why the block Write makes would not read back: a one-line text holding a line break, a
  // carriage return inside a line of any text, or a line of the description or note equal to
  // its end marker. Answers the first such text's problem ("the <KEYWORD> text ..."), or the
  // empty text when every value reads back.
  std::string SaveProblem() const;

  // The product files of a conversion: the table and the label. They are written under
  // temporary names in the product's directory and appear under their own names only when both
  // are complete, so that an interrupted or failed conversion never leaves a partial product
  // and never removes an older one.
  enum ProductFile { PRODUCT_TABLE, PRODUCT_LABEL };
  // Creates the product's table or label, to become path, as a new temporary file beside it,
  // ".<name of path>.partial.<process id>" (another name is tried when that one exists; an
  // existing file or link is never opened): the handle becomes getCSVSFileid or getLabelFileid,
  // and a termination signal removes the temporary file until it is published or removed. Null
  // when the file cannot be created (nothing changes then).
  FILE *CreateProductFile(ProductFile which, const std::string &path);
  // Closes the product file's handle, when open, and clears it. Answers false when the flush or
  // close failed (what was written may be lost), with errno telling why.
  bool CloseProductFile(ProductFile which);
  // The product is finished (its files closed): renames the temporary files over their final
  // names, the table first and then the label; an older label of the product's name is put
  // aside (under a new name, ".<label's name>.replaced.<process id>" or, when that is taken, the
  // same with ".1", ".2", ...) before the table appears and removed once the new label is there,
  // so that no label describes a table other than its own. Termination signals are held
  // meanwhile. Only files (or links) are replaced: something else under either name (a
  // directory, FIFO, socket) refuses the product, and it and any older product stay as they
  // were. When the table cannot be renamed, the older product stays as it was; when the label
  // cannot, the new table is removed again. False on any failure, the temporary files then left
  // to RemoveCreatedProductFiles, and *refused (when given) the file that could not be
  // published under its name.
  bool PublishProductFiles(ProductFile *refused = nullptr);
  // The error path: closes the open product files, clears their handles and deletes the
  // temporary files of this conversion, and only those (nothing under a product's own name).
  void RemoveCreatedProductFiles();
  // The temporary path of a product file being written ("" when there is none).
  const std::string &PartialPath(ProductFile which) const {
    return which == PRODUCT_TABLE ? partialTablePath_ : partialLabelPath_;
  }

  // Product file handles (not owned; the engine opens and closes them with the operations
  // above).
  FILE *getLabelFileid() const { return labelFile_; }
  void setLabelFileid(FILE *file) { labelFile_ = file; }
  FILE *getFormatFileid() const { return formatFile_; }
  void setFormatFileid(FILE *file) { formatFile_ = file; }
  FILE *getCSVSFileid() const { return tableFile_; }
  void setCSVSFileid(FILE *file) { tableFile_ = file; }

  // Begin of the product (-1 until the first pass sets it).
  int16_t getByear() const { return byear_; }
  void setByear(int16_t year) { byear_ = year; }
  int16_t getBday() const { return bday_; }
  void setBday(int16_t day) { bday_ = day; }
  int32_t getBsec() const { return bsec_; }
  void setBsec(int32_t seconds) { bsec_ = seconds; }
  int32_t getBnano() const { return bnano_; }
  void setBnano(int32_t nanoseconds) { bnano_ = nanoseconds; }

  // Label texts; each setter cuts the text to its field (null stands for the empty text).
  const char *getInstHostName() const { return instHostName_; }
  void setInstHostName(const char *text);  // 60 characters
  const char *getInstHostId() const { return instHostId_; }
  void setInstHostId(const char *text);  // 6
  const char *getInstName() const { return instName_; }
  void setInstName(const char *text);  // 60
  const char *getInstId() const { return instId_; }
  void setInstId(const char *text);  // 12
  const char *getTargetName() const { return targetName_; }
  void setTargetName(const char *text);  // 30
  const char *getMissionName() const { return missionName_; }
  void setMissionName(const char *text);  // 60
  const char *getProdId() const { return prodId_; }
  void setProdId(const char *text);  // 20
  const char *getProdFullName() const { return prodFullName_; }
  void setProdFullName(const char *text);  // 60
  const char *getDataSetId() const { return dataSetId_; }
  void setDataSetId(const char *text);  // 40

  // TARGET_TYPE, 1 to 17: the setter refuses (false, type unchanged) any other value, so
  // getTargetTypeList(getTargetType() - 1) always names the type.
  int getTargetType() const { return targetType_; }
  bool setTargetType(int type);
  // Entry index (0 to 16) of the target type list; null for another index.
  const char *getTargetTypeList(int index) const;
  // Sets entry index, cut to 20 characters; an index outside the list is ignored.
  void setTargetTypeList(int index, const char *text);

  // Description and note: any length; their setters also set the byte count to length + 1.
  const char *getDescription() const { return description_.c_str(); }
  void setDescription(const char *text);
  int32_t getDescriptionBytes() const { return descriptionBytes_; }
  void setDescriptionBytes(int32_t bytes) { descriptionBytes_ = bytes; }
  const char *getNote() const { return note_.c_str(); }
  void setNote(const char *text);
  int32_t getNoteBytes() const { return noteBytes_; }
  void setNoteBytes(int32_t bytes) { noteBytes_ = bytes; }

  // Versions (their ranges are the label dialog's to check).
  int16_t getFileVersion() const { return fileVersion_; }
  void setFileVersion(int16_t version) { fileVersion_ = version; }
  int16_t getReleaseId() const { return releaseId_; }
  void setReleaseId(int16_t id) { releaseId_ = id; }
  int16_t getRevisionId() const { return revisionId_; }
  void setRevisionId(int16_t id) { revisionId_ = id; }

 private:
  // The handle, the temporary path and the final path of a product file.
  FILE *&HandleOf(ProductFile which) { return which == PRODUCT_TABLE ? tableFile_ : labelFile_; }
  std::string &PartialPathOf(ProductFile which) {
    return which == PRODUCT_TABLE ? partialTablePath_ : partialLabelPath_;
  }
  std::string &FinalPathOf(ProductFile which) {
    return which == PRODUCT_TABLE ? finalTablePath_ : finalLabelPath_;
  }
  // Closes the handle without waiting for the disk and deletes the temporary file.
  void DiscardProductFile(ProductFile which);

  FILE *labelFile_ = nullptr;
  FILE *formatFile_ = nullptr;
  FILE *tableFile_ = nullptr;
  std::string partialTablePath_;  // empty: no table being written
  std::string partialLabelPath_;
  std::string finalTablePath_;
  std::string finalLabelPath_;
  int16_t byear_ = -1, bday_ = -1;
  int32_t bsec_ = -1, bnano_ = -1;
  char instHostName_[61] = "";
  char instHostId_[7] = "";
  char instName_[61] = "";
  char instId_[13] = "";
  int8_t targetType_ = DEFAULT_TARGET_TYPE;
  char targetTypeList_[TARGET_TYPE_COUNT][21] = {};
  char targetName_[31] = "";
  char missionName_[61] = "";
  char prodId_[21] = "";
  char prodFullName_[61] = "";
  char dataSetId_[41] = "";
  int32_t descriptionBytes_ = 0;
  std::string description_;
  int32_t noteBytes_ = 0;
  std::string note_;
  int16_t fileVersion_ = 1;
  int16_t releaseId_ = 1;
  int16_t revisionId_ = 0;
};
