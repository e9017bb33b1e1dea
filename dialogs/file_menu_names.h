// The name rules of the File menu: the extension forced onto a name chosen for saving, whether
// that name would replace another file, the base name and directory of a file name, and the
// application window's title with the host name. Plain functions without X, so they are tested
// on their own.
#pragma once

#include <string>

// The pattern's text from its last '.' on (".Z2P" for "*.Z2P"); empty when it has no '.'.
std::string PatternExtension(const std::string &pattern);

// name with extension forced onto its base name (the part behind the last '/'): a base name
// without '.' gets extension appended, one whose part from its last '.' on differs from
// extension (case counts) gets that part replaced, one that ends in extension stays. Dots in
// the directory part never count ("old.d/run1" becomes "old.d/run1.Z2P"). An empty extension
// leaves name as it is.
std::string WithExtension(const std::string &name, const std::string &extension);

// Whether saving under target would replace a file other than ownFile (the document's own
// file; empty when it has none yet): something exists at target (a dangling link included)
// and it is not ownFile itself, however the two are named.
bool ReplacesAnotherFile(const std::string &target, const std::string &ownFile);

// The text behind the last '/' of path, without its part from its last '.' on.
std::string BaseFileName(const std::string &path);
// path up to and including its last '/'; "./" when it has none.
std::string BaseDirectory(const std::string &path);

// The window title "%s - [%s] - %s": program, host and the text behind the last '/' of
// fileName. Any length.
std::string FileMenuTitle(const std::string &program, const std::string &host,
                          const std::string &fileName);

// The machine's node name as uname gives it; empty when uname fails.
std::string HostNodeName();
