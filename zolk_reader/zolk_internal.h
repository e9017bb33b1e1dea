// The ZOLK reader's internal routines and process-wide values, shared by its source files and
// its tests; the engine uses zolk.h only.
#pragma once

#include "zolk_reader/zolk.h"

// ---------------------------------------------------------------------------------------------
// Process-wide values.
// ---------------------------------------------------------------------------------------------

// InitZolkEntry holds ZOLK_INIT_MARK once init_zolk has run; free_experiment_info sets it to 0.
enum : int32_t { ZOLK_INIT_MARK = 1234567890 };
extern int32_t InitZolkEntry;

// Scratch space of the reader; grows on demand and lives until free_experiment_info.
extern void *ir_tmp_space;
extern size_t ir_tmp_bytes;
enum : size_t { ZOLK_TMP_BYTES_INITIAL = 1024 };

extern uint8_t ir_inside_reset_exp;  // reset_experiment_info is re-opening a source

// ---------------------------------------------------------------------------------------------
// Allocation. Every allocation of the reader goes through these, so that tests can make one
// fail and check the reader's "no memory" statuses.
// ---------------------------------------------------------------------------------------------
void *ir_malloc(size_t bytes);
void *ir_realloc(void *block, size_t bytes);
// count zeroed elements of size bytes (calloc: fresh pages are not touched until used).
void *ir_calloc(size_t count, size_t size);
// Test use only: after `successes` more allocations succeed, the next one fails; later ones
// succeed again. A negative value cancels a pending failure.
void ir_fail_allocation_after(int successes);

// ---------------------------------------------------------------------------------------------
// Records.
// ---------------------------------------------------------------------------------------------

// Puts a record into its initial state: every owned pointer null, files closed (-1), the
// description marked unread, mode_version 32767, no ranks.
void ir_init_experiment_info(EX_INFO *ex);

// Gives ex a new layout_serial, so that what reads kept for the old header record or
// description (the times of a sensor set, callers' records sized and filled for the header) is
// worked out afresh; called wherever a header becomes current, the description is read, or
// the source is reset or positioned.
void ir_new_layout(EX_INFO *ex);

// Frees everything a record owns and closes its files; the record itself stays and may be
// released again (a freed companion is freed once more by free_experiment_info).
void ir_free_ex_structure(EX_INFO *ex);

// 1 when p is a registered ZOX_DATA record, else 0.
int valid_zox_data_structure(const ZOX_DATA *p);

// Frees the arrays of a registered ZOX_DATA record and clears its pointers and capacities;
// does nothing for a pointer that was never registered.
void ir_free_zox_data_ptr(ZOX_DATA *p);

// Frees every registered ZOX_DATA record and the list.
void ir_free_all_zox_data();

// Raises the soft open-file limit to the hard one; prints the system error and ends the
// process with status -1 when the limit cannot be read or set.
void ir_set_fd_limit();

// ---------------------------------------------------------------------------------------------
// Releases of records other parts of the reader build; each lives in the file of its owner.
// ---------------------------------------------------------------------------------------------
void ir_close_data_files(EX_INFO *ex);           // header and data files, descriptors -1
void ir_free_sensor_tables(EX_INFO *ex);         // sensor combinations and combo_of
void ir_free_mode_tables(EX_INFO *ex);           // mode records
void ir_free_pa_information(EX_INFO *ex);        // pitch-angle record
void ir_free_pot_information(EX_INFO *ex);       // spacecraft-potential record
void ir_free_spin_src_information(EX_INFO *ex);  // start-of-spin record

// ---------------------------------------------------------------------------------------------
// The public-call marker.
// ---------------------------------------------------------------------------------------------

// Marks a public call as working on the source it located (ginfo.in_call), for the lifetime of
// the object, so that the reader's own nested calls skip the look-up. A call made while another
// is in progress works on the current record: it neither locates nor marks, and leaves the
// marker to the outer call. The marker is cleared on every way out of the call that set it.
class IrPublicCall {
 public:
  // Locates the triple (no create) unless a call is in progress. status() is 1, or
  // never_opened when the source has no record (nothing is then marked).
  IrPublicCall(uint32_t key, const char *exten, int16_t version, int never_opened);
  // Marks the call on the current record, without a look-up.
  IrPublicCall();
  ~IrPublicCall();
  IrPublicCall(const IrPublicCall &) = delete;
  IrPublicCall &operator=(const IrPublicCall &) = delete;

  int status() const { return status_; }

 private:
  bool marked_here_ = false;
  int status_ = ZOLK_SUCCESS;
};
