# The KEBO tree printer: every tree the KEBO parser accepts prints as text that parses again to
# the same cells. Seeds are the KEBO parser's. The printer is instrumented for coverage.
target_compile_options(zolk_extras PRIVATE -fsanitize=fuzzer-no-link,address,undefined)

zolk_add_fuzzer(kebo_printer_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/kebo_printer_fuzzer.cpp
  LIBS zolk_extras zolk_desc SEEDS desc_fuzz_seeds kebo)
