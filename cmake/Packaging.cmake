# `--target package`: a zip of the exe with a short readme for Windows, and a
# Debian package with a desktop entry, icons, a manual page, a changelog and
# a copyright file for Linux.
set(CPACK_PACKAGE_NAME zhmi)
set(CPACK_PACKAGE_VENDOR "${ZHMI_AUTHORS}")
set(CPACK_PACKAGE_CONTACT "zhmi developers <zhmi@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})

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
install(FILES "${PROJECT_SOURCE_DIR}/packaging/zhmi.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
  install(FILES "${PROJECT_SOURCE_DIR}/resources/hicolor/zhmi-${size}.png"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME zhmi.png)
endforeach()

# The changelog's newest entry must be this version: the package says it is.
file(STRINGS "${PROJECT_SOURCE_DIR}/packaging/changelog" newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^zhmi \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with \"${newest}\", not with an entry for zhmi ${PROJECT_VERSION}")
endif()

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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_DESCRIPTION_FILE "${PROJECT_SOURCE_DIR}/packaging/description")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
