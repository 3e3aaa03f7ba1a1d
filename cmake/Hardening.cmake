# Every program hardened as its platform expects; the web page has its
# browser's sandbox instead.
if(EMSCRIPTEN)
  return()
endif()

# The Windows programs are marked for Windows' exploit mitigations: loaded at
# a random address (with the 64-bit address space's full entropy), data never
# executable, and aware of terminal servers, which then apply no compatibility
# shims to them.
if(WIN32)
  add_link_options(LINKER:--dynamicbase LINKER:--nxcompat LINKER:--tsaware)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    add_link_options(LINKER:--high-entropy-va)
  endif()
  return()
endif()

# The Linux programs get the hardening that Debian's packages get from
# dpkg-buildflags with hardening=+all: a strong stack protector, checked libc
# calls where the optimiser knows the buffers' sizes, format strings that
# cannot be data, relocations read-only after start-up and bound at once, and
# a position-independent program.
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security -Wdate-time)
# _FORTIFY_SOURCE works only on optimised code, and warns without it. A
# sanitizer build goes without: AddressSanitizer does not see the checked
# functions (__memcpy_chk and the like) that it puts in place of the plain ones.
if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  set(ZHMI_FORTIFIED ON)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
# And what dpkg-buildflags adds from Debian 13 on: probes of a large stack
# frame, page by page, so that it cannot jump over the guard page, and on x86
# the control-flow protection of indirect branches and returns.
add_compile_options(-fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|i.86|AMD64)$")
  add_compile_options(-fcf-protection)
endif()
