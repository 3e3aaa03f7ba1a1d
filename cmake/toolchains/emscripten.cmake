# Cross build for the browser with Debian's emscripten: the program is a page
# (zhmi.html with its .js and .wasm), the tests are scripts for node.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The library raises C++ exceptions, which emscripten leaves out unless asked.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")

# emcc's JavaScript optimiser finds Debian's acorn only through NODE_PATH.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

# The tests run under node; Debian's emscripten output needs node's
# experimental fetch turned off.
find_program(ZHMI_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${ZHMI_NODE};--no-experimental-fetch" CACHE STRING "" FORCE)
