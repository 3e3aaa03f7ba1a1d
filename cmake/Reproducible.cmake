# The same source gives the same bytes, wherever and whenever it is built.
# The one time the deliverables carry (the Windows programs' link time, the
# packages' file times) is ZHMI_SOURCE_DATE_EPOCH: SOURCE_DATE_EPOCH when it
# is set, else the last commit's time, else the newest changelog entry's for a
# tree without its history.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ZHMI_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  set(ZHMI_SOURCE_DATE_EPOCH)
  if(GIT_FOUND)
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" log -1 --format=%ct
      OUTPUT_VARIABLE ZHMI_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # A new commit or checkout configures again, for its own time.
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" rev-parse --absolute-git-dir
      OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(EXISTS "${git_dir}/logs/HEAD")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_dir}/logs/HEAD")
    endif()
  endif()
  if(NOT ZHMI_SOURCE_DATE_EPOCH)
    set(ZHMI_SOURCE_DATE_EPOCH "${ZHMI_RELEASE_EPOCH}")
  endif()
endif()
if(NOT ZHMI_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"${ZHMI_SOURCE_DATE_EPOCH}\", not a number of seconds")
endif()

# The folders of the source and of the build leave no trace in debug
# information, nor in the strings of __FILE__. The build's folder, often
# inside the source's, is named last: GCC applies the last map that matches.
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=." "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")

# MinGW's linker writes the link time into the programs unless SOURCE_DATE_EPOCH
# gives it one; the PE checksum follows from it.
if(WIN32)
  set(CMAKE_CXX_LINKER_LAUNCHER env "SOURCE_DATE_EPOCH=${ZHMI_SOURCE_DATE_EPOCH}")
endif()
