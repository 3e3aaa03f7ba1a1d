# The scenario under KDE Plasma's window manager, kwin, on X11 and on
# Wayland (kde.py); included by this folder's CMakeLists.txt, where
# zhmi_scenario and the program are defined, for the native build.
#
# kwin_wayland takes fake input only through its own protocol: the tests'
# client of it is made here, where the protocol and wayland-scanner are
# found; without them the Wayland test says what it lacks.
find_program(WAYLAND_SCANNER wayland-scanner)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(WAYLAND_CLIENT QUIET IMPORTED_TARGET wayland-client)
endif()
find_package(PlasmaWaylandProtocols QUIET CONFIG)
if(WAYLAND_SCANNER AND WAYLAND_CLIENT_FOUND AND PlasmaWaylandProtocols_FOUND)
  enable_language(C)
  check_pie_supported(LANGUAGES C)
  set(protocol "${PLASMA_WAYLAND_PROTOCOLS_DIR}/fake-input.xml")
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/fake-input-client-protocol.h"
                "${CMAKE_CURRENT_BINARY_DIR}/fake-input-protocol.c")
  add_custom_command(OUTPUT ${generated}
    COMMAND ${WAYLAND_SCANNER} client-header "${protocol}" "${CMAKE_CURRENT_BINARY_DIR}/fake-input-client-protocol.h"
    COMMAND ${WAYLAND_SCANNER} private-code "${protocol}" "${CMAKE_CURRENT_BINARY_DIR}/fake-input-protocol.c"
    DEPENDS "${protocol}" VERBATIM)
  add_executable(kwin_fake_input kwin_fake_input.c ${generated})
  target_include_directories(kwin_fake_input PRIVATE "${CMAKE_CURRENT_BINARY_DIR}")
  target_link_libraries(kwin_fake_input PRIVATE PkgConfig::WAYLAND_CLIENT)
  set(fake_input "ZHMI_KWIN_FAKE_INPUT=$<TARGET_FILE:kwin_fake_input>")
endif()

zhmi_scenario(desktop.kde.x11 kde-x11 ${program})
zhmi_scenario(desktop.kde.x11.close-button kde-x11 --only animate --close button ${program})
zhmi_scenario(desktop.kde.wayland kde-wayland ${program})
zhmi_scenario(desktop.kde.wayland.close-button kde-wayland --only animate --close button ${program})
set_tests_properties(desktop.kde.wayland desktop.kde.wayland.close-button PROPERTIES ENVIRONMENT "${fake_input}")
# A whole desktop driven through its compositor's input, which the
# sanitizer's build answers too late on a busy machine (CMakePresets.json).
set_tests_properties(desktop.kde.x11 desktop.kde.x11.close-button desktop.kde.wayland
  desktop.kde.wayland.close-button PROPERTIES LABELS full-desktop)
