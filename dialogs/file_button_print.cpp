// The File menu: its widgets, the entries' flows, the three file selection dialogs and the
// window title.
#include "dialogs/file_button_print.h"

#include <Xm/CascadeB.h>
#include <Xm/FileSB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ui/bx_support.h"
#include "ui/message_dialogs.h"
#include "ui/widget_helpers.h"

namespace {

// The class's resource data: no default resources, an empty application-default table.
String default_resources[] = {nullptr};
// A single all-null record closes the application-default table; class_resources bundles it with
// default_resources and the true flag for mergeClassResources in create.
_UIAppDefault app_defaults[] = {{nullptr, nullptr, nullptr, nullptr}};
UIClassResources class_resources = {default_resources, app_defaults, true};

// Callbacks routed through records: the seven entries and the OK of the three dialogs.
constexpr int kCallbackCount = 10;

// MayDiscardChanges asks this question, and New, Open and Quit go on only when AskUser answers 1.
const char kUnsavedQuestion[] = "Unsaved changes!  Do you wish to continue?";

// One pulldown entry: widget name, label and its callback twin.
struct MenuEntry {
  const char *name;
  const char *label;
  // This is the static callback that create registers through records_; it routes to the member
  // handler of the same entry.
  XtCallbackProc activate;
};

// Destroy callback of a widget the component keeps outside its cascade's subtree: forgets it
// when it goes with its parent.
void ForgetWidget(Widget, XtPointer slot, XtPointer) { *static_cast<Widget *>(slot) = nullptr; }

// ForgetWidget gets the address of slot, so slot must outlive the widget. Here slot is always a
// member (pulldown or a dialog), and DestroyWatched removes the callback with that same address.
void WatchWidget(Widget &slot) { XtAddCallback(slot, XtNdestroyCallback, ForgetWidget, &slot); }

// Destroys the widget in slot, or with withShell its shell, unless it was already destroyed
// from above.
void DestroyWatched(Widget &slot, bool withShell) {
  // A null slot was never created or was already cleared by ForgetWidget when its parent went, so
  // nothing is destroyed twice.
  if (!slot) return;
  // Removing the watcher first keeps ForgetWidget from writing into slot during destruction, and
  // slot is cleared by hand right after.
  XtRemoveCallback(slot, XtNdestroyCallback, ForgetWidget, &slot);
  // For a file dialog, XtParent is the dialog shell that XmCreateFileSelectionDialog made, so the
  // whole dialog goes.
  XtDestroyWidget(withShell ? XtParent(slot) : slot);
  slot = nullptr;
}

void ShowError(Widget parent, const std::string &message) {
  // Every error dialog is posted over the cascade with the title "Error!".
  PostDialog(parent, XmDIALOG_ERROR, message.c_str(), "Error!");
}

}  // namespace

// This constructor builds no widgets, so create must run with a parent before any entry, dialog or
// title works.
FileButtonPrint::FileButtonPrint(const char *name) : UIComponent(name) {}

FileButtonPrint::FileButtonPrint(const char *name, Widget parent) : UIComponent(name) {
  create(parent);
}

FileButtonPrint::~FileButtonPrint() {
  // Each dialog goes with its shell, and a slot already nulled by ForgetWidget is skipped.
  for (Widget *dialog : {&openDialog, &saveAsDialog, &deleteDialog}) DestroyWatched(*dialog, true);
  // The pulldown's menu shell may be shared with other pulldowns of the menu bar: only the
  // pulldown goes.
  DestroyWatched(pulldown, false);
  // pattern_ is owned here; DocumentAttach creates it and frees any earlier one.
  if (pattern_) XmStringFree(pattern_);
}

const char *FileButtonPrint::className() { return "FileButtonPrint"; }

void FileButtonPrint::create(Widget parent) {
  // There is room for kCallbackCount records: the seven entries added below and the OK records
  // that ShowFileDialog adds once per dialog.
  records_.allocate(kCallbackCount);
  mergeClassResources(parent, class_resources, nullptr);
  for (WidgetClass widgetClass : {xmCascadeButtonWidgetClass, xmPushButtonWidgetClass,
                                  xmRowColumnWidgetClass, xmFileSelectionBoxWidgetClass})
    XtInitializeWidgetClass(widgetClass);

  // The cascade is created unmanaged and becomes the component's base widget _w before
  // installDestroyHandler.
  cascade = XtVaCreateWidget(_name.c_str(), xmCascadeButtonWidgetClass, parent, XmNx, 5, XmNy, 5,
                             XmNwidth, 40, XmNheight, 16, nullptr);
  _w = cascade;
  installDestroyHandler();
  SetConvertedLabel(cascade, "File");

  Arg args[2];
  XtSetArg(args[0], XmNwidth, 63);
  XtSetArg(args[1], XmNheight, 151);
  // The pulldown is made on parent, not on the cascade, and is linked to the cascade through
  // XmNsubMenuId only at the end of create.
  pulldown = XmCreatePulldownMenu(parent, const_cast<char *>("pulldownMenu2"), args, 2);
  WatchWidget(pulldown);

  const MenuEntry entries[] = {
      {"newButton2", "New", NewButtonCallback},
      {"openButton2", "Open", OpenButtonCallback},
      {"saveButton2", "Save", SaveButtonCallback},
      {"saveAsButton2", "Save As", SaveAsButtonCallback},
      {"deleteButton2", "Delete", DeleteButtonCallback},
      {"quitButton2", "Quit", QuitButtonCallback},
      {"printButton", "Print", PrintButtonCallback},
  };
  for (const MenuEntry &entry : entries) {
    Widget button = XtVaCreateManagedWidget(entry.name, xmPushButtonWidgetClass, pulldown, nullptr);
    SetConvertedLabel(button, entry.label);
    // Each button's record carries this, so the static callback can reach the member handler
    // through UIRouteCallback.
    records_.add(button, XmNactivateCallback, entry.activate, this, nullptr);
  }
  // Print was added last; it goes ahead of Quit.
  XtVaSetValues(XtNameToWidget(pulldown, "printButton"), XmNpositionIndex, 5, nullptr);
  // The submenu is attached after its buttons exist and Print has been moved.
  XtVaSetValues(cascade, XmNsubMenuId, pulldown, nullptr);
}

void FileButtonPrint::NewButtonCallback(Widget w, XtPointer record, XtPointer call) {
  // Each static callback forwards widget, record and call data to UIRouteCallback together with
  // the member handler of the same name.
  UIRouteCallback(&FileButtonPrint::NewButton, w, record, call);
}
void FileButtonPrint::OpenButtonCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&FileButtonPrint::OpenButton, w, record, call);
}
void FileButtonPrint::SaveButtonCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&FileButtonPrint::SaveButton, w, record, call);
}
void FileButtonPrint::SaveAsButtonCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&FileButtonPrint::SaveAsButton, w, record, call);
}
void FileButtonPrint::DeleteButtonCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&FileButtonPrint::DeleteButton, w, record, call);
}
void FileButtonPrint::QuitButtonCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&FileButtonPrint::QuitButton, w, record, call);
}
void FileButtonPrint::PrintButtonCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&FileButtonPrint::PrintButton, w, record, call);
}
void FileButtonPrint::OpenFileNameCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&FileButtonPrint::OpenFileName, w, record, call);
}
void FileButtonPrint::SaveAsFileNameCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&FileButtonPrint::SaveAsFileName, w, record, call);
}
void FileButtonPrint::DeleteFileNameCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&FileButtonPrint::DeleteFileName, w, record, call);
}

void FileButtonPrint::CancelCallback(Widget, XtPointer dialog, XtPointer) {
  // The client data is the dialog itself (see ShowFileDialog), so Cancel only hides it and keeps
  // it for reuse.
  XtUnmanageChild(static_cast<Widget>(dialog));
}

Document &FileButtonPrint::document() {
  // DocumentAttach must come first, before any entry or the New, Save and Open notify setters use
  // the document.
  assert(document_ != nullptr);
  return *document_;
}

bool FileButtonPrint::MayDiscardChanges() {
  // A clean document goes on without a question; a dirty one goes on only on an answer of 1.
  return !document().IsDirty() || AskUser(cascade, kUnsavedQuestion) == 1;
}

void FileButtonPrint::NewButton(Widget, XtPointer, XtPointer) {
  if (!MayDiscardChanges()) return;
  document().New();
  // The name returns to defaultName_ and untitled_ is set, so the next Save goes through Save As.
  fileName_ = defaultName_;
  untitled_ = true;
  ChangeTitle();
}

void FileButtonPrint::OpenButton(Widget, XtPointer, XtPointer) {
  if (MayDiscardChanges()) OpenFileDialogBox();
}

void FileButtonPrint::SaveButton(Widget w, XtPointer client, XtPointer call) {
  // Without a real name yet, Save opens the Save As dialog instead.
  if (untitled_) {
    SaveAsButton(w, client, call);
    return;
  }
  // A result other than 1 is reported, with the document's fileProblem text appended when there is
  // one.
  if (document().Save(fileName_.c_str()) != 1)
    ReportDocumentFailure("Error while saving " + fileName_ + "!");
}

void FileButtonPrint::SaveAsButton(Widget, XtPointer, XtPointer) { SaveAsFileDialogBox(); }

void FileButtonPrint::DeleteButton(Widget, XtPointer, XtPointer) { DeleteFileDialogBox(); }

void FileButtonPrint::QuitButton(Widget w, XtPointer status, XtPointer) {
  if (!MayDiscardChanges()) return;
  // The quit procedure may delete this component: nothing of it is used after the call.
  const MenuProc quit = quitProc_;
  void *data = quitData_;
  if (quit) quit(data);
  // Exit follows whether or not a quit procedure was set, and it gets only the widget and status.
  BxExitCB(w, status, nullptr);
}

void FileButtonPrint::PrintButton(Widget, XtPointer, XtPointer) {
  // Print does nothing until DocumentPrintNotify sets a procedure.
  if (printProc_) printProc_(printData_);
}

bool FileButtonPrint::TakeChosenName(Widget dialog, XtPointer call, std::string &name) {
  // The dialog is hidden first, so it closes even when no name comes of it.
  XtUnmanageChild(dialog);
  char *text = nullptr;
  auto *selection = static_cast<XmFileSelectionBoxCallbackStruct *>(call);
  // When the text cannot be taken, name is left unchanged and false is returned without a message.
  if (!XmStringGetLtoR(selection->value, const_cast<char *>(XmFONTLIST_DEFAULT_TAG), &text))
    return false;
  name = text;
  XtFree(text);
  // An empty text or one ending in '/', such as "/home/data/", names no file; the message goes to
  // standard output.
  if (name.empty() || name.back() == '/') {
    std::printf("No file selected...\n");
    std::fflush(stdout);
    return false;
  }
  return true;
}

void FileButtonPrint::ReportDocumentFailure(const std::string &what) {
  const std::string &reason = document().fileProblem();
  // For example, an empty reason shows "Error while opening a.x!" alone, and otherwise the reason
  // follows on a second line.
  ShowError(cascade, reason.empty() ? what : what + "\n" + reason);
}

bool FileButtonPrint::OpenDocument(const std::string &name) {
  // The name and title change only after Open answers 1, so a failed open keeps the previous name.
  if (document().Open(name.c_str()) != 1) {
    ReportDocumentFailure("Error while opening " + name + "!");
    return false;
  }
  fileName_ = name;
  untitled_ = false;
  ChangeTitle();
  return true;
}

void FileButtonPrint::OpenFileName(Widget, XtPointer, XtPointer call) {
  std::string chosen;
  if (TakeChosenName(openDialog, call, chosen)) OpenDocument(chosen);
}

void FileButtonPrint::SaveAsFileName(Widget, XtPointer, XtPointer call) {
  std::string chosen;
  if (!TakeChosenName(saveAsDialog, call, chosen)) return;
  // The file is saved under the WithExtension result, using the extension that DocumentAttach took
  // from the pattern, while a save error names the chosen text.
  const std::string target = WithExtension(chosen, extension_);
  // Mend: the chosen name may be another job's file (the extension rule can even turn a typed
  // name into one); replacing it would lose that job, so the user is asked first, as before
  // overwriting a product, and No leaves that file, this job's name and the title as they were.
  if (ReplacesAnotherFile(target, untitled_ ? std::string() : fileName_) &&
      AskUser(cascade, ("Overwrite the file " + target + "? ").c_str()) != 1)
    return;
  fileName_ = target;
  if (document().Save(fileName_.c_str()) != 1)
    ReportDocumentFailure("Error while saving " + chosen + "!");
  untitled_ = false;
  ChangeTitle();
}

void FileButtonPrint::DeleteFileName(Widget, XtPointer, XtPointer call) {
  std::string chosen;
  if (!TakeChosenName(deleteDialog, call, chosen)) return;
  if (deleteProc_) deleteProc_(deleteData_, chosen.c_str());
  if (AskUser(cascade, ("Are you sure you wish to delete " + chosen + "?").c_str()) != 1) return;
  // On failure, strerror(errno) gives the reason on the line after the name.
  if (unlink(chosen.c_str()) != 0)
    ShowError(cascade, "Error while deleting " + chosen + "!\n" + std::strerror(errno));
}

void FileButtonPrint::DocumentAttach(Document *doc, const char *pattern) {
  // The extension and the pattern are replaced together. Dialogs already created keep the pattern
  // they were built with, since ShowFileDialog sets it only on creation.
  extension_ = PatternExtension(pattern);
  if (pattern_) XmStringFree(pattern_);
  pattern_ = XmStringCreateLocalized(const_cast<char *>(pattern));
  document_ = doc;
}

void FileButtonPrint::DocumentNewNotify(Document::DocumentProc proc, void *data) {
  // New, Save and Open procedures are handed to the document, so DocumentAttach must come first;
  // quit, print and delete procedures are kept here.
  document().AttachNewProc(proc, data);
}

void FileButtonPrint::DocumentSaveNotify(Document::DocumentProc proc, void *data) {
  document().AttachSaveProc(proc, data);
}

void FileButtonPrint::DocumentOpenNotify(Document::DocumentProc proc, void *data) {
  document().AttachOpenProc(proc, data);
}

void FileButtonPrint::DocumentQuitNotify(MenuProc proc, void *data) {
  quitProc_ = proc;
  quitData_ = data;
}

void FileButtonPrint::DocumentPrintNotify(MenuProc proc, void *data) {
  printProc_ = proc;
  printData_ = data;
}

void FileButtonPrint::DocumentDeleteNotify(DeleteProc proc, void *data) {
  deleteProc_ = proc;
  deleteData_ = data;
}

void FileButtonPrint::SetDefaultFileName(const char *name) {
  // This sets both the name New returns to and the current name, without touching the document or
  // the title.
  defaultName_ = name;
  fileName_ = name;
  untitled_ = true;
}

void FileButtonPrint::SetProgramName(const char *name) {
  programName_ = name;
  ChangeTitle();
}

void FileButtonPrint::ChangeTitle() {
  Widget shell = XmeShellOf(cascade);
  // With no shell found, the title is left as it is.
  if (!shell) return;
  const std::string title = FileMenuTitle(programName_, HostNodeName(), fileName_);
  // The title and the icon name are the same FileMenuTitle text, built from program, host node and
  // file name.
  XtVaSetValues(shell, XmNtitle, title.c_str(), XmNiconName, title.c_str(), nullptr);
}

int FileButtonPrint::LoadFile(const char *name) {
  // The result is -1 on failure and 1 on success; success also makes the name the one New returns
  // to.
  if (!OpenDocument(name)) return -1;
  defaultName_ = name;
  return 1;
}

void FileButtonPrint::ShowFileDialog(Widget &slot, const char *title, XtCallbackProc ok) {
  // Each dialog is made on first use and reused. If ForgetWidget cleared the slot after a parent's
  // destruction, it is made again.
  if (!slot) {
    XmString titleText = XmStringCreateLocalized(const_cast<char *>(title));
    Arg args[2];
    Cardinal count = 0;
    // args holds the title and, when pattern_ is set, the pattern, so count ends at 1 or 2.
    XtSetArg(args[count], XmNdialogTitle, titleText);
    ++count;
    if (pattern_) {
      XtSetArg(args[count], XmNpattern, pattern_);
      ++count;
    }
    slot =
        XmCreateFileSelectionDialog(XtParent(cascade), const_cast<char *>("filesb"), args, count);
    // titleText is freed once the dialog has been created from it.
    XmStringFree(titleText);
    WatchWidget(slot);
    // OK routes through a record to the member handler, while Cancel is added directly with the
    // dialog as client data, so only OKs use record slots.
    records_.add(slot, XmNokCallback, ok, this, nullptr);
    XtAddCallback(slot, XmNcancelCallback, CancelCallback, slot);
  }
  // Managing shows the dialog again on every call.
  XtManageChild(slot);
}

void FileButtonPrint::OpenFileDialogBox() {
  ShowFileDialog(openDialog, "Open File", OpenFileNameCallback);
}

void FileButtonPrint::SaveAsFileDialogBox() {
  ShowFileDialog(saveAsDialog, "Save As", SaveAsFileNameCallback);
}

void FileButtonPrint::DeleteFileDialogBox() {
  ShowFileDialog(deleteDialog, "Delete File", DeleteFileNameCallback);
}
