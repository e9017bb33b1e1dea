# zolk_check_window_free(<program> <module>): fails the configuration when a library outside the window folders
# (ZOLK_WINDOW_FOLDERS: ui, dialogs, help, gui) or a program links the window library zolk_ui or
# X, directly or through other libraries, so that the engine and everything below it build, run
# and test without an X server, and a batch run of <program> maps no X library. The window
# <module> is the one exception: the program loads it to open the window
# (cmake/window_module.cmake).
function(zolk_check_window_free program module)
  foreach(folder IN LISTS ZOLK_FOLDERS)
    if(folder IN_LIST ZOLK_WINDOW_FOLDERS OR NOT EXISTS ${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt)
      continue()
    endif()
    get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR}/${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(library IN LISTS targets)
      get_target_property(type ${library} TYPE)
      if(library STREQUAL module OR (NOT type MATCHES "_LIBRARY$" AND NOT library STREQUAL program))
        continue()
      endif()
      set(pending ${library})
      set(seen "")
      while(pending)
        list(POP_FRONT pending item)
        if(item IN_LIST seen)
          continue()
        endif()
        list(APPEND seen ${item})
        if(item STREQUAL "zolk_ui" OR item MATCHES "^X11::|libX(m|t|11)\\.")
          message(FATAL_ERROR "${library} (${folder}/) links ${item}: only the window folders "
                              "ui, dialogs, help and gui may use X and Motif.")
        endif()
        if(TARGET ${item})
          get_target_property(links ${item} LINK_LIBRARIES)
          if(links)
            list(APPEND pending ${links})
          endif()
        endif()
      endwhile()
    endforeach()
  endforeach()
endfunction()
