# The layer check itself, run by CTest (test "layer_order_check"): tests/layer_order.cmake run on a
# small source tree written here must fail, naming exactly its bad includes: upward includes
# written relative to the including file ("../folder/x.h") and includes in .inc files, in the
# engine and in the platform; the good includes beside them pass. The check is given the tree as
# a relative path, as its documented command does.
#
# Input: -DCHECK=<tests/layer_order.cmake> -DWORK_DIR=<a folder of the build tree>
cmake_minimum_required(VERSION 3.25)

set(tree "${WORK_DIR}/tree")
file(REMOVE_RECURSE "${tree}")
# Each file: its path in the tree, a bar, then its lines.
set(files
  "TRodoVuda/Source/foundation/fmxF.h|#include <vector>"
  # Bad: a .cpp including a later folder's header through "../" (not in the allow-list).
  "TRodoVuda/Source/foundation/fmxF.cpp|#include \"foundation/fmxF.h\"\n#include \"../layout/fmxL.h\""
  # Bad: .inc files including a later folder, by the include path and through "../".
  "TRodoVuda/Source/style/fmxS.inc|#include \"printing/fmxP.h\""
  "TRodoVuda/Source/document/fmxD.inc|  #  include \"../layout/fmxL.h\""
  # Good: downward through "../", the file's own folder, an .inc of its own folder, the platform.
  "TRodoVuda/Source/layout/fmxL.h|#include \"../foundation/fmxF.h\"\n#include \"./fmxL2.h\""
  "TRodoVuda/Source/layout/fmxL.cpp|#include \"fmxL.h\"\n#include \"layout/fmxL.inc\"\n#include \"fmx/Canvas.h\"\n#include \"../../../platform/rtl/R.h\""
  "TRodoVuda/Source/layout/fmxL.inc|#include \"../style/fmxS.h\""
  "TRodoVuda/Source/printing/fmxP.h|#include \"../layout/fmxL.h\""
  # Bad: the platform's order through "../" in a .inc, and the engine reached from the platform.
  "platform/rtl/R.inc|#include \"../fmx/F.h\""
  "platform/fmx/F.cpp|#include \"rtl/R.h\"\n#include \"../../TRodoVuda/Source/style/fmxS.h\""
  "tests/layer_allow.txt|# none"
)
foreach(entry IN LISTS files)
  string(FIND "${entry}" "|" bar)
  string(SUBSTRING "${entry}" 0 ${bar} path)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${entry}" ${bar} -1 text)
  file(WRITE "${tree}/${path}" "${text}\n")
endforeach()

execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=tree -P "${CHECK}"
                WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
set(expected
  "foundation/fmxF.cpp includes layout/fmxL.h"
  "style/fmxS.inc includes printing/fmxP.h"
  "document/fmxD.inc includes layout/fmxL.h"
  "platform/rtl/R.inc includes fmx/F.h"
  "platform/fmx/F.cpp includes style/fmxS.h"
  "5 includes break the layer order"
)
set(missing "")
foreach(e IN LISTS expected)
  string(FIND "${out}" "${e}" at)
  if(at EQUAL -1)
    list(APPEND missing "${e}")
  endif()
endforeach()
if(result EQUAL 0 OR missing)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "The layer check did not fail as expected (exit ${result}); not reported:\n  ${missing}\n"
                      "Its output:\n${out}")
endif()
message(STATUS "The layer check failed on the bad includes of the test tree, and on those only")
