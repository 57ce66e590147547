# The Qt boundary, run by CTest (test "qt_boundary"): no file of the engine (TRodoVuda/Source)
# reaches a Qt header, directly or through the platform headers it includes. Only the .cpp files
# of platform/ use Qt; platform headers declare their own types and keep Qt objects behind
# private parts.
#
# The include lines of every engine file and every platform header are read as text, each
# include is resolved the way the compiler resolves it (the including file's folder, then
# platform/ and TRodoVuda/Source/), and the project files each file reaches are followed to the
# end. An include that names a Qt header ("Q" and a capital, a "Qt..." folder, a "q....h" file)
# and is not a project file is a Qt header. Every include line counts, also one under a
# condition, so the check is stricter than one compilation; reading text instead of running
# the preprocessor over each file keeps the test to seconds.
#
# A file that reaches Qt fails the test, which names the file, the Qt headers and the project
# files that include them directly. Run it alone with
#   cmake -DSOURCE_DIR=<source tree> -P tests/qt_boundary.cmake
#
# Input: -DSOURCE_DIR=<source tree>
cmake_minimum_required(VERSION 3.25)

# Engine files that may still reach Qt, each with the reason; keep this list empty.
set(pending "")

set(engine "${SOURCE_DIR}/TRodoVuda/Source")
set(platform "${SOURCE_DIR}/platform")

file(GLOB_RECURSE files "${engine}/*.h" "${engine}/*.cpp")
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "No engine files found below ${engine}")
endif()

# The direct includes of a file: the project files it includes (deps_<id>) and the Qt headers it
# names (qt_<id>). Files are keyed by the MD5 of their path.
function(rv_read_includes path id)
  get_filename_component(dir "${path}" DIRECTORY)
  file(STRINGS "${path}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  set(deps "")
  set(qt "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
      continue()
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(found "")
    foreach(base IN ITEMS "${dir}" "${platform}" "${engine}")
      if(EXISTS "${base}/${name}" AND NOT IS_DIRECTORY "${base}/${name}")
        get_filename_component(found "${base}/${name}" REALPATH)
        break()
      endif()
    endforeach()
    if(found)
      list(APPEND deps "${found}")
    elseif(name MATCHES "^Q[A-Z][A-Za-z0-9]*(\\.h)?$" OR name MATCHES "^Qt[A-Za-z]*(/|$)"
           OR name MATCHES "^q[a-z0-9_]+\\.h$" OR name MATCHES "^qt[56]/")
      list(APPEND qt "${name}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES deps)
  set_property(GLOBAL PROPERTY rv_deps_${id} "${deps}")
  set_property(GLOBAL PROPERTY rv_qt_${id} "${qt}")
endfunction()

# Every project file the engine reaches, read once (breadth first); then every file that
# includes a file reaching Qt reaches Qt too, walked back from the files that name Qt headers.
# Include cycles held back by guards need no care in either walk.
set(todo "")
foreach(f IN LISTS files)
  get_filename_component(real "${f}" REALPATH)
  list(APPEND todo "${real}")
endforeach()
set(reaching "")
while(todo)
  list(POP_FRONT todo f)
  string(MD5 id "${f}")
  get_property(read GLOBAL PROPERTY rv_deps_${id} SET)
  if(read)
    continue()
  endif()
  rv_read_includes("${f}" ${id})
  get_property(qt GLOBAL PROPERTY rv_qt_${id})
  if(qt)
    list(APPEND reaching "${f}")
  endif()
  get_property(deps GLOBAL PROPERTY rv_deps_${id})
  foreach(dep IN LISTS deps)
    string(MD5 did "${dep}")
    set_property(GLOBAL APPEND PROPERTY rv_rev_${did} "${f}")
  endforeach()
  list(APPEND todo ${deps})
endwhile()
set(back "${reaching}")
foreach(f IN LISTS reaching)
  string(MD5 id "${f}")
  set_property(GLOBAL PROPERTY rv_reach_${id} 1)
endforeach()
while(back)
  list(POP_FRONT back f)
  string(MD5 id "${f}")
  get_property(includers GLOBAL PROPERTY rv_rev_${id})
  foreach(g IN LISTS includers)
    string(MD5 gid "${g}")
    get_property(r GLOBAL PROPERTY rv_reach_${gid})
    if(NOT r)
      set_property(GLOBAL PROPERTY rv_reach_${gid} 1)
      list(APPEND back "${g}")
    endif()
  endforeach()
endwhile()

# For the report of a failing file: every project file it reaches that names a Qt header, and
# the Qt headers named.
function(rv_culprits path out_files out_qt)
  set(todo "${path}")
  set(seen "")
  set(culprits "")
  set(qts "")
  while(todo)
    list(POP_FRONT todo f)
    if(f IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${f}")
    string(MD5 id "${f}")
    get_property(qt GLOBAL PROPERTY rv_qt_${id})
    if(qt)
      file(RELATIVE_PATH r "${SOURCE_DIR}" "${f}")
      list(APPEND culprits "${r}")
      list(APPEND qts ${qt})
    endif()
    get_property(deps GLOBAL PROPERTY rv_deps_${id})
    list(APPEND todo ${deps})
  endwhile()
  list(REMOVE_DUPLICATES qts)
  set(${out_files} "${culprits}" PARENT_SCOPE)
  set(${out_qt} "${qts}" PARENT_SCOPE)
endfunction()

set(failures 0)
foreach(f IN LISTS files)
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
  if(rel IN_LIST pending)
    continue()
  endif()
  get_filename_component(real "${f}" REALPATH)
  string(MD5 id "${real}")
  get_property(r GLOBAL PROPERTY rv_reach_${id})
  if(r)
    rv_culprits("${real}" culprits qt)
    list(LENGTH qt n)
    list(SUBLIST qt 0 5 shown)
    string(REPLACE ";" ", " shown "${shown}")
    string(REPLACE ";" ", " culprits "${culprits}")
    message(SEND_ERROR "${rel} reaches ${n} Qt headers (${shown}) through: ${culprits}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} engine files reach Qt headers")
endif()
list(LENGTH pending npending)
message(STATUS "${count} engine files checked; none reaches a Qt header (${npending} pending)")
