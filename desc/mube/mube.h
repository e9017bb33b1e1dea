// The MUBE description reader: finds, through the catalogue, the description of a data key
// that covers a time, keeps every description it opened until CloseMUBE, and answers one
// field per call (field codes and status codes in mube_codes.h, answer types in
// mube_fields.h). Texts are answered as const char* into the open description, valid until
// CloseMUBE.
#pragma once

#include "catalogue/db/data_key.h"
#include "desc/mube/mube_codes.h"

// With a non-zero key: makes current the key's description that covers the begin time,
// opening it through the catalogue when none of the open ones does (InitializeMUBE), then
// answers the field from it. With key 0: answers from the current description. Times are
// year, day of year, seconds of day and nanoseconds. Answers 1, a MubeError, the catalogue's
// status when no description can be found (1200 when none covers the time),
// MUBE_NOT_PARSED for a text description that does not parse, or -1 after "ERROR - MUBE not
// initialized!" on standard error when key 0 finds no current description.
int ReadMUBE(DataKey key, short begin_year, short begin_day, int begin_sec, int begin_nsec,
             short end_year, short end_day, int end_sec, int end_nsec, void *out, int field,
             short index, int start, short count);

// Answers the field from the description in force for key: the one most recently made
// current among the key's open descriptions (ext and version are accepted, not used). When
// the key has none open: "ERROR - MUBE not initialized!" on standard error and -1.
int read_zox(DataKey key, const char *ext, short version, void *out, int field, short index,
             int start, short count);

// Frees every open description, its cached tables and every record, and forgets the
// catalogue's answers; no description is current afterwards. Called at the end of every
// conversion.
void CloseMUBE();

// Selection and opening for ReadMUBE: makes current the first open description of key whose
// begin <= the requested begin <= its end and whose begin <= the requested end; otherwise
// asks the catalogue for the description file (kind "I") covering the range, parses the
// text-format file named like it with "V.v3" in place of its last "I" when that is readable,
// else loads the catalogue's file as a binary description, reads its time span and appends it
// as the current description. 1, or the catalogue's or the loader's status; a description
// that fails to load or has no readable time span is not kept. The description the catalogue
// names answers for the range even when its own span starts later or ends earlier than the
// range; a file that is open already for key is made current and never parsed again. The
// catalogue's latest answer for key is kept with its range, so asking the same range again
// costs no look-up.
int InitializeMUBE(DataKey key, short begin_year, short begin_day, int begin_sec, int begin_nsec,
                   short end_year, short end_day, int end_sec, int end_nsec);

// Makes current the open description with this path, or opens the file (text format when the
// path contains "V.v3", else binary) as a new current description with key 0. 1 or the
// loader's status (the description is then not kept).
int InitializeMUBEFromFile(const char *path);

// Answers the field from the current description (text: ReadNewMUBE; binary: ReadOldMUBE from
// memory); -1 after "ERROR - MUBE not initialized!" when there is none.
int ReadFromCurrentMUBE(void *out, int field, short index, int start, short count);

// Reads s_year, s_day, s_msec, e_year, e_day and e_msec of the current description into its
// record; the first failure ends it with its code.
int FillTimes();
