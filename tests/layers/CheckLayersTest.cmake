# cmake -DCHECK=CheckLayers.cmake -DWORK=dir -P CheckLayersTest.cmake
# Builds a two-layer tree (low/ below high/) and runs the layer check on it:
# every spelling of an upward include must be named with its file and line,
# and a tree whose includes all go downwards must pass.
file(REMOVE_RECURSE "${WORK}")
file(WRITE "${WORK}/src/low/Low.h" "#pragma once\n")
file(WRITE "${WORK}/src/high/High.h" "#pragma once\n#include \"low/Low.h\"\n")
file(WRITE "${WORK}/src/high/High.cpp" "#include \"High.h\"\n#include <low/Low.h>\n#include \"../low/Low.h\"\n#include <vector>\n")
file(WRITE "${WORK}/src/apps/App.h" "#pragma once\n")
file(WRITE "${WORK}/src/low/Fine.cpp" "#include \"Low.h\"\n#include \"low/Low.h\"\n#include <string>\n#include \"NotInTheTree.h\"\n")

function(run_check out_result out_text)
  execute_process(
    COMMAND ${CMAKE_COMMAND} "-DSOURCE_DIR=${WORK}/src" "-DLAYERS=low:|high:low"
            "-DSTAMP=${WORK}/stamp" -P "${CHECK}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_text} "${out}${err}" PARENT_SCOPE)
endfunction()

run_check(result text)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "a tree with downward includes only was refused:\n${text}")
endif()

# Each upward spelling on its own line of one file, and an include of a
# program's folder, which no layer may reach.
file(WRITE "${WORK}/src/low/Bad.cpp"
  "// upward includes\n"
  "#include \"high/High.h\"\n"
  "#include <high/High.h>\n"
  "#include \"../high/High.h\"\n"
  "  #  include \"../apps/App.h\"\n")
run_check(result text)
if(result EQUAL 0)
  message(FATAL_ERROR "upward includes passed the check:\n${text}")
endif()
foreach(expected
    "src/low/Bad.cpp:2: low/ may not include high/High.h"
    "src/low/Bad.cpp:3: low/ may not include high/High.h"
    "src/low/Bad.cpp:4: low/ may not include ../high/High.h"
    "src/low/Bad.cpp:5: low/ may not include ../apps/App.h")
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not name \"${expected}\":\n${text}")
  endif()
endforeach()
string(FIND "${text}" "Fine.cpp" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the check named a file whose includes go downwards:\n${text}")
endif()
message(STATUS "layer check: every spelling named")
