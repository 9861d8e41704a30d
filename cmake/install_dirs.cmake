# Where an installation puts its files, relative to its prefix (Debian's layout under /usr).
# The launcher finds the data from its own directory, so both are set here, once.
include(GNUInstallDirs)
set(BLAX_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/blax)
set(BLAX_INSTALL_MANDIR ${CMAKE_INSTALL_MANDIR}/man6)
file(RELATIVE_PATH BLAX_DATA_FROM_PROGRAMS ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${BLAX_INSTALL_DATADIR})
# The window front end is a module the programs load from their installation's own library
# folder, found from where the program is.
set(BLAX_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/blax)
file(RELATIVE_PATH BLAX_WINDOW_MODULE_FROM_PROGRAMS ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBDIR}/blax)
