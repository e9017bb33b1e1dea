// Dsrc_form: the "Data Items" dialog, which edits the job's ordered list of data items in place:
// insertions before or after the selected item or at either end, deletion, each item's "Data
// Attributes" dialog, the all-sensors choice and the QVT input variable; Ok and Cancel refuse
// what a conversion would refuse (all sensors with several items, ZOLK and QVT items together,
// QVT items of different QVT files). Dsrc_Gui is the companion of one row: its number and its
// attributes dialog.
//
// Invariant: the n-th item of the job's list, the n-th companion and the n-th row of
// "dsrc_list" are one item, and both row numbers are n (from 1).
#pragma once
#include <Xm/Xm.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/db/data_key.h"
#include "engine/job.h"
#include "gui/item_checks.h"
#include "gui/items_owner.h"
#include "ui/ui_component.h"

class Att_form;
class Dsrc_form;

class Dsrc_Gui {
 public:
  // The companion of row row, without an attributes dialog.
  explicit Dsrc_Gui(long row);
  // Deletes the attributes dialog with its shell.
  ~Dsrc_Gui();
  Dsrc_Gui(const Dsrc_Gui &) = delete;
  Dsrc_Gui &operator=(const Dsrc_Gui &) = delete;

  // The row's attributes dialog; null until setAttDlg.
  Att_form *getAttDlg() { return attDlg_.get(); }
  long getRow() const { return row_; }
  void setRow(long row) { row_ = row; }
  // Makes the row's attributes dialog: a popup dialog shell "AttDlg" titled "Data Attributes"
  // under parent holding an Att_form "Att_form" over attributes, built and loaded, not shown.
  void setAttDlg(Widget parent, Dsrc_form *owner, Att_Data *attributes);

 private:
  // Destroy callback of the shell: it went with its parent.
  static void ShellDestroyedCallback(Widget, XtPointer gui, XtPointer);

  std::unique_ptr<Att_form> attDlg_;
  Widget shell_ = nullptr;
  long row_;
};

class Dsrc_form : public UIComponent {
 public:
  // A dialog over the job's item list (not owned; edited in place) for the source of dataKey;
  // no widgets until DlgCreate, QVT source flag -1, no companions.
  Dsrc_form(const char *name, DataItemList *itemList, DataKey dataKey);
  // Deletes the companions (with their attributes dialogs) and takes the popdown callback off
  // the shell; the base destroys the widgets.
  ~Dsrc_form() override;

  // "Dsrc_form".
  const char *className() override;
  // Builds the form named like the component under parent (the dialog shell "dsrc_dlg"): the
  // menu bar with Insertion, Removal and Help, the list "dsrc_list" in "dsrc_scroll", the
  // Attributes button, the "Select All Sensors" toggle, the QVT input field and Ok and Cancel.
  // The shell's popdown runs EnactCancel. Starts in the state of an empty list.
  virtual void create(Widget parent);

  // Xt callbacks, each with its static twin (suffix Callback) registered through a record.
  // The QVT input field lost the focus or was activated: a refused text (QvtInputProblem) is
  // shown in an error dialog and the field reset to "-1". The job is not changed.
  virtual void CheckQvtInput(Widget w, XtPointer, XtPointer call);
  // Cancel (and the shell's popdown): the checks of Conclude without storing; the field shows
  // the job's QVT input variable again.
  virtual void EnactCancel(Widget w, XtPointer, XtPointer call);
  // Ok: the checks of Conclude; the all-sensors flag and the QVT input variable are stored
  // when the field holds an accepted value.
  virtual void EnactOk(Widget w, XtPointer, XtPointer call);
  // The list's selection, and after every insertion and deletion: with rows, the Attributes
  // button and the toggle are sensitive and the QVT controls follow the items (CheckQvtStatus);
  // without, the toggle is cleared, both are insensitive, the QVT controls are hidden with
  // "-1" and the QVT source flag is -1.
  virtual void CheckListStatus(Widget w, XtPointer, XtPointer call);
  // Shows the attributes dialog of the selected row, made on first use; refuses without a
  // selection.
  virtual void CallDataAttributes(Widget w, XtPointer, XtPointer call);
  // The Insertion menu: a new item at InsertionRow of the entry (InsertSource).
  virtual void InsertAfter(Widget w, XtPointer, XtPointer call);
  virtual void InsertBefore(Widget w, XtPointer, XtPointer call);
  virtual void InsertFirst(Widget w, XtPointer, XtPointer call);
  virtual void InsertLast(Widget w, XtPointer, XtPointer call);
  // The Removal menu: deletes the selected row's item (nothing without a selection).
  virtual void DeleteSource(Widget w, XtPointer, XtPointer call);
  // The Help menu's entries do nothing.
  virtual void HelpAbout(Widget w, XtPointer, XtPointer call);
  virtual void HelpIndex(Widget w, XtPointer, XtPointer call);

  // Remembers owner and builds the dialog under shell (create); it is not shown.
  void DlgCreate(Widget shell, ItemsDialogOwner *owner);
  // Shows the dialog: the toggle shows the job's all-sensors flag; with the QVT source flag 1
  // the QVT controls show the job's QVT input variable, otherwise they are hidden.
  void DlgShow();

  Widget getDsrcList() { return dsrcList; }
  // -1 none (no items, or the checks failed), 0 ZOLK items, 1 QVT items.
  int8_t getQvtSrc() const { return qvtSrc_; }
  void setQvtSrc(int8_t flag) { qvtSrc_ = flag; }
  DataKey getDataSrc() const { return dataKey_; }
  void setDataSrc(DataKey key) { dataKey_ = key; }
  // The item list the dialog edits from now on.
  void UpdateDataList(DataItemList *itemList) { itemList_ = itemList; }
  const std::vector<std::unique_ptr<Dsrc_Gui>> &getGuiList() const { return guis_; }

  // Deletes every companion with its attributes dialog.
  void purgeZOLKGuis() { guis_.clear(); }
  // Starts the companion list afresh, empty. The dialog owns the companions, so those it held
  // are deleted with their attributes dialogs (purgeZOLKGuis); the job's items stay.
  void InitializeGuiList() { purgeZOLKGuis(); }
  // Appends n companions numbered 0 .. n-1; the caller numbers them with FixRowValues.
  void CreateMatchingGui(int n);
  // The first item / companion whose row number is row; null when none.
  Dsrc_Data *FindDataSource(int row);
  Dsrc_Gui *FindGuiSource(int row);
  // The row number of the item whose attributes are attributes; 0 when none.
  int RowOf(const Att_Data *attributes);

  // The text of row row's item (ListNamer) as a new unselected list row at row (add) or in
  // place of list row row, the selection kept; nothing when no item has that row.
  void ListAdd(int row, bool add);
  // ListAdd(row, true), selects that row without notification, then runs the list's
  // selection callbacks (CheckListStatus).
  void ListAddNew(int row);
  // The row text of item (ItemRowTextOf for the dialog's data key).
  std::string ListNamer(const Dsrc_Data &item);
  // Numbers the items and the companions 1, 2, ... in list order.
  void FixRowValues();
  // A new item at row (CreateDataForList), its list row selected, the rows renumbered and its
  // attributes dialog shown; nothing but a message when the item cannot be made.
  void InsertSource(int row);
  // Deletes the list row, the item and the companion of row, renumbers, and runs the list's
  // selection callbacks.
  void ListDelete(int row);
  // Takes item and companion out of their lists (deleting both) and renumbers.
  void RemoveLinkList(const Dsrc_Data *item, const Dsrc_Gui *gui);
  // Inserts item and companion at index row - 1 of their lists (at the end beyond it).
  void UpdateLinkList(int row, std::unique_ptr<Dsrc_Data> item, std::unique_ptr<Dsrc_Gui> gui);
  // Makes the item of a new row: its attributes from the KEBO description, the job's label
  // values inferred for the source with the default description and note, then inserted at
  // row. False, after its message and with the list and the job unchanged, when the KEBO or
  // the label defaults fail.
  bool CreateDataForList(int row);

  // The QVT flag the items share. *flag is the first item's flag (-1 without items). Answers
  // true when an item's flag differs from the first's. When a flag cannot be read, *flag is
  // -1, *failure holds the message and the answer is false.
  bool QvtZolkMix(int8_t *flag, std::string *failure);
  // Whether the items' QVT files differ: 0 all the same file (or no items), 1 different files,
  // -1 when a file name cannot be read (*failure then holds the message).
  int QvtFileMix(std::string *failure);
  // The QVT controls follow the items: shown with the job's QVT input variable for QVT items,
  // hidden with "-1" otherwise.
  void CheckQvtStatus();
  // The owner's "file_att_button" is sensitive exactly when the job has items.
  void enable_pds_attributes();

  // Refusal: an "Error!" dialog over the form (a line on standard output without one).
  void ErrorPrompt(const std::string &msg);

 protected:
  static void CheckQvtInputCallback(Widget w, XtPointer record, XtPointer call);
  static void EnactCancelCallback(Widget w, XtPointer record, XtPointer call);
  static void EnactOkCallback(Widget w, XtPointer record, XtPointer call);
  static void CheckListStatusCallback(Widget w, XtPointer record, XtPointer call);
  static void CallDataAttributesCallback(Widget w, XtPointer record, XtPointer call);
  static void InsertAfterCallback(Widget w, XtPointer record, XtPointer call);
  static void InsertBeforeCallback(Widget w, XtPointer record, XtPointer call);
  static void InsertFirstCallback(Widget w, XtPointer record, XtPointer call);
  static void InsertLastCallback(Widget w, XtPointer record, XtPointer call);
  static void DeleteSourceCallback(Widget w, XtPointer record, XtPointer call);
  static void HelpAboutCallback(Widget w, XtPointer record, XtPointer call);
  static void HelpIndexCallback(Widget w, XtPointer record, XtPointer call);

  ItemsDialogOwner *owner = nullptr;
  Widget form = nullptr;
  Widget qvtInpCtrl = nullptr, qvtCtrlLabel = nullptr;
  Widget allSensors = nullptr;
  Widget cancelButton = nullptr, okButton = nullptr;
  Widget dsrcScroll = nullptr, dsrcList = nullptr;
  Widget listLabel = nullptr;
  Widget attributesButton = nullptr;
  Widget menuBar = nullptr;
  Widget insertMenu[6] = {};  // cascade, pulldown, "iafter", "ibefore", "ifirst", "ilast"
  Widget removeMenu[3] = {};  // cascade, pulldown, "deleteb"
  Widget helpMenu[4] = {};    // cascade, pulldown, "help_about", "help_Index"

 private:
  // The body of Ok (ok) and Cancel: refuses all sensors with more than one row; Ok stores the
  // toggle and the QVT input (a refused input is reset and refused), Cancel shows the job's
  // QVT input again; then a KEBO failure, a mixture of ZOLK and QVT items or QVT items of
  // different files are refused (QVT source flag -1) and the dialog stays; otherwise the QVT
  // source flag is the items' flag, the label button follows the items and the dialog hides.
  void Conclude(bool ok);
  // A new item at the row the entry gives for the list's rows and selection.
  void InsertWhere(InsertAt where);
  // The QVT controls shown with text, or hidden with "-1".
  void ShowQvtControls(bool shown, const std::string &text);
  // The job's QVT input variable as the field shows it.
  std::string JobQvtText();
  void LayOut();

  DataItemList *itemList_;
  int8_t qvtSrc_ = -1;
  DataKey dataKey_;
  std::vector<std::unique_ptr<Dsrc_Gui>> guis_;
  UICallbackRecords records_;
  UICallbackRecord popdownRecord_{};  // {this, 0} on the shell's popdown callbacks
};
