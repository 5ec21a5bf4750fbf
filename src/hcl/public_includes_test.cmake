cmake_minimum_required(VERSION 3.25)
# Code outside the HCL library includes only its facades (FACADES, a list of
# file names under hcl/); the library's own tests and fuzz targets may use
# its internals. The public headers include only public headers. Lists every
# include that breaks either and fails.
foreach(_var SOURCE_DIR FACADES)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "public includes test: ${_var} is not set")
  endif()
endforeach()

set(_files "")
foreach(_root src cmd bench tests examples)
  file(GLOB_RECURSE _found ${SOURCE_DIR}/${_root}/*.h ${SOURCE_DIR}/${_root}/*.cc)
  list(APPEND _files ${_found})
endforeach()
list(FILTER _files EXCLUDE REGEX "^${SOURCE_DIR}/src/hcl/")

set(_bad "")
foreach(_file ${_files})
  file(STRINGS ${_file} _includes REGEX "^#include [\"<]hcl/")
  foreach(_line ${_includes})
    string(REGEX REPLACE "^#include [\"<]hcl/([^\">]+)[\">].*" "\\1" _header "${_line}")
    if(NOT _header IN_LIST FACADES)
      file(RELATIVE_PATH _name ${SOURCE_DIR} ${_file})
      string(APPEND _bad "${_name}: hcl/${_header}\n")
    endif()
  endforeach()
endforeach()
if(_bad)
  message(FATAL_ERROR "public includes test: internal HCL headers included outside the library:\n${_bad}")
endif()

# The public headers (src/hcl/include, installed as it is) include one
# another and the standard library, nothing else.
set(_public ${SOURCE_DIR}/src/hcl/include)
file(GLOB_RECURSE _headers RELATIVE ${_public} ${_public}/*)
foreach(_header ${_headers})
  file(STRINGS ${_public}/${_header} _includes REGEX "^#include \"")
  foreach(_line ${_includes})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" _included "${_line}")
    if(NOT EXISTS ${_public}/${_included})
      string(APPEND _bad "${_header}: ${_included}\n")
    endif()
  endforeach()
endforeach()
if(_bad)
  message(FATAL_ERROR "public includes test: public headers include headers that are not public:\n${_bad}")
endif()
