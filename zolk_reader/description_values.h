// The reading of a source's MUBE description into its EX_INFO record: the sizing and changeable
// values, the per-sensor constants, the conversion tables and the mode records, with the one rule
// by which each routine turns the description reader's statuses into codes of its own.
#ifndef ZOLK_READER_DESCRIPTION_VALUES_H
#define ZOLK_READER_DESCRIPTION_VALUES_H

// ---------------------------------------------------------------------------------------------
// Status mapping. Every routine that queries the description turns the description reader's
// five statuses into codes of its own: not found (-811) gives the routine's base B, too many
// elements (-805) B-1, table number too large (-807) B-2, constant number too large (-808) B-3,
// field not defined (-806) B-4. Every other status passes unchanged (1200 and the catalogue's
// codes included).
// ---------------------------------------------------------------------------------------------
enum mube_rval_base : int {
  IR_ONCE_RVAL = -83,               // ir_read_zox_once
  IR_UPDATE_RVAL = -73,             // ir_read_zox_update
  IR_GET_CONST_RVAL = -137,         // ir_get_constants
  IR_GET_NEW_RVAL = -112,           // ir_get_new_tbl
  IR_MODE_TBL_SIZE_RVAL = -97,      // ir_mode_tbl_size
  IR_GET_MODE_TBL_RVAL = -232,      // ir_get_mode_tbl
  IR_READ_IN_RVAL = -126,           // ir_read_in_tbl
  IR_CREATE_RVAL = -132,            // ir_create_tbl
  IR_ALLOC_EXP_ONCE_RVAL = -102,    // ir_alloc_exp_once (time offsets)
  IR_SENSOR_COMBO_RVAL = -25,       // ir_sensor_combo
  IR_GET_SENSOR_TABLES_RVAL = -78,  // ir_get_sensor_tables
  IR_GET_TBL_INFO_RVAL = -68,       // ir_get_tbl_info
  IR_GET_CRIT_RVAL = -107,          // ir_get_critical_info
};

// The routine's code for a description reader's status.
int ir_mube_rval(int status, mube_rval_base base);

#endif
