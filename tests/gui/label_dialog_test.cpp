// The "PDS Label File Information" dialog on a real display: the defaults it shows, the range
// and length checks of Ok (a refusal stores nothing), the cut of a long text, what Ok stores,
// and Cancel.
#include <gtest/gtest.h>

#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/List.h>

#include <string>

#include "engine/pds_data.h"
#include "gui/label_checks.h"
#include "gui/pds_att_form.h"
#include "tests/gui/error_dialogs.h"
#include "tests/support/window_harness.h"

namespace {

using guitest::TakeErrors;

// The single-line fields with the value each shows for fresh label values.
const struct {
  const char *field, *shown;
} kDefaults[] = {
    {"target_name", "N/A"},  {"pid", "N/A"},        {"pfull_name", "N/A"},
    {"mission_name", "N/A"}, {"inst_hname", "N/A"}, {"inst_hid", "N/A"},
    {"inst_name", "N/A"},    {"inst_id", "N/A"},    {"data_set_id", "Unknown"},
    {"file_version", "1"},   {"release_id", "1"},   {"revision_id", "0"},
};

// The dialog edits a PDS_Data owned by the fixture, so each test reads whatever Ok stored straight
// from values.
class LabelDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    shell = window_test::MakeTopLevelShell();
    Widget mainForm = XtVaCreateManagedWidget("ZOLKtoPDS_form", xmFormWidgetClass, shell, XmNwidth,
                                              300, XmNheight, 100, nullptr);
    ASSERT_TRUE(window_test::ShowShell(shell));
    // The names file_att_dlg and Pds_att_form form the path by which ShowsTheDefaults finds the
    // fields.
    dialogShell = XtVaCreatePopupShell("file_att_dlg", xmDialogShellWidgetClass, mainForm, XmNtitle,
                                       "PDS Label File Information", nullptr);
    dialog = std::make_unique<Pds_att_form>("Pds_att_form", &values);
    dialog->DlgCreate(dialogShell);
    dialog->DlgShow();
    // Waits for the dialog shell to be mapped before a test types into it.
    ASSERT_TRUE(window_test::PumpUntil([&] { return window_test::IsShown(dialogShell); }));
  }
  void TearDown() override {
    // The dialog is deleted before the shell holding its widgets is destroyed.
    dialog.reset();
    XtDestroyWidget(shell);
    window_test::Pump();
  }

  Widget W(const std::string &name) {
    Widget w = window_test::FindWidget(dialog->baseWidget(), ("*" + name).c_str());
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  std::string Text(const std::string &name) { return window_test::FieldText(W(name)); }
  void Type(const std::string &name, const std::string &text) {
    window_test::SetText(W(name), text.c_str());
  }
  int TargetRow() {
    int *positions = nullptr;
    int count = 0;
    // Returns 0 with no target type selected; otherwise the first selected row, 1-based.
    if (!XmListGetSelectedPos(W("ttype_list"), &positions, &count)) return 0;
    const int row = positions[0];
    XtFree(reinterpret_cast<char *>(positions));
    return row;
  }
  // Errors are read right after the press, which also dismisses them.
  std::vector<std::string> Press(const char *button) {
    window_test::Press(W(button));
    return TakeErrors();
  }
  bool Shown() {
    window_test::Pump();
    return XtIsManaged(dialog->baseWidget()) && window_test::IsShown(dialogShell);
  }

  // values is handed to the dialog by address. Members are destroyed in reverse order, so dialog
  // goes before values.
  PDS_Data values;
  Widget shell = nullptr, dialogShell = nullptr;
  std::unique_ptr<Pds_att_form> dialog;
};

TEST_F(LabelDialog, ShowsTheDefaults) {
  EXPECT_EQ(window_test::WindowName(dialogShell), "PDS Label File Information");
  EXPECT_STREQ(dialog->className(), "Pds_att_form");
  // The field must be reachable by its full path from the main form.
  EXPECT_EQ(window_test::FindWidget(XtParent(dialogShell), "file_att_dlg.Pds_att_form.target_name"),
            W("target_name"));
  for (const auto &d : kDefaults) EXPECT_EQ(Text(d.field), d.shown) << d.field;
  EXPECT_EQ(Text("description_text"), "Initial Release");
  EXPECT_EQ(Text("note_text"), "Note Section");
  const std::vector<std::string> types = window_test::ListItems(W("ttype_list"));
  // 17 target types; the default N/A is row 8 (1-based), which is index 7 of the list.
  ASSERT_EQ(types.size(), 17u);
  EXPECT_EQ(types.front(), "ASTEROID");
  EXPECT_EQ(types.back(), "SUN");
  EXPECT_EQ(TargetRow(), 8);
  EXPECT_EQ(types[7], "N/A");
  EXPECT_EQ(window_test::LabelText(W("target_name_label")), "Target Name");
  EXPECT_EQ(window_test::LabelText(W("file_version_label")), "File Version Number");
  EXPECT_EQ(window_test::LabelText(W("ok_button")), "Ok");
}

TEST_F(LabelDialog, NumbersOutsideTheirRangesAreRefusedAndNothingIsStored) {
  // Each field's rule gives the message (its texts are the rules test's).
  using Rule = const char *(*)(long long);
  const struct Field {
    const char *name;
    Rule rule;
    // stored points to the getter that reads the field back after Ok.
    int16_t (PDS_Data::*stored)() const;
  } version{"file_version", FileVersionProblem, &PDS_Data::getFileVersion},
      release{"release_id", ReleaseIdProblem, &PDS_Data::getReleaseId},
      revision{"revision_id", RevisionIdProblem, &PDS_Data::getRevisionId};
  const struct Case {
    const Field &field;
    const char *text;
    long long value;  // what the text counts as
    // refused fixes each rule's range in the table. For example, "two" counts as 0 and is refused
    // for the file version, but "x" also counts as 0 and passes for the revision id, whose range
    // starts at 0.
    bool refused;
  } cases[] = {
      {version, "0", 0, true},         {version, "1", 1, false},
      {version, "99", 99, false},      {version, "100", 100, true},
      {version, "two", 0, true},  // no number counts as 0
      {release, "0", 0, true},         {release, "1", 1, false},
      {release, "9999", 9999, false},  {release, "10000", 10000, true},
      {revision, "-1", -1, true},      {revision, "0", 0, false},
      {revision, "9999", 9999, false}, {revision, "10000", 10000, true},
      {revision, "x", 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.field.name) + " " + c.text);
    // Each case starts from fresh values and reshows the dialog, so the fields hold the defaults
    // and an earlier Ok does not carry over.
    values.InitializeData();
    dialog->DlgShow();
    // The mission name is the witness: it is stored only when Ok accepts every field.
    Type("mission_name", "Mars Express");
    Type(c.field.name, c.text);
    const char *refusal = c.field.rule(c.value);
    // Checks the table against the rule before the dialog is checked against it.
    ASSERT_EQ(refusal != nullptr, c.refused);
    EXPECT_EQ(Press("ok_button"),
              refusal ? std::vector<std::string>{refusal} : std::vector<std::string>{});
    EXPECT_EQ(Shown(), refusal != nullptr);
    if (refusal) {
      EXPECT_STREQ(values.getMissionName(), "N/A");  // a refusal stores nothing
      continue;
    }
    EXPECT_STREQ(values.getMissionName(), "Mars Express");
    // The getter is called through its member pointer; release 9999, for example, must read back
    // 9999.
    EXPECT_EQ((values.*c.field.stored)(), c.value);
  }
}

TEST_F(LabelDialog, ALongTargetNameIsCutAndRefusedOnceThenStored) {
  // 31 characters, one more than the 30 that Target Name allows.
  const std::string name31 = "Comet 67P/Churyumov-Gerasimenko";
  ASSERT_EQ(name31.size(), 31u);
  Type("target_name", name31);
  Type("pid", "Team");
  // The first Ok cuts the field to 30 characters and refuses, storing nothing, not even the valid
  // pid.
  EXPECT_EQ(Press("ok_button"),
            (std::vector<std::string>{
                "String cut to 30 characters for Target Name, not including terminator."}));
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Text("target_name"), name31.substr(0, 30));
  EXPECT_STREQ(values.getTargetName(), "N/A");
  EXPECT_STREQ(values.getProdId(), "N/A");
  // The second Ok finds the cut text within its limit and stores both fields.
  EXPECT_TRUE(Press("ok_button").empty());
  EXPECT_FALSE(Shown());
  EXPECT_EQ(values.getTargetName(), name31.substr(0, 30));
  EXPECT_STREQ(values.getProdId(), "Team");
}

TEST_F(LabelDialog, WithoutATargetTypeOkIsRefused) {
  // An empty target type selection alone refuses Ok, even with a valid target name.
  XmListDeselectAllItems(W("ttype_list"));
  Type("target_name", "Mars");
  EXPECT_EQ(Press("ok_button"), (std::vector<std::string>{"A Target Type must be selected."}));
  EXPECT_TRUE(Shown());
  EXPECT_EQ(values.getTargetType(), PDS_Data::DEFAULT_TARGET_TYPE);
  EXPECT_STREQ(values.getTargetName(), "N/A");
}

TEST_F(LabelDialog, EveryTooLongTextIsRefusedWithItsOwnMessage) {
  const struct Case {
    const char *field;
    int max;
    const char *title;
  } cases[] = {
      {"pid", 20, "Producer Id"},           {"pfull_name", 60, "Producer Full Name"},
      {"mission_name", 60, "Mission Name"}, {"inst_hname", 60, "Inst. Host Name"},
      {"inst_hid", 6, "Inst. Host Id"},     {"inst_name", 60, "Inst. Name"},
      {"inst_id", 12, "Inst. Id"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.field);
    // Shown again because an accepted Ok hides the dialog.
    dialog->DlgShow();
    Type(c.field, std::string(static_cast<size_t>(c.max), 'a'));  // exactly max passes
    EXPECT_TRUE(Press("ok_button").empty());
    dialog->DlgShow();
    // One character over the limit: the field is cut back to max, and Ok refuses with the field's
    // title and limit, for example 6 for Inst. Host Id.
    Type(c.field, std::string(static_cast<size_t>(c.max) + 1, 'b'));
    EXPECT_EQ(
        Press("ok_button"),
        (std::vector<std::string>{"String cut to " + std::to_string(c.max) + " characters for " +
                                  c.title + ", not including terminator."}));
    EXPECT_EQ(Text(c.field), std::string(static_cast<size_t>(c.max), 'b'));
  }
}

TEST_F(LabelDialog, OkStoresEveryValueAndCancelRestoresEveryField) {
  // Row 15 (1-based) is stored as target type 15.
  window_test::SelectListItem(W("ttype_list"), 15);
  Type("target_name", "Mars");
  Type("data_set_id", "MEX-M-ASPERA3-2-EDR-V1.0");
  Type("description_text", "Two\nlines");
  Type("note_text", "A note");
  Type("file_version", "3");
  Type("release_id", "12");
  Type("revision_id", "4");
  EXPECT_TRUE(Press("ok_button").empty());
  EXPECT_EQ(values.getTargetType(), 15);
  EXPECT_STREQ(values.getTargetName(), "Mars");
  EXPECT_STREQ(values.getDataSetId(), "MEX-M-ASPERA3-2-EDR-V1.0");
  EXPECT_STREQ(values.getDescription(), "Two\nlines");
  EXPECT_STREQ(values.getNote(), "A note");
  EXPECT_EQ(values.getFileVersion(), 3);
  EXPECT_EQ(values.getReleaseId(), 12);
  EXPECT_EQ(values.getRevisionId(), 4);

  dialog->DlgShow();
  window_test::SelectListItem(W("ttype_list"), 2);
  // Every single-line field gets 9, which is within every numeric range, so only Cancel can
  // explain the restored texts.
  for (const auto &d : kDefaults) Type(d.field, "9");
  Type("description_text", "changed");
  Type("note_text", "changed");
  // Cancel must store nothing and refill every field and the list selection from values, that is,
  // from what the first Ok stored.
  EXPECT_TRUE(Press("cancel_button").empty());
  EXPECT_FALSE(Shown());
  EXPECT_EQ(TargetRow(), 15);
  EXPECT_EQ(Text("target_name"), "Mars");
  EXPECT_EQ(Text("pid"), "N/A");
  EXPECT_EQ(Text("data_set_id"), "MEX-M-ASPERA3-2-EDR-V1.0");
  EXPECT_EQ(Text("description_text"), "Two\nlines");
  EXPECT_EQ(Text("note_text"), "A note");
  EXPECT_EQ(Text("file_version"), "3");
  EXPECT_EQ(Text("release_id"), "12");
  EXPECT_EQ(Text("revision_id"), "4");
  EXPECT_EQ(values.getTargetType(), 15);
  // Ok never changed pid, so the field and the stored value both stay N/A.
  EXPECT_STREQ(values.getProdId(), "N/A");
}

}  // namespace
