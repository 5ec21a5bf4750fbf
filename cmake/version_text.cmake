# tw_version_text(OUT PROJECT_VERSION DESCRIBE): the version a build shows.
# DESCRIBE is what `git describe --tags --always --dirty` printed, or empty
# for sources that are no checkout. A checkout at the tag of the project
# version itself shows the project version alone; any other adds what git
# said after a "+". Characters that a file name or a Debian version cannot
# hold become ".", so the text serves in package and archive names too.
function(tw_version_text out project describe)
  string(REGEX REPLACE "[^A-Za-z0-9.+~-]" "." describe "${describe}")
  if(describe STREQUAL "" OR describe STREQUAL "${project}" OR describe STREQUAL "v${project}")
    set(${out} "${project}" PARENT_SCOPE)
  else()
    set(${out} "${project}+${describe}" PARENT_SCOPE)
  endif()
endfunction()
