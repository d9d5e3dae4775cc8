# Installation into a program directory of its own (lib/paperdesk, where
# every program finds its string, help and library files beside itself),
# with the commands on the PATH, a desktop entry, an icon and manual pages;
# and the Debian package made from it by CPack (scripts/package).
include(GNUInstallDirs)
set(PD_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/paperdesk)
set(PD_COMMANDS desktop initdesk dmsadmin deskfile pddemo)

install(TARGETS ${PD_COMMANDS} RUNTIME DESTINATION ${PD_PROGRAM_DIR})
if(TARGET sc59vw)
  install(TARGETS sc59vw LIBRARY DESTINATION ${PD_PROGRAM_DIR})
endif()
foreach(file CVDSKTOP.CTX corvane.ctx initdesk.ctx CVDSKTOP.HLP INITDESK.HLP)
  install(FILES ${PD_BIN_DIR}/${file} DESTINATION ${PD_PROGRAM_DIR} OPTIONAL)
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/pictures/cvicons/ DESTINATION ${PD_PROGRAM_DIR}/cvicons)
foreach(command IN LISTS PD_COMMANDS)
  install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ../${PD_PROGRAM_DIR}/${command}
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${command}\" SYMBOLIC)")
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/paperdesk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon of the desktop entry, from the program's own picture.
find_program(PD_CONVERT convert)
if(PD_CONVERT)
  set(icon_png ${CMAKE_BINARY_DIR}/packaging/paperdesk.png)
  add_custom_command(OUTPUT ${icon_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND ${PD_CONVERT} ${PROJECT_SOURCE_DIR}/resources/pictures/cvdsktop.ico[0] ${icon_png}
    DEPENDS ${PROJECT_SOURCE_DIR}/resources/pictures/cvdsktop.ico)
  add_custom_target(package_icon ALL DEPENDS ${icon_png})
  install(FILES ${icon_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
endif()

# Manual pages, made from each program's own --help and --version by
# scripts/package before it packs.
install(DIRECTORY ${CMAKE_BINARY_DIR}/man/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 OPTIONAL
        FILES_MATCHING PATTERN "*.1.gz")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME paperdesk)
set(CPACK_PACKAGE_VENDOR "Corvane")
set(CPACK_PACKAGE_CONTACT "Corvane Paperdesk developers <paperdesk@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop of folders and icons over a document-management system")
set(CPACK_PACKAGE_DESCRIPTION
    "Corvane Paperdesk shows documents held by a small document-management system as icons in folders, with saved searches, services, applications, alias lists and access rights by group.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Fonts the platform maps the Windows faces to, and a display server for
# machines without one.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-urw-base35, qt6-qpa-plugins")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xvfb, x11vnc")
include(CPack)
