// The temporary files of a product being written, removed when a termination signal ends the
// process (hang-up, interrupt, quit, terminate, broken pipe, file size limit), so that an
// interrupted conversion leaves nothing behind; the signal then takes its previous course.
#pragma once

#include <string>

// The number of files watched at once: one per product file (table and label).
enum { Z2P_INTERRUPT_SLOTS = 2 };

// Watches path in slot (0 to Z2P_INTERRUPT_SLOTS - 1), in place of what the slot watched; the
// empty path stops watching it. While a slot watches a file the process has the removing
// handler for each of the signals that it does not ignore; when the last slot stops watching,
// the previous actions come back where that handler is still in place. A path too long to keep is
// not watched. Only the process that watches removes anything (a child between fork and exec does
// not).
void Z2P_remove_on_interrupt(int slot, const std::string &path);
