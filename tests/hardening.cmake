# Hardening tests: the fuzzer's past findings on the headless widget set; on
# Linux also the real program under signals, valgrind and a memory soak.
if(WIN32)
  return()
endif()

add_executable(zhmi_hardening_tests fuzz/regression_test.cpp)
target_link_libraries(zhmi_hardening_tests PRIVATE unit1 components widgetset_headless zhmi_embedded_resources GTest::gtest_main)
target_compile_definitions(zhmi_hardening_tests PRIVATE
  ZHMI_FUZZ_REGRESSIONS="${CMAKE_CURRENT_SOURCE_DIR}/fuzz/regressions")
zhmi_discover_tests(zhmi_hardening_tests)

set(program $<TARGET_FILE:zhmi>)
add_test(NAME signals.linux COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/signals.sh" ${program} $<TARGET_FILE:zhmi_noform>)
add_test(NAME valgrind.linux COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/valgrind.sh" ${program})
add_test(NAME soak.rss COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/rss_soak.sh" ${program} 60)
set_tests_properties(signals.linux valgrind.linux soak.rss PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 RESOURCE_LOCK display)
set_tests_properties(valgrind.linux PROPERTIES LABELS slow)
set_tests_properties(soak.rss PROPERTIES LABELS soak)

# The program as Debian's hardening-check sees it, every line but control-flow
# integrity: the start files of Debian 12's C library carry no CET marks, so
# the linker marks no program linked with them, however its own code is built.
# A sanitizer build is not fortified (cmake/Hardening.cmake says why), so only
# the build that makes the deliverable is checked.
if(ZHMI_FORTIFIED)
  add_test(NAME hardening.check COMMAND hardening-check --nocfprotection ${program})
endif()
