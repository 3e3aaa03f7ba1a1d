# Cross build for 32-bit Windows; its programs run under the 32-bit Wine of a
# Debian root of its own with the i386 architecture (scripts/provision/i386-root.sh),
# as the host carries no i386 packages.
set(ZHMI_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include("${CMAKE_CURRENT_LIST_DIR}/mingw.cmake")
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../wine32-run.sh")
