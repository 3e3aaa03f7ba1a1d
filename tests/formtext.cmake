# The form compiler on its own: its refusals of faulty text, and formc run as
# the build runs it. Both exist only in a native build.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

add_executable(formtext_tests formtext_test.cpp)
target_link_libraries(formtext_tests PRIVATE formtext GTest::gtest_main)
target_compile_definitions(formtext_tests PRIVATE FORMC="$<TARGET_FILE:formc>")
add_dependencies(formtext_tests formc)
zhmi_discover_tests(formtext_tests)
