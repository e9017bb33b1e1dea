// FileButtonPrint: the File menu, a cascade "File" whose pulldown reads New, Open, Save,
// Save As, Delete, Print, Quit, bound to one Document. It keeps the name of the document's
// file, offers file selection dialogs filtered by the document's pattern, forces the
// document's extension onto names chosen for saving, asks before discarding unsaved changes,
// deletes files on request and keeps the application window's title and icon name as
// "<program> - [<host>] - <file>". The document reads and writes itself (New, Open, Save);
// the menu reports what it answers. The application gives the quit, print and delete
// procedures.
#pragma once
#include <Xm/Xm.h>

#include <string>

#include "dialogs/file_menu_names.h"
#include "engine/document.h"
#include "ui/ui_component.h"

class FileButtonPrint : public UIComponent {
 public:
  // A procedure of the application (quit, print), called with the data given with it.
  typedef void (*MenuProc)(void *data);
  // The delete procedure: called with its data and the chosen file name.
  typedef void (*DeleteProc)(void *data, const char *fileName);

  // No widgets until create(); no document, no procedures, empty names.
  explicit FileButtonPrint(const char *name);
  // The same, then create(parent).
  FileButtonPrint(const char *name, Widget parent);
  // Destroys the pulldown and the selection dialogs that exist (unless they went with their
  // parent), frees the pattern; the base destroys the cascade.
  ~FileButtonPrint() override;

  // "FileButtonPrint".
  const char *className() override;
  // Builds, under parent (a menu bar), the cascade named like the component, labelled "File",
  // and its pulldown "pulldownMenu2" with the managed entries "newButton2", "openButton2",
  // "saveButton2", "saveAsButton2", "deleteButton2", "printButton" and "quitButton2". The
  // cascade is left to the owner to manage (manage()).
  virtual void create(Widget parent);

  // The entries' Xt callbacks, each with its static twin (suffix Callback).
  // New: after the unsaved-changes question, the document's New(); the file name becomes the
  // default name again (untitled) and the title follows.
  virtual void NewButton(Widget w, XtPointer, XtPointer call);
  // Open: after the unsaved-changes question, the "Open File" dialog.
  virtual void OpenButton(Widget w, XtPointer, XtPointer call);
  // Save: untitled, the "Save As" dialog; else the document's Save(file name), an answer other
  // than 1 shown as "Error while saving <file name>!" with the document's reason.
  virtual void SaveButton(Widget w, XtPointer, XtPointer call);
  // Save As: the "Save As" dialog.
  virtual void SaveAsButton(Widget w, XtPointer, XtPointer call);
  // Delete: the "Delete File" dialog.
  virtual void DeleteButton(Widget w, XtPointer, XtPointer call);
  // Quit: after the unsaved-changes question, the quit procedure, then the process ends with
  // the entry's client data (0) as exit status. The quit procedure may delete this component.
  virtual void QuitButton(Widget w, XtPointer status, XtPointer call);
  // Print: the print procedure; nothing else.
  virtual void PrintButton(Widget w, XtPointer, XtPointer call);

  // OK of the selection dialogs, each with its static twin (suffix Callback). A selection that
  // does not convert to text is ignored; an empty one, or a directory (ending in '/'), is
  // reported as "No file selected..." on standard output.
  // Opens the chosen file in the document. Only when it answers 1 does the chosen name become
  // the file name (no longer untitled) and the title follow; otherwise the name, the title
  // and the document stay as they were and "Error while opening <name>!" shows with the
  // document's reason.
  virtual void OpenFileName(Widget w, XtPointer, XtPointer call);
  // Saves the document under the chosen name with the extension forced onto its base name
  // (WithExtension); that name becomes the file name, no longer untitled, and the title
  // follows, also when the document refuses: then "Error while saving <name as chosen>!"
  // shows with the document's reason. When that name holds another file than the document's
  // own (ReplacesAnotherFile), "Overwrite the file <name>? " is asked first; No saves nothing
  // and changes nothing.
  virtual void SaveAsFileName(Widget w, XtPointer, XtPointer call);
  // Runs the delete procedure with the chosen name, then asks "Are you sure you wish to delete
  // <name>?"; on Yes removes that file, a removal that fails shown as "Error while deleting
  // <name>!" with the reason.
  virtual void DeleteFileName(Widget w, XtPointer, XtPointer call);
  // Cancel of a selection dialog (the client data): hides it.
  static void CancelCallback(Widget, XtPointer dialog, XtPointer);

  // Binds doc (not owned) with its file pattern (e.g. "*.Z2P"): the selection dialogs' filter;
  // its text from the last '.' on is the extension forced onto saved names.
  void DocumentAttach(Document *doc, const char *pattern);
  // Hand the procedure and its data on to the document's AttachNewProc, AttachSaveProc and
  // AttachOpenProc; the menu keeps nothing of them.
  void DocumentNewNotify(Document::DocumentProc proc, void *data);
  void DocumentSaveNotify(Document::DocumentProc proc, void *data);
  void DocumentOpenNotify(Document::DocumentProc proc, void *data);
  // Keep the quit, print and delete procedures with their data (null: none).
  void DocumentQuitNotify(MenuProc proc, void *data);
  void DocumentPrintNotify(MenuProc proc, void *data);
  void DocumentDeleteNotify(DeleteProc proc, void *data);

  // name becomes the default name and the file name; untitled. The title is not changed.
  void SetDefaultFileName(const char *name);
  // The current file name.
  const char *GetDefaultFileName() const { return fileName_.c_str(); }
  // Whether the file name was not chosen by the user (Save then acts as Save As).
  bool IsUntitled() const { return untitled_; }
  // The file name's base name without its extension (BaseFileName).
  std::string GetBaseFileName() const { return BaseFileName(fileName_); }
  // The file name's directory with its '/', "./" without one (BaseDirectory).
  std::string GetBaseDirectory() const { return BaseDirectory(fileName_); }
  // name becomes the program name; the title follows.
  void SetProgramName(const char *name);
  // Sets the title and the icon name of the shell the cascade lives in to
  // FileMenuTitle(program name, host node name, file name). Nothing before create().
  void ChangeTitle();
  // Opens name in the document as the Open dialog does (a refusal shown, nothing changed);
  // on success name also becomes the default name. Answers 1, or -1 when the document refused.
  int LoadFile(const char *name);

  // Create the "Open File", "Save As" or "Delete File" dialog on first use, then show it.
  void OpenFileDialogBox();
  void SaveAsFileDialogBox();
  void DeleteFileDialogBox();

 protected:
  static void NewButtonCallback(Widget w, XtPointer record, XtPointer call);
  static void OpenButtonCallback(Widget w, XtPointer record, XtPointer call);
  static void SaveButtonCallback(Widget w, XtPointer record, XtPointer call);
  static void SaveAsButtonCallback(Widget w, XtPointer record, XtPointer call);
  static void DeleteButtonCallback(Widget w, XtPointer record, XtPointer call);
  static void QuitButtonCallback(Widget w, XtPointer record, XtPointer call);
  static void PrintButtonCallback(Widget w, XtPointer record, XtPointer call);
  static void OpenFileNameCallback(Widget w, XtPointer record, XtPointer call);
  static void SaveAsFileNameCallback(Widget w, XtPointer record, XtPointer call);
  static void DeleteFileNameCallback(Widget w, XtPointer record, XtPointer call);

  Widget cascade = nullptr;
  Widget pulldown = nullptr;
  Widget openDialog = nullptr;
  Widget saveAsDialog = nullptr;
  Widget deleteDialog = nullptr;

 private:
  // The document; a menu used before DocumentAttach is a programming error (assertion).
  Document &document();
  // True when the document has no unsaved changes or the user answers Yes to the question.
  bool MayDiscardChanges();
  // Hides dialog and gives the name chosen in it (call: the selection box's call data); false
  // when there is none (see OpenFileName).
  bool TakeChosenName(Widget dialog, XtPointer call, std::string &name);
  // Shows an error dialog "Error!" with what (e.g. "Error while saving x!") and the document's
  // reason on a second line when it gives one.
  void ReportDocumentFailure(const std::string &what);
  // Opens name in the document; on success it becomes the file name, no longer untitled, and
  // the title follows; a refusal is reported and changes nothing.
  bool OpenDocument(const std::string &name);
  // The selection dialog in slot, made on first use with title and its OK callback, shown.
  void ShowFileDialog(Widget &slot, const char *title, XtCallbackProc ok);

  Document *document_ = nullptr;
  MenuProc quitProc_ = nullptr;
  void *quitData_ = nullptr;
  MenuProc printProc_ = nullptr;
  void *printData_ = nullptr;
  DeleteProc deleteProc_ = nullptr;
  void *deleteData_ = nullptr;
  XmString pattern_ = nullptr;
  std::string extension_;
  std::string defaultName_;
  std::string fileName_;
  std::string programName_;
  bool untitled_ = false;
  UICallbackRecords records_;
};
