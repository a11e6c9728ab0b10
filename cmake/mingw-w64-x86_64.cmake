# Building for 64-bit Windows on Debian with MinGW-w64 (g++-mingw-w64-x86-64-posix: the POSIX
# thread model, which std::thread needs). The libraries come from scripts/build-windows-deps,
# whose install folders are given as CMAKE_FIND_ROOT_PATH; nothing of the build machine's own
# libraries is ever found.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZARVEL_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${ZARVEL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZARVEL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZARVEL_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${ZARVEL_MINGW_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${ZARVEL_MINGW_TRIPLET}-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP ${ZARVEL_MINGW_TRIPLET}-strip CACHE FILEPATH "")

# The compiler's own folder, then the libraries' install folders (prepended by the caller).
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${ZARVEL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config (libpng's, FreeType's and HarfBuzz's .pc files) reads only the installed folders.
set(ENV{PKG_CONFIG_LIBDIR} "")
set(ENV{PKG_CONFIG_PATH} "")
