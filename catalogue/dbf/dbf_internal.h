// Shared inside the dBase library only: the error setters, the handle list and record I/O.
#pragma once

#include "catalogue/dbf/dbf.h"

#include <sys/types.h>
#include <sys/uio.h>

// Records a failure: the code and a printf-style detail text, kept whole.
void dbfSetError(int code, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Records the current errno as the code with the file name in single quotes as detail.
void dbfSetSystemError(const std::string &fileName);

// The process-wide list of open tables, in opening order.
std::list<DbfHandle> &dbfHandleList();
// Removes the table handle of that number from the list (no file operations).
void dbfRemoveHandle(int table);

// Reads from offset on into the count buffers of parts in turn (at most kMaxReadParts), until
// at least `least` bytes are in (and at most the buffers' room) or the file ends; answers the
// bytes read, or -1 with errno set.
const int kMaxReadParts = 2;
ssize_t dbfReadAt(int fd, const struct iovec *parts, int count, off_t offset, size_t least);
// The same into one buffer of size bytes (by default filled unless the file ends first).
ssize_t dbfReadAt(int fd, void *buffer, size_t size, off_t offset, size_t least);
inline ssize_t dbfReadAt(int fd, void *buffer, size_t size, off_t offset) {
  return dbfReadAt(fd, buffer, size, offset, size);
}
// Reads record n of an open table into its record buffer and makes it current (see GoTo).
int GetDbfRecord(DbfHandle *dbf, long record);
