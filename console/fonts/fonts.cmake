# The graphics kit's fonts, converted at build time from the Debian packages vgabios
# (code page 437 8 x 8 table) and hershey-fonts-data (Roman triplex).
set(BLAX_VGABIOS_IMAGE /usr/share/vgabios/vgabios.bin CACHE FILEPATH
    "VGA BIOS image holding the 8 x 8 character table")
set(BLAX_TRIPLEX_FONT /usr/share/hershey-fonts/rowmant.jhf CACHE FILEPATH
    "Hershey Roman triplex font")
add_executable(blax_fontgen ${CMAKE_CURRENT_LIST_DIR}/fontgen.cpp)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/font_tables.cpp
  COMMAND blax_fontgen ${BLAX_VGABIOS_IMAGE} ${BLAX_TRIPLEX_FONT}
          ${CMAKE_CURRENT_BINARY_DIR}/font_tables.cpp
  DEPENDS blax_fontgen ${BLAX_VGABIOS_IMAGE} ${BLAX_TRIPLEX_FONT}
  COMMENT "Converting the graphics fonts")
target_sources(blax_console PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/font_tables.cpp)
