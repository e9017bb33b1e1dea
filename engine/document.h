// Document: the base of a document that a File menu works on. It keeps the procedures the
// application attaches to New, Open and Save, and the flag of unsaved changes.
#pragma once

#include <string>

class Document {
 public:
  // A procedure the application attaches, called with the data given with it.
  typedef void (*DocumentProc)(void *data);

  // Both clear every procedure and the dirty flag (ResetStructure).
  Document();
  virtual ~Document();

  // Call the attached procedure with its data, when one is attached; clear the dirty flag;
  // answer 1. A derived document calls New after resetting itself, Open after loading and
  // Save before writing.
  virtual int New();
  virtual int Open(const char *path);
  virtual int Save(const char *path);
  // No procedures, no data, dirty flag cleared.
  virtual void ResetStructure();

  // Attach a procedure and its data to New, Open or Save.
  void AttachNewProc(DocumentProc proc, void *data);
  void AttachOpenProc(DocumentProc proc, void *data);
  void AttachSaveProc(DocumentProc proc, void *data);

  // Why the last Open or Save of a derived document failed, in words for the user; empty when
  // it succeeded or the document gives no reason (the base never does).
  virtual const std::string &fileProblem() const;

  bool IsDirty() const { return dirty_; }
  void SetDirtyFlag() { dirty_ = true; }

 private:
  struct Attached {
    DocumentProc proc = nullptr;
    void *data = nullptr;
  };
  // Calls what is attached and clears the dirty flag.
  int Run(const Attached &attached);

  Attached new_;
  Attached save_;
  Attached open_;
  bool dirty_ = false;
};
