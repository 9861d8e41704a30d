# What `cmake --install` puts under the prefix, in Debian's layout: the programs in bin/, the
# window front end's module in lib/blax/, the data the launcher copies into a game directory
# in share/blax/, the manual pages, the desktop entry of the window front end, and the
# documents. cmake/package.cmake packs the same files.
add_subdirectory(docs/man)

foreach(program BLAX31 blaxinit blaxsim blaxexport blaxclass blax)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

if(TARGET blax_factors)
  install(FILES ${PROJECT_BINARY_DIR}/data/BIFACTRS.DAT DESTINATION ${BLAX_INSTALL_DATADIR})
endif()
if(TARGET blax_title_picture)
  install(FILES ${PROJECT_BINARY_DIR}/data/blax31x.PCX DESTINATION ${BLAX_INSTALL_DATADIR})
endif()

# The window front end, a private module of the package's own (not a library for others):
# the programs find it from bin/ (or games/) in lib/blax/. The desktop entry starts
# `blax --window`, so it comes with the module only.
if(TARGET blax_window_module)
  install(TARGETS blax_window_module LIBRARY DESTINATION ${BLAX_INSTALL_MODULEDIR}
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/blax.desktop
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/blax.svg
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
endif()

# The copyright notice and a changelog belong in every Debian package's document folder.
set(BLAX_PACKAGE_MAINTAINER "BLAX developers <blax@example.org>"
    CACHE STRING "The Debian package's maintainer, as Name <address>")
string(TIMESTAMP BLAX_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/cmake/deb/changelog.in
               ${PROJECT_BINARY_DIR}/deb/changelog @ONLY)
find_program(GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/deb/changelog.gz
  COMMAND ${GZIP} -9n -f -k ${PROJECT_BINARY_DIR}/deb/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/deb/changelog
  VERBATIM)
add_custom_target(blax_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/deb/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/handbook.md
              ${PROJECT_SOURCE_DIR}/cmake/deb/copyright ${PROJECT_BINARY_DIR}/deb/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
