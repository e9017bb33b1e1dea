// The job's records: label value widths and defaults, target types, and the document base.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data_item.h"
#include "engine/document.h"
#include "engine/pds_data.h"

namespace {

// A new record holds "N/A" in its text fields, and every byte count is the text length plus one:
// "Initial Release" has 15 characters and counts 16, and "Note Section" has 12 and counts 13.
TEST(PdsData, DefaultsOfANewRecord) {
  PDS_Data labels;
  for (const char *value : {labels.getTargetName(), labels.getInstHostName(),
                            labels.getInstHostId(), labels.getInstName(), labels.getInstId(),
                            labels.getMissionName(), labels.getProdId(), labels.getProdFullName()})
    EXPECT_STREQ(value, "N/A");
  EXPECT_STREQ(labels.getDataSetId(), "Unknown");
  EXPECT_STREQ(labels.getDescription(), "Initial Release");
  EXPECT_EQ(labels.getDescriptionBytes(), 16);
  EXPECT_STREQ(labels.getNote(), "Note Section");
  EXPECT_EQ(labels.getNoteBytes(), 13);
  EXPECT_EQ(labels.getFileVersion(), 1);
  EXPECT_EQ(labels.getReleaseId(), 1);
  EXPECT_EQ(labels.getRevisionId(), 0);
  // The target type counts from one, while the list is indexed from zero, so type 8 reads entry 7,
  // which is "N/A".
  EXPECT_EQ(labels.getTargetType(), 8);
  EXPECT_STREQ(labels.getTargetTypeList(labels.getTargetType() - 1), "N/A");
  EXPECT_EQ(labels.getByear(), -1);
  EXPECT_EQ(labels.getBnano(), -1);
  EXPECT_EQ(labels.getLabelFileid(), nullptr);
  EXPECT_EQ(labels.getCSVSFileid(), nullptr);
}

// Each case pairs a setter and a getter through member pointers with the width its field keeps.
TEST(PdsData, TextSettersCutToTheirFields) {
  const std::string longText(100, 'x');
  PDS_Data labels;
  struct Case {
    void (PDS_Data::*set)(const char *);
    const char *(PDS_Data::*get)() const;
    size_t width;
  } cases[] = {
      {&PDS_Data::setInstHostName, &PDS_Data::getInstHostName, 60},
      {&PDS_Data::setInstHostId, &PDS_Data::getInstHostId, 6},
      {&PDS_Data::setInstName, &PDS_Data::getInstName, 60},
      {&PDS_Data::setInstId, &PDS_Data::getInstId, 12},
      {&PDS_Data::setTargetName, &PDS_Data::getTargetName, 30},
      {&PDS_Data::setMissionName, &PDS_Data::getMissionName, 60},
      {&PDS_Data::setProdId, &PDS_Data::getProdId, 20},
      {&PDS_Data::setProdFullName, &PDS_Data::getProdFullName, 60},
      {&PDS_Data::setDataSetId, &PDS_Data::getDataSetId, 40},
  };
  // A 100-character text is cut to the field's width. The short text that follows must replace it
  // whole, so nothing of the longer value may remain after its end.
  for (const Case &c : cases) {
    (labels.*c.set)(longText.c_str());
    EXPECT_EQ(std::string((labels.*c.get)()), longText.substr(0, c.width)) << c.width;
    (labels.*c.set)("short");
    EXPECT_STREQ((labels.*c.get)(), "short");
  }
  // Entries of the target-type list are cut to 20 characters.
  labels.setTargetTypeList(3, longText.c_str());
  EXPECT_EQ(std::string(labels.getTargetTypeList(3)), longText.substr(0, 20));
  // The description is not cut: all 100 characters stay, and the count is 101.
  labels.setDescription(longText.c_str());
  EXPECT_EQ(labels.getDescriptionBytes(), 101);
  EXPECT_EQ(std::string(labels.getDescription()), longText);
  labels.setNote("");
  EXPECT_EQ(labels.getNoteBytes(), 1);
  // InitializeData brings back the defaults, including list entry 3, which the setter overwrote
  // above.
  labels.InitializeData();
  EXPECT_STREQ(labels.getDescription(), "Initial Release");
  EXPECT_STREQ(labels.getTargetTypeList(3), "DUST");
}

// The list holds 17 entries at indices 0 to 16. Indices outside that range give null, and
// setTargetType accepts only 1 to 17, keeping the old type when it refuses one.
TEST(PdsData, TargetTypeStaysInTheList) {
  PDS_Data labels;
  EXPECT_STREQ(labels.getTargetTypeList(0), "ASTEROID");
  EXPECT_STREQ(labels.getTargetTypeList(16), "SUN");
  EXPECT_EQ(labels.getTargetTypeList(-1), nullptr);
  EXPECT_EQ(labels.getTargetTypeList(17), nullptr);
  EXPECT_TRUE(labels.setTargetType(17));
  EXPECT_FALSE(labels.setTargetType(18));
  EXPECT_FALSE(labels.setTargetType(0));
  EXPECT_EQ(labels.getTargetType(), 17);
}

// Rows count from one: row 2 of {4, 9} gives 9. Row 0, row 3 and row -1 give ATT_BAD_UNIT_ROW and
// leave the -7 in unit untouched.
TEST(AttData, UnitAtRowCountsFromOneWithinTheList) {
  const std::vector<int> units = {4, 9};
  struct Case {
    int row, status, unit;
  } cases[] = {{1, 1, 4},
               {2, 1, 9},
               {0, ATT_BAD_UNIT_ROW, -7},
               {3, ATT_BAD_UNIT_ROW, -7},
               {-1, ATT_BAD_UNIT_ROW, -7}};
  for (const Case &c : cases) {
    int unit = -7;
    EXPECT_EQ(Att_Data::UnitAtRow(units, c.row, &unit), c.status) << c.row;
    EXPECT_EQ(unit, c.unit) << c.row;
  }
}

// CopyDSRC takes the row and the attributes of the source, and setAttData then resets them to
// sensor -1 and group 0.
TEST(DsrcData, CopyTakesAttributesAndRow) {
  Dsrc_Data first(1, 0), second(2, 0);
  first.getAttData()->setKeboSensor(5);
  first.getAttData()->setAncillary(ANCILLARY_CALIBRATION);
  second.CopyDSRC(first);
  EXPECT_EQ(second.getRow(), 1);
  EXPECT_EQ(second.getAttData()->getKeboSensor(), 5);
  EXPECT_EQ(second.getAttData()->getAncillary(), ANCILLARY_CALIBRATION);
  second.setAttData();
  EXPECT_EQ(second.getAttData()->getKeboSensor(), -1);
  EXPECT_EQ(second.getAttData()->getGroup(), 0);
}

// New, Open and Save each run their attached procedure once with the given data, so three calls
// are recorded. New and Open also clear the dirty flag.
TEST(Document, ProceduresRunWithTheirDataAndClearTheDirtyFlag) {
  std::vector<std::string> calls;
  auto record = [](void *data) { static_cast<std::vector<std::string> *>(data)->push_back("x"); };
  Document document;
  EXPECT_EQ(document.New(), 1);  // nothing attached
  document.AttachNewProc(record, &calls);
  document.AttachOpenProc(record, &calls);
  document.AttachSaveProc(record, &calls);
  document.SetDirtyFlag();
  EXPECT_TRUE(document.IsDirty());
  EXPECT_EQ(document.New(), 1);
  EXPECT_FALSE(document.IsDirty());
  document.SetDirtyFlag();
  EXPECT_EQ(document.Open("a"), 1);
  EXPECT_FALSE(document.IsDirty());
  EXPECT_EQ(document.Save("a"), 1);
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(document.fileProblem(), "");  // the base gives no reason
  document.SetDirtyFlag();
  // ResetStructure clears the dirty flag and detaches the procedures, so the New after it still
  // returns 1 but records no fourth call.
  document.ResetStructure();
  EXPECT_FALSE(document.IsDirty());
  EXPECT_EQ(document.New(), 1);
  EXPECT_EQ(calls.size(), 3u);
}

}  // namespace
