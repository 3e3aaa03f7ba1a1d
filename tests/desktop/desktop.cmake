# The program on a desktop with a real window manager: each test starts its
# own Xvfb and openbox (tests/desktop/desktop.sh). A Windows build runs the
# program under Wine, whose server keeps one foreground window for every
# program of the build's prefix, whatever X server each is on: there the
# tests hold the lock of the other tests of windows, one at a time.
if(NOT CMAKE_CROSSCOMPILING)
  set(desktop_name linux)
  set(desktop_program $<TARGET_FILE:zhmi>)
elseif(CMAKE_CROSSCOMPILING_EMULATOR)
  set(desktop_name wine)
  set(desktop_program ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:zhmi>)
else()
  return()
endif()
foreach(check framed maximise minimise close-key close-button)
  add_test(NAME desktop.${desktop_name}.${check}
    COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/desktop.sh" ${check} ${desktop_program})
  set_tests_properties(desktop.${desktop_name}.${check} PROPERTIES TIMEOUT 240)
  if(CMAKE_CROSSCOMPILING)
    set_tests_properties(desktop.${desktop_name}.${check} PROPERTIES FIXTURES_REQUIRED wine RESOURCE_LOCK display)
  endif()
endforeach()
