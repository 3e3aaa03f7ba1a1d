# Run by cpack on the .deb it has written: the three members of its ar archive
# carry the modes the builder's umask gave their files. They are written again
# in ar's deterministic mode, which gives each the mode 644, owner 0 and time
# 0, whoever builds the package.
find_program(AR NAMES ar REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  set(members "${deb}.members")
  file(REMOVE_RECURSE "${members}")
  file(MAKE_DIRECTORY "${members}")
  execute_process(COMMAND "${AR}" x "${deb}" WORKING_DIRECTORY "${members}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE "${deb}")
  execute_process(COMMAND "${AR}" rcD "${deb}" debian-binary control.tar.gz data.tar.gz
    WORKING_DIRECTORY "${members}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${members}")
endforeach()
