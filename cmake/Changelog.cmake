# The newest entry of debian/changelog, which the packages and the
# AppStream metainfo take their release from: ZHMI_RELEASE_VERSION,
# ZHMI_RELEASE_EPOCH (its date in seconds since 1970), ZHMI_RELEASE_DATE
# (YYYY-MM-DD) and ZHMI_RELEASE_CHANGES (its items, one a line).
file(STRINGS "${PROJECT_SOURCE_DIR}/debian/changelog" changelog_lines ENCODING UTF-8)
list(GET changelog_lines 0 newest)
if(NOT newest MATCHES "^zhmi \\(([^)]+)\\) ")
  message(FATAL_ERROR "debian/changelog begins with \"${newest}\", not with an entry of zhmi")
endif()
set(ZHMI_RELEASE_VERSION "${CMAKE_MATCH_1}")

set(ZHMI_RELEASE_CHANGES)
set(change)
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^    (.*)$")
    string(APPEND change " ${CMAKE_MATCH_1}")
    continue()
  endif()
  if(change)
    string(APPEND ZHMI_RELEASE_CHANGES "${change}\n")
    set(change)
  endif()
  if(line MATCHES "^  \\* (.*)$")
    set(change "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^ -- .*>  (.*)$")
    set(trailer_date "${CMAKE_MATCH_1}")
    break()
  endif()
endforeach()
if(NOT DEFINED trailer_date)
  message(FATAL_ERROR "debian/changelog: the newest entry has no trailer line with its date")
endif()
execute_process(COMMAND date -u -d "${trailer_date}" +%s OUTPUT_VARIABLE ZHMI_RELEASE_EPOCH
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date -u -d "@${ZHMI_RELEASE_EPOCH}" +%F OUTPUT_VARIABLE ZHMI_RELEASE_DATE
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
