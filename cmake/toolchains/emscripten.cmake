# Cross build for the browser with Debian's emscripten: the program is a page
# (zhmi.html with its .js and .wasm), the tests are scripts for node.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Chosen by measuring the page's gzip -9 size (docs/performance-web.md): the
# library raises C++ exceptions, and WebAssembly's own exceptions cost less
# than emscripten's JavaScript ones, which wrap every call that may throw;
# emmalloc is smaller than the default dlmalloc, and the program allocates
# little; -Oz with link-time optimisation drops what the page never calls.
set(CMAKE_CXX_FLAGS_INIT "-fwasm-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions -sMALLOC=emmalloc")
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Oz -flto -DNDEBUG")
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL_INIT "-Oz -flto")

# emcc's JavaScript optimiser finds Debian's acorn only through NODE_PATH.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

# The tests run under node; Debian's emscripten output needs node's
# experimental fetch turned off.
find_program(ZHMI_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${ZHMI_NODE};--no-experimental-fetch" CACHE STRING "" FORCE)
