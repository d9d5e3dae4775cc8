# Compiles resource scripts into a program: each script becomes a generated
# C++ source that registers its resources at start-up. The source goes into
# the executable itself, since a registration nobody refers to would be left
# out of a static library.
#   pd_add_resources(TARGET desktop SCRIPTS resources/desktop.rc [INCLUDE_DIRS dir...])
include_guard(GLOBAL)

function(pd_add_resources)
  cmake_parse_arguments(arg "" "TARGET" "SCRIPTS;INCLUDE_DIRS" ${ARGN})
  # Scripts name the program's shared headers (numbers, control ids) from
  # the project root.
  set(include_args -I ${PROJECT_SOURCE_DIR})
  foreach(dir IN LISTS arg_INCLUDE_DIRS)
    get_filename_component(abs ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND include_args -I ${abs})
  endforeach()
  foreach(script IN LISTS arg_SCRIPTS)
    get_filename_component(abs ${script} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(stem ${script} NAME_WE)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${arg_TARGET}_${stem}_rc.cpp)
    add_custom_command(OUTPUT ${out}
      COMMAND pdrc ${include_args} -d ${out}.d ${abs} ${out}
      DEPENDS pdrc ${abs}
      DEPFILE ${out}.d
      COMMENT "Resources ${stem}.rc for ${arg_TARGET}"
      VERBATIM)
    target_sources(${arg_TARGET} PRIVATE ${out})
  endforeach()
endfunction()
