// State shared by the files of the SQLite back end: the connection, the status of the last
// statement and the results not yet freed.
#pragma once

struct sqlite3;

// The open connection; null when closed.
sqlite3 *sqlite_connection();

// Records "ERROR: <step> - <message>!" with the library's message: libraryMessage when not
// null (then released with sqlite3_free), else the connection's current message. code becomes
// the status of the last statement.
void sqlite_record_failure(const char *step, int code, char *libraryMessage = nullptr);
// The last statement succeeded.
void sqlite_record_success();
// The library's code of the last statement (0 success).
int sqlite_last_status();

// Frees every result not yet freed; called when the connection closes.
void sqlite_free_all_results();
