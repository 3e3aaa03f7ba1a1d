# zhmi_discover_tests(TARGET): registers a GoogleTest executable's tests with
# CTest. A cross build lists them when the tests run, through the emulator;
# a cross build without one builds the tests only. The web build's emulator,
# node, lists them right after the build, and each is linked to run there.
#
# Under Wine the tests need the build's Wine prefix: the fixture "wine" makes
# it before them and stops its Wine server after them.
include_guard(GLOBAL)

if(CMAKE_CROSSCOMPILING_EMULATOR AND NOT EMSCRIPTEN)
  add_test(NAME wine.prefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --boot "${CMAKE_BINARY_DIR}")
  add_test(NAME wine.stop COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --stop "${CMAKE_BINARY_DIR}")
  set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 600)
  set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)
endif()

function(zhmi_discover_tests target)
  if(NOT CMAKE_CROSSCOMPILING)
    gtest_discover_tests(${target} ${ARGN})
  elseif(EMSCRIPTEN)
    # Its tests run under node, and the headless widget set takes no page.
    target_link_options(${target} PRIVATE -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
    # Node loads a test's WebAssembly slowly on a busy machine.
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 ${ARGN})
  elseif(CMAKE_CROSSCOMPILING_EMULATOR)
    set(args ${ARGN})
    list(FIND args PROPERTIES properties)
    if(properties EQUAL -1)
      list(APPEND args PROPERTIES FIXTURES_REQUIRED wine)
    else()
      math(EXPR properties "${properties} + 1")
      list(INSERT args ${properties} FIXTURES_REQUIRED wine)
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300 ${args})
  endif()
endfunction()

# A native test that shows windows runs on an X server of its own
# (tests/support/own_display.sh), so that tests run at once share no screen,
# pointer or focus: ZHMI_OWN_DISPLAY is put before its command, and
# zhmi_on_own_display(TARGET) does it for each test of a GoogleTest
# executable. CMake 3.25's test discovery puts a target's
# CROSSCOMPILING_EMULATOR before its tests, natively too; it has no other way
# to (TEST_LAUNCHER came in 3.29).
set(ZHMI_OWN_DISPLAY bash "${PROJECT_SOURCE_DIR}/tests/support/own_display.sh")

# What a test that drives real windows holds of the machine, as ctest's
# processor slots, so that "ctest -j N" runs no more of them at once than N
# cores serve: a compositor with the program and its screen cast, or a
# browser with its driver, keeps about two cores busy; an Xvfb with the
# program, one.
set(ZHMI_COMPOSITOR_CORES 2)
set(ZHMI_BROWSER_CORES 2)
function(zhmi_on_own_display target)
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${ZHMI_OWN_DISPLAY}")
endfunction()

# The program's facts as the tests expect them (the caption, the form's place
# and client area, the button's home, the tick, the cycle's length), read by
# tests/support/facts.py from the form description and the cycle's table, as
# ZHMI_* variables here and as the C++ tests' Facts.h.
find_program(ZHMI_FACTS_PYTHON3 python3 REQUIRED)
set(facts_reader "${PROJECT_SOURCE_DIR}/tests/support/facts.py")
execute_process(COMMAND "${ZHMI_FACTS_PYTHON3}" "${facts_reader}" --cmake OUTPUT_FILE "${CMAKE_BINARY_DIR}/facts.cmake"
  COMMAND_ERROR_IS_FATAL ANY)
include("${CMAKE_BINARY_DIR}/facts.cmake")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${facts_reader}"
  "${PROJECT_SOURCE_DIR}/src/Unit1.form" "${PROJECT_SOURCE_DIR}/tests/support/CycleTable.h")
configure_file("${PROJECT_SOURCE_DIR}/tests/support/Facts.h.in" "${CMAKE_BINARY_DIR}/facts/Facts.h" @ONLY)

# The Python tests run through scripts/lib/python.sh: Debian's python3, for
# Debian's packages, with the project's shared modules on PYTHONPATH.
set(ZHMI_PYTHON bash "${PROJECT_SOURCE_DIR}/scripts/lib/python.sh")
