# The configuration readers: name/value files, ormak.cfg and the field-block reader, with the
# program that writes their seed corpus with the installation writer. The configuration and
# utility libraries are instrumented for coverage, so every program linking them in this build
# links the runtimes.
foreach(library zolk_config zolk_util)
  target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(${library} INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
endforeach()

zolk_add_fuzzer(config_files_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/config_files_fuzz.cpp
  LIBS zolk_config zolk_util SEEDS config_fuzz_seeds)

add_executable(config_fuzz_seeds ${CMAKE_CURRENT_LIST_DIR}/config_fuzz_seeds.cpp)
target_link_libraries(config_fuzz_seeds PRIVATE zolk_fixtures)
