# Installs the build into a fresh prefix and builds a shared object that
# links the installed library, then runs a program that calls into it.
foreach(_var BUILD_DIR WORK_DIR GENERATOR CXX)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "shared object test: ${_var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
function(step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err TIMEOUT 240)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "shared object test: ${ARGN}\nfailed (${_rc}):\n${_out}\n${_err}")
  endif()
  set(_last_out "${_out}" PARENT_SCOPE)
endfunction()

step(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)
step(${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/testing/shared_object -B ${WORK_DIR}/build -G ${GENERATOR}
     -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix -DCMAKE_BUILD_TYPE=Release)
step(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
step(${WORK_DIR}/build/hcl_plugin_host)
if(NOT _last_out STREQUAL "0 1\n")
  message(FATAL_ERROR "shared object test: the host printed '${_last_out}', not '0 1'")
endif()
