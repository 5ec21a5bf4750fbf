# Package file of the tarnwick HCL library: defines tarnwick::hcl (and the
# layers it is made of) for find_package(tarnwick_hcl).
include(CMakeFindDependencyMacro)
find_dependency(PkgConfig)
pkg_check_modules(TARNWICK_HCL_UTF8PROC REQUIRED QUIET IMPORTED_TARGET libutf8proc)
if(NOT TARGET tarnwick::utf8proc)
  add_library(tarnwick::utf8proc INTERFACE IMPORTED)
  set_target_properties(tarnwick::utf8proc PROPERTIES INTERFACE_LINK_LIBRARIES PkgConfig::TARNWICK_HCL_UTF8PROC)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/tarnwick_hclTargets.cmake)
