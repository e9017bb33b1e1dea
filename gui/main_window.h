// ZOLKtoPDS_form: the main window of the interactive program. A form under "topLevelShell" with
// the menu bar (File, Action, Help) and the buttons Time, PDS File Attributes, Data Source and
// Data Items. It owns the one conversion job of the process, binds it to the File menu as its
// document, owns the dialogs that edit the job (made on first use) and starts a conversion with
// Action > "Create PDS File", showing the engine's messages and questions as dialogs.
//
// Button sensitivity: Data Items and PDS File Attributes start insensitive; a source applied with
// a new key enables Data Items, opening a job file enables both, New and a source without key
// disable both; the Data Items dialog enables PDS File Attributes while the job has items.
#pragma once
#include <Xm/Xm.h>

#include <memory>
#include <string>

#include "blocks/zolk_source.h"
#include "engine/job.h"
#include "gui/items_owner.h"
#include "ui/ui_component.h"

class Dsrc_form;
class FileButtonPrint;
class Pds_att_form;
class TimeDialog;
class ZolkSourceForm;

// Deletes a dialog component made in a dialog shell of its own, then that shell (unless it went
// with its parent already).
struct DeleteWithShell {
  void operator()(UIComponent *dialog) const;
};
// The "Set Time" and "ZOLK Source" dialogs, ended through their plain interfaces.
struct DeleteTimeDialog {
  void operator()(TimeDialog *dialog) const;
};
struct DeleteSourceDialog {
  void operator()(ZolkSourceForm *dialog) const;
};

class ZOLKtoPDS_form : public UIComponent, public ItemsDialogOwner {
 public:
  // No widgets and no job until create().
  explicit ZOLKtoPDS_form(const char *name);
  // The same, then create(parent).
  ZOLKtoPDS_form(const char *name, Widget parent);
  // Ends the dialogs (time, label, items with their row companions, source), the File menu and
  // the job; the base destroys the widget tree.
  ~ZOLKtoPDS_form() override;

  // "ZOLKtoPDS_form".
  const char *className() override;
  // Builds under parent ("topLevelShell") the form named like the component with "menuBar"
  // (the File menu "fileButtonPrint", "action_button" with "do_Button", "help_button" with
  // "help_about" and "help_Index" at the far right) and the buttons "time_button",
  // "file_att_button", "sourceButton" and "items_button"; makes the job and binds it to the File
  // menu ("*.Z2P", "untitled.Z2P", title "ZOLKtoPDS - [<host>] - untitled.Z2P"); registers
  // ZolkSourceChange as the source dialog's hook and selects the help server as help viewer.
  virtual void create(Widget parent);

  // Xt callbacks, each with its static twin (suffix Callback) registered through a record.
  // Data Items: refused with a message while the job has no data key; otherwise the items
  // dialog, made on first use, is shown.
  virtual void CallDataItems(Widget w, XtPointer, XtPointer call);
  // Data Source: the "ZOLK Source" dialog over the job's source block, made under the button on
  // first use, shown with the stored source.
  virtual void CallDataSource(Widget w, XtPointer, XtPointer call);
  // PDS File Attributes: the label dialog, made on first use, reloaded from the job and shown.
  virtual void CallFileAttributeDlg(Widget w, XtPointer, XtPointer call);
  // Create PDS File: refuses a job without a data source, then one without data items (each
  // with its message); otherwise runs the conversion under the watch cursor with the window's
  // engine report, a conversion error shown in "Error Encountered". The job keeps its settings.
  virtual void GeneratePDS(Widget w, XtPointer, XtPointer call);
  // About...: an information dialog "About..." naming the program and its version.
  virtual void HelpAbout(Widget w, XtPointer, XtPointer call);
  // HelpIndex...: the help topic "ZOLKtoPDS.html"; a refused request is shown in "Error!".
  virtual void HelpIndex(Widget w, XtPointer, XtPointer call);
  // Time: the "Set Time" dialog over the job's time block, made under the button on first use.
  virtual void CallTimeDlg(Widget w, XtPointer, XtPointer call);
  // After the job was read from a job file: the time dialog reloaded, the source dialog
  // discarded, the items dialog rebuilt with one numbered row per item; with the items' QVT flag
  // read, the label dialog reloaded (or made) and both job buttons enabled, otherwise a message.
  virtual void OpenAdjust();
  // After the job emptied itself: default time range, default label values, a fresh source
  // block; source and items dialogs discarded, the label dialog made (hidden); both job buttons
  // insensitive.
  virtual void New();
  // Before the job writes itself: warns when it has no data source or no items (the job then
  // refuses to write and the File menu reports that).
  virtual void Save();
  // Print: not supported; says so.
  virtual void Print();
  // Quit: deletes this window; the File menu then ends the process.
  virtual void Quit();
  // The time dialog's Ok hook: the dialog has stored the times in the job already.
  virtual void InfoChanged(Widget w, XtPointer, XtPointer call);

  // The job (never null after create()).
  ZOLKtoPDSdata *getDataPtrs() override { return job_.get(); }
  // The items dialog; null until first needed and after New or Open discarded it.
  Dsrc_form *getDsrcDlg() { return itemsDialog_.get(); }
  // The label dialog; null until first needed.
  Pds_att_form *getFileAttDlg() { return labelDialog_.get(); }
  // The time and source dialogs; null until their buttons were first pressed (the source
  // dialog again after New or Open).
  TimeDialog *getTimeDlg() { return timeDialog_.get(); }
  ZolkSourceForm *getSourceDlg() { return sourceDialog_.get(); }
  // The File menu component.
  FileButtonPrint *getFileMenu() { return fileMenu_.get(); }
  Widget getItemsButton() { return itemsButton; }
  Widget getFileAttButton() override { return fileAttButton; }

  // A refusal: an "Error!" dialog over the form; with no form, "ERROR: <msg>!" on standard
  // output.
  void ErrorPrompt(const std::string &msg);
  // Makes the items dialog in the dialog shell "dsrc_dlg" titled "Data Items" over the job's
  // item list and data key, built but not shown.
  void FormCreate();
  // Makes the label dialog in the dialog shell "file_att_dlg" titled "PDS Label File
  // Information" over the job's label values, built and loaded but not shown.
  void CreateFileAttDlg();

 protected:
  static void CallDataItemsCallback(Widget w, XtPointer record, XtPointer call);
  static void CallDataSourceCallback(Widget w, XtPointer record, XtPointer call);
  static void CallFileAttributeDlgCallback(Widget w, XtPointer record, XtPointer call);
  static void GeneratePDSCallback(Widget w, XtPointer record, XtPointer call);
  static void HelpAboutCallback(Widget w, XtPointer record, XtPointer call);
  static void HelpIndexCallback(Widget w, XtPointer record, XtPointer call);
  static void CallTimeDlgCallback(Widget w, XtPointer record, XtPointer call);
  static void TimeInfoChangedCallback(Widget w, XtPointer record, XtPointer call);
  // The document and File menu procedures; data is the window.
  static void OpenCallback(void *window);
  static void NewCallback(void *window);
  static void SaveCallback(void *window);
  static void PrintCallback(void *window);
  static void QuitCallback(void *window);

  Widget form = nullptr;
  Widget itemsButton = nullptr;
  Widget sourceButton = nullptr;
  Widget fileAttButton = nullptr;
  Widget menuBar = nullptr;
  Widget actionMenu[3] = {};  // "action_button", "pulldownMenu1", "do_Button"
  Widget helpMenu[4] = {};    // "help_button", "pulldownMenu2", "help_about", "help_Index"
  Widget timeButton = nullptr;

 private:
  // The items dialog and its companions go; the next use builds it afresh.
  void DiscardItemsDialog();
  // Data Items and PDS File Attributes (in)sensitive.
  void SetJobButtons(bool items, bool fileAttributes);
  // Binds the job to the File menu.
  void AttachJob();
  void LayOut();

  std::unique_ptr<FileButtonPrint> fileMenu_;
  std::unique_ptr<ZOLKtoPDSdata> job_;
  std::unique_ptr<TimeDialog, DeleteTimeDialog> timeDialog_;
  std::unique_ptr<Pds_att_form, DeleteWithShell> labelDialog_;
  std::unique_ptr<ZolkSourceForm, DeleteSourceDialog> sourceDialog_;
  std::unique_ptr<Dsrc_form, DeleteWithShell> itemsDialog_;
  UICallbackRecords records_;
  UICallbackRecord timeHookRecord_{};  // {this, 0} on the time dialog's Ok
};

// The source dialog's hook: after the user applied source in the dialog of owner. A new data
// key becomes the job's (defined, Data Items enabled, PDS File Attributes disabled); no key
// clears the job's key and defined flag and disables both buttons; either way the job's items
// are deleted and the items dialog emptied and given the new key. The same key changes nothing.
void ZolkSourceChange(ZolkSource *source, ZOLKtoPDS_form *owner);

// Has the destruction of shell, the main window's "topLevelShell" (a window manager's close),
// end the process with exit status 0; and every end of the process through exit() while a
// conversion holds shared archive files or runs a fetch release them as a termination signal
// does, so that the archive is left as it was: that close, which the overwrite question's event
// loop carries out in the middle of the conversion, an X connection lost then, or any other.
void EndProcessWithMainShell(Widget shell);
