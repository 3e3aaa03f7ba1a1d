# `--target package`: a zip of the exe with a short readme for Windows, and a
# Debian package with a desktop entry, icons, a manual page, a changelog and
# a copyright file for Linux.
set(CPACK_PACKAGE_NAME zhmi)
set(CPACK_PACKAGE_VENDOR "${ZHMI_AUTHORS}")
set(CPACK_PACKAGE_CONTACT "zhmi developers <zhmi@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})

# The newest changelog entry must be this version: the packages say it is.
if(NOT ZHMI_RELEASE_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog's newest entry is for zhmi ${ZHMI_RELEASE_VERSION}, not ${PROJECT_VERSION}")
endif()

# cpack runs as a process of its own: it learns the source's time, which it
# gives every file of an archive, from this file.
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/packaging/CPackTime.cmake")
file(CONFIGURE OUTPUT "${CPACK_PROJECT_CONFIG_FILE}"
  CONTENT "set(ENV{SOURCE_DATE_EPOCH} @ZHMI_SOURCE_DATE_EPOCH@)\n" @ONLY)

if(EMSCRIPTEN)
  # The page as an archive: zhmi.html with its script and its WebAssembly.
  install(FILES "$<TARGET_FILE:zhmi>" "$<TARGET_FILE_DIR:zhmi>/zhmi.js" "$<TARGET_FILE_DIR:zhmi>/zhmi.wasm" DESTINATION .)
  set(CPACK_SYSTEM_NAME web)
  set(CPACK_GENERATOR TGZ)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  include(CPack)
  return()
endif()

if(WIN32)
  install(TARGETS zhmi RUNTIME DESTINATION .)
  configure_file("${PROJECT_SOURCE_DIR}/packaging/README.txt.in" "${PROJECT_BINARY_DIR}/packaging/README.txt" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/packaging/README.txt" DESTINATION .)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  include(CPack)
  return()
endif()

include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS zhmi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Stripped for the package, the program also loses the compilers' notes in
# .comment, as dh_strip does for Debian's packages.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zhmi\" COMMAND_ERROR_IS_FATAL ANY)
endif()")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/zhmi.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
  install(FILES "${PROJECT_SOURCE_DIR}/resources/hicolor/zhmi-${size}.png"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME zhmi.png)
endforeach()

# Debian wants the manual page and the changelog compressed, at the highest
# level and without a time stamp, so that a rebuild gives the same bytes.
find_program(GZIP gzip REQUIRED)
set(docs "${PROJECT_BINARY_DIR}/packaging")
configure_file("${PROJECT_SOURCE_DIR}/packaging/zhmi.1.in" "${docs}/zhmi.1" @ONLY)
add_custom_command(OUTPUT "${docs}/zhmi.1.gz" "${docs}/changelog.gz"
  COMMAND "${GZIP}" -9nc "${docs}/zhmi.1" > "${docs}/zhmi.1.gz"
  COMMAND "${GZIP}" -9nc "${PROJECT_SOURCE_DIR}/packaging/changelog" > "${docs}/changelog.gz"
  DEPENDS "${docs}/zhmi.1" "${PROJECT_SOURCE_DIR}/packaging/changelog"
  COMMENT "Compressing the manual page and the changelog")
add_custom_target(package_docs ALL DEPENDS "${docs}/zhmi.1.gz" "${docs}/changelog.gz")
install(FILES "${docs}/zhmi.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES "${docs}/changelog.gz" "${PROJECT_SOURCE_DIR}/packaging/copyright"
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The AppStream metainfo that software centres show: the summary, the
# package's description, and the newest changelog entry as the release.
set(ZHMI_APP_ID org.example.zhmi)
set(ZHMI_SUMMARY "A ${PROJECT_DESCRIPTION}")
file(READ "${PROJECT_SOURCE_DIR}/packaging/description" description)
string(STRIP "${description}" description)
string(REGEX REPLACE "\n\n+" "</p>\n    <p>" description "${description}")
string(REGEX REPLACE "([^>])\n" "\\1 " description "${description}")
set(metainfo_description "    <p>${description}</p>\n")
string(REGEX REPLACE "([^\n]+)\n" "          <li>\\1</li>\n" metainfo_changes "${ZHMI_RELEASE_CHANGES}")
set(metainfo "${docs}/${ZHMI_APP_ID}.metainfo.xml")
configure_file("${PROJECT_SOURCE_DIR}/packaging/zhmi.metainfo.xml.in" "${metainfo}" @ONLY)
install(FILES "${metainfo}" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_DESCRIPTION_FILE "${PROJECT_SOURCE_DIR}/packaging/description")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt draws the caption with whatever font fontconfig offers: the package
# brings one with its Cyrillic letters.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core | fonts-noto-core")
set(CPACK_STRIP_FILES ON)
include(CPack)
