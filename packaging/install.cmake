# What `cmake --install` puts in place (the program, its manual page, its documents and its bash
# completion), and, with TABULON_DEBIAN_PACKAGE, the Debian package that CPack makes of it.
include(GNUInstallDirs)

option(TABULON_DEBIAN_PACKAGE
       "Install in the Debian layout (compressed manual page, copyright, changelog) and set up CPack"
       OFF)

set(TABULON_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

install(TARGETS tabulon RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${TABULON_PACKAGING_DIR}/tabulon.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tabulon)

if(NOT TABULON_DEBIAN_PACKAGE)
  install(FILES ${TABULON_PACKAGING_DIR}/tabulon.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
  return()
endif()

# Debian wants the manual page and the changelog compressed (gzip -n: no name or time stamp, so
# that the package is the same each time), the licence only as the machine-readable copyright
# file, and the program stripped as its own tools strip it (symbols, .comment and .note).
install(CODE "execute_process(COMMAND ${CMAKE_STRIP} --strip-unneeded --remove-section=.comment
                              --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tabulon\"
                              COMMAND_ERROR_IS_FATAL ANY)")
find_program(GZIP gzip REQUIRED)
configure_file(${TABULON_PACKAGING_DIR}/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/tabulon.1.gz
                   COMMAND ${GZIP} -9n -c ${TABULON_PACKAGING_DIR}/tabulon.1 > tabulon.1.gz
                   DEPENDS ${TABULON_PACKAGING_DIR}/tabulon.1
                   WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/debian VERBATIM)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
                   COMMAND ${GZIP} -9n -c changelog > changelog.gz
                   DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog
                   WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/debian VERBATIM)
add_custom_target(debian_documents ALL
                  DEPENDS ${CMAKE_BINARY_DIR}/debian/tabulon.1.gz ${CMAKE_BINARY_DIR}/debian/changelog.gz)

file(READ ${CMAKE_SOURCE_DIR}/LICENSE TABULON_LICENSE)
string(REGEX REPLACE "\n$" "" TABULON_LICENSE "${TABULON_LICENSE}")
string(REGEX REPLACE "\n\n" "\n.\n" TABULON_LICENSE "${TABULON_LICENSE}")
string(REGEX REPLACE "\n" "\n " TABULON_LICENSE " ${TABULON_LICENSE}")
file(WRITE ${CMAKE_BINARY_DIR}/debian/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${PROJECT_NAME}\n\n"
     "Files: *\nCopyright: 2026 The Tabulon authors\nLicense: Expat\n${TABULON_LICENSE}\n")

install(FILES ${CMAKE_BINARY_DIR}/debian/tabulon.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Tabulon authors <authors@tabulon.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# CONCAT joins the lines as they are; a list would turn the semicolon of the text into a separator.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tabulon holds one worksheet of 26 columns by 50 rows on an 80 by 25 terminal.\n"
    "A cell holds a label, a number or an equation; equations are evaluated\n"
    "strictly from left to right in single precision. Numbers are shown with\n"
    "fixed decimals, as fractions, as time and date stamps or as bars. Sheets\n"
    "are kept in small comma-separated data files, and can be printed through\n"
    "lp or exported as CSV.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # tabulon_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends from the shared libraries the program uses
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS cups-client)  # lp, for PRINT to a printer
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
include(CPack)
