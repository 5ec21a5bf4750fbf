# Cross build for 64-bit Windows with the MinGW-w64 compilers of the posix
# thread flavour: the win32 flavour of GCC 12 has no std::thread or
# std::mutex. Executables are linked statically, so no DLL has to travel
# with them, and CTest runs them through wine.
#
# TW_WINDOWS_PREFIX names the folder where scripts/windows-build.sh put the
# Windows builds of the third-party libraries (utf8proc, GoogleTest).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_tw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_tw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_tw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_tw_triple}-windres)
set(CMAKE_AR ${_tw_triple}-gcc-ar-posix CACHE FILEPATH "archiver")
set(CMAKE_RANLIB ${_tw_triple}-gcc-ranlib-posix CACHE FILEPATH "ranlib")

# try_compile projects read this file again; hand them the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TW_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${_tw_triple})
if(TW_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TW_WINDOWS_PREFIX})
  list(APPEND CMAKE_PREFIX_PATH ${TW_WINDOWS_PREFIX})
  # pkg-config must see only the Windows libraries, never the host's.
  set(ENV{PKG_CONFIG_LIBDIR} ${TW_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No min/max macros from <windows.h>. UNICODE stays undefined: the code
# names the UTF-16 ("W") entry points itself, and the ODBC client calls the
# narrow ones on purpose.
set(CMAKE_C_FLAGS_INIT "-DNOMINMAX")
set(CMAKE_CXX_FLAGS_INIT "-DNOMINMAX")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
