// Shared inside the dBase library only: the error setters, the handle list and record I/O.
#pragma once

#include "catalogue/dbf/dbf.h"

#include <sys/types.h>

// Records a failure: the code and a printf-style detail text, kept whole.
void dbfSetError(int code, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Records the current errno as the code with the file name in single quotes as detail.
void dbfSetSystemError(const std::string &fileName);

// The process-wide list of open tables, in opening order.
std::list<DbfHandle> &dbfHandleList();
// Removes the table handle of that number from the list (no file operations).
void dbfRemoveHandle(int table);

// Reads size bytes from the file position, fewer only at the end of the file; answers the
// bytes read, or -1 with errno set.
ssize_t dbfReadFully(int fd, void *buffer, size_t size);
// Reads record n of an open table into its record buffer and makes it current (see GoTo).
int GetDbfRecord(DbfHandle *dbf, long record);
