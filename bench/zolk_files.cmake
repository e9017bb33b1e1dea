# The ZOLK reader over a day of fixture data: read_drec in values decoded per second, and
# file_pos into the day.
zolk_add_bench(zolk_files_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/zolk_files_bench.cpp
          ${CMAKE_SOURCE_DIR}/tests/zolk_reader/source_installation.cpp
  LIBS zolk_reader zolk_fixtures zolk_config zolk_db)
