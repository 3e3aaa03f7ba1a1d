# `--target package`: a zip of the exe with a short readme and the licence
# for Windows, the page's files in a .tar.gz for the web, and a Debian package
# with a desktop entry, AppStream metainfo, icons, a manual page, a changelog
# and a copyright file for Linux.

# The newest changelog entry must be this version: the packages say it is.
if(NOT ZHMI_RELEASE_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "debian/changelog's newest entry is for zhmi ${ZHMI_RELEASE_VERSION}, not ${PROJECT_VERSION}")
endif()

# The zip and the page's archive are written by cmake/archive.py rather than
# CPack, whose archives record the builder's user and group.
if(WIN32 OR EMSCRIPTEN)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  if(EMSCRIPTEN)
    set(archive "${PROJECT_BINARY_DIR}/zhmi-${PROJECT_VERSION}-web.tar.gz")
    # The script and the WebAssembly are made with the page, by the same link.
    set(members "$<TARGET_FILE:zhmi>" "$<TARGET_FILE_DIR:zhmi>/zhmi.js" "$<TARGET_FILE_DIR:zhmi>/zhmi.wasm")
  else()
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      set(archive "${PROJECT_BINARY_DIR}/zhmi-${PROJECT_VERSION}-win64.zip")
    else()
      set(archive "${PROJECT_BINARY_DIR}/zhmi-${PROJECT_VERSION}-win32.zip")
    endif()
    set(readme "${PROJECT_BINARY_DIR}/packaging/README.txt")
    configure_file("${PROJECT_SOURCE_DIR}/packaging/README.txt.in" "${readme}" @ONLY)
    # Windows opens a text file by its extension: the licence goes in as LICENSE.txt.
    set(licence "${PROJECT_BINARY_DIR}/packaging/LICENSE.txt")
    configure_file("${PROJECT_SOURCE_DIR}/LICENSE" "${licence}" COPYONLY)
    set(members "$<TARGET_FILE:zhmi>" "${readme}" "${licence}")
  endif()
  add_custom_command(OUTPUT "${archive}"
    COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/cmake/archive.py" "${archive}" ${ZHMI_SOURCE_DATE_EPOCH} ${members}
    DEPENDS zhmi "$<TARGET_FILE:zhmi>" ${readme} ${licence} "${PROJECT_SOURCE_DIR}/cmake/archive.py"
    COMMENT "Archiving the program as ${archive}")
  # CMake reserves the name for CPack while a build folder holds CPack's
  # configuration, as one made before these archives does.
  file(REMOVE "${PROJECT_BINARY_DIR}/CPackConfig.cmake" "${PROJECT_BINARY_DIR}/CPackSourceConfig.cmake")
  add_custom_target(package DEPENDS "${archive}")
  return()
endif()

set(CPACK_PACKAGE_NAME zhmi)
set(CPACK_PACKAGE_VENDOR "${ZHMI_AUTHORS}")
set(CPACK_PACKAGE_CONTACT "zhmi developers <zhmi@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# cpack runs as a process of its own: it learns the source's time, which it
# gives every file of the package, from this file.
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/packaging/CPackTime.cmake")
file(CONFIGURE OUTPUT "${CPACK_PROJECT_CONFIG_FILE}"
  CONTENT "set(ENV{SOURCE_DATE_EPOCH} @ZHMI_SOURCE_DATE_EPOCH@)\n" @ONLY)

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
  COMMAND "${GZIP}" -9nc "${PROJECT_SOURCE_DIR}/debian/changelog" > "${docs}/changelog.gz"
  DEPENDS "${docs}/zhmi.1" "${PROJECT_SOURCE_DIR}/debian/changelog"
  COMMENT "Compressing the manual page and the changelog")
add_custom_target(package_docs ALL DEPENDS "${docs}/zhmi.1.gz" "${docs}/changelog.gz")
install(FILES "${docs}/zhmi.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES "${docs}/changelog.gz" "${PROJECT_SOURCE_DIR}/debian/copyright"
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The AppStream metainfo that software centres show: the summary, the
# package's description, and the newest changelog entry as the release.
set(ZHMI_APP_ID org.example.zhmi)
# A stand-in, as is the contact address, until the project has a site.
set(ZHMI_HOMEPAGE https://zhmi.example.org/)
set(ZHMI_SUMMARY "A ${PROJECT_DESCRIPTION}")
# The package's description is said once, in debian/control: the lines after
# the synopsis, each begun by a space, " ." standing for an empty one.
file(READ "${PROJECT_SOURCE_DIR}/debian/control" control)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/debian/control")
if(NOT control MATCHES "\nDescription: [^\n]*\n(( [^\n]*\n)+)")
  message(FATAL_ERROR "debian/control has no description for the package")
endif()
string(REGEX REPLACE "(^|\n) \\.\n" "\\1\n" description "${CMAKE_MATCH_1}")
string(REGEX REPLACE "(^|\n) " "\\1" description "${description}")
file(WRITE "${docs}/description" "${description}")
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
set(CPACK_PACKAGE_DESCRIPTION_FILE "${docs}/description")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt draws the caption with whatever font fontconfig offers: the package
# brings one with its Cyrillic letters.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core | fonts-noto-core")
# Without Qt's Wayland platform the program runs on a Wayland desktop through
# XWayland only; Debian 12 and 13 both have it under this name.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_STRIP_FILES ON)
# Whatever the builder's umask, the package records the modes dpkg-deb gives.
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/DebStagingModes.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/DebMemberModes.cmake")
include(CPack)
