# The Qt boundary, run by CTest (test "qt_boundary"): no file of the engine (TRodoVuda/Source)
# reaches a Qt header, directly or through the platform headers it includes. Only the .cpp files
# of platform/ use Qt; platform headers declare their own types and keep Qt objects behind
# private parts.
#
# Every engine header and source is run through the preprocessor's dependency listing
# (-M -MG: a header that cannot be found is still listed by name) with the project's and Qt's
# include folders; a Qt header among the dependencies fails the test, which names the file, the
# Qt header and the project headers that include Qt headers.
#
# Input: -DCXX=<compiler> -DSOURCE_DIR=<source tree> -DQT_INCLUDES=<dir>|<dir>|...
cmake_minimum_required(VERSION 3.25)

# Engine files that may still reach Qt, each with the reason; keep this list empty.
set(pending "")

string(REPLACE "|" ";" qt_dirs "${QT_INCLUDES}")
set(flags -std=c++20 -M -MG -x c++ -I${SOURCE_DIR}/platform -I${SOURCE_DIR}/TRodoVuda/Source)
foreach(d IN LISTS qt_dirs)
  if(d)
    list(APPEND flags -I${d})
  endif()
endforeach()

file(GLOB_RECURSE files "${SOURCE_DIR}/TRodoVuda/Source/*.h" "${SOURCE_DIR}/TRodoVuda/Source/*.cpp")
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "No engine files found below ${SOURCE_DIR}/TRodoVuda/Source")
endif()

set(failures 0)
foreach(f IN LISTS files)
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
  if(rel IN_LIST pending)
    continue()
  endif()
  execute_process(COMMAND ${CXX} ${flags} ${f} OUTPUT_VARIABLE deps ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "${rel}: the preprocessor failed:\n${err}")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  string(REGEX REPLACE "\\\\\n" " " deps "${deps}")
  string(REGEX REPLACE "[ \t\r\n]+" ";" deps "${deps}")
  set(qt "")
  # One match over the whole list first: most files name no Qt header at all.
  if(deps MATCHES "/qt[56]/|/Qt[A-Za-z]+/|(^|[;/])Q[A-Z][A-Za-z0-9]*(;|$)")
    foreach(dep IN LISTS deps)
      get_filename_component(name "${dep}" NAME)
      if(dep MATCHES "/qt[56]/" OR dep MATCHES "/Qt[A-Za-z]+/" OR name MATCHES "^Q[A-Z][A-Za-z0-9]*$")
        list(APPEND qt "${name}")
      endif()
    endforeach()
  endif()
  if(qt)
    # Only a failing file needs the project files that include Qt headers, for the report.
    set(culprits "")
    foreach(dep IN LISTS deps)
      if(dep MATCHES "^${SOURCE_DIR}/.*\\.h$" AND EXISTS "${dep}")
        file(STRINGS "${dep}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*<(Q[A-Za-z]|q[a-z_]+\\.h)")
        if(lines)
          file(RELATIVE_PATH r "${SOURCE_DIR}" "${dep}")
          list(APPEND culprits "${r}")
        endif()
      endif()
    endforeach()
    if(rel MATCHES "\\.cpp$")
      file(STRINGS "${f}" own REGEX "^[ \t]*#[ \t]*include[ \t]*<(Q[A-Za-z]|q[a-z_]+\\.h)")
      if(own)
        list(APPEND culprits "${rel}")
      endif()
    endif()
    list(REMOVE_DUPLICATES qt)
    list(LENGTH qt n)
    list(SUBLIST qt 0 5 shown)
    string(REPLACE ";" ", " shown "${shown}")
    string(REPLACE ";" ", " culprits "${culprits}")
    message(SEND_ERROR "${rel} reaches ${n} Qt headers (${shown}...) through: ${culprits}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} engine files reach Qt headers")
endif()
list(LENGTH pending npending)
message(STATUS "${count} engine files checked; none reaches a Qt header (${npending} pending)")
