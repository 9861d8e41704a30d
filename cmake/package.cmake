# `cpack -G DEB` in the build folder: blax_<version>_<arch>.deb of the files that
# cmake/install.cmake installs, under /usr, with its library dependencies read from the
# programs by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME blax)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "BLAX developers")
set(CPACK_PACKAGE_CONTACT ${BLAX_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "retail-store management simulation and training game")
# Shown as wrapped here, each line under 80 columns as Debian asks.
set(CPACK_PACKAGE_DESCRIPTION
    "Two to four managers, each running one department store, take turns at
one keyboard. Every trading period they set margins, orders, sale items,
advertising, promotions, staff and loans; the market is then computed for
all stores, and they study the reports, the histograms and a printed status
report before deciding again. The highest net worth after 9 to 26 periods
wins.

The game plays in a text terminal of 80 x 25 characters, or in a window of
its own that shows the PC screen as it was (blax --window). The launcher blax
prepares a game directory (the user's own, or a class's shared folder) and
starts the game in it; blaxinit makes an empty filebase, and blaxsim
computes a market without screens. Every period played is kept in a market
journal beside the filebase, from which blaxexport writes a whole game as
CSV files or a workbook, and a class report as a PDF or as plain text.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# lp sends the printed status report to a print queue (BLAX_PRINTER=lp:QUEUE).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS cups-client)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
