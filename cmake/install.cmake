# What `cmake --install` puts under the prefix, in Debian's layout: the programs in bin/, the
# data the launcher copies into a game directory in share/blax/, the manual pages, the desktop
# entry of the window front end, and the documents. cmake/package.cmake packs the same files.
add_subdirectory(docs/man)

foreach(program BLAX31 blaxinit blaxsim blaxexport blax)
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

# The desktop entry starts `blax --window`, so it comes with the window back end only.
if(TARGET blax_platform_window)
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
# The handbook joins once it is written.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/deb/copyright
              ${PROJECT_BINARY_DIR}/deb/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/handbook.md DESTINATION ${CMAKE_INSTALL_DOCDIR} OPTIONAL)
