# The conversion engine: the table's row writer against the plainest writer of the same bytes
# with the program's own value formatter (and against printf), the value formatters side by
# side, and the whole conversion through the program over 1 and 7 days against writers of the
# same table with std::to_chars and with the program's own formatter, on the end-to-end tests'
# installation.
zolk_add_bench(row_writer_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/row_writer_bench.cpp
  LIBS zolk_engine)
# {fmt} is a candidate formatter measured beside the program's own when it is installed
# (Debian's libfmt-dev); the program itself does not use it.
find_package(fmt QUIET)
if(fmt_FOUND)
  target_link_libraries(row_writer_bench PRIVATE fmt::fmt)
  target_compile_definitions(row_writer_bench PRIVATE ZOLK_BENCH_FMT)
endif()
if(TARGET zolk_e2e_support)
  zolk_add_bench(conversion_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/conversion_bench.cpp
    LIBS zolk_e2e_support zolk_engine)
endif()
