// Dsrc_form: the widgets of the "Data Items" dialog, the item list kept in step with the list
// widget and the row companions, insertion and deletion, and the checks of Ok and Cancel.
#include "gui/dsrc_form.h"

#include <Xm/CascadeB.h>
#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <algorithm>

#include "catalogue/util/userinfo.h"
#include "desc/kebo/kebo_read.h"
#include "engine/label_defaults.h"
#include "engine/qvt_flag.h"
#include "gui/att_form.h"
#include "gui/form_parts.h"
#include "gui/kebo_names.h"
#include "ui/widget_helpers.h"

namespace {

// The class's resource data: no default resources, an empty application-default table.
String default_resources[] = {nullptr};
_UIAppDefault app_defaults[] = {{nullptr, nullptr, nullptr, nullptr}};
UIClassResources class_resources = {default_resources, app_defaults, true};

// Callbacks registered through records: the QVT field's two, Ok, Cancel, the list, the
// Attributes button, four insertions, the deletion and the two help entries.
constexpr int kCallbackCount = 13;

// Room for a QVT file name.
const size_t kQvtNameSize = 1024;

// The message of an item whose QVT flag or file cannot be read.
std::string ItemFailure(const char *what, int row, int status) {
  // For example, "QVT flag" with row 2 gives "The QVT flag of data item 2 cannot be read: "
  // followed by KeboFailureText's text.
  return "The " + std::string(what) + " of data item " + std::to_string(row) +
         " cannot be read: " + KeboFailureText(status);
}

}  // namespace

// --- Dsrc_Gui --------------------------------------------------------------------------------

Dsrc_Gui::Dsrc_Gui(long row) : row_(row) {}

Dsrc_Gui::~Dsrc_Gui() {
  // The dialog goes first, while its shell still exists for its own destructor. The destroy
  // callback is then taken off, so destroying the shell never calls back into this object.
  attDlg_.reset();
  if (shell_) {
    XtRemoveCallback(shell_, XtNdestroyCallback, ShellDestroyedCallback, this);
    XtDestroyWidget(shell_);
  }
}

void Dsrc_Gui::ShellDestroyedCallback(Widget, XtPointer gui, XtPointer) {
  // The shell is a popup child of the Attributes button, and Xt destroys it with that button;
  // clearing the pointer keeps the destructor from destroying it a second time.
  static_cast<Dsrc_Gui *>(gui)->shell_ = nullptr;
}

void Dsrc_Gui::setAttDlg(Widget parent, Dsrc_form *owner, Att_Data *attributes) {
  // The dialog is built and loaded here but not shown; CallDataAttributes manages it.
  shell_ = XtVaCreatePopupShell("AttDlg", xmDialogShellWidgetClass, parent, XmNtitle,
                                "Data Attributes", nullptr);
  XtAddCallback(shell_, XtNdestroyCallback, ShellDestroyedCallback, this);
  attDlg_ = std::make_unique<Att_form>("Att_form", attributes);
  attDlg_->DlgCreate(shell_, owner);
}

// --- Construction and widgets ----------------------------------------------------------------

Dsrc_form::Dsrc_form(const char *name, DataItemList *itemList, DataKey dataKey)
    : UIComponent(name), itemList_(itemList), dataKey_(dataKey) {}

Dsrc_form::~Dsrc_form() {
  // Clearing the companions first takes down each item's attribute dialog and shell before the
  // form itself goes.
  guis_.clear();
  if (_w) XtRemoveCallback(XtParent(_w), XtNpopdownCallback, EnactCancelCallback, &popdownRecord_);
}

const char *Dsrc_form::className() { return "Dsrc_form"; }

void Dsrc_form::DlgCreate(Widget shell, ItemsDialogOwner *owner) {
  // create ends by running CheckListStatus, so owner is in place before any callback can reach the
  // job through it.
  this->owner = owner;
  create(shell);
}

void Dsrc_form::create(Widget parent) {
  records_.allocate(kCallbackCount);
  mergeClassResources(parent, class_resources, _name.c_str());
  for (WidgetClass widgetClass :
       {xmFormWidgetClass, xmTextFieldWidgetClass, xmLabelWidgetClass, xmToggleButtonWidgetClass,
        xmPushButtonWidgetClass, xmScrolledWindowWidgetClass, xmListWidgetClass,
        xmRowColumnWidgetClass, xmCascadeButtonWidgetClass}) {
    XtInitializeWidgetClass(widgetClass);
  }

  form = CreateDialogForm(_name.c_str(), parent);
  _w = form;
  installDestroyHandler();

  qvtInpCtrl = XtVaCreateManagedWidget("qvt_inp_ctrl", xmTextFieldWidgetClass, form, XmNcolumns, 12,
                                       nullptr);
  // Both losing focus and Enter validate the field, so a bad value is caught however the user
  // leaves it.
  records_.add(qvtInpCtrl, XmNlosingFocusCallback, CheckQvtInputCallback, this, nullptr);
  records_.add(qvtInpCtrl, XmNactivateCallback, CheckQvtInputCallback, this, nullptr);
  qvtCtrlLabel = CreateLeftLabel("qvt_ctrl_label", form, "Input Variable Controller");
  allSensors =
      XmeCreateLabelled(xmToggleButtonWidgetClass, "all_sensors", form, "Select All Sensors");
  cancelButton = CreateDialogButton("cancel_button", form, "Cancel");
  records_.add(cancelButton, XmNactivateCallback, EnactCancelCallback, this, nullptr);
  okButton = CreateDialogButton("ok_button", form, "Ok");
  records_.add(okButton, XmNactivateCallback, EnactOkCallback, this, nullptr);
  dsrcScroll = CreateScrolledList(form, "dsrc_scroll", "dsrc_list", 300, 5, &dsrcList);
  records_.add(dsrcList, XmNbrowseSelectionCallback, CheckListStatusCallback, this, nullptr);
  listLabel = CreateLeftLabel("list_label", form, "Data Items (acted on in order listed)");
  attributesButton = CreateDialogButton("attributes_button", form, "Attributes");
  records_.add(attributesButton, XmNactivateCallback, CallDataAttributesCallback, this, nullptr);

  menuBar = XmCreateMenuBar(form, const_cast<char *>("menuBar"), nullptr, 0);
  XtManageChild(menuBar);
  CreatePulldownMenu(menuBar, insertMenu, "insert_button", "Insertion", "pulldownMenu",
                     {{"iafter", "After", InsertAfterCallback},
                      {"ibefore", "Before", InsertBeforeCallback},
                      {"ifirst", "First", InsertFirstCallback},
                      {"ilast", "Last", InsertLastCallback}},
                     records_, this);
  CreatePulldownMenu(menuBar, removeMenu, "remove_button", "Removal", "pulldownMenu1",
                     {{"deleteb", "Delete", DeleteSourceCallback}}, records_, this);
  CreatePulldownMenu(menuBar, helpMenu, "help_button", "Help", "pulldownMenu2",
                     {{"help_about", "About...", HelpAboutCallback},
                      {"help_Index", "HelpIndex...", HelpIndexCallback}},
                     records_, this);
  // Motif places a menu bar's help widget at its right end.
  XtVaSetValues(menuBar, XmNmenuHelpWidget, helpMenu[0], nullptr);

  LayOut();

  // Closing the shell (the window manager, or hiding the form) acts as Cancel.
  popdownRecord_ = {this, nullptr};
  XtAddCallback(parent, XtNpopdownCallback, EnactCancelCallback, &popdownRecord_);
  // With null call data this runs CheckListStatus now; since the list is empty, the Attributes
  // button and toggle start insensitive and the QVT controls start hidden.
  XtCallCallbacks(dsrcList, XmNbrowseSelectionCallback, nullptr);
}

void Dsrc_form::LayOut() {
  XtVaSetValues(menuBar, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                XmNrightAttachment, XmATTACH_FORM, nullptr);
  PlaceBelow(listLabel, menuBar, 10, nullptr, 10);
  PlaceBelow(dsrcScroll, listLabel, 5, nullptr, 10);
  // The list stops 176 pixels above the form's bottom, which leaves room for the toggle, the QVT
  // controls and Ok and Cancel below it.
  XtVaSetValues(dsrcScroll, XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 176, nullptr);
  PlaceRightOf(attributesButton, dsrcScroll, 20);
  XtVaSetValues(attributesButton, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 10, nullptr);
  PlaceBelow(allSensors, dsrcScroll, 10, nullptr, 10);
  PlaceRightOf(qvtCtrlLabel, allSensors, 30);
  PlaceRightOf(qvtInpCtrl, qvtCtrlLabel, 10);
  PlaceBelow(okButton, allSensors, 30, nullptr, 10);
  PlaceRightOf(cancelButton, okButton, 108);
}

// --- Showing and the state of the controls ---------------------------------------------------

void Dsrc_form::DlgShow() {
  // The toggle follows the job, without notification. The QVT controls appear only when the last
  // completed Ok or Cancel set qvtSrc_ to 1.
  manage();
  XmToggleButtonSetState(allSensors, owner->getDataPtrs()->getAllSensors(), False);
  ShowQvtControls(qvtSrc_ == 1, JobQvtText());
}

std::string Dsrc_form::JobQvtText() {
  return std::to_string(owner->getDataPtrs()->getQvtInputVariable());
}

void Dsrc_form::ShowQvtControls(bool shown, const std::string &text) {
  // Hidden controls hold "-1", and Conclude still reads the field, so an Ok while they are hidden
  // stores whatever QvtInputValue makes of "-1".
  SetFieldText(qvtInpCtrl, shown ? text : "-1");
  if (shown) {
    XtManageChild(qvtCtrlLabel);
    XtManageChild(qvtInpCtrl);
  } else {
    XtUnmanageChild(qvtCtrlLabel);
    XtUnmanageChild(qvtInpCtrl);
  }
}

void Dsrc_form::CheckListStatus(Widget w, XtPointer, XtPointer) {
  // w is the list, since this is registered on and called through dsrcList; the call data is never
  // read.
  const bool rows = ListCount(w) > 0;
  if (!rows) XmToggleButtonSetState(allSensors, False, False);
  XtSetSensitive(attributesButton, rows);
  XtSetSensitive(allSensors, rows);
  if (rows) {
    CheckQvtStatus();
  } else {
    ShowQvtControls(false, "");
    // -1 marks that neither QVT nor ZOLK data is settled, as Conclude also sets it after a
    // refusal.
    qvtSrc_ = -1;
  }
}

void Dsrc_form::CheckQvtStatus() {
  int8_t flag = -1;
  std::string failure;
  // Its answer and failure text are ignored here. In a mixture, flag keeps the first item's value,
  // so the controls follow the first item.
  QvtZolkMix(&flag, &failure);
  ShowQvtControls(flag == 1, flag == 1 ? JobQvtText() : "");
}

void Dsrc_form::CheckQvtInput(Widget w, XtPointer, XtPointer) {
  if (const char *problem = QvtInputProblem(FieldText(w))) {
    ErrorPrompt(problem);
    // An invalid entry is replaced by "-1" at once, so Ok never sees it.
    SetFieldText(w, "-1");
  }
}

void Dsrc_form::enable_pds_attributes() {
  // The owner's attribute button is usable only while at least one data item exists.
  XtSetSensitive(owner->getFileAttButton(), !itemList_->empty());
}

void Dsrc_form::ErrorPrompt(const std::string &msg) { PromptError(_w, msg); }

// --- Ok and Cancel ---------------------------------------------------------------------------

bool Dsrc_form::QvtZolkMix(int8_t *flag, std::string *failure) {
  *flag = -1;
  // Answers true at the first item whose flag differs from the first item's. For example, flags 0,
  // 0, 1 give flag 0 and true at the third item. An empty list gives flag -1 and false. A read
  // failure gives flag -1, a failure text and false; failure is written only then.
  for (const auto &item : *itemList_) {
    uint8_t itemFlag = 0;
    const int status = Z2P_get_qvt_flag(dataKey_, &itemFlag, item->getAttData()->getKeboSensor());
    if (status != 1) {
      *flag = -1;
      *failure = ItemFailure("QVT flag", item->getRow(), status);
      return false;
    }
    if (*flag == -1) *flag = static_cast<int8_t>(itemFlag);
    if (itemFlag != *flag) return true;
  }
  return false;
}

int Dsrc_form::QvtFileMix(std::string *failure) {
  // Answers -1 after a read failure, 1 at the first path that differs from the first item's, and 0
  // when all paths match or the list is empty. Each path contains "/QVT/", so it is never empty,
  // and the first item always sets first. A null home directory leaves the paths starting at
  // "/QVT/".
  const char *home = GetHomeDirectory();
  std::string first;
  for (const auto &item : *itemList_) {
    char name[kQvtNameSize] = "";
    const int status = ReadKebo(dataKey_, "", KDT_SENSOR, item->getAttData()->getKeboSensor(), -1,
                                KW_QVT_FILENAME, name, sizeof name);
    if (status != 1) {
      *failure = ItemFailure("QVT file name", item->getRow(), status);
      return -1;
    }
    const std::string path = std::string(home ? home : "") + "/QVT/" + name;
    if (first.empty()) first = path;
    if (path != first) return 1;
  }
  return 0;
}

void Dsrc_form::EnactOk(Widget, XtPointer, XtPointer) { Conclude(true); }

void Dsrc_form::EnactCancel(Widget, XtPointer, XtPointer) { Conclude(false); }

void Dsrc_form::Conclude(bool ok) {
  // Cancel is refused here too, and the dialog stays open until the toggle is cleared or only one
  // item remains.
  if (XmToggleButtonGetState(allSensors) && ListCount(dsrcList) > 1) {
    ErrorPrompt(
        "All sensors cannot be selected if more than 1 source is selected.  Either change the "
        "Select All Sensor option or delete all sources except for one.");
    return;
  }
  ZOLKtoPDSdata *job = owner->getDataPtrs();
  if (ok) {
    // The job's all-sensors choice and QVT variable are written before the mixture checks below,
    // so they stay set even when a check then refuses.
    const std::string input = FieldText(qvtInpCtrl);
    if (const char *problem = QvtInputProblem(input)) {
      ErrorPrompt(problem);
      SetFieldText(qvtInpCtrl, "-1");
      return;
    }
    job->setAllSensors(XmToggleButtonGetState(allSensors));
    job->setQvtInputVariable(QvtInputValue(input));
  } else {
    // Cancel shows the job's variable again, discarding unsaved text.
    SetFieldText(qvtInpCtrl, JobQvtText());
  }

  int8_t flag = -1;
  std::string failure;
  const bool mixture = QvtZolkMix(&flag, &failure);
  if (mixture || !failure.empty()) {
    ErrorPrompt(mixture ? "ZOLK and QVT data products cannot be selected together.  Delete either "
                          "the QVT or ZOLK items."
                        : failure);
    qvtSrc_ = -1;
    return;
  }
  // Only a QVT list (flag 1) or an empty one (flag -1) reaches the file check; an empty list
  // answers 0 there.
  if (flag != 0) {
    const int files = QvtFileMix(&failure);
    if (files != 0) {
      ErrorPrompt(files == 1 ? "Data products from different QVT's cannot be selected together.  "
                               "Trim the list to products from a single QVT file."
                             : failure);
      qvtSrc_ = -1;
      return;
    }
  }
  // 1 for QVT items, 0 for ZOLK items, -1 for an empty list; DlgShow and CheckListStatus read this
  // value.
  qvtSrc_ = flag;
  enable_pds_attributes();
  unmanage();
}

// --- The item list ---------------------------------------------------------------------------

void Dsrc_form::CreateMatchingGui(int n) {
  // Companions get rows 0 to n-1 here; FixRowValues numbers rows from 1.
  for (int i = 0; i < n; ++i) guis_.push_back(std::make_unique<Dsrc_Gui>(i));
}

Dsrc_Data *Dsrc_form::FindDataSource(int row) {
  for (const auto &item : *itemList_)
    if (item->getRow() == row) return item.get();
  return nullptr;
}

Dsrc_Gui *Dsrc_form::FindGuiSource(int row) {
  for (const auto &gui : guis_)
    if (gui->getRow() == row) return gui.get();
  return nullptr;
}

// Matches by pointer, so only the Att_Data an item owns counts; answers 0 when no item holds it.
int Dsrc_form::RowOf(const Att_Data *attributes) {
  for (const auto &item : *itemList_)
    if (item->getAttData() == attributes) return item->getRow();
  return 0;
}

std::string Dsrc_form::ListNamer(const Dsrc_Data &item) {
  return ItemRowTextOf(dataKey_, *item.getAttData());
}

void Dsrc_form::ListAdd(int row, bool add) {
  const Dsrc_Data *item = FindDataSource(row);
  if (!item) return;
  const std::string text = ListNamer(*item);
  if (add) {
    XmeListAddItem(dsrcList, text.c_str(), row);
    return;
  }
  // The selection is taken off while the row is replaced: Motif loses its copy of a selected
  // item that is replaced.
  const int selected = XmeListPosition(dsrcList);
  XmListDeselectAllItems(dsrcList);
  XmString replacement = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
  XmListReplaceItemsPos(dsrcList, &replacement, 1, row);
  // XmListReplaceItemsPos copies the string it is given, so the local copy is freed at once.
  XmStringFree(replacement);
  SelectRow(dsrcList, selected);
}

void Dsrc_form::ListAddNew(int row) {
  ListAdd(row, true);
  // The selection is made without notification and the callbacks are then run once explicitly, so
  // CheckListStatus runs with null call data, as at creation.
  XmListSelectPos(dsrcList, row, False);
  XtCallCallbacks(dsrcList, XmNbrowseSelectionCallback, nullptr);
}

void Dsrc_form::FixRowValues() {
  // Both lists are numbered from 1 in list order, so element n of each matches list position n.
  // For example, after deleting row 2 of 4, rows 1, 3 and 4 become 1, 2 and 3.
  int16_t row = 1;
  for (const auto &item : *itemList_) item->setRow(row++);
  row = 1;
  for (const auto &gui : guis_) gui->setRow(row++);
}

void Dsrc_form::UpdateLinkList(int row, std::unique_ptr<Dsrc_Data> item,
                               std::unique_ptr<Dsrc_Gui> gui) {
  const auto at = [row](auto &list) {
    // Row 1 inserts at the front, and any row past the end appends. For example, with 3 entries,
    // row 2 gives index 1 and row 5 gives index 3, the end.
    return list.begin() + std::clamp<long>(row - 1, 0, static_cast<long>(list.size()));
  };
  itemList_->insert(at(*itemList_), std::move(item));
  guis_.insert(at(guis_), std::move(gui));
}

void Dsrc_form::RemoveLinkList(const Dsrc_Data *item, const Dsrc_Gui *gui) {
  guis_.erase(
      std::remove_if(guis_.begin(), guis_.end(), [gui](const auto &g) { return g.get() == gui; }),
      guis_.end());
  itemList_->erase(std::remove_if(itemList_->begin(), itemList_->end(),
                                  [item](const auto &i) { return i.get() == item; }),
                   itemList_->end());
  // Renumbering keeps each item and its companion matched to their list positions after the
  // removal.
  FixRowValues();
}

bool Dsrc_form::CreateDataForList(int row) {
  auto item = std::make_unique<Dsrc_Data>(static_cast<int16_t>(row), dataKey_);
  auto gui = std::make_unique<Dsrc_Gui>(row);
  // On failure the new item and companion are simply discarded; the job and the lists stay
  // unchanged.
  if (item->getAttData()->InferFromKebo(dataKey_) != 1) {
    ErrorPrompt("Error returned from KEBO for attributes data");
    return false;
  }
  // The label values change only when the whole item can be made.
  ZOLKtoPDSdata *job = owner->getDataPtrs();
  // The inference runs on a copy, and the job takes the result only when it succeeds.
  PDS_Data labels = *job->getFileAttData();
  if (labels.InferValues(dataKey_) != 1) {
    ErrorPrompt("Error returned when inferring values for PDS file format");
    return false;
  }
  *job->getFileAttData() = labels;
  Z2P_update_PDS_description(job, dataKey_);
  Z2P_update_PDS_note(job, dataKey_);
  UpdateLinkList(row, std::move(item), std::move(gui));
  return true;
}

void Dsrc_form::InsertSource(int row) {
  // FixRowValues must come before CallDataAttributes, which looks the new item up by its row. For
  // example, inserting at 2 among 3 items leaves two items with row 2 until the renumbering.
  if (!CreateDataForList(row)) return;
  ListAddNew(row);
  FixRowValues();
  CallDataAttributes(attributesButton, nullptr, nullptr);
}

void Dsrc_form::InsertWhere(InsertAt where) {
  // InsertionRow receives the row count and the selected position, where 0 means nothing is
  // selected.
  InsertSource(InsertionRow(where, ListCount(dsrcList), XmeListPosition(dsrcList)));
}

void Dsrc_form::InsertAfter(Widget, XtPointer, XtPointer) { InsertWhere(InsertAt::After); }
void Dsrc_form::InsertBefore(Widget, XtPointer, XtPointer) { InsertWhere(InsertAt::Before); }
void Dsrc_form::InsertFirst(Widget, XtPointer, XtPointer) { InsertWhere(InsertAt::First); }
void Dsrc_form::InsertLast(Widget, XtPointer, XtPointer) { InsertWhere(InsertAt::Last); }

void Dsrc_form::DeleteSource(Widget, XtPointer, XtPointer) {
  const int row = XmeListPosition(dsrcList);
  // With nothing selected, Delete does nothing.
  if (row > 0) ListDelete(row);
}

void Dsrc_form::ListDelete(int row) {
  // Item and companion are found before anything is removed, while their rows still equal the list
  // position.
  const Dsrc_Data *item = FindDataSource(row);
  const Dsrc_Gui *gui = FindGuiSource(row);
  XmListDeletePos(dsrcList, row);
  // Removing the companion destroys its attribute dialog and shell along with it.
  RemoveLinkList(item, gui);
  XtCallCallbacks(dsrcList, XmNbrowseSelectionCallback, nullptr);
}

void Dsrc_form::CallDataAttributes(Widget, XtPointer, XtPointer) {
  const int row = XmeListPosition(dsrcList);
  if (row == 0) {
    ErrorPrompt(
        "Attributes dialog cannot be accessed until a data source is selected from the list.");
    return;
  }
  Dsrc_Data *item = FindDataSource(row);
  Dsrc_Gui *gui = FindGuiSource(row);
  if (!item || !gui) return;
  // The dialog is built on the first request for an item, with the Attributes button as its
  // shell's parent; later requests show the same dialog again.
  if (!gui->getAttDlg()) gui->setAttDlg(attributesButton, this, item->getAttData());
  gui->getAttDlg()->manage();
}

void Dsrc_form::HelpAbout(Widget, XtPointer, XtPointer) {}
void Dsrc_form::HelpIndex(Widget, XtPointer, XtPointer) {}

// --- Static twins ----------------------------------------------------------------------------

void Dsrc_form::CheckQvtInputCallback(Widget w, XtPointer record, XtPointer call) {
  // Each twin hands UIRouteCallback the member to run, together with the record that Xt passes as
  // client data.
  UIRouteCallback(&Dsrc_form::CheckQvtInput, w, record, call);
}
void Dsrc_form::EnactCancelCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&Dsrc_form::EnactCancel, w, record, call);
}
void Dsrc_form::EnactOkCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&Dsrc_form::EnactOk, w, record, call);
}
void Dsrc_form::CheckListStatusCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&Dsrc_form::CheckListStatus, w, record, call);
}
void Dsrc_form::CallDataAttributesCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&Dsrc_form::CallDataAttributes, w, record, call);
}
void Dsrc_form::InsertAfterCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&Dsrc_form::InsertAfter, w, record, call);
}
void Dsrc_form::InsertBeforeCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&Dsrc_form::InsertBefore, w, record, call);
}
void Dsrc_form::InsertFirstCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&Dsrc_form::InsertFirst, w, record, call);
}
void Dsrc_form::InsertLastCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&Dsrc_form::InsertLast, w, record, call);
}
void Dsrc_form::DeleteSourceCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&Dsrc_form::DeleteSource, w, record, call);
}
void Dsrc_form::HelpAboutCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&Dsrc_form::HelpAbout, w, record, call);
}
void Dsrc_form::HelpIndexCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&Dsrc_form::HelpIndex, w, record, call);
}
