# The ZOLK reader over 1 hour to a day of fixture data and 4 to 128 sensors: read_drec in values
# decoded per second, and file_pos into the span.
zolk_add_bench(zolk_files_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/zolk_files_bench.cpp
          ${CMAKE_SOURCE_DIR}/tests/zolk_reader/source_installation.cpp
  LIBS zolk_reader zolk_fixtures zolk_config zolk_db)
