# Fuzz targets of the description-file parsers, one per language, and the program that writes
# their seed corpus with the fixture writers. The parsers are instrumented for coverage.
target_compile_options(zolk_desc PRIVATE -fsanitize=fuzzer-no-link,address,undefined)

zolk_add_fuzzer(desc_kebo_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/desc_kebo_fuzzer.cpp LIBS zolk_desc
  SEEDS desc_fuzz_seeds kebo)
zolk_add_fuzzer(desc_mube_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/desc_mube_fuzzer.cpp LIBS zolk_desc
  SEEDS desc_fuzz_seeds mube)

add_executable(desc_fuzz_seeds ${CMAKE_CURRENT_LIST_DIR}/desc_fuzz_seeds.cpp)
target_link_libraries(desc_fuzz_seeds PRIVATE zolk_fixtures)
