# Unit conversion: convert_to_units of sweeps of 8 to 128 steps through a look-up table and a
# polynomial, in values per second.
zolk_add_bench(units_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/units_bench.cpp
          ${CMAKE_SOURCE_DIR}/tests/zolk_reader/reader_records.cpp
  LIBS zolk_reader)
