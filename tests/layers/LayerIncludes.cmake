# The layering by test: every `#include "layer/..."` in the sources of a
# layer's folder names the layer itself or one that it may use, as the table
# below says; any other quoted include is reported too. Run by CTest as
#   cmake -DSOURCE_DIR=<folder of the layers> [-DLAYERS=<layers>] -P LayerIncludes.cmake
# which fails with one line for each include out of place. With
#   -DLINKS_OF=<layer> -DLINKED=<the libraries its target links>
# it checks the links of that layer's target against the same table instead:
# each lenta_<layer> library linked names a layer it may use.
cmake_minimum_required(VERSION 3.25)

# The layers, lowest first, and the layers each may include.
set(allowed_data data)
set(allowed_scale scale data)
set(allowed_grid grid scale data)
set(allowed_chart chart grid scale data)
set(allowed_analysis analysis grid scale data)
set(allowed_export export analysis chart grid scale data)
set(allowed_print print export analysis chart grid scale data)
set(allowed_cli cli print export analysis chart grid scale data)
set(allowed_app app print export analysis chart grid scale data)
set(allowed_python python print export analysis chart grid scale data)

if(DEFINED LINKS_OF)
  if(NOT DEFINED allowed_${LINKS_OF})
    message(FATAL_ERROR "${LINKS_OF} is not a layer of the table")
  endif()
  set(misplaced 0)
  foreach(library IN LISTS LINKED)
    if(library MATCHES "^lenta_(.*)$" AND NOT CMAKE_MATCH_1 IN_LIST allowed_${LINKS_OF})
      string(REPLACE ";" ", " may "${allowed_${LINKS_OF}}")
      message("${LINKS_OF} links ${library}: ${LINKS_OF} may use ${may}")
      math(EXPR misplaced "${misplaced} + 1")
    endif()
  endforeach()
  if(misplaced GREATER 0)
    message(FATAL_ERROR "links out of their layer: ${misplaced}")
  endif()
  return()
endif()

if(NOT DEFINED SOURCE_DIR)
  message(FATAL_ERROR "LayerIncludes.cmake needs -DSOURCE_DIR=<folder of the layers>")
endif()
if(NOT DEFINED LAYERS)
  set(LAYERS data scale grid chart analysis export print cli app python)
endif()

set(misplaced 0)
foreach(layer IN LISTS LAYERS)
  if(NOT DEFINED allowed_${layer})
    message(FATAL_ERROR "${layer} is not a layer of the table")
  endif()
  file(GLOB_RECURSE sources LIST_DIRECTORIES false "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  if(NOT sources)
    message(FATAL_ERROR "no sources in ${SOURCE_DIR}/${layer}")
  endif()
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
      string(REGEX MATCH "^[^/]*" named "${header}")
      if(NOT header MATCHES "/" OR NOT named IN_LIST allowed_${layer})
        string(REPLACE ";" ", " may "${allowed_${layer}}")
        message("${shown}: #include \"${header}\": ${layer} may include ${may}")
        math(EXPR misplaced "${misplaced} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(misplaced GREATER 0)
  message(FATAL_ERROR "includes out of their layer: ${misplaced}")
endif()
