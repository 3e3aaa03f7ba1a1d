# The Linux programs get the hardening that Debian's packages get from
# dpkg-buildflags with hardening=+all: a strong stack protector, checked libc
# calls where the optimiser knows the buffers' sizes, format strings that
# cannot be data, relocations read-only after start-up and bound at once, and
# a position-independent program. The Windows programs' counterparts are the
# linker flags of cmake/toolchains/mingw.cmake.
if(WIN32 OR EMSCRIPTEN)
  return()
endif()
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security -Wdate-time)
# And what dpkg-buildflags adds from Debian 13 on: probes of a large stack
# frame, page by page, so that it cannot jump over the guard page, and on x86
# the control-flow protection of indirect branches and returns.
add_compile_options(-fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|i.86|AMD64)$")
  add_compile_options(-fcf-protection)
endif()
# _FORTIFY_SOURCE works only on optimised code, and warns without it.
add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
add_link_options(LINKER:-z,relro LINKER:-z,now)
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
