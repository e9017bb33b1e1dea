# Unit conversion: convert_to_units of a 32-step sweep through a look-up table and through a
# polynomial, in values per second.
zolk_add_bench(units_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/units_bench.cpp
          ${CMAKE_SOURCE_DIR}/tests/zolk_reader/reader_records.cpp
  LIBS zolk_reader)
