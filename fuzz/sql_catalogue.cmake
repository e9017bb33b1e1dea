# The SQLite catalogue over rows of any type, and the program that writes its seed corpus; the
# catalogue library is instrumented for coverage by dbf.cmake.
zolk_add_fuzzer(sql_catalogue_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sql_catalogue_fuzzer.cpp ${CMAKE_CURRENT_LIST_DIR}/sql_catalogue_fuzz.cpp
  LIBS zolk_db zolk_fixtures SEEDS sql_catalogue_fuzz_seeds)

add_executable(sql_catalogue_fuzz_seeds ${CMAKE_CURRENT_LIST_DIR}/sql_catalogue_fuzz_seeds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_catalogue_fuzz.cpp)
target_link_libraries(sql_catalogue_fuzz_seeds PRIVATE zolk_fixtures zolk_db)

# The catalogue mirror's span arithmetic against a model of covered milliseconds; its source is
# built into the target to be instrumented for coverage.
zolk_add_fuzzer(mirrored_spans_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mirrored_spans_fuzzer.cpp
          ${PROJECT_SOURCE_DIR}/catalogue/promote/mirrored_spans.cpp
  LIBS zolk_db)
