# KEBO queries on a cached description: a single field through ReadKebo and group-list queries.
zolk_add_bench(kebo_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/kebo_bench.cpp
          ${CMAKE_SOURCE_DIR}/tests/desc/kebo/kebo_test_support.cpp
  LIBS zolk_kebo zolk_fixtures)
