# What both MinGW-w64 cross builds share; the toolchain file that includes it
# sets ZHMI_MINGW_TRIPLET and CMAKE_SYSTEM_PROCESSOR first. The posix
# threading variants of the compilers are used.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${ZHMI_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZHMI_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZHMI_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZHMI_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Every program of the build carries the MinGW runtime inside, so that it runs
# without DLLs of the compiler beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
