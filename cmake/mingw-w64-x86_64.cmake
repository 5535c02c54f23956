# Cross-building the Windows programs with Debian's MinGW-w64 compiler (the POSIX-threads
# flavour: std::thread and std::mutex work). What the build needs of its own for Windows
# (pugixml, GoogleTest, and links to the header-only Boost and nlohmann/json folders) lives in
# ZEL_MINGW_PREFIX, made by scripts/setup; nothing else of the build machine is searched.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT DEFINED ZEL_MINGW_PREFIX)
  set(ZEL_MINGW_PREFIX "$ENV{ZEL_MINGW_PREFIX}")
endif()
if(NOT ZEL_MINGW_PREFIX)
  set(ZEL_MINGW_PREFIX /opt/zel-mingw)
endif()
set(ZEL_MINGW_PREFIX "${ZEL_MINGW_PREFIX}" CACHE PATH "Where scripts/setup put the Windows builds of the dependencies")

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${ZEL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs that need no DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The tests run under Wine.
find_program(ZEL_WINE NAMES wine wine64)
if(ZEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEL_WINE})
endif()
