// The document base of the File menu.
#include "engine/document.h"

// The qualified call runs the base ResetStructure, whatever a derived class overrides.
Document::Document() { Document::ResetStructure(); }

Document::~Document() { Document::ResetStructure(); }

int Document::Run(const Attached &attached) {
  // With no procedure attached the call is skipped, but the dirty flag is still cleared and 1
  // answered.
  if (attached.proc) attached.proc(attached.data);
  dirty_ = false;
  return 1;
}

int Document::New() { return Run(new_); }

int Document::Open(const char *) { return Run(open_); }

int Document::Save(const char *) { return Run(save_); }

void Document::ResetStructure() {
  new_ = Attached();
  save_ = Attached();
  open_ = Attached();
  dirty_ = false;
}

// A function-local static keeps the returned reference valid after the call.
const std::string &Document::fileProblem() const {
  static const std::string none;
  return none;
}

void Document::AttachNewProc(DocumentProc proc, void *data) { new_ = {proc, data}; }

void Document::AttachOpenProc(DocumentProc proc, void *data) { open_ = {proc, data}; }

void Document::AttachSaveProc(DocumentProc proc, void *data) { save_ = {proc, data}; }
