# What both MinGW-w64 cross builds share; the toolchain file that includes it
# sets ZHMI_MINGW_TRIPLET and CMAKE_SYSTEM_PROCESSOR first. The compilers of
# the win32 thread model are used: nothing here starts a thread, and the posix
# model would link winpthread into every program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${ZHMI_MINGW_TRIPLET}-gcc-win32)
set(CMAKE_CXX_COMPILER ${ZHMI_MINGW_TRIPLET}-g++-win32)
set(CMAKE_RC_COMPILER ${ZHMI_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZHMI_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Every program of the build carries the MinGW runtime inside, so that it runs
# without DLLs of the compiler beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
