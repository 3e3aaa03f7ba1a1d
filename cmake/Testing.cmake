# zhmi_discover_tests(TARGET): registers a GoogleTest executable's tests with
# CTest. A cross build lists them when the tests run, through the emulator.
function(zhmi_discover_tests target)
  if(CMAKE_CROSSCOMPILING)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300 ${ARGN})
  else()
    gtest_discover_tests(${target} ${ARGN})
  endif()
endfunction()
