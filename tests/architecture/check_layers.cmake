# Fails unless every source and header of the libraries includes only what its layer may
# use: the picture of ARCHITECTURE.md, checked include by include.
#
# Run as: cmake -DROOT=<repository> [-DPLANT=<file>=<path>] -P check_layers.cmake
# PLANT checks one more file as if it stood at <path> in the tree (the tests that prove the
# check bites plant a wrong include this way).

# What each layer may include; an entry ending in "/" allows the whole folder.
set(allow_records records/)
set(allow_engine records/ engine/)
set(allow_filebase records/ filebase/)
# How a folder is shared (a library of its own, no records) serves the print file too.
set(allow_platform records/ platform/ filebase/shared_folder.h)
set(allow_backend ${allow_platform})
set(allow_console records/ platform/ console/)
set(allow_reports records/ platform/ console/ reports/)
set(allow_rules records/ engine/ filebase/new_market.h rules/)
set(allow_journal records/ engine/ filebase/ rules/ journal/)
set(allow_game records/ engine/ filebase/ platform/ console/ reports/ rules/ journal/ game/)
set(allow_export records/ engine/ filebase/ rules/ journal/ export/)
set(allow_initializer records/ filebase/ platform/ console/ initializer/)
# The launcher prepares the game's directory and starts the programs: no screen of its own.
set(allow_launcher records/ filebase/ initializer/initial_records.h launcher/)

# Device and window libraries: only a back end of platform/ (platform/<backend>/) talks to
# them.
set(device_headers "curses\\.h|ncurses|term\\.h|chafa|alsa/|SDL|X11/|png\\.h")
set(project_folders
    "records|engine|filebase|platform|console|reports|rules|game|journal|export|initializer|launcher|apps|tests|bench")

function(layer_of path out)
  if(path MATCHES "^platform/[^/]+/")
    set(${out} backend PARENT_SCOPE)
    return()
  endif()
  string(REGEX MATCH "^[^/]+" folder ${path})
  set(${out} ${folder} PARENT_SCOPE)
endfunction()

set(violations "")
function(check_file source path)
  layer_of(${path} layer)
  set(allowed ${allow_${layer}})
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    # A header of the project's own folders is checked however it is written, in quotes or
    # (as the compiler finds it on the include path all the same) in angle brackets.
    set(project_header FALSE)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(project_header TRUE)
    elseif(line MATCHES "#[ \t]*include[ \t]*<(${project_folders})/([^>]+)>")
      set(project_header TRUE)
      set(CMAKE_MATCH_1 "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
    endif()
    if(project_header)
      set(included ${CMAKE_MATCH_1})
      set(ok FALSE)
      foreach(entry IN LISTS allowed)
        if(entry MATCHES "/$")
          string(FIND "${included}" "${entry}" at)
          if(at EQUAL 0)
            set(ok TRUE)
          endif()
        elseif(included STREQUAL entry)
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        list(APPEND violations "${path} (${layer}): \"${included}\"")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      set(included ${CMAKE_MATCH_1})
      if(included MATCHES "^(${device_headers})" AND NOT path MATCHES "^platform/[^/]+/")
        list(APPEND violations "${path} (${layer}): <${included}> belongs to a platform back end")
      endif()
    endif()
  endforeach()
  set(violations ${violations} PARENT_SCOPE)
endfunction()

set(checked 0)
foreach(folder records engine filebase platform console reports rules journal game export
               initializer launcher)
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h
       ${ROOT}/${folder}/*.c)
  foreach(path IN LISTS sources)
    check_file(${ROOT}/${path} ${path})
    math(EXPR checked "${checked} + 1")
  endforeach()
endforeach()
if(DEFINED PLANT)
  string(REPLACE "=" ";" plant "${PLANT}")
  list(GET plant 0 source)
  list(GET plant 1 path)
  check_file(${source} ${path})
endif()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes across the layers (see ARCHITECTURE.md):\n  ${text}")
endif()
message(STATUS "${checked} files keep to their layers")
