# The layer order of the engine, run by CTest (test "layer_order"): no engine header includes a
# header of a later folder. The folders of TRodoVuda/Source in their order (docs/ARCHITECTURE.md):
#
#   foundation < style < document < layout < editing < tables
#     < the readers, writers, printing and spelling (import_word, export, import_html, printing,
#       spelling: one layer, they may include each other's headers)
#     < startup (the start-up table, which names units of every folder)
#
# Only headers are checked: a header's includes reach every file that includes it. A .cpp file
# may still call a later folder where the design places the work in a lower class (items paint
# and export themselves). A folder missing from the order fails the test until it is placed.
#
# Lists every offending include (the header and the header it includes). Run it alone with
#   cmake -DSOURCE_DIR=<source tree> -P tests/layer_order.cmake
#
# Input: -DSOURCE_DIR=<source tree>
cmake_minimum_required(VERSION 3.25)

# Each folder with its layer number.
set(layer_foundation 1)
set(layer_style 2)
set(layer_document 3)
set(layer_layout 4)
set(layer_editing 5)
set(layer_tables 6)
set(layer_import_word 7)
set(layer_export 7)
set(layer_import_html 7)
set(layer_printing 7)
set(layer_spelling 7)
set(layer_startup 8)

set(engine "${SOURCE_DIR}/TRodoVuda/Source")
file(GLOB folders LIST_DIRECTORIES true RELATIVE "${engine}" "${engine}/*")
set(failures 0)
foreach(d IN LISTS folders)
  if(IS_DIRECTORY "${engine}/${d}" AND NOT DEFINED layer_${d})
    message(SEND_ERROR "TRodoVuda/Source/${d}: a folder without a place in the layer order (tests/layer_order.cmake)")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

file(GLOB_RECURSE headers RELATIVE "${engine}" "${engine}/*.h")
list(LENGTH headers count)
if(count EQUAL 0)
  message(FATAL_ERROR "No engine headers found below ${engine}")
endif()

foreach(h IN LISTS headers)
  string(REGEX MATCH "^[^/]+" folder "${h}")
  if(NOT DEFINED layer_${folder})
    continue()  # reported above
  endif()
  file(STRINGS "${engine}/${h}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][a-z_]+/")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "[\"<]([a-z_]+)/([^\">]+)" inc "${line}")
    set(target "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
    if(DEFINED layer_${target} AND layer_${target} GREATER layer_${folder})
      message(SEND_ERROR "${h} includes ${name}: ${target} comes after ${folder} in the layer order")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} includes break the engine's layer order")
endif()
message(STATUS "${count} engine headers checked; none includes a header of a later folder")
