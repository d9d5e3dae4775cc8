# Compiles a readable string source into a string file (index, lengths, bytes)
# in the program directory, as target NAME.
#   pd_add_string_file(NAME cvdsktop_ctx SOURCE file.txt OUTPUT CVDSKTOP.CTX)
function(pd_add_string_file)
  cmake_parse_arguments(arg "" "NAME;SOURCE;OUTPUT" "" ${ARGN})
  set(out ${PD_BIN_DIR}/${arg_OUTPUT})
  add_custom_command(OUTPUT ${out}
    COMMAND pdstrc ${arg_SOURCE} ${out}
    DEPENDS pdstrc ${arg_SOURCE}
    COMMENT "String file ${arg_OUTPUT}"
    VERBATIM)
  add_custom_target(${arg_NAME} ALL DEPENDS ${out})
endfunction()
