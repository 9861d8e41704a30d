# What `cmake --install` puts under the prefix, in Debian's layout: the programs in bin/, the
# window front end's module in lib/blax/, the data the launcher copies into a game directory
# in share/blax/, the manual pages, the desktop entry of the window front end, and the
# documents. Every file belongs to one of three components, which cmake/package.cmake packs
# as one Debian package each:
#   game    the terminal game, blaxinit, blaxsim, the launcher, the data, their manual pages
#           and the documents (package blax)
#   window  the window front end's module, the desktop entry, the icons and the software
#           centre's listing (package blax-window)
#   export  blaxexport, blaxclass and their manual pages (package blax-export)
# A plain `cmake --install` installs all three.
set(BLAX_EXPORT_PROGRAMS blaxexport blaxclass)
# Installed with --strip (as cpack installs), the programs lose the compilers' .comment too.
if(CMAKE_STRIP AND NOT CMAKE_STRIP MATCHES "strip[.]sh$")
  set(CMAKE_STRIP ${PROJECT_SOURCE_DIR}/cmake/strip.sh CACHE FILEPATH "strip, as Debian strips" FORCE)
endif()
add_subdirectory(docs/man)

foreach(program BLAX31 blaxinit blaxsim blaxexport blaxclass blax)
  if(TARGET ${program})
    set(component game)
    if(program IN_LIST BLAX_EXPORT_PROGRAMS)
      set(component export)
    endif()
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  endif()
endforeach()

if(TARGET blax_factors)
  install(FILES ${PROJECT_BINARY_DIR}/data/BIFACTRS.DAT DESTINATION ${BLAX_INSTALL_DATADIR}
          COMPONENT game)
endif()
if(TARGET blax_title_picture)
  install(FILES ${PROJECT_BINARY_DIR}/data/blax31x.PCX DESTINATION ${BLAX_INSTALL_DATADIR}
          COMPONENT game)
endif()

# The window front end, a private module of the package's own (not a library for others):
# the programs find it from bin/ (or games/) in lib/blax/. The desktop entry starts
# `blax --window`, so it comes with the module only, as do the icons and the listing.
if(TARGET blax_window_module)
  install(TARGETS blax_window_module LIBRARY DESTINATION ${BLAX_INSTALL_MODULEDIR}
          COMPONENT window PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  include(${PROJECT_SOURCE_DIR}/cmake/desktop.cmake)
endif()

# The copyright notice and a changelog belong in every Debian package's document folder.
set(BLAX_PACKAGE_MAINTAINER "BLAX developers <blax@example.org>"
    CACHE STRING "The Debian package's maintainer, as Name <address>")
string(TIMESTAMP BLAX_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
find_program(GZIP gzip REQUIRED)
set(changelogs)
foreach(package blax blax-window blax-export)
  set(BLAX_DEB_PACKAGE ${package})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/deb/changelog.in
                 ${PROJECT_BINARY_DIR}/deb/${package}/changelog @ONLY)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/deb/${package}/changelog.gz
    COMMAND ${GZIP} -9n -f -k ${PROJECT_BINARY_DIR}/deb/${package}/changelog
    DEPENDS ${PROJECT_BINARY_DIR}/deb/${package}/changelog
    VERBATIM)
  list(APPEND changelogs ${PROJECT_BINARY_DIR}/deb/${package}/changelog.gz)
endforeach()
add_custom_target(blax_changelog ALL DEPENDS ${changelogs})

# The README installed is the players' and teachers' (docs/installed/README.md), whose links
# all lead to files beside it; the repository's README is the developers'.
install(FILES ${PROJECT_SOURCE_DIR}/docs/installed/README.md ${PROJECT_SOURCE_DIR}/docs/handbook.md
              ${PROJECT_SOURCE_DIR}/docs/journal.md ${PROJECT_SOURCE_DIR}/docs/window.png
              ${PROJECT_SOURCE_DIR}/cmake/deb/copyright ${PROJECT_BINARY_DIR}/deb/blax/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/blax COMPONENT game)
# A package beside blax: its copyright notice and changelog, and its lintian overrides.
function(blax_install_package_papers package component)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/deb/copyright
                ${PROJECT_BINARY_DIR}/deb/${package}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/deb/${package}.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT ${component}
          RENAME ${package})
endfunction()
if(TARGET blax_window_module)
  blax_install_package_papers(blax-window window)
endif()
if(TARGET blaxexport)
  blax_install_package_papers(blax-export export)
endif()
