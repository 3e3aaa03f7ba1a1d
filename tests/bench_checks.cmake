# What the benchmarks rely on, checked as tests: a tick allocates nothing,
# and on Qt it repaints the button once.
add_executable(zhmi_tick_alloc_tests tick_alloc_test.cpp)
target_include_directories(zhmi_tick_alloc_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(zhmi_tick_alloc_tests PRIVATE unit1 components widgetset_headless zhmi_embedded_resources GTest::gtest_main)
zhmi_discover_tests(zhmi_tick_alloc_tests)

if(NOT WIN32)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(zhmi_tick_paint_checks tick_paint_check.cpp)
  target_link_libraries(zhmi_tick_paint_checks PRIVATE unit1 components widgetset_qt zhmi_resources Qt6::Test GTest::gtest_main)
  zhmi_discover_tests(zhmi_tick_paint_checks PROPERTIES TIMEOUT 60 RESOURCE_LOCK display)
endif()
