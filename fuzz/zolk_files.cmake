# The ZOLK reader over mutated header and data files: opening, positioning and read_drec, with
# the program that writes the seed corpus from the ZOLK writer. The reader is instrumented for
# coverage.
target_compile_options(zolk_reader PRIVATE -fsanitize=fuzzer-no-link,address,undefined)

zolk_add_fuzzer(zolk_files_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/zolk_files_fuzzer.cpp ${CMAKE_CURRENT_LIST_DIR}/zolk_files_fuzz.cpp
          ${CMAKE_SOURCE_DIR}/tests/zolk_reader/source_installation.cpp
  LIBS zolk_reader zolk_fixtures zolk_config zolk_db
  SEEDS zolk_files_seeds)

add_executable(zolk_files_seeds ${CMAKE_CURRENT_LIST_DIR}/zolk_files_seeds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zolk_files_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/tests/zolk_reader/source_installation.cpp)
target_link_libraries(zolk_files_seeds PRIVATE zolk_reader zolk_fixtures zolk_config zolk_db)
