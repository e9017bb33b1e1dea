# Fuzz targets of the description-file parsers, one per language, each asking every field of
# what it parsed, and the program that writes their seed corpus with the fixture writers. The
# parsers and readers are instrumented for coverage.
foreach(library zolk_desc zolk_kebo)
  target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
endforeach()

zolk_add_fuzzer(desc_kebo_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/desc_kebo_fuzzer.cpp ${CMAKE_CURRENT_LIST_DIR}/desc_answers_fuzz.cpp
          ${CMAKE_SOURCE_DIR}/tests/desc/kebo/kebo_test_support.cpp
  LIBS zolk_kebo zolk_mube zolk_desc zolk_fixtures SEEDS desc_fuzz_seeds kebo)
zolk_add_fuzzer(desc_mube_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/desc_mube_fuzzer.cpp ${CMAKE_CURRENT_LIST_DIR}/desc_answers_fuzz.cpp
  LIBS zolk_kebo zolk_mube zolk_desc SEEDS desc_fuzz_seeds mube)

add_executable(desc_fuzz_seeds ${CMAKE_CURRENT_LIST_DIR}/desc_fuzz_seeds.cpp)
target_link_libraries(desc_fuzz_seeds PRIVATE zolk_fixtures)
