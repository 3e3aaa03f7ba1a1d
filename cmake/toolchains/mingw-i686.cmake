# Cross build for 32-bit Windows. Its programs cannot run here: 64-bit Wine
# has no 32-bit side on this host.
set(ZHMI_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include("${CMAKE_CURRENT_LIST_DIR}/mingw.cmake")
