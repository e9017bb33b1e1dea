// ZOLKtoPDS_form: the main window's widgets, its dialogs made on first use, the job's document
// procedures, the conversion started from Action > "Create PDS File", and the source dialog's
// hook.
#include "gui/main_window.h"

#include <Xm/CascadeB.h>
#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>

#include <cstdint>
#include <cstdlib>

#include "blocks/zolk_time.h"
#include "catalogue/db/lock_wait.h"
#include "catalogue/util/termination_signals.h"
#include "dialogs/file_button_print.h"
#include "dialogs/zolk_source_dlg.h"
#include "dialogs/zolk_time_cde.h"
#include "engine/conversion.h"
#include "engine/engine_error.h"
#include "engine/qvt_flag.h"
#include "gui/dsrc_form.h"
#include "gui/form_parts.h"
#include "gui/pds_att_form.h"
#include "gui/window_report.h"
#include "help/help_client.h"
#include "ui/bx_support.h"
#include "ui/message_dialogs.h"

namespace {

// The class's resource data: no default resources, an empty application-default table.
String default_resources[] = {nullptr};
_UIAppDefault app_defaults[] = {{nullptr, nullptr, nullptr, nullptr}};
// create() merges these under the component's name before it makes any widget.
UIClassResources class_resources = {default_resources, app_defaults, true};

// Callbacks registered through records: the four buttons, Create PDS File, About and HelpIndex.
constexpr int kCallbackCount = 7;

// HelpAbout shows this in an information dialog titled "About...".
const char kAboutText[] =
    "ZOLKtoPDS v1.0\n\n"
    "Converts ZOLK instrument data into NASA PDS products: a comma-separated\n"
    "table (<base>.CSV) and its PDS3 label (<base>.LBL).";

// The source dialog's hook, as the dialog calls it.
void SourceChanged(ZolkSource *source, void *window) {
  // The void pointer must be a ZOLKtoPDS_form, since CallDataSource passes this as the data when
  // it makes the source dialog.
  ZolkSourceChange(source, static_cast<ZOLKtoPDS_form *>(window));
}

}  // namespace

void DeleteWithShell::operator()(UIComponent *dialog) const {
  // The shell is found before the delete because the component cannot be asked afterwards; a
  // component without a base widget leaves no shell to destroy.
  Widget base = dialog->baseWidget();
  Widget shell = base ? XtParent(base) : nullptr;
  delete dialog;
  if (shell) XtDestroyWidget(shell);
}

void DeleteTimeDialog::operator()(TimeDialog *dialog) const { ZolkTimeDlgDestroy(dialog); }

void DeleteSourceDialog::operator()(ZolkSourceForm *dialog) const { ZolkSourceDlgDestroy(dialog); }

// --- Construction and widgets ----------------------------------------------------------------

ZOLKtoPDS_form::ZOLKtoPDS_form(const char *name) : UIComponent(name) {}

ZOLKtoPDS_form::ZOLKtoPDS_form(const char *name, Widget parent) : UIComponent(name) {
  create(parent);
}

ZOLKtoPDS_form::~ZOLKtoPDS_form() {
  // The dialogs go first because the time, label and items dialogs were made over blocks inside
  // job_. The File menu also goes before job_, since AttachJob bound it to the job. If members
  // were left to their declared order, job_ would be destroyed before fileMenu_.
  timeDialog_.reset();
  labelDialog_.reset();
  itemsDialog_.reset();
  sourceDialog_.reset();
  fileMenu_.reset();
  job_.reset();
}

const char *ZOLKtoPDS_form::className() { return "ZOLKtoPDS_form"; }

void ZOLKtoPDS_form::create(Widget parent) {
  // There is one record per registered callback: the items, source and file attributes buttons,
  // Create PDS File, About, HelpIndex and Time make 7, which kCallbackCount must match.
  records_.allocate(kCallbackCount);
  mergeClassResources(parent, class_resources, _name.c_str());
  for (WidgetClass widgetClass : {xmFormWidgetClass, xmPushButtonWidgetClass,
                                  xmCascadeButtonWidgetClass, xmRowColumnWidgetClass})
    XtInitializeWidgetClass(widgetClass);

  form = XtVaCreateWidget(_name.c_str(), xmFormWidgetClass, parent, XmNresizePolicy, XmRESIZE_GROW,
                          nullptr);
  _w = form;
  installDestroyHandler();

  itemsButton = CreateDialogButton("items_button", form, "Data Items");
  // This stays insensitive until a source key is applied or a job file is opened, and the file
  // attributes button below starts the same way.
  XtSetSensitive(itemsButton, False);
  records_.add(itemsButton, XmNactivateCallback, CallDataItemsCallback, this, nullptr);
  sourceButton = CreateDialogButton("sourceButton", form, "Data Source");
  records_.add(sourceButton, XmNactivateCallback, CallDataSourceCallback, this, nullptr);
  fileAttButton = CreateDialogButton("file_att_button", form, "PDS File Attributes");
  XtVaSetValues(fileAttButton, XmNmarginWidth, 20, XmNsensitive, False, nullptr);
  records_.add(fileAttButton, XmNactivateCallback, CallFileAttributeDlgCallback, this, nullptr);

  menuBar = XmCreateMenuBar(form, const_cast<char *>("menuBar"), nullptr, 0);
  XtManageChild(menuBar);
  CreatePulldownMenu(menuBar, actionMenu, "action_button", "Action", "pulldownMenu1",
                     {{"do_Button", "Create PDS File", GeneratePDSCallback}}, records_, this);
  CreatePulldownMenu(menuBar, helpMenu, "help_button", "Help", "pulldownMenu2",
                     {{"help_about", "About...", HelpAboutCallback},
                      {"help_Index", "HelpIndex...", HelpIndexCallback}},
                     records_, this);
  fileMenu_ = std::make_unique<FileButtonPrint>("fileButtonPrint");
  fileMenu_->create(menuBar);
  fileMenu_->manage();
  XtVaSetValues(fileMenu_->baseWidget(), XmNx, 5, XmNy, 5, XmNwidth, 40, XmNheight, 21, nullptr);

  timeButton = CreateDialogButton("time_button", form, "Time");
  XtVaSetValues(timeButton, XmNmarginWidth, 20, nullptr);
  records_.add(timeButton, XmNactivateCallback, CallTimeDlgCallback, this, nullptr);

  // LayOut attaches the menu bar, the menu cascades, the File menu's base widget and the buttons
  // to each other, so it must run after all of them exist.
  LayOut();

  // The job exists only from here on, and AttachJob needs both it and fileMenu_.
  job_ = std::make_unique<ZOLKtoPDSdata>();
  AttachJob();
  // SourceChanged reaches this window through the data the source dialog was made with, not
  // through this registration.
  SetZolkSourceChangeHook(SourceChanged);
  help_set_resource(kHelpViewerKindKey, kHelpViewerServer);
}

void ZOLKtoPDS_form::LayOut() {
  // XmNmenuHelpWidget puts the Help cascade at the bar's right end, and the position indices put
  // File before Action.
  XtVaSetValues(menuBar, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 0, XmNmenuHelpWidget, helpMenu[0],
                nullptr);
  XtVaSetValues(actionMenu[0], XmNpositionIndex, 1, nullptr);
  XtVaSetValues(fileMenu_->baseWidget(), XmNpositionIndex, 0, nullptr);
  PlaceBelow(timeButton, menuBar, 23, nullptr, 25);
  XtVaSetValues(timeButton, XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 224, nullptr);
  // The buttons chain left to right as Time, PDS File Attributes, Data Source, Data Items, each
  // placed right of the previous one with offset 50.
  PlaceRightOf(fileAttButton, timeButton, 50);
  PlaceRightOf(sourceButton, fileAttButton, 50);
  PlaceRightOf(itemsButton, sourceButton, 50);
}

void ZOLKtoPDS_form::AttachJob() {
  // Each procedure is given this as its data, which OpenCallback and the other static twins cast
  // back to the window.
  fileMenu_->DocumentAttach(job_.get(), "*.Z2P");
  fileMenu_->DocumentOpenNotify(OpenCallback, this);
  fileMenu_->DocumentNewNotify(NewCallback, this);
  fileMenu_->DocumentSaveNotify(SaveCallback, this);
  fileMenu_->DocumentPrintNotify(PrintCallback, this);
  fileMenu_->DocumentQuitNotify(QuitCallback, this);
  fileMenu_->SetDefaultFileName("untitled.Z2P");
  fileMenu_->SetProgramName("ZOLKtoPDS");
}

// --- Callback twins --------------------------------------------------------------------------

void ZOLKtoPDS_form::CallDataItemsCallback(Widget w, XtPointer record, XtPointer call) {
  // Each twin hands the call through UIRouteCallback to the member of the same role, with the
  // record that records_.add made with this window.
  UIRouteCallback(&ZOLKtoPDS_form::CallDataItems, w, record, call);
}
void ZOLKtoPDS_form::CallDataSourceCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&ZOLKtoPDS_form::CallDataSource, w, record, call);
}
void ZOLKtoPDS_form::CallFileAttributeDlgCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&ZOLKtoPDS_form::CallFileAttributeDlg, w, record, call);
}
void ZOLKtoPDS_form::GeneratePDSCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&ZOLKtoPDS_form::GeneratePDS, w, record, call);
}
void ZOLKtoPDS_form::HelpAboutCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&ZOLKtoPDS_form::HelpAbout, w, record, call);
}
void ZOLKtoPDS_form::HelpIndexCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&ZOLKtoPDS_form::HelpIndex, w, record, call);
}
void ZOLKtoPDS_form::CallTimeDlgCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&ZOLKtoPDS_form::CallTimeDlg, w, record, call);
}
void ZOLKtoPDS_form::TimeInfoChangedCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&ZOLKtoPDS_form::InfoChanged, w, record, call);
}
void ZOLKtoPDS_form::OpenCallback(void *window) {
  static_cast<ZOLKtoPDS_form *>(window)->OpenAdjust();
}
void ZOLKtoPDS_form::NewCallback(void *window) { static_cast<ZOLKtoPDS_form *>(window)->New(); }
void ZOLKtoPDS_form::SaveCallback(void *window) { static_cast<ZOLKtoPDS_form *>(window)->Save(); }
void ZOLKtoPDS_form::PrintCallback(void *window) { static_cast<ZOLKtoPDS_form *>(window)->Print(); }
void ZOLKtoPDS_form::QuitCallback(void *window) { static_cast<ZOLKtoPDS_form *>(window)->Quit(); }

// --- The buttons and the dialogs -------------------------------------------------------------

void ZOLKtoPDS_form::CallDataItems(Widget, XtPointer, XtPointer) {
  // A key of 0 is what ZolkSourceChange stores when no source was applied.
  if (job_->getDataKey() == 0) {
    ErrorPrompt("Selected data source is invalid. Data Items can not be selected.");
    return;
  }
  // The dialog is made on first use, and again after New, Open or DiscardItemsDialog removed it.
  if (!itemsDialog_) FormCreate();
  itemsDialog_->DlgShow();
}

void ZOLKtoPDS_form::CallDataSource(Widget w, XtPointer, XtPointer) {
  if (sourceDialog_)
    ZolkSourceDlgShow(sourceDialog_.get());
  else
    sourceDialog_.reset(ZolkSourceDlgCreate(w, job_->getZolkData(), this));
}

void ZOLKtoPDS_form::CallFileAttributeDlg(Widget, XtPointer, XtPointer) {
  if (!labelDialog_) CreateFileAttDlg();
  labelDialog_->DlgShow();
}

void ZOLKtoPDS_form::CallTimeDlg(Widget w, XtPointer, XtPointer) {
  if (!timeDialog_) {
    // timeHookRecord_ is a member rather than a local because the dialog is given its address and
    // calls back through it on Ok; the hook is added only once, when the dialog is made.
    timeDialog_.reset(ZolkTimeDlgCreate(w, job_->getTimeData()));
    timeHookRecord_ = {this, nullptr};
    ZolkTimeDlgAddCallback(timeDialog_.get(), TimeInfoChangedCallback, &timeHookRecord_);
  }
  ZolkTimeDlgShow(timeDialog_.get(), 1);
}

void ZOLKtoPDS_form::InfoChanged(Widget, XtPointer, XtPointer) {}

void ZOLKtoPDS_form::FormCreate() {
  Widget shell = XtVaCreatePopupShell("dsrc_dlg", xmDialogShellWidgetClass, form, XmNtitle,
                                      "Data Items", nullptr);
  // The dialog gets a pointer to the job's item list but the key by value, so a later source
  // change must hand it the new key through setDataSrc.
  itemsDialog_.reset(new Dsrc_form("dsrc_form", &job_->getDataList(), job_->getDataKey()));
  itemsDialog_->DlgCreate(shell, this);
}

void ZOLKtoPDS_form::CreateFileAttDlg() {
  Widget shell = XtVaCreatePopupShell("file_att_dlg", xmDialogShellWidgetClass, form, XmNtitle,
                                      "PDS Label File Information", nullptr);
  labelDialog_.reset(new Pds_att_form("Pds_att_form", job_->getFileAttData()));
  labelDialog_->DlgCreate(shell);
}

// The DeleteWithShell deleter removes the component and then its "dsrc_dlg" shell.
void ZOLKtoPDS_form::DiscardItemsDialog() { itemsDialog_.reset(); }

void ZOLKtoPDS_form::SetJobButtons(bool items, bool fileAttributes) {
  XtSetSensitive(itemsButton, items);
  XtSetSensitive(fileAttButton, fileAttributes);
}

void ZOLKtoPDS_form::ErrorPrompt(const std::string &msg) { PromptError(form, msg); }

// --- Action and Help -------------------------------------------------------------------------

void ZOLKtoPDS_form::GeneratePDS(Widget, XtPointer, XtPointer) {
  // The source is checked before the items, so a job with neither shows only the source message.
  if (!job_->getDefined()) {
    ErrorPrompt("The user has not selected the data source.  No action is taken.");
    return;
  }
  if (job_->getDataList().empty()) {
    ErrorPrompt("The user has not selected any data item(s) to be processed.  No action is taken.");
    return;
  }
  SetWatchCursor(form);
  job_->setInteractive(true);
  // Each conversion of a window session may wait the whole bound for catalogue locks, as a
  // batch run does: with one bound for the session, once it was spent every later wait would
  // fail at once and without a word. The bound is given back after the conversion too, so that
  // the dialogs' look-ups until the next one are not left what it spent.
  CatalogueLockWaitReset();
  {
    // The report lives only for the conversion: this block closes it before the second lock reset
    // and the cursor reset.
    ScopedWindowReport report(XtParent(form));
    try {
      create_PDS_data(job_.get());
    } catch (ZOLKtoPDSerror *thrown) {
      // create_PDS_data throws a pointer to a heap ZOLKtoPDSerror; the unique_ptr takes it, so it
      // is deleted once its text has been shown.
      const std::unique_ptr<ZOLKtoPDSerror> error(thrown);
      PostDialog(form, XmDIALOG_ERROR, error->getErrorString(), "Error Encountered");
    }
  }
  CatalogueLockWaitReset();
  ResetCursor(form);
}

void ZOLKtoPDS_form::HelpAbout(Widget, XtPointer, XtPointer) {
  PostDialog(form, XmDIALOG_INFORMATION, kAboutText, "About...");
}

void ZOLKtoPDS_form::HelpIndex(Widget w, XtPointer, XtPointer) {
  // A nonzero answer from get_help is a refusal, and help_last_error gives its text.
  if (get_help(w, "ZOLKtoPDS.html") != 0) ErrorPrompt(help_last_error());
}

// --- Document procedures ---------------------------------------------------------------------

void ZOLKtoPDS_form::New() {
  ZolkTimeInit(job_->getTimeData());
  // The dialog is reloaded only after ZolkTimeInit has reset the block it shows.
  if (timeDialog_) ZolkTimeDlgReset(timeDialog_.get(), job_->getTimeData());
  job_->getFileAttData()->InitializeData();
  sourceDialog_.reset();  // before the source block it edits goes
  job_->setZolkData();
  DiscardItemsDialog();
  // The label dialog is made if it is missing, so it exists (hidden) over the reset values, while
  // the items dialog waits for its next use.
  if (!labelDialog_) CreateFileAttDlg();
  SetJobButtons(false, false);
}

void ZOLKtoPDS_form::OpenAdjust() {
  const DataKey key = job_->getDataKey();
  if (timeDialog_) ZolkTimeDlgReset(timeDialog_.get(), job_->getTimeData());
  sourceDialog_.reset();
  DiscardItemsDialog();
  // A fresh items dialog is built so that its rows match the job just read rather than the one
  // before.
  FormCreate();
  const DataItemList &items = job_->getDataList();
  const int count = static_cast<int>(items.size());
  itemsDialog_->CreateMatchingGui(count);
  itemsDialog_->FixRowValues();
  // One row per item; the last is added as a new row, which selects it and brings the dialog's
  // controls in step once (each check walks every item, so doing it per row would take the
  // square of the item count).
  for (int row = 1; row < count; ++row) itemsDialog_->ListAdd(row, true);
  // With 3 items, rows 1 and 2 go through ListAdd and row 3 through ListAddNew(3); with no items,
  // nothing is added.
  if (count > 0) itemsDialog_->ListAddNew(count);

  uint8_t flag = 0;
  // Only the first item's KEBO sensor is asked, and an empty job counts as a failed read. Either
  // failure returns before the label dialog is touched and leaves the job buttons as they were.
  if (items.empty() ||
      Z2P_get_qvt_flag(key, &flag, items.front()->getAttData()->getKeboSensor()) != 1) {
    ErrorPrompt("Error returned from KEBO for SOURCE flag.");
    return;
  }
  itemsDialog_->setQvtSrc(static_cast<int8_t>(flag));
  if (labelDialog_)
    labelDialog_->Reset();
  else
    CreateFileAttDlg();
  SetJobButtons(true, true);
}

void ZOLKtoPDS_form::Save() {
  // Save only warns, and the key check comes first, so a job without a source gets no message
  // about its items.
  if (job_->getDataKey() == 0)
    ErrorPrompt("The user must select a data source before the SAVE option can be invoked.");
  else if (job_->getDataList().empty())
    ErrorPrompt(
        "The user must select data item(s) to be processed before the SAVE option can be "
        "invoked.");
}

void ZOLKtoPDS_form::Print() {
  ErrorPrompt("The PRINT option is not supported by this application.");
}

// The destructor tears down the dialogs, the File menu and the job, so nothing may use the window
// after this, QuitCallback included.
void ZOLKtoPDS_form::Quit() { delete this; }

// --- The source dialog's hook ----------------------------------------------------------------

void ZolkSourceChange(ZolkSource *source, ZOLKtoPDS_form *owner) {
  ZOLKtoPDSdata *job = owner->getDataPtrs();
  const DataKey key = source->key;
  if (key != 0 && key == job->getDataKey()) return;  // the same source keeps its items
  // A key of 0 never returns early, so applying no source again still clears the key, the items
  // and both buttons.
  job->setDataKey(key);
  job->setDefined(key != 0);
  XtSetSensitive(owner->getItemsButton(), key != 0);
  // PDS File Attributes is disabled whatever the key, because the items it needs are deleted
  // below; the items dialog enables it again once the job has items.
  XtSetSensitive(owner->getFileAttButton(), False);
  Dsrc_form *dialog = owner->getDsrcDlg();
  if (dialog) dialog->purgeZOLKGuis();  // the attributes dialogs go before their items
  job->setDataList();
  // Without an items dialog there is nothing to empty, and the next FormCreate takes the new key
  // from the job.
  if (!dialog) return;
  XmListDeleteAllItems(dialog->getDsrcList());
  // The dialog still holds the key it was made with, so it is handed the new one here.
  dialog->setDataSrc(key);
  // The dialog's controls follow its now empty list.
  dialog->CheckListStatus(dialog->getDsrcList(), nullptr, nullptr);
}

void EndProcessWithMainShell(Widget shell) {
  // A function-local static makes the atexit registration run once however often this is called;
  // its result is not otherwise used.
  static const bool cleanupsAtExit = std::atexit(RunTerminationCleanups) == 0;
  static_cast<void>(cleanupsAtExit);
  XtAddCallback(shell, XmNdestroyCallback, BxExitCB, nullptr);
}
