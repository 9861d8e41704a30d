# The window front end's place on a desktop, installed with the module (component window):
# the desktop entry, which starts the launcher by its full path (Debian's games live in
# /usr/games, which root's PATH does not hold), the icon as SVG and as PNG in the hicolor
# sizes, and the AppStream listing that software centres show.
set(desktop ${PROJECT_SOURCE_DIR}/data/desktop)
set(BLAX_LAUNCHER ${CMAKE_INSTALL_FULL_BINDIR}/blax)
configure_file(${desktop}/blax.desktop.in ${PROJECT_BINARY_DIR}/desktop/blax.desktop @ONLY)
# The screenshot is the window's own test picture, docs/window.png, as the project's web
# pages publish it (a listing's screenshots must be web addresses).
set(BLAX_SCREENSHOT_URL "https://example.org/blax/window.png" CACHE STRING
    "Where the software centre's listing finds the screenshot docs/window.png")
set(BLAX_SCREENSHOT ${BLAX_SCREENSHOT_URL})
string(TIMESTAMP BLAX_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(${desktop}/blax.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/desktop/org.example.blax.metainfo.xml @ONLY)

install(FILES ${PROJECT_BINARY_DIR}/desktop/blax.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT window)
install(FILES ${PROJECT_BINARY_DIR}/desktop/org.example.blax.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo COMPONENT window)
install(FILES ${desktop}/blax.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps COMPONENT window)

# The PNG icons are drawn from the SVG at build time by librsvg's rsvg-convert.
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(WARNING "rsvg-convert (librsvg2-bin) is missing: only the SVG icon is installed")
  return()
endif()
set(icons)
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${PROJECT_BINARY_DIR}/desktop/icons/${size}x${size}/blax.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/desktop/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${desktop}/blax.svg
    DEPENDS ${desktop}/blax.svg
    COMMENT "Icon ${size}x${size}"
    VERBATIM)
  list(APPEND icons ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
          COMPONENT window)
endforeach()
add_custom_target(blax_icons ALL DEPENDS ${icons})
