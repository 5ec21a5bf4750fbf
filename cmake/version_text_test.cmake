# Table of what tw_version_text makes of a project version and what git
# described (run with cmake -P).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/version_text.cmake)

set(_cases
  "no checkout|0.1.0||0.1.0"
  "at the release tag|0.1.0|v0.1.0|0.1.0"
  "at a tag without v|0.1.0|0.1.0|0.1.0"
  "at the release tag with changes|0.1.0|v0.1.0-dirty|0.1.0+v0.1.0-dirty"
  "commits after a tag|0.1.0|v0.1.0-3-gdd8d85e|0.1.0+v0.1.0-3-gdd8d85e"
  "no tag at all|0.1.0|dd8d85e|0.1.0+dd8d85e"
  "no tag, with changes|0.1.0|dd8d85e-dirty|0.1.0+dd8d85e-dirty"
  "an older tag|0.2.0|v0.1.0|0.2.0+v0.1.0"
  "a tag with a slash and a blank|0.1.0|rel/a b-1-gabc|0.1.0+rel.a.b-1-gabc")
set(_failed "")
foreach(_case IN LISTS _cases)
  string(REPLACE "|" ";" _fields "${_case}")
  list(GET _fields 0 _name)
  list(GET _fields 1 _project)
  list(GET _fields 2 _describe)
  list(GET _fields 3 _want)
  tw_version_text(_got "${_project}" "${_describe}")
  if(NOT _got STREQUAL _want)
    string(APPEND _failed "${_name}: want \"${_want}\", got \"${_got}\"\n")
  endif()
endforeach()
if(_failed)
  message(FATAL_ERROR "version text:\n${_failed}")
endif()
