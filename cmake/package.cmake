# `cpack -G DEB` in the build folder: one Debian package per component of
# cmake/install.cmake, under /usr, each with its library dependencies read from its own
# programs by dpkg-shlibdeps:
#   blax_<version>_<arch>.deb         the terminal game, blaxinit, blaxsim, the launcher, the
#                                     data, the manual pages and the documents
#   blax-window_<version>_<arch>.deb  the window front end (SDL2), its desktop entry, icons
#                                     and software-centre listing
#   blax-export_<version>_<arch>.deb  blaxexport and blaxclass (cairo, libxlsxwriter,
#                                     cpp-httplib) and their manual pages
# So a terminal user's machine takes no desktop library, and blax recommends the other two.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME blax)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "BLAX developers")
set(CPACK_PACKAGE_CONTACT ${BLAX_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game)
if(TARGET blax_window_module)
  list(APPEND CPACK_COMPONENTS_ALL window)
endif()
if(TARGET blaxexport)
  list(APPEND CPACK_COMPONENTS_ALL export)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Each description's first line is its summary; each line under 80 columns as Debian asks.
set(CPACK_DEBIAN_GAME_PACKAGE_NAME blax)
set(CPACK_DEBIAN_GAME_DESCRIPTION
    "retail-store management simulation and training game
Two to four managers, each running one department store, take turns at
one keyboard. Every trading period they set margins, orders, sale items,
advertising, promotions, staff and loans; the market is then computed for
all stores, and they study the reports, the histograms and a printed status
report before deciding again. The highest net worth after 9 to 26 periods
wins.

This package plays the game in a text terminal of 80 x 25 characters. The
launcher blax prepares a game directory (the user's own, or a class's
shared folder) and starts the game in it; blaxinit makes an empty filebase,
and blaxsim computes a market without screens. Every period played is kept
in a market journal beside the filebase.

The window of its own (blax --window) is in blax-window, the teacher's
exports of a whole game in blax-export.")
# lp sends the printed status report to a print queue (BLAX_PRINTER=lp:QUEUE).
set(CPACK_DEBIAN_GAME_PACKAGE_SUGGESTS cups-client)
set(recommends)
if(TARGET blax_window_module)
  list(APPEND recommends blax-window)
endif()
if(TARGET blaxexport)
  list(APPEND recommends blax-export)
endif()
string(JOIN ", " CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS ${recommends})

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME blax-window)
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "blax (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_WINDOW_DESCRIPTION
    "retail-store management game - window front end
BLAX is a retail-store management simulation and training game for two to
four managers at one keyboard.

This package lets BLAX31 and blaxinit play in a window of their own
(blax --window), which shows the PC screen as it was: the VGA's text cells
and colours, the title picture and the histograms pixel for pixel. It also
holds the desktop entry that starts the game from the menu, its icons and
its software-centre listing.")

set(CPACK_DEBIAN_EXPORT_PACKAGE_NAME blax-export)
set(CPACK_DEBIAN_EXPORT_DESCRIPTION
    "retail-store management game - exports for the teacher
BLAX is a retail-store management simulation and training game for two to
four managers at one keyboard.

This package holds blaxexport, which writes a whole game from the market
journal that the game keeps: CSV files, a workbook with a chart per market,
and a class report for the debrief as a PDF or as plain text; and blaxclass,
which serves a live view of every market of a class folder to a web browser.")
include(CPack)
