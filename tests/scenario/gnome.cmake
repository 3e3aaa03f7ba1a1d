# GNOME on X11 (mutter managing the test's own Xvfb) and on Wayland (mutter
# headless with its XWayland), each closed by its shortcut, and once more,
# while the cycle runs, by the title bar's close button.
foreach(session x11 wayland)
  zhmi_scenario(desktop.gnome.${session} gnome-${session} ${program})
  zhmi_scenario(desktop.gnome.${session}.close-button gnome-${session} --only animate --close button ${program})
endforeach()
# mutter's screen cast and remote input fall seconds behind on a machine busy
# with other desktops' tests, and clicks and frames with them: GNOME's tests
# run each alone in their suite.
set_tests_properties(desktop.gnome.x11 desktop.gnome.x11.close-button desktop.gnome.wayland
  desktop.gnome.wayland.close-button PROPERTIES RUN_SERIAL TRUE)
# A whole desktop driven through its compositor's input, which the
# sanitizer's build answers too late on a busy machine (CMakePresets.json).
set_tests_properties(desktop.gnome.x11 desktop.gnome.x11.close-button desktop.gnome.wayland
  desktop.gnome.wayland.close-button PROPERTIES LABELS full-desktop)
