# zolk_link_window_module(<program> <module> <window library>): splits the program from its
# window, so that a batch run maps no X or Motif library.
#
# The module gets the objects of <window library> and of every library of the window folders
# (ZOLK_WINDOW_FOLDERS) it links, directly or through others, and links what those libraries
# link outside the project (Motif, Xt, X11). Everything else they need, the engine, the job and
# the libraries below them, stays in the program alone: the program holds every object of each
# of those libraries (used by the batch run or not; as objects rather than whole archives, which
# the libraries' cycles would repeat on the link line) and exports its symbols, and the module
# takes them from the program when it is loaded. So there is one engine, one job and one engine
# report in the process, whichever side calls them.
#
# Called after every folder has been added: the walk needs every library's links.
function(zolk_link_window_module program module window_library)
  set(window_libraries "")
  set(program_libraries "")
  set(external "")
  set(pending ${window_library})
  while(pending)
    list(POP_FRONT pending item)
    if(item IN_LIST window_libraries OR item IN_LIST program_libraries OR item IN_LIST external)
      continue()
    endif()
    set(imported FALSE)
    if(TARGET ${item})
      get_target_property(imported ${item} IMPORTED)
    endif()
    if(NOT TARGET ${item} OR imported)
      list(APPEND external ${item})
      continue()
    endif()
    get_target_property(source_dir ${item} SOURCE_DIR)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${source_dir})
    get_target_property(links ${item} LINK_LIBRARIES)
    if(folder IN_LIST ZOLK_WINDOW_FOLDERS)
      list(APPEND window_libraries ${item})
      if(links)
        list(APPEND pending ${links})
      endif()
    else()
      _zolk_program_closure(${item} program_libraries)
    endif()
  endwhile()

  foreach(library IN LISTS window_libraries)
    set_target_properties(${library} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_sources(${module} PRIVATE $<TARGET_OBJECTS:${library}>)
  endforeach()
  target_link_libraries(${module} PRIVATE ${external})

  foreach(library IN LISTS program_libraries)
    target_sources(${program} PRIVATE $<TARGET_OBJECTS:${library}>)
  endforeach()
  target_link_libraries(${program} PRIVATE ${program_libraries})
  set_target_properties(${program} PROPERTIES ENABLE_EXPORTS ON)
endfunction()

# Adds library and every library of the project it links, directly or through others, to the
# list named by out.
function(_zolk_program_closure library out)
  set(found ${${out}})
  set(pending ${library})
  while(pending)
    list(POP_FRONT pending item)
    if(item IN_LIST found OR NOT TARGET ${item})
      continue()
    endif()
    get_target_property(imported ${item} IMPORTED)
    get_target_property(type ${item} TYPE)
    if(imported OR NOT type STREQUAL "STATIC_LIBRARY")
      continue()
    endif()
    list(APPEND found ${item})
    get_target_property(links ${item} LINK_LIBRARIES)
    if(links)
      list(APPEND pending ${links})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
