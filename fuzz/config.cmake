# The configuration readers: name/value files, ormak.cfg and the field-block reader.
zolk_add_fuzzer(config_files_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/config_files_fuzz.cpp
  LIBS zolk_config zolk_util)
