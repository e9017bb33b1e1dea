// Internal interface of the companion sources a source reads in step with itself: the
// pitch-angle (magnetic-field) source, the spacecraft-potential source and the start-of-spin
// source. file_open sets them up, a change of description sets them up again, file_pos
// positions them, read_drec derives pitch angles and potential from them, and they are released
// with their primary. The records are in zolk.h; the calls here work on the current source
// (ginfo.cur_ex, the primary) and leave it current when they return.
#pragma once

#include <cstdlib>
#include <cstring>

#include "zolk_reader/zolk_internal.h"

// ---------------------------------------------------------------------------------------------
// Status codes (texts in the status table).
// ---------------------------------------------------------------------------------------------
enum companion_status_code : int {
  PITCH_NO_RECORD = -277,    // the PITCH_INFO record
  PITCH_NO_TABLES = -278,    // its table numbers and operator codes
  PITCH_NO_TIMES = -279,     // its sample intervals
  PITCH_POSITIONING = -285,  // file_pos could not position the field source
  PITCH_NON_SCALAR = -286,
  PITCH_FRACTION_ABOVE_ONE = -287,
  PITCH_NORMAL_UNDEFINED = -288,  // a sensor lacks a component of its aperture normal
  PITCH_NO_NORMALS = -289,
  PITCH_NO_SUMS = -290,
  PITCH_END_BEFORE_BEGIN = -292,  // a sample interval ends before it begins
  PITCH_NO_CONSTANTS = -327,      // a sensor lacks its constant pitch angle
  SPIN_NO_RECORD = -425,
  SPIN_NON_SCALAR = -427,
  SPIN_POSITIONING = -433,
  POTENTIAL_NO_TABLES = -451,
  POTENTIAL_NON_SCALAR = -452,
  POTENTIAL_FRACTION_ABOVE_ONE = -453,
  POTENTIAL_NO_RECORD = -454,
  POTENTIAL_NO_TIMES = -455,
  POTENTIAL_NO_SUMS = -456,
  POTENTIAL_POSITIONING = -458,
  POTENTIAL_END_BEFORE_BEGIN = -459,
};

// mode_role of a companion instance.
enum : uint8_t { ROLE_PITCH_SOURCE = 3, ROLE_SPIN_SOURCE = 4, ROLE_POTENTIAL_SOURCE = 5 };

// PITCH_INFO::format.
enum : int16_t { PITCH_CONSTANT = 0, PITCH_FROM_FIELD = 1 };

// ---------------------------------------------------------------------------------------------
// What file_open, file_pos, read_drec and ir_new_zox_file call (companion_calls.cpp). Each
// works on the current source, the primary, and leaves it current.
// ---------------------------------------------------------------------------------------------

// Sets up, each when its section is wanted and its record is missing, the pitch-angle, then
// the potential, then the start-of-spin source for the range. A set-up's outcome stays in its
// record's status; the answer is 1 or the first allocation failure.
int ir_setup_companions(const request_time &begin, const request_time &end);

// Releases a source's companions (its description is about to change or the source is freed).
void ir_release_companions(EX_INFO *ex);

// Sets the companions up again after a change to a description that begins at `begin`, up to
// the primary's requested end: the pitch-angle, start-of-spin and potential sources are set up
// and each usable one is positioned at that begin. Answers 1, an allocation failure or
// file_pos's status.
int ir_new_zox_companions(const request_time &begin);

// Positions the companions with the primary (file_pos): a usable companion that has read no
// record yet is positioned at the range with file_pos; one that is not usable is marked
// positioned. Answers 1, PITCH_POSITIONING, SPIN_POSITIONING or POTENTIAL_POSITIONING.
int ir_position_companions(const request_time &begin, const request_time &end);

// Fills rec's pitch angles and potential for the samples of sensor just read (read_drec,
// whose advance and full arguments these are). A companion that fails switches itself off
// (its status) and leaves n_pitch or n_potential 0 from then on. Answers 1, TENSOR_MIX_UP,
// an end-before-begin status or an allocation failure.
int ir_fill_companion_values(char advance, char full, int16_t sensor, ZOX_DATA *rec);

// ---------------------------------------------------------------------------------------------
// The pitch-angle source (pitch_angle.cpp, pitch_angle_source.cpp).
// ---------------------------------------------------------------------------------------------

// Sets up the pitch-angle source of the current source for the description range begin .. end
// (the companion is opened for that range): allocates the record when missing (the answer is
// then an allocation failure or 1), takes a version for the companion, and keeps the outcome
// of the set-up in the record's status. May leave the companion current.
int ir_get_pitch_info(const request_time &begin, const request_time &end);

// As ir_get_pitch_info for a new description beginning at begin; a usable field source is
// positioned there. Answers 1, an allocation failure or file_pos's status.
int ir_new_zox_pitch_angle(const request_time &begin);

// The pitch angles of rec's samples for sensor (the primary current), computed from the field
// source averaged over each sample, or the sensor's constant angle. With the record's status
// not 1 (or its companion not positioned) n_pitch is 0. A failed acquisition sets the status.
// Answers 1, TENSOR_MIX_UP, PITCH_END_BEFORE_BEGIN or an allocation failure.
int ir_zolk_pitch_angles(char advance, char full, int16_t sensor, ZOX_DATA *rec);
int ir_constant_pitch_angles(char full, int16_t sensor, ZOX_DATA *rec);

// The angle and unit field vector of samples 0 .. n-1 of rec for sensor s, from the averages
// in pi. A sample with a field average missing, a zero field or a sensor without a usable
// normal gets the fill value.
void ir_compute_pitch_angle(const PITCH_INFO *pi, int16_t s, int32_t n, ZOX_DATA *rec);

// Makes the primary's PITCH_INFO for a companion whose requested end is `end`: the record
// with room for the primary's samples and sensors. Answers 1, PITCH_NO_RECORD, PITCH_NO_TIMES,
// PITCH_NO_NORMALS or PITCH_NO_SUMS (nothing is then kept).
int ir_alloc_pitch_info(EX_INFO *primary, const request_time &end);

// Grows the per-sample arrays of pi to n samples; 1, PITCH_NO_TIMES or PITCH_NO_SUMS.
int ir_pitch_reserve(PITCH_INFO *pi, int32_t n);

// Frees the primary's PITCH_INFO with everything it holds and clears pitch_info.
void ir_free_pitch_angle_data(EX_INFO *ex);

// ---------------------------------------------------------------------------------------------
// The potential and start-of-spin sources (potential_spin_sources.cpp, potential_source.cpp,
// spin_source.cpp).
// ---------------------------------------------------------------------------------------------

// Set-ups as ir_get_pitch_info, of the potential and of the start-of-spin source.
int ir_get_potential_info(const request_time &begin, const request_time &end);
int ir_get_spin_src_info(const request_time &begin, const request_time &end);

// As ir_new_zox_pitch_angle, for the potential and the start-of-spin source.
int ir_new_zox_potential(const request_time &begin);
int ir_new_zox_spin_src(const request_time &begin);

// The potential of rec's samples (the primary current), averaged from the potential source.
// A sample no potential value covers gets the description's replace value. With the record's
// status not 1 (or its companion not positioned) n_potential is 0. A failed acquisition sets
// the status. Answers 1, TENSOR_MIX_UP, POTENTIAL_END_BEFORE_BEGIN or an allocation failure.
int ir_zolk_potential_values(char advance, char full, int16_t sensor, ZOX_DATA *rec);

// Makes the primary's POTENTIAL_INFO (1, POTENTIAL_NO_RECORD, _NO_TIMES or _NO_SUMS) and
// SPIN_SRC_INFO (1 or SPIN_NO_RECORD); nothing is kept on failure.
int ir_alloc_potential_info(EX_INFO *primary, const request_time &end);
int ir_alloc_spin_src_info(EX_INFO *primary);

// Grows the per-sample arrays of po to n samples; 1, POTENTIAL_NO_TIMES or POTENTIAL_NO_SUMS.
int ir_potential_reserve(POTENTIAL_INFO *po, int32_t n);

// Free the primary's record with everything it holds and clear pot_info or spin_info.
void ir_free_potential_data(EX_INFO *ex);
void ir_free_spin_src_data(EX_INFO *ex);

// ---------------------------------------------------------------------------------------------
// What every companion needs (companion_source.cpp).
// ---------------------------------------------------------------------------------------------

// Grows array from old_n to new_n elements through the reader's allocator, setting the new ones
// to preset; false when memory fails (the array is then unchanged).
template <typename T>
bool ir_grow_array(T *&array, size_t old_n, size_t new_n, T preset) {
  T *grown = static_cast<T *>(ir_realloc(array, new_n * sizeof(T)));
  if (grown == nullptr) return false;
  for (size_t i = old_n; i < new_n; ++i) grown[i] = preset;
  array = grown;
  return true;
}

// Makes the current source current again when the object goes out of scope: the triple of the
// source current at construction is kept, never a pointer.
class ir_current_source_keeper {
 public:
  ir_current_source_keeper();
  ~ir_current_source_keeper();
  // Makes the kept source current now.
  void restore() const;
  ir_current_source_keeper(const ir_current_source_keeper &) = delete;
  ir_current_source_keeper &operator=(const ir_current_source_keeper &) = delete;

 private:
  uint32_t key_;
  char exten_[3];
  int16_t version_;
};

// Makes the companion current; 1 or LOCATE_EX_NOT_FOUND.
int ir_locate_companion(const COMPANION_SOURCE &src);

// 1 when the companion instance exists and has been positioned; the current source stays.
bool ir_companion_positioned(const COMPANION_SOURCE &src);

// Puts src into its state before a set-up for a companion of n_components components read as
// mode_role, owned by the primary `primary` whose requested end is `end`; no per-sample room.
void ir_companion_init(COMPANION_SOURCE *src, const EX_INFO *primary, const request_time &end,
                       uint8_t n_components, uint8_t mode_role);

// Releases src's arrays and tables.
void ir_companion_release(COMPANION_SOURCE *src);

// Grows the per-sample interval arrays to hold n samples; false when memory fails.
bool ir_companion_reserve(COMPANION_SOURCE *src, int32_t n);

// Per-sample room a primary's companion records start with: max_packing for a single-step
// primary (smp_id 2), else swp_len.
int32_t ir_companion_samples(const EX_INFO *primary);

// The version for a companion instance: the primary's kept one (*kept) while the primary is
// being re-opened, else a new one, which is kept in *kept.
int16_t ir_companion_version(int16_t *kept);

// Marks a companion that will not be read as positioned, with mode_role `role`, when it
// exists.
void ir_companion_mark_positioned(uint32_t key, const char *exten, int16_t version, uint8_t role);

// Releases the companion instance (los_flag set, its contents freed) when it exists, then makes
// the primary current.
void ir_companion_close(uint32_t key, const char *exten, int16_t version, const EX_INFO *primary);

// 1 when a value counts as missing (below -3e38 or above +3e38, or not a number).
bool ir_missing_value(double value);
