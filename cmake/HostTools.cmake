# The tools that run at build time. A native build makes them and exports
# them; a cross build imports them from the native build named by
# ZHMI_HOST_TOOLS.
if(CMAKE_CROSSCOMPILING)
  set(ZHMI_HOST_TOOLS "" CACHE FILEPATH "zhmi-host-tools.cmake of a native build")
  if(NOT EXISTS "${ZHMI_HOST_TOOLS}")
    message(FATAL_ERROR "A cross build needs the native tools: build the 'linux' preset first "
                        "(ZHMI_HOST_TOOLS is '${ZHMI_HOST_TOOLS}').")
  endif()
  include("${ZHMI_HOST_TOOLS}")
else()
  add_library(formtext STATIC tools/formc/FormText.cpp)
  target_include_directories(formtext PUBLIC tools/formc lib)
  add_executable(formc tools/formc/formc.cpp)
  target_link_libraries(formc PRIVATE formtext)
  add_executable(embed tools/embed/embed.cpp)
  add_executable(host::formc ALIAS formc)
  add_executable(host::embed ALIAS embed)
  export(TARGETS formc embed NAMESPACE host:: FILE "${CMAKE_BINARY_DIR}/zhmi-host-tools.cmake")
endif()
