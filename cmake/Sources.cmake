# The sources of a folder: every .cpp in it except the program entry points
# (files named *_main.cpp), which belong to executables.
# Headers are listed too, so that AUTOMOC finds Q_OBJECT classes in headers
# that have no source file of the same name.
function(pd_folder_sources out_var folder)
  file(GLOB found CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
  list(FILTER found EXCLUDE REGEX "_main\\.cpp$")
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# A static library of one or more folders, with the project root on the
# include path so that headers are named as "platform/win/files.h".
function(pd_add_folder_library name)
  set(all)
  foreach(folder IN LISTS ARGN)
    pd_folder_sources(found ${folder})
    list(APPEND all ${found})
  endforeach()
  if(NOT all)
    set(all ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${all})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_link_libraries(${name} PRIVATE pd_warnings)
endfunction()
