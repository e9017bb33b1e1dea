// Pds_att_form: the widgets of the "PDS Label File Information" dialog and the transfer between
// them and the job's label values, with the checks of Ok.
#include "gui/pds_att_form.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/ScrolledW.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>

#include <vector>

#include "gui/form_parts.h"
#include "gui/label_checks.h"
#include "ui/number_entry.h"
#include "ui/widget_helpers.h"

namespace {

// The class's resource data: no default resources, an empty application-default table.
String default_resources[] = {nullptr};
_UIAppDefault app_defaults[] = {{nullptr, nullptr, nullptr, nullptr}};
UIClassResources class_resources = {default_resources, app_defaults, true};

// Callbacks registered through records: Cancel and Ok.
constexpr int kCallbackCount = 2;

// One single-line text of the label values: its field and label widgets, the label text, the
// field's width and the most characters it takes, the longest text Ok accepts with the name
// its cut message gives the field (0 and null: no check), and the value's accessors.
struct TextFieldSpec {
  const char *name;
  const char *labelName;
  const char *label;
  short columns;
  short maxLength;
  // Zero skips the length check in Apply; Data Set Id uses it, so only its field's 40-character
  // limit bounds it.
  int checkedLength;
  const char *cutTitle;
  // Member pointers let Reset and Apply walk this table in one loop each, calling them through
  // values_ with ->*.
  const char *(PDS_Data::*get)() const;
  void (PDS_Data::*set)(const char *);
};

// Entries must stay in TextField order: create, Reset and Apply pair kTextFields[i] with
// textFields[i], and LayOut picks widgets by the enum names.
const TextFieldSpec kTextFields[Pds_att_form::TEXT_FIELD_COUNT] = {
    {"target_name", "target_name_label", "Target Name", 30, 30, 30, "Target Name",
     &PDS_Data::getTargetName, &PDS_Data::setTargetName},
    {"pid", "pid_label", "Producer Id", 20, 20, 20, "Producer Id", &PDS_Data::getProdId,
     &PDS_Data::setProdId},
    {"pfull_name", "pfull_name_label", "Producer Full Name", 60, 60, 60, "Producer Full Name",
     &PDS_Data::getProdFullName, &PDS_Data::setProdFullName},
    {"mission_name", "mission_name_label", "Mission Name", 60, 60, 60, "Mission Name",
     &PDS_Data::getMissionName, &PDS_Data::setMissionName},
    {"inst_hname", "inst_hname_label", "Instrument Host Name", 60, 60, 60, "Inst. Host Name",
     &PDS_Data::getInstHostName, &PDS_Data::setInstHostName},
    {"inst_hid", "inst_hid_label", "Instrument Host Id", 6, 6, 6, "Inst. Host Id",
     &PDS_Data::getInstHostId, &PDS_Data::setInstHostId},
    {"inst_name", "inst_name_label", "Instrument Name", 60, 60, 60, "Inst. Name",
     &PDS_Data::getInstName, &PDS_Data::setInstName},
    {"inst_id", "inst_id_label", "Instrument Id", 12, 12, 12, "Inst. Id", &PDS_Data::getInstId,
     &PDS_Data::setInstId},
    {"data_set_id", "data_set_id_label", "Data Set Id", 45, 40, 0, nullptr, &PDS_Data::getDataSetId,
     &PDS_Data::setDataSetId},
};

// One number of the label values: widgets, label text, width, most characters (0: any), its
// range check and accessors.
struct NumberFieldSpec {
  const char *name;
  const char *labelName;
  const char *label;
  short columns;
  short maxLength;
  // Null means the value is accepted; otherwise the returned text is the refusal message that
  // CheckNumber shows.
  const char *(*problem)(long long value);
  int16_t (PDS_Data::*get)() const;
  void (PDS_Data::*set)(int16_t);
};

// Kept in NumberField order for the same pairing by index as kTextFields; File Version has no
// character limit, so its range check alone bounds it.
const NumberFieldSpec kNumberFields[Pds_att_form::NUMBER_FIELD_COUNT] = {
    {"file_version", "file_version_label", "File Version Number", 5, 0, FileVersionProblem,
     &PDS_Data::getFileVersion, &PDS_Data::setFileVersion},
    {"release_id", "release_id_label", "Release Id", 6, 6, ReleaseIdProblem,
     &PDS_Data::getReleaseId, &PDS_Data::setReleaseId},
    {"revision_id", "revision_id_label", "Revision Id", 6, 6, RevisionIdProblem,
     &PDS_Data::getRevisionId, &PDS_Data::setRevisionId},
};

// A single-line text field of columns, taking at most maxLength characters (0: any).
Widget CreateTextField(const char *name, Widget parent, short columns, short maxLength) {
  Widget field =
      XtVaCreateManagedWidget(name, xmTextFieldWidgetClass, parent, XmNcolumns, columns, nullptr);
  // With 0 the widget keeps Motif's default limit.
  if (maxLength > 0) XtVaSetValues(field, XmNmaxLength, static_cast<int>(maxLength), nullptr);
  return field;
}

// Places a field under its label: the label topOffset below above (the form's top when null)
// and leftOffset right of leftOf (the form's left edge when null), the field right under it.
void PlaceLabelled(Widget label, Widget field, Widget above, int topOffset, Widget leftOf,
                   int leftOffset) {
  PlaceBelow(label, above, topOffset, leftOf, leftOffset);
  PlaceBelow(field, label, 2, leftOf, leftOffset);
}

// Places a field with its label right of the field left, the labels top-aligned.
void PlaceBeside(Widget label, Widget field, Widget leftLabel, Widget left) {
  // Attaching to the left field and not its label places the pair 20 pixels past the field's right
  // edge, with the label's top level with leftLabel's top; for example, Producer Id starts 20
  // pixels right of the 30-column Target Name field.
  XtVaSetValues(label, XmNtopAttachment, XmATTACH_OPPOSITE_WIDGET, XmNtopWidget, leftLabel,
                XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, left, XmNleftOffset, 20,
                nullptr);
  PlaceBelow(field, label, 2, left, 20);
}

}  // namespace

Pds_att_form::Pds_att_form(const char *name, PDS_Data *values)
    : UIComponent(name), values_(values) {}

Pds_att_form::~Pds_att_form() {
  // _w is set only in create, so a form never built skips this. Xt removes a callback only when
  // both procedure and client data match, so this must name EnactCancelCallback and
  // &popdownRecord_ exactly as create added them.
  if (_w) XtRemoveCallback(XtParent(_w), XtNpopdownCallback, EnactCancelCallback, &popdownRecord_);
}

const char *Pds_att_form::className() { return "Pds_att_form"; }

void Pds_att_form::DlgCreate(Widget shell) {
  create(shell);
  // Reset replaces the placeholder texts that create put in the number fields, description and
  // note with the job's own values.
  Reset();
}

void Pds_att_form::DlgShow() {
  // Reloading before each showing makes the dialog reflect any change made to the label values
  // since it was last hidden.
  Reset();
  manage();
}

Widget Pds_att_form::CreateTextArea(const char *windowName, const char *textName,
                                    const char *labelName, const char *label, Widget *text,
                                    Widget *labelWidget) {
  // The window's size is fixed at 583 by 76. The text inside does not resize itself and wraps
  // words, so typing more lines scrolls the text and does not grow the dialog.
  Widget window = XtVaCreateManagedWidget(
      windowName, xmScrolledWindowWidgetClass, form, XmNwidth, 583, XmNheight, 76,
      XmNscrollingPolicy, XmAPPLICATION_DEFINED, XmNvisualPolicy, XmVARIABLE, nullptr);
  *text = XtVaCreateManagedWidget(
      textName, xmTextWidgetClass, window, XmNeditMode, XmMULTI_LINE_EDIT, XmNwordWrap, True,
      XmNscrollHorizontal, True, XmNresizeWidth, False, XmNresizeHeight, False, XmNpendingDelete,
      False, XmNselectThreshold, 5, XmNcolumns, 91, XmNrows, 3, nullptr);
  *labelWidget = CreateLeftLabel(labelName, form, label);
  return window;
}

void Pds_att_form::create(Widget parent) {
  // Sized by kCallbackCount to match the two records_.add calls below, one for Cancel and one for
  // Ok.
  records_.allocate(kCallbackCount);
  // Merged before any widget exists, because Xt reads a widget's resources when it creates it.
  mergeClassResources(parent, class_resources, _name.c_str());
  for (WidgetClass widgetClass :
       {xmFormWidgetClass, xmTextFieldWidgetClass, xmLabelWidgetClass, xmScrolledWindowWidgetClass,
        xmTextWidgetClass, xmListWidgetClass, xmPushButtonWidgetClass}) {
    // Initializing each class used below up front runs its class initialization before any widget
    // of that class is created.
    XtInitializeWidgetClass(widgetClass);
  }

  form = CreateDialogForm(_name.c_str(), parent);
  // The form becomes the component's base widget: the destructor's check and ErrorPrompt's dialog
  // parent both use _w.
  _w = form;
  installDestroyHandler();

  // Widgets are only created here; their positions come later from LayOut, once every widget they
  // attach to exists.
  for (int i = 0; i < TEXT_FIELD_COUNT; ++i) {
    const TextFieldSpec &spec = kTextFields[i];
    textFields[i] = CreateTextField(spec.name, form, spec.columns, spec.maxLength);
    textLabels[i] = CreateLeftLabel(spec.labelName, form, spec.label);
  }
  for (int i = 0; i < NUMBER_FIELD_COUNT; ++i) {
    const NumberFieldSpec &spec = kNumberFields[i];
    numberFields[i] = CreateTextField(spec.name, form, spec.columns, spec.maxLength);
    numberLabels[i] = CreateLeftLabel(spec.labelName, form, spec.label);
  }
  // Placeholder values, shown only until Reset loads the job's numbers.
  SetFieldText(numberFields[FILE_VERSION], "1");
  SetFieldText(numberFields[RELEASE_ID], "1");
  SetFieldText(numberFields[REVISION_ID], "0");
  noteWindow =
      CreateTextArea("note_window", "note_text", "note_label", "Note", &noteText, &noteLabel);
  SetFieldText(noteText, "Note Section");
  descriptionWindow = CreateTextArea("description_window", "description_text", "description_label",
                                     "Description", &descriptionText, &descriptionLabel);
  SetFieldText(descriptionText, "Initial Release");
  ttypeLabel = CreateLeftLabel("ttype_label", form, "Target Type");
  ttypeWindow = CreateScrolledList(form, "ttype_window", "ttype_list", 286, 6, &ttypeList);
  // This fixes the window's height at 110, whatever height CreateScrolledList gave it.
  XtVaSetValues(ttypeWindow, XmNheight, 110, nullptr);
  // The names come from values_, so the label values must exist while the form is built.
  FillTargetTypeList(ttypeList);
  cancelButton = CreateDialogButton("cancel_button", form, "Cancel");
  XtVaSetValues(cancelButton, XmNmarginWidth, 20, nullptr);
  // The Ok and Cancel records carry this, so each static callback reaches this form's member
  // function.
  records_.add(cancelButton, XmNactivateCallback, EnactCancelCallback, this, nullptr);
  okButton = CreateDialogButton("ok_button", form, "Ok");
  XtVaSetValues(okButton, XmNmarginWidth, 20, nullptr);
  records_.add(okButton, XmNactivateCallback, OkEnactedCallback, this, nullptr);

  // Must follow the creation of every widget, since the attachments refer to them.
  LayOut();

  // Closing the shell (the window manager, or hiding the form) acts as Cancel.
  popdownRecord_ = {this, nullptr};
  // If this fires after a successful Ok, Reset reloads the values Apply just stored, so the fields
  // show the text the setters kept.
  XtAddCallback(parent, XtNpopdownCallback, EnactCancelCallback, &popdownRecord_);
}

void Pds_att_form::LayOut() {
  // The target type list sits at the top left, and the upper block of text fields attaches to its
  // right edge.
  PlaceBelow(ttypeLabel, nullptr, 10, nullptr, 10);
  PlaceBelow(ttypeWindow, ttypeLabel, 2, nullptr, 10);

  // Right of the target types: Target Name with Producer Id, then Producer Full Name and
  // Mission Name under them.
  PlaceLabelled(textLabels[TARGET_NAME], textFields[TARGET_NAME], nullptr, 10, ttypeWindow, 20);
  PlaceBeside(textLabels[PRODUCER_ID], textFields[PRODUCER_ID], textLabels[TARGET_NAME],
              textFields[TARGET_NAME]);
  PlaceLabelled(textLabels[PRODUCER_FULL_NAME], textFields[PRODUCER_FULL_NAME],
                textFields[TARGET_NAME], 5, ttypeWindow, 20);
  PlaceLabelled(textLabels[MISSION_NAME], textFields[MISSION_NAME], textFields[PRODUCER_FULL_NAME],
                5, ttypeWindow, 20);

  // Rows of a wide value with a short one at its right.
  const struct {
    Widget leftLabel, left, rightLabel, right;
  } rows[] = {
      {textLabels[INST_HOST_NAME], textFields[INST_HOST_NAME], textLabels[INST_HOST_ID],
       textFields[INST_HOST_ID]},
      {textLabels[INST_NAME], textFields[INST_NAME], textLabels[INST_ID], textFields[INST_ID]},
      {textLabels[DATA_SET_ID], textFields[DATA_SET_ID], numberLabels[FILE_VERSION],
       numberFields[FILE_VERSION]},
      {descriptionLabel, descriptionWindow, numberLabels[RELEASE_ID], numberFields[RELEASE_ID]},
      {noteLabel, noteWindow, numberLabels[REVISION_ID], numberFields[REVISION_ID]},
  };
  // Each row hangs from the previous row's left widget, starting under Mission Name, so the order
  // of rows[] is the top-to-bottom order in the dialog.
  Widget above = textFields[MISSION_NAME];
  for (const auto &row : rows) {
    PlaceLabelled(row.leftLabel, row.left, above, 10, nullptr, 10);
    PlaceBeside(row.rightLabel, row.right, row.leftLabel, row.left);
    above = row.left;
  }

  // The bottom attachment makes Cancel, below the note, define the form's bottom edge, 10 pixels
  // under it.
  XtVaSetValues(cancelButton, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, noteWindow,
                XmNtopOffset, 10, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 10,
                XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 10, nullptr);
  // Ok sits 20 pixels left of Cancel, with the two tops aligned.
  XtVaSetValues(okButton, XmNtopAttachment, XmATTACH_OPPOSITE_WIDGET, XmNtopWidget, cancelButton,
                XmNrightAttachment, XmATTACH_WIDGET, XmNrightWidget, cancelButton, XmNrightOffset,
                20, nullptr);
}

void Pds_att_form::FillTargetTypeList(Widget list) {
  std::vector<std::string> names;
  // Row i+1 of the list holds type i; Reset selects by getTargetType and Apply stores the selected
  // position, so both use the same numbering.
  for (int i = 0; i < PDS_Data::TARGET_TYPE_COUNT; ++i)
    names.emplace_back(values_->getTargetTypeList(i));
  FillList(list, names);
}

void Pds_att_form::Reset() {
  SelectRow(ttypeList, values_->getTargetType());
  for (int i = 0; i < TEXT_FIELD_COUNT; ++i)
    SetFieldText(textFields[i], (values_->*kTextFields[i].get)());
  for (int i = 0; i < NUMBER_FIELD_COUNT; ++i)
    SetFieldText(numberFields[i], std::to_string((values_->*kNumberFields[i].get)()));
  SetFieldText(descriptionText, values_->getDescription());
  SetFieldText(noteText, values_->getNote());
}

bool Pds_att_form::CheckStringLen(Widget field, int max, const char *title) {
  const std::string text = FieldText(field);
  // std::string::size counts bytes, so a multibyte character counts more than once. For example,
  // with max 6 and "ABCDEFGH", the field becomes "ABCDEF" and false is returned; the next Ok
  // passes.
  if (text.size() <= static_cast<size_t>(max)) return true;
  ErrorPrompt(CutMessage(title, max));
  SetFieldText(field, text.substr(0, static_cast<size_t>(max)));
  return false;
}

bool Pds_att_form::CheckNumber(NumberField which) {
  // Only the leading number of the text is judged, the same way Apply later parses it to store it.
  const char *problem =
      kNumberFields[which].problem(LeadingNumber(FieldText(numberFields[which]).c_str()));
  if (problem) ErrorPrompt(problem);
  return !problem;
}

bool Pds_att_form::Apply() {
  // The checks stop at the first refusal, so each Ok shows at most one message, and later fields
  // are neither checked nor cut.
  for (int i = 0; i < TEXT_FIELD_COUNT; ++i) {
    const TextFieldSpec &spec = kTextFields[i];
    if (spec.checkedLength > 0 && !CheckStringLen(textFields[i], spec.checkedLength, spec.cutTitle))
      return false;
  }
  for (int i = 0; i < NUMBER_FIELD_COUNT; ++i)
    if (!CheckNumber(static_cast<NumberField>(i))) return false;
  // The code treats 0 as no selected row and refuses it; any other position is stored as the type.
  const int targetType = XmeListPosition(ttypeList);
  if (targetType == 0) {
    ErrorPrompt("A Target Type must be selected.");
    return false;
  }

  // Storing starts only after every check has passed, so a refused Ok leaves the label values
  // untouched.
  values_->setTargetType(targetType);
  for (int i = 0; i < TEXT_FIELD_COUNT; ++i)
    (values_->*kTextFields[i].set)(FieldText(textFields[i]).c_str());
  values_->setDescription(FieldText(descriptionText).c_str());
  values_->setNote(FieldText(noteText).c_str());
  for (int i = 0; i < NUMBER_FIELD_COUNT; ++i) {
    // The text is parsed again here, in the same way CheckNumber judged it.
    const long long value = LeadingNumber(FieldText(numberFields[i]).c_str());
    (values_->*kNumberFields[i].set)(static_cast<int16_t>(value));  // within its range
  }
  return true;
}

void Pds_att_form::OkEnacted(Widget, XtPointer, XtPointer) {
  // On refusal the dialog stays up with the field cut or the message shown, so the user can
  // correct it and press Ok again.
  if (Apply()) unmanage();
}

void Pds_att_form::EnactCancel(Widget, XtPointer, XtPointer) {
  // Reset throws away every unsaved edit before the dialog is hidden.
  Reset();
  unmanage();
}

void Pds_att_form::ErrorPrompt(const std::string &msg) { PromptError(_w, msg); }

void Pds_att_form::EnactCancelCallback(Widget w, XtPointer record, XtPointer call) {
  // record is the client data registered with the callback (a records_ entry or popdownRecord_),
  // through which UIRouteCallback reaches this form.
  UIRouteCallback(&Pds_att_form::EnactCancel, w, record, call);
}
void Pds_att_form::OkEnactedCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&Pds_att_form::OkEnacted, w, record, call);
}
