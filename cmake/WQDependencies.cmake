# WQ::dl: the library of the dynamic loader (dlopen), which the core uses; empty where the C library
# holds it. Included by the build and by the installed package's configuration.
if(NOT TARGET WQ::dl)
  add_library(WQ::dl INTERFACE IMPORTED)
  if(CMAKE_DL_LIBS)
    find_library(WQ_DL_LIBRARY NAMES ${CMAKE_DL_LIBS})
    if(WQ_DL_LIBRARY)
      set_target_properties(WQ::dl PROPERTIES INTERFACE_LINK_LIBRARIES "${WQ_DL_LIBRARY}")
    else()
      set_target_properties(WQ::dl PROPERTIES INTERFACE_LINK_LIBRARIES "${CMAKE_DL_LIBS}")
    endif()
  endif()
endif()
