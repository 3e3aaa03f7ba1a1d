# GNOME on X11 (mutter managing the test's own Xvfb) and on Wayland (mutter
# headless with its XWayland), each closed by its shortcut, and once more,
# while the cycle runs, by the title bar's close button.
foreach(session x11 wayland)
  zhmi_scenario(desktop.gnome.${session} gnome-${session} ${program})
  zhmi_scenario(desktop.gnome.${session}.close-button gnome-${session} --only animate --close button ${program})
endforeach()
