# The program on a desktop with a real window manager: each test starts its
# own Xvfb and openbox (tests/desktop/desktop.sh), so none holds the display
# lock. A Windows build runs the program under Wine.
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
    set_tests_properties(desktop.${desktop_name}.${check} PROPERTIES FIXTURES_REQUIRED wine)
  endif()
endforeach()
