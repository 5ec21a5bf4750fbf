# The Debian package of the HCL library (cpack -G DEB, run by
# scripts/release.sh): what src/hcl installs, under /usr, so that
# find_package(tarnwick_hcl) finds it without a prefix. The package is named
# by TW_VERSION, the version the programs show.
set(CPACK_PACKAGE_NAME libtarnwick-hcl-dev)
set(CPACK_PACKAGE_VERSION ${TW_VERSION})
set(CPACK_PACKAGE_VENDOR tarnwick)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "HCL native syntax library of tarnwick (C++20, static)")
set(CPACK_PACKAGE_DESCRIPTION
    "Reads, decodes, evaluates, formats and writes HCL native syntax. Headers, static libraries and the CMake package tarnwick_hcl: find_package(tarnwick_hcl), then link tarnwick::hcl.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "tarnwick developers")
# The package file finds utf8proc through pkg-config.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libutf8proc-dev, pkgconf | pkg-config")
set(CPACK_STRIP_FILES OFF)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
