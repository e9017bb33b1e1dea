// The window readers of text-format descriptions: fields answered over a range of sensors,
// calibration sets or status entries (per-element readers, one key per element), or over a
// range of the elements of one array (whole-array readers; the index names the table or
// constant). All take (store, out, index, start, count): count negative reads to the end, a
// window running past the end is cut at it, a start at or past the end reads nothing, and a
// negative start answers MUBE_TOO_LONG (-805) with nothing written. A count field or array
// that is absent answers MUBE_NOT_FOUND (-811) with nothing written.
#pragma once

#include "desc/desc_store.h"

// Per-element readers. The count field (n_status, n_sensors or n_cal_sets) bounds the window.
// An absent element ends the answer with its code (STATES, CAL_USE, CAL_WLEN, CAL_TARGET), is
// left unwritten (D_TYPE, TDW_LEN, SEN_STATUS, TIME_OFF) or is written as 0 (SPIN_TIME_OFF,
// CAL_SCOPE, CAL_D_TYPE).
int HandleSTATES(DescStore *store, void *out, short index, int start, short count);
int HandleD_TYPE(DescStore *store, void *out, short index, int start, short count);
int HandleTDW_LEN(DescStore *store, void *out, short index, int start, short count);
int HandleSEN_STATUS(DescStore *store, void *out, short index, int start, short count);
int HandleTIME_OFF(DescStore *store, void *out, short index, int start, short count);
int HandleSPIN_TIME_OFF(DescStore *store, void *out, short index, int start, short count);
int HandleCAL_USE(DescStore *store, void *out, short index, int start, short count);
int HandleCAL_WLEN(DescStore *store, void *out, short index, int start, short count);
int HandleCAL_TARGET(DescStore *store, void *out, short index, int start, short count);
int HandleCAL_SCOPE(DescStore *store, void *out, short index, int start, short count);
int HandleCAL_D_TYPE(DescStore *store, void *out, short index, int start, short count);

// Whole-array readers. The element count comes from n_sensors (CRIT_STATUS, CRIT_OFF,
// CONST_SCA, CONST), Table<index>.crit_act_sz (CRIT_ACTION), n_sensors or n_status by
// Table<index>.tbl_var below 4 or not (TBL_FMT, TBL_OFF), |Table<index>.tbl_sca_sz| (TBL_SCA;
// 0 answers 1 with nothing written) or Table<index>.tbl_ele_sz (TBL). Elements the array does
// not store are 0. HandleTBL keeps the array in mube_table_cache.
int HandleCRIT_STATUS(DescStore *store, void *out, short index, int start, short count);
int HandleCRIT_OFF(DescStore *store, void *out, short index, int start, short count);
int HandleCRIT_ACTION(DescStore *store, void *out, short index, int start, short count);
int HandleTBL_FMT(DescStore *store, void *out, short index, int start, short count);
int HandleTBL_OFF(DescStore *store, void *out, short index, int start, short count);
int HandleTBL_SCA(DescStore *store, void *out, short index, int start, short count);
int HandleTBL(DescStore *store, void *out, short index, int start, short count);
int HandleCONST_SCA(DescStore *store, void *out, short index, int start, short count);
int HandleCONST(DescStore *store, void *out, short index, int start, short count);

// Field 41: PitchAngle.bx, .by and .bz into three shorts; the first absent one ends the
// answer with its code.
int HandlePA_BXBYBZ(DescStore *store, void *out, short index, int start, short count);
