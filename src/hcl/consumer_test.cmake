# Installs the build into a fresh prefix, configures and builds a consumer
# example against that installation alone, runs its program (PROGRAM) on its
# example files and compares what it prints (standard output, then standard
# error) and its exit status with the expected texts beside them. With
# PREFIX (an installation made elsewhere, such as an unpacked package) in
# place of BUILD_DIR, the example is built against that one.
if(DEFINED PREFIX)
  set(_needed EXAMPLE_DIR WORK_DIR GENERATOR CXX PROGRAM)
else()
  set(_needed BUILD_DIR EXAMPLE_DIR WORK_DIR GENERATOR CXX PROGRAM)
endif()
foreach(_var ${_needed})
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "consumer test: ${_var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
if(DEFINED PREFIX)
  set(_prefix ${PREFIX})
else()
  set(_prefix ${WORK_DIR}/prefix)
endif()

function(step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err TIMEOUT 240)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "consumer test: ${ARGN}\nfailed (${_rc}):\n${_out}\n${_err}")
  endif()
endfunction()

if(NOT DEFINED PREFIX)
  step(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${_prefix})
endif()

# The installation's include folder holds the library's own folder and
# nothing else, and every header there finds what it includes there too: a
# public header that includes an internal one fails here.
file(GLOB _tops RELATIVE ${_prefix}/include ${_prefix}/include/*)
if(NOT _tops STREQUAL "hcl")
  message(FATAL_ERROR "consumer test: the include folder holds ${_tops}, not hcl alone")
endif()
file(GLOB_RECURSE _installed RELATIVE ${_prefix}/include ${_prefix}/include/*.h)
set(_missing "")
foreach(_header ${_installed})
  file(STRINGS ${_prefix}/include/${_header} _includes REGEX "^#include \"")
  foreach(_line ${_includes})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" _included "${_line}")
    if(NOT EXISTS ${_prefix}/include/${_included})
      string(APPEND _missing "${_header} includes ${_included}, which is not installed\n")
    endif()
  endforeach()
endforeach()
if(_missing)
  message(FATAL_ERROR "consumer test: installed headers are incomplete\n${_missing}")
endif()
step(${CMAKE_COMMAND} -S ${EXAMPLE_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
     -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${_prefix} -DCMAKE_BUILD_TYPE=Release
     "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
step(${CMAKE_COMMAND} --build ${WORK_DIR}/build)

set(_failed "")
foreach(_case example broken)
  execute_process(COMMAND ${WORK_DIR}/build/${PROGRAM} ${_case}.hcl
                  WORKING_DIRECTORY ${EXAMPLE_DIR}
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err TIMEOUT 60)
  set(_got "exit ${_rc}\n-- stdout\n${_out}-- stderr\n${_err}")
  file(READ ${EXAMPLE_DIR}/${_case}.out _want)
  if(NOT _got STREQUAL _want)
    string(APPEND _failed "${_case}.hcl:\n-- want\n${_want}-- got\n${_got}\n")
  endif()
endforeach()
if(_failed)
  message(FATAL_ERROR "consumer test: output differs\n${_failed}")
endif()
