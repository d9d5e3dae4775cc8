# Compiles a readable string source into a string file (index, lengths, bytes)
# in the program directory, as target NAME; with HEADER, also a header of the
# source's named ids at that path below the build directory, for the code.
#   pd_add_string_file(NAME cvdsktop_ctx SOURCE file.txt OUTPUT CVDSKTOP.CTX
#                      [HEADER resources/strings/cvdsktop_ids.h])
function(pd_add_string_file)
  cmake_parse_arguments(arg "" "NAME;SOURCE;OUTPUT;HEADER" "" ${ARGN})
  set(out ${PD_BIN_DIR}/${arg_OUTPUT})
  set(header_args)
  set(byproducts)
  if(arg_HEADER)
    set(header_args ${PROJECT_BINARY_DIR}/${arg_HEADER})
    set(byproducts BYPRODUCTS ${PROJECT_BINARY_DIR}/${arg_HEADER})
    get_filename_component(header_dir ${PROJECT_BINARY_DIR}/${arg_HEADER} DIRECTORY)
    file(MAKE_DIRECTORY ${header_dir})
  endif()
  # The header is rewritten only when its names change, so it is a by-product
  # rather than an output: a change of texts alone recompiles nothing.
  add_custom_command(OUTPUT ${out} ${byproducts}
    COMMAND pdstrc ${arg_SOURCE} ${out} ${header_args}
    DEPENDS pdstrc ${arg_SOURCE}
    COMMENT "String file ${arg_OUTPUT}"
    VERBATIM)
  add_custom_target(${arg_NAME} ALL DEPENDS ${out})
endfunction()
