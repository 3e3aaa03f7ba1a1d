# The fuzzer's past findings, read on the headless widget set.
add_executable(zhmi_hardening_tests "${CMAKE_CURRENT_LIST_DIR}/regression_test.cpp")
target_link_libraries(zhmi_hardening_tests PRIVATE unit1 components widgetset_headless zhmi_embedded_resources GTest::gtest_main)
target_compile_definitions(zhmi_hardening_tests PRIVATE
  ZHMI_FUZZ_REGRESSIONS="${CMAKE_CURRENT_LIST_DIR}/regressions")
# Under node it reads the findings from the source tree through node's own file system.
if(EMSCRIPTEN)
  target_link_options(zhmi_hardening_tests PRIVATE -sNODERAWFS=1)
endif()
zhmi_discover_tests(zhmi_hardening_tests)
