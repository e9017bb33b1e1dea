// Record paths of KEBO queries: each record function appends to a key (the block name, e.g.
// "v2_X") the "." path of the field that a what code names in its record, e.g.
// ".Sensor3.name" or ".Scan2.ScanUnit0.units_index". Internal to the KEBO reader.
#pragma once

#include <string>

// Appends the record path of what for dataType (number: the record; subNumber: the scan unit
// or the unit). Answers 1; -548 (an averaging code that is no field of the range); -549 (a
// code that is no field of the record, nor of the unit record where the record falls back to
// it); -586 (image record number above 8, tested before the code). A data type without a
// record path appends nothing and answers 1.
int ReadNewKeboRec(std::string &key, int dataType, int what, int number, int subNumber);

// One function per record kind, as ReadNewKeboRec dispatches to them. Sensor, Sweep, Cal, Mode,
// DataQual, PitchAngle, SpinAngle and Moments fall back to Unit(subNumber) for codes that are
// not their own fields.
int Sensor(std::string &key, int what, int number, int subNumber);
int Sweep(std::string &key, int what, int number, int subNumber);
int Cal(std::string &key, int what, int number, int subNumber);
int Mode(std::string &key, int what, int number, int subNumber);
int DataQual(std::string &key, int what, int subNumber);
int PitchAngle(std::string &key, int what, int subNumber);
int SpinAngle(std::string &key, int what, int subNumber);
int Avg(std::string &key, int dataType, int what);
int KeboGroup(std::string &key, int what, int number);
int Unit(std::string &key, int what, int unit);
int Bin(std::string &key, int what, int number);
int Image(std::string &key, int what, int number);
int Moments(std::string &key, int what, int subNumber);
