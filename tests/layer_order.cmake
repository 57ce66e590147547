# The layer order of the engine and the platform, run by CTest (test "layer_order").
#
# The folders of TRodoVuda/Source in their order (docs/ARCHITECTURE.md), each a floor above the
# ones before it:
#
#   foundation < style < document < layout < editing < tables
#     < export < import_word < import_html < printing < spelling
#     < startup (the start-up table, which names units of every folder)
#
# and of platform/: rtl < os < fmx (the engine sits above all three).
#
# What is checked (the include lines of every .h, .cpp and .inc file, read as text; an include
# written relative to the including file, "../layout/x.h", is resolved from that file's folder):
# - no engine header or .inc file includes a file of a later folder (their includes reach every
#   file that includes them);
# - an engine .cpp file includes a header of a later folder only where tests/layer_allow.txt lists
#   that pair ("folder -> later/header.h", under the reason it is allowed; today it lists none:
#   lower folders declare the operations later ones supply). The list only shrinks: a line that
#   no include needs any more fails the test too, so it is removed with the include;
# - no file of platform/ includes a file of a later platform folder, or of the engine.
# A folder missing from the order fails the test until it is placed.
#
# Lists every offending include. Run it alone with
#   cmake -DSOURCE_DIR=<source tree> -P tests/layer_order.cmake
#
# Input: -DSOURCE_DIR=<source tree> (a relative path: from the working folder)
cmake_minimum_required(VERSION 3.25)

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")

# Each folder with its floor.
set(layer_foundation 1)
set(layer_style 2)
set(layer_document 3)
set(layer_layout 4)
set(layer_editing 5)
set(layer_tables 6)
set(layer_export 7)
set(layer_import_word 8)
set(layer_import_html 9)
set(layer_printing 10)
set(layer_spelling 11)
set(layer_startup 12)

set(player_rtl 1)
set(player_os 2)
set(player_fmx 3)

set(engine "${SOURCE_DIR}/TRodoVuda/Source")
set(platform "${SOURCE_DIR}/platform")
set(failures 0)

# The allowed upward includes of .cpp files: "folder -> later/header.h" lines; '#' starts a
# comment (the reasons).
set(allowed "")
file(STRINGS "${SOURCE_DIR}/tests/layer_allow.txt" allow_lines)
foreach(line IN LISTS allow_lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^([a-z_]+) -> ([a-z_]+/[A-Za-z0-9_]+\\.(h|inc))$")
    message(SEND_ERROR "tests/layer_allow.txt: a line not of the form 'folder -> folder/header.h': ${line}")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  if("${CMAKE_MATCH_1} -> ${CMAKE_MATCH_2}" IN_LIST allowed)
    message(SEND_ERROR "tests/layer_allow.txt: '${line}' stands twice")
    math(EXPR failures "${failures} + 1")
  endif()
  list(APPEND allowed "${CMAKE_MATCH_1} -> ${CMAKE_MATCH_2}")
endforeach()
set(used "")

# The includes of project files that the file at Path makes, in the list named by Out: each as
# "kind:folder:name", kind "e" for an engine folder (name relative to TRodoVuda/Source), "p" for
# a platform folder (relative to platform/). An include written relative to the file ("../x/y.h",
# "./y.h") is resolved from the file's folder; any other "folder/..." include names the folder of
# the include path. A bare name ("y.h") is the file's own folder, and folders of neither tree
# (system and library headers) are left out.
function(rv_project_includes path out)
  get_filename_component(dir "${path}" DIRECTORY)
  file(STRINGS "${path}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  set(result "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
      continue()
    endif()
    set(inc "${CMAKE_MATCH_1}")
    if(inc MATCHES "^\\.\\.?/")
      get_filename_component(resolved "${dir}/${inc}" ABSOLUTE)
      foreach(tree IN ITEMS e p)
        cmake_path(IS_PREFIX root_${tree} "${resolved}" NORMALIZE inside)
        if(inside)
          file(RELATIVE_PATH rel "${root_${tree}}" "${resolved}")
          string(REGEX MATCH "^[a-z_]+" folder "${rel}")
          if(folder AND DEFINED ${prefix_${tree}}${folder})
            list(APPEND result "${tree}:${folder}:${rel}")
          endif()
        endif()
      endforeach()
    elseif(inc MATCHES "^([a-z_]+)/")
      if(DEFINED layer_${CMAKE_MATCH_1})
        list(APPEND result "e:${CMAKE_MATCH_1}:${inc}")
      elseif(DEFINED player_${CMAKE_MATCH_1})
        list(APPEND result "p:${CMAKE_MATCH_1}:${inc}")
      endif()
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()
set(root_e "${engine}")
set(root_p "${platform}")
set(prefix_e layer_)
set(prefix_p player_)

file(GLOB folders LIST_DIRECTORIES true RELATIVE "${engine}" "${engine}/*")
foreach(d IN LISTS folders)
  if(IS_DIRECTORY "${engine}/${d}" AND NOT DEFINED layer_${d})
    message(SEND_ERROR "TRodoVuda/Source/${d}: a folder without a place in the layer order (tests/layer_order.cmake)")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

file(GLOB_RECURSE files RELATIVE "${engine}" "${engine}/*.h" "${engine}/*.cpp" "${engine}/*.inc")
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "No engine files found below ${engine}")
endif()

foreach(f IN LISTS files)
  string(REGEX MATCH "^[^/]+" folder "${f}")
  if(NOT DEFINED layer_${folder})
    continue()  # reported above
  endif()
  rv_project_includes("${engine}/${f}" incs)
  foreach(inc IN LISTS incs)
    string(REGEX MATCH "^([ep]):([a-z_]+):(.+)$" parts "${inc}")
    set(target "${CMAKE_MATCH_2}")
    set(name "${CMAKE_MATCH_3}")
    if(NOT CMAKE_MATCH_1 STREQUAL "e" OR NOT layer_${target} GREATER layer_${folder})
      continue()
    endif()
    if(f MATCHES "\\.(h|inc)$")
      message(SEND_ERROR "${f} includes ${name}: ${target} comes after ${folder} in the layer order")
      math(EXPR failures "${failures} + 1")
    elseif("${folder} -> ${name}" IN_LIST allowed)
      list(APPEND used "${folder} -> ${name}")
    else()
      message(SEND_ERROR "${f} includes ${name}: ${target} comes after ${folder} in the layer order "
                         "(move the code down, or list '${folder} -> ${name}' with its reason in tests/layer_allow.txt)")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()

foreach(a IN LISTS allowed)
  if(NOT a IN_LIST used)
    message(SEND_ERROR "tests/layer_allow.txt: '${a}' is no longer needed: remove the line")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

# The platform: rtl, os and fmx in their order, and nothing of the engine.
file(GLOB_RECURSE pfiles RELATIVE "${platform}" "${platform}/*.h" "${platform}/*.cpp" "${platform}/*.inc")
foreach(f IN LISTS pfiles)
  string(REGEX MATCH "^[^/]+" folder "${f}")
  if(NOT DEFINED player_${folder})
    continue()
  endif()
  rv_project_includes("${platform}/${f}" incs)
  foreach(inc IN LISTS incs)
    string(REGEX MATCH "^([ep]):([a-z_]+):(.+)$" parts "${inc}")
    set(target "${CMAKE_MATCH_2}")
    set(name "${CMAKE_MATCH_3}")
    if(CMAKE_MATCH_1 STREQUAL "e")
      message(SEND_ERROR "platform/${f} includes ${name}: the platform includes nothing of the engine")
      math(EXPR failures "${failures} + 1")
    elseif(player_${target} GREATER player_${folder})
      message(SEND_ERROR "platform/${f} includes ${name}: ${target} comes after ${folder} in the platform's order")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} includes break the layer order")
endif()
list(LENGTH allowed nallowed)
message(STATUS "${count} engine files checked; ${nallowed} allowed upward includes of .cpp files; the platform keeps its order")
