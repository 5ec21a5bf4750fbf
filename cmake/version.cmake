# Sets TW_VERSION, the version every program and package of this build
# shows (see version_text.cmake), when the build is configured. Sources
# without .git (an unpacked source archive) show the project version alone.
# A new commit or checkout configures again; changes to files alone show up
# at the next configure (scripts/release.sh always configures).
include(${CMAKE_CURRENT_LIST_DIR}/version_text.cmake)

# tw_git(OUT args...): what git prints for ARGS in the source folder; empty
# when it fails.
function(tw_git out)
  execute_process(COMMAND ${GIT_EXECUTABLE} ${ARGN} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT _rc EQUAL 0)
    set(_out "")
  endif()
  set(${out} "${_out}" PARENT_SCOPE)
endfunction()

set(_tw_describe "")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  tw_git(_tw_describe describe --tags --always --dirty)
  # HEAD, and the branch it names (a worktree keeps the two apart).
  tw_git(_tw_branch symbolic-ref -q HEAD)
  foreach(_tw_ref HEAD ${_tw_branch})
    tw_git(_tw_path rev-parse --git-path ${_tw_ref})
    if(_tw_path)
      get_filename_component(_tw_path "${_tw_path}" ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
      if(EXISTS "${_tw_path}")
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_tw_path}")
      endif()
    endif()
  endforeach()
endif()
tw_version_text(TW_VERSION "${PROJECT_VERSION}" "${_tw_describe}")
# The version alone on one line, for scripts and for tests that check what a
# program prints against the build's present version at run time.
set(TW_VERSION_FILE ${PROJECT_BINARY_DIR}/version.txt)
file(CONFIGURE OUTPUT ${TW_VERSION_FILE} CONTENT "@TW_VERSION@\n" @ONLY)
