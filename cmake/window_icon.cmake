# The window's own icon: blax.svg drawn at 64 x 64 by rsvg-convert and written as pixels into
# generated/platform/window/window_icon_pixels.h for platform/window/window_icon.cpp. Without
# rsvg-convert or Python the window opens without an icon of its own.
find_program(RSVG_CONVERT rsvg-convert)
find_package(Python3 COMPONENTS Interpreter)
if(RSVG_CONVERT AND Python3_Interpreter_FOUND)
  set(png ${PROJECT_BINARY_DIR}/generated/platform/window/window_icon.png)
  set(header ${PROJECT_BINARY_DIR}/generated/platform/window/window_icon_pixels.h)
  add_custom_command(
    OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated/platform/window
    COMMAND ${RSVG_CONVERT} --width 64 --height 64 --output ${png}
            ${PROJECT_SOURCE_DIR}/data/desktop/blax.svg
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/icon_pixels.py ${png} ${header}
    DEPENDS ${PROJECT_SOURCE_DIR}/data/desktop/blax.svg ${PROJECT_SOURCE_DIR}/cmake/icon_pixels.py
    COMMENT "The window's icon"
    VERBATIM)
  add_custom_target(blax_window_icon DEPENDS ${header})
else()
  message(WARNING "rsvg-convert (librsvg2-bin) or Python is missing: the window has no icon")
endif()

# blax_window_icon_for(target): target's sources may include the icon's pixels.
function(blax_window_icon_for target)
  target_include_directories(${target} PRIVATE ${PROJECT_BINARY_DIR}/generated)
  if(TARGET blax_window_icon)
    add_dependencies(${target} blax_window_icon)
    target_compile_definitions(${target} PRIVATE BLAX_WINDOW_ICON=1)
  endif()
endfunction()
