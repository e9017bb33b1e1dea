# The companion sources (pitch angles, spacecraft potential) over mutated field and potential
# files of the companion test installation, and the program that writes its seed corpus from
# that installation. The reader is instrumented for coverage by zolk_files.cmake.
zolk_add_fuzzer(companions_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/companions_fuzzer.cpp ${CMAKE_CURRENT_LIST_DIR}/companions_fuzz.cpp
          ${CMAKE_SOURCE_DIR}/tests/zolk_reader/companion_installation.cpp
  LIBS zolk_reader zolk_fixtures zolk_config zolk_db
  SEEDS companions_fuzz_seeds)

add_executable(companions_fuzz_seeds ${CMAKE_CURRENT_LIST_DIR}/companions_fuzz_seeds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/companions_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/tests/zolk_reader/companion_installation.cpp)
target_link_libraries(companions_fuzz_seeds PRIVATE zolk_reader zolk_fixtures zolk_config zolk_db)
