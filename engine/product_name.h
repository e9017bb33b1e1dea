// The name of a conversion's product: the output base name made from the source, the start
// time, the short name of the first row and the file version, and the question whether an
// existing product of that name may be overwritten.
#pragma once

#include <string>

class ZOLKtoPDSdata;

// Fills the rows' names, units and short names (Z2P_ZOLK_data_parameters_for_PDS_format), makes
// the base name (Z2P_format_filename; every character but the last that is not a letter or
// digit becomes "_", then all upper case) and stores it as the job's output base name. Answers
// 1 when "<base>.CSV" does not exist, else the answer of Z2P_overwrite_file; the answer becomes
// the job's remove-file flag. flag is passed on to Z2P_format_filename.
int Z2P_create_PDS_format_file(ZOLKtoPDSdata *job, int flag);

// The base name as made from its parts: the source's virtual instrument name cut to 8
// characters, the job's start as "%04d%03d%02d%02d" (year, day of year, hour, minute), the first
// 5 characters of the short name of the main source's first row, and "%02d" of the file
// version, behind "S" unless the source's smp_id is 2. flag is not used.
void Z2P_format_filename(ZOLKtoPDSdata *job, std::string *base, int flag);

// The stored form of a base name made by Z2P_format_filename: every character but the last
// (a digit of the file version) that is not a letter or digit becomes "_", then all upper case.
std::string Z2P_clean_base_name(std::string base);

// The label of a product's table path: its last ".CSV" replaced by ".LBL" (".LBL" appended
// when it holds none).
std::string Z2P_label_path(std::string table);

// Upper-cases the first length characters of text.
void Z2P_PDS_upper_case_string(char *text, int length);

// Whether the existing product at path may be overwritten: the question "Overwrite the file
// <path>? " through the engine's report (a batch run answers yes). 1 yes, 0 no.
int Z2P_overwrite_file(ZOLKtoPDSdata *job, const char *path);
