# The fonts, converted at build time from the Debian packages vgabios (the code page 437
# 8 x 8 and 8 x 16 tables) and hershey-fonts-data (Roman triplex). The graphics kit's two go
# into blax_console; the text-mode table is a library of its own, blax_text_font, for the
# back ends that draw text mode themselves (its header is platform/text_font.h, the PC's).
set(BLAX_VGABIOS_IMAGE /usr/share/vgabios/vgabios.bin CACHE FILEPATH
    "VGA BIOS image holding the 8 x 8 and 8 x 16 character tables")
set(BLAX_TRIPLEX_FONT /usr/share/hershey-fonts/rowmant.jhf CACHE FILEPATH
    "Hershey Roman triplex font")
add_executable(blax_fontgen ${CMAKE_CURRENT_LIST_DIR}/fontgen.cpp)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/font_tables.cpp ${CMAKE_CURRENT_BINARY_DIR}/text_font.cpp
  COMMAND blax_fontgen ${BLAX_VGABIOS_IMAGE} ${BLAX_TRIPLEX_FONT}
          ${CMAKE_CURRENT_BINARY_DIR}/font_tables.cpp ${CMAKE_CURRENT_BINARY_DIR}/text_font.cpp
  DEPENDS blax_fontgen ${BLAX_VGABIOS_IMAGE} ${BLAX_TRIPLEX_FONT}
  COMMENT "Converting the fonts")
target_sources(blax_console PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/font_tables.cpp)
blax_library(blax_text_font ${CMAKE_CURRENT_BINARY_DIR}/text_font.cpp)
# The window module, a shared object, links it.
set_target_properties(blax_text_font PROPERTIES POSITION_INDEPENDENT_CODE ON)
