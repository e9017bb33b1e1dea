// Loadable SQL functions of the MySQL catalogue, for a MariaDB or MySQL server:
//   between_times(b1y, b1d, b1m, e1y, e1d, e1m, b2y, b2d, b2m, e2y, e2d, e2m) -> 1 or 0
//   compare_times(y1, d1, m1, y2, d2, m2) -> -1, 0 or 1
// Installed with
//   CREATE FUNCTION between_times RETURNS INTEGER SONAME 'zolk_mysql_functions.so';
//   CREATE FUNCTION compare_times RETURNS INTEGER SONAME 'zolk_mysql_functions.so';
// Arguments are taken as integers; any NULL argument gives NULL.
#include <mysql.h>

#include <cstdio>
#include <cstring>

#include "catalogue/db/mysql_functions/time_order.h"

namespace {

// Checks the argument count, asks the server for integer arguments and allows a NULL result.
// On a wrong count writes a message for the server into message and answers 1 (refused).
my_bool prepare_integer_arguments(UDF_INIT *initid, UDF_ARGS *args, char *message, const char *name,
                                  unsigned int count) {
  if (args->arg_count != count) {
    // The server's message buffer holds MYSQL_ERRMSG_SIZE bytes; messages stay short.
    snprintf(message, 80, "%s() needs %u integer arguments", name, count);
    return 1;
  }
  for (unsigned int i = 0; i < count; ++i) args->arg_type[i] = INT_RESULT;
  initid->maybe_null = 1;
  return 0;
}

// Copies the integer arguments into values; answers false when one of them is NULL.
bool read_integer_arguments(const UDF_ARGS *args, long long *values) {
  for (unsigned int i = 0; i < args->arg_count; ++i) {
    if (args->args[i] == nullptr) return false;
    memcpy(&values[i], args->args[i], sizeof values[i]);
  }
  return true;
}

}  // namespace

extern "C" {

my_bool between_times_init(UDF_INIT *initid, UDF_ARGS *args, char *message) {
  return prepare_integer_arguments(initid, args, message, "between_times", 12);
}

long long between_times(UDF_INIT *, UDF_ARGS *args, char *is_null, char *) {
  long long v[12];
  if (!read_integer_arguments(args, v)) {
    *is_null = 1;
    return 0;
  }
  return catalogue_between_times(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10],
                                 v[11]);
}

my_bool compare_times_init(UDF_INIT *initid, UDF_ARGS *args, char *message) {
  return prepare_integer_arguments(initid, args, message, "compare_times", 6);
}

long long compare_times(UDF_INIT *, UDF_ARGS *args, char *is_null, char *) {
  long long v[6];
  if (!read_integer_arguments(args, v)) {
    *is_null = 1;
    return 0;
  }
  return catalogue_compare_times(v[0], v[1], v[2], v[3], v[4], v[5]);
}

}  // extern "C"
