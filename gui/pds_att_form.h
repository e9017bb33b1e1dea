// Pds_att_form: the "PDS Label File Information" dialog, which edits the job's PDS label values
// in place: target type and name, producer id and full name, mission, instrument host and
// instrument names and ids, data set id, description, note, file version, release id and
// revision id. Ok checks the lengths of eight texts and the ranges of the three numbers, stores
// everything and hides the dialog; Cancel reloads the widgets from the job and hides it.
#pragma once
#include <Xm/Xm.h>

#include <string>

#include "engine/pds_data.h"
#include "ui/ui_component.h"

class Pds_att_form : public UIComponent {
 public:
  // The nine single-line text fields, in the order Ok checks and stores them.
  enum TextField {
    TARGET_NAME,
    PRODUCER_ID,
    PRODUCER_FULL_NAME,
    MISSION_NAME,
    INST_HOST_NAME,
    INST_HOST_ID,
    INST_NAME,
    INST_ID,
    DATA_SET_ID,
    TEXT_FIELD_COUNT
  };
  // The three number fields, in the order Ok checks them.
  enum NumberField { FILE_VERSION, RELEASE_ID, REVISION_ID, NUMBER_FIELD_COUNT };

  // A dialog over the job's label values (not owned); no widgets until DlgCreate.
  Pds_att_form(const char *name, PDS_Data *values);
  // Takes the popdown callback off the shell; the base destroys the widgets.
  ~Pds_att_form() override;

  // "Pds_att_form".
  const char *className() override;
  // Builds the form named like the component under parent (the dialog shell "file_att_dlg"):
  // the text fields with their labels, "description_text" and "note_text" in their scrolled
  // windows, the target type list "ttype_list" filled with the 17 target types, Ok and Cancel.
  // The shell's popdown runs EnactCancel.
  virtual void create(Widget parent);

  // Xt callbacks, each with its static twin (suffix Callback) registered through a record.
  // Cancel (and the shell's popdown, which follows every hiding): Reset, then hide.
  virtual void EnactCancel(Widget w, XtPointer, XtPointer call);
  // Ok: Apply; hides the dialog when it succeeds.
  virtual void OkEnacted(Widget w, XtPointer, XtPointer call);

  // Builds the dialog under shell and loads it (Reset); it is not shown.
  void DlgCreate(Widget shell);
  // Loads the widgets (Reset) and shows the dialog.
  void DlgShow();
  // Fills list with the label values' 17 target type names, the last one at the bottom.
  void FillTargetTypeList(Widget list);
  // Loads every widget from the label values: the target type's row selected (nothing for a
  // type outside the list), the texts, description and note, and the three numbers.
  void Reset();
  // Whether field's text has at most max characters; a longer text is refused with the
  // field's cut message (title names the field in it) and cut to max characters in the field,
  // so the next Ok takes it.
  bool CheckStringLen(Widget field, int max, const char *title);
  // Whether the number field's text lies in its range; a refusal shows its message.
  bool CheckNumber(NumberField which);
  // Ok: refuses a text too long for its value (CheckStringLen in field order), a number out
  // of range and a missing target type, each with its message and storing nothing; otherwise
  // stores every value (texts through the cutting setters, numbers by their leading number)
  // and answers true.
  bool Apply();

  // Refusal: an "Error!" dialog over the form (a line on standard output without one).
  void ErrorPrompt(const std::string &msg);

 protected:
  static void EnactCancelCallback(Widget w, XtPointer record, XtPointer call);
  static void OkEnactedCallback(Widget w, XtPointer record, XtPointer call);

  Widget form = nullptr;
  Widget textFields[TEXT_FIELD_COUNT] = {};
  Widget textLabels[TEXT_FIELD_COUNT] = {};
  Widget numberFields[NUMBER_FIELD_COUNT] = {};
  Widget numberLabels[NUMBER_FIELD_COUNT] = {};
  Widget noteWindow = nullptr, noteText = nullptr, noteLabel = nullptr;
  Widget descriptionWindow = nullptr, descriptionText = nullptr, descriptionLabel = nullptr;
  Widget ttypeLabel = nullptr, ttypeWindow = nullptr, ttypeList = nullptr;
  Widget cancelButton = nullptr, okButton = nullptr;

 private:
  // A scrolled window windowName holding the multi-line text textName, with its label.
  Widget CreateTextArea(const char *windowName, const char *textName, const char *labelName,
                        const char *label, Widget *text, Widget *labelWidget);
  void LayOut();

  PDS_Data *values_;
  UICallbackRecords records_;
  UICallbackRecord popdownRecord_{};  // {this, 0} on the shell's popdown callbacks
};
