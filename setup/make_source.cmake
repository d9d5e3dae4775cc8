# Lays out the installation source in OUT: the installer and its files, the
# desktop's files as the installer copies them, the icon pictures, the
# initial desk data, and cv.lbl with the number of bytes to copy.
#   cmake -DOUT=dir -DBIN=dir -DDESKTOP=file -DVIEWER=file -DINSTALLER=file
#         -DICONS=dir -DDATA=dir -P make_source.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/cvicons ${OUT}/data)

# Copied into the program directory, under these names.
set(program_files
  "${DESKTOP}=CVDSKTOP.EXE" "${BIN}/CVDSKTOP.CTX=CVDSKTOP.CTX" "${BIN}/CVDSKTOP.HLP=CVDSKTOP.HLP"
  "${BIN}/corvane.ctx=corvane.ctx" "${VIEWER}=SC59VW.DLL")
set(copied)
foreach(entry IN LISTS program_files)
  string(REPLACE "=" ";" parts ${entry})
  list(GET parts 0 from)
  list(GET parts 1 name)
  file(COPY_FILE ${from} ${OUT}/${name})
  list(APPEND copied ${OUT}/${name})
endforeach()
file(GLOB icons ${ICONS}/*)
file(GLOB data ${DATA}/*)
file(COPY ${icons} DESTINATION ${OUT}/cvicons)
file(COPY ${data} DESTINATION ${OUT}/data)
file(GLOB copied_icons ${OUT}/cvicons/*)
file(GLOB copied_data ${OUT}/data/*)
list(APPEND copied ${copied_icons} ${copied_data})

set(total 0)
foreach(f IN LISTS copied)
  file(SIZE ${f} size)
  math(EXPR total "${total} + ${size}")
endforeach()
file(WRITE ${OUT}/cv.lbl "[Size]\ntotalprogs=${total}\n")

# The installer itself, which is run from here and not copied.
file(COPY_FILE ${INSTALLER} ${OUT}/initdesk)
file(COPY_FILE ${BIN}/initdesk.ctx ${OUT}/initdesk.ctx)
file(COPY_FILE ${BIN}/INITDESK.HLP ${OUT}/INITDESK.HLP)
