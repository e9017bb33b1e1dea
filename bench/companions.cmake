# The ZOLK reader's companion sources: opening, positioning and reading a source with a field,
# a potential and a start-of-spin companion against the same source without them, in samples
# per second.
zolk_add_bench(companions_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/companions_bench.cpp
          ${CMAKE_SOURCE_DIR}/tests/zolk_reader/companion_installation.cpp
  LIBS zolk_reader zolk_fixtures zolk_config zolk_db)
